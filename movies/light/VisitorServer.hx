package;

import js.Browser;
import rivu.Server;

/**
 * The chat server script as the light chat reaches it: every call goes as
 * for the movies, except the question whether an operator is present, which
 * a page asks until its visitor writes. That question is asked by GET, so the
 * browser and a proxy or CDN in front of the script may answer it from a copy
 * kept a few seconds; at most once a minute; and never from a hidden tab. The
 * chat session asks more often: in between it gets the last answer again,
 * and the first question of a page opened in a hidden tab waits until the tab
 * is shown.
 *
 * It also tells the light chat what the answers bring beyond what the
 * session shows: the presence with the office hours (`onPresence`), the
 * conversation opened (`conv`, `token`), a message kept because nobody can
 * answer (`onKept`) and the operator's answers as they come (`onAnswers`).
 */
class VisitorServer extends Server {
    public static inline var STATUS_EVERY_MS = 60000;
    /** After a question that got no answer, the next may come this much sooner. */
    static inline var RETRY_MS = 15000;

    public var conv(default, null) = 0;
    public var token(default, null) = "";
    public var onPresence:Dynamic->Void = function(_) {};
    public var onKept:Void->Void = function() {};
    public var onAnswers:Int->Void = function(_) {};

    var lastStatus:Dynamic = null;
    var askedAt = -1.0;
    var asking = false;
    var held:Array<Dynamic->Void> = []; // questions waiting for the answer being asked
    var lastAnswer = 0; // the id of the operator's last answer told
    var lastSeen = 0; // the id of the last message a poll brought
    var kept = 0; // a message kept for later, told once a poll has shown it
    /** Questions about the operator a hidden tab kept back instead of asking. */
    public var heldWhileHidden(default, null) = 0;

    public function new(url:String) {
        super(url);
        Browser.document.addEventListener("visibilitychange", function(_) {
            if (!Browser.document.hidden && held.length > 0 && !asking)
                askStatus(null);
        });
    }

    override public function call(fields:Dynamic, done:Dynamic->Void):Void {
        var action:String = fields.a;
        if (action == "status") {
            askStatus(done);
            return;
        }
        super.call(fields, function(r:Dynamic) {
            done(r);
            heard(action, r);
        });
    }

    /** Sends fields without waiting for an answer, also while the page is going away. */
    public function leave(fields:Dynamic):Void {
        var body = new js.html.URLSearchParams();
        for (name in Reflect.fields(fields))
            body.append(name, Std.string(Reflect.field(fields, name)));
        try {
            Browser.navigator.sendBeacon(url, body);
        } catch (e:Dynamic) {}
    }

    function heard(action:String, r:Dynamic):Void {
        if (r.ok != true)
            return;
        if (action == "open") {
            conv = r.conv;
            token = r.token;
            lastAnswer = lastSeen = kept = 0;
            onPresence(r);
        } else if (action == "send" && r.kept == true) {
            // Told after the message itself is in the conversation.
            kept = r.id;
            if (kept <= lastSeen) {
                kept = 0;
                onKept();
            }
        } else if (action == "poll") {
            var messages:Array<Dynamic> = r.messages;
            var count = 0;
            for (m in messages) {
                if (m.id > lastSeen)
                    lastSeen = m.id;
                if (m.from == "operator" && m.id > lastAnswer) {
                    lastAnswer = m.id;
                    count++;
                }
            }
            if (kept > 0 && kept <= lastSeen) {
                kept = 0;
                onKept();
            }
            if (count > 0)
                onAnswers(count);
        }
    }

    function askStatus(done:Dynamic->Void):Void {
        var now = Date.now().getTime();
        var soon = askedAt >= 0 && now - askedAt < STATUS_EVERY_MS;
        if (asking || Browser.document.hidden || soon) {
            if (Browser.document.hidden && !asking)
                heldWhileHidden++;
            if (lastStatus != null && !asking && done != null)
                done(lastStatus);
            else if (done != null)
                held.push(done);
            return;
        }
        if (done != null)
            held.push(done);
        asking = true;
        askedAt = now;
        get(url + (url.indexOf("?") >= 0 ? "&" : "?") + "a=status", function(r:Dynamic) {
            asking = false;
            if (r.ok == true)
                lastStatus = r;
            else
                askedAt = Date.now().getTime() - STATUS_EVERY_MS + RETRY_MS;
            var waiting = held;
            held = [];
            for (d in waiting)
                d(r);
            if (r.ok == true)
                onPresence(r);
        });
    }

    /** A GET of address, answered as every call is: the decoded JSON, or {ok: false, ...}. */
    function get(address:String, done:Dynamic->Void):Void {
        var finished = false;
        function finish(answer:Dynamic) {
            if (!finished) {
                finished = true;
                done(answer);
            }
        }
        function unreachable()
            finish({ok: false, error: "network", message: "The chat server cannot be reached."});
        var xhr = new js.html.XMLHttpRequest();
        try {
            xhr.open("GET", address, true);
            xhr.timeout = timeoutMs;
            xhr.onload = function(_) {
                if (xhr.status < 200 || xhr.status >= 300) {
                    unreachable();
                    return;
                }
                var answer:Dynamic = null;
                try {
                    answer = haxe.Json.parse(xhr.responseText);
                } catch (e:Dynamic) {
                    answer = null;
                }
                if (answer == null || !Reflect.hasField(answer, "ok"))
                    answer = {ok: false, error: "badanswer", message: "The chat server gave an answer that cannot be read."};
                finish(answer);
            };
            xhr.onerror = function(_) unreachable();
            xhr.ontimeout = function(_) finish({ok: false, error: "network", message: "The chat server did not answer."});
            xhr.send();
        } catch (e:Dynamic) {
            unreachable();
        }
    }
}
