package rivu;

#if flash
import flash.events.Event;
import flash.events.IOErrorEvent;
import flash.events.SecurityErrorEvent;
import flash.net.URLLoader;
import flash.net.URLRequest;
import flash.net.URLRequestMethod;
import flash.net.URLVariables;
import flash.events.TimerEvent;
import flash.utils.Timer;
#end

/**
 * The chat server script as the movies see it: every call posts a few form
 * fields and hands back the decoded JSON answer. A call that never reaches the
 * script answers {ok: false, error: "network"} so callers have one path for
 * every failure. A call without an answer after `timeoutMs` ends the same
 * way, so a lost answer never leaves the caller waiting for good. The same
 * class serves the movies (flash) and the light chat (JavaScript); only the
 * transport differs.
 */
class Server {
    public var url(default, null):String;
    public var timeoutMs = 15000;

    public function new(url:String) {
        this.url = url;
    }

    public function call(fields:Dynamic, done:Dynamic->Void):Void {
        var finished = false;
        var stopClock = function() {};
        function finish(answer:Dynamic) {
            if (finished)
                return;
            finished = true;
            stopClock();
            done(answer);
        }
        function unreachable()
            finish({ok: false, error: "network", message: "The chat server cannot be reached."});
        function silent()
            finish({ok: false, error: "network", message: "The chat server did not answer."});
        function answered(text:String) {
            var answer:Dynamic = null;
            try {
                answer = haxe.Json.parse(text);
            } catch (e:Dynamic) {
                answer = null;
            }
            if (answer == null || !Reflect.hasField(answer, "ok"))
                answer = {ok: false, error: "badanswer", message: "The chat server gave an answer that cannot be read."};
            finish(answer);
        }
        #if flash
        var request = new URLRequest(url);
        request.method = URLRequestMethod.POST;
        var vars = new URLVariables();
        for (name in Reflect.fields(fields))
            Reflect.setField(vars, name, Std.string(Reflect.field(fields, name)));
        request.data = vars;

        var loader = new URLLoader();
        var clock = new Timer(timeoutMs, 1);
        clock.addEventListener(TimerEvent.TIMER, function(_) {
            try {
                loader.close();
            } catch (e:Dynamic) {}
            silent();
        });
        clock.start();
        stopClock = clock.stop;
        loader.addEventListener(Event.COMPLETE, function(_) answered(Std.string(loader.data)));
        loader.addEventListener(IOErrorEvent.IO_ERROR, function(_) unreachable());
        loader.addEventListener(SecurityErrorEvent.SECURITY_ERROR, function(_) unreachable());
        try {
            loader.load(request);
        } catch (e:Dynamic) {
            unreachable();
        }
        #elseif js
        // The same form fields a movie posts, encoded the same way.
        var body = [];
        for (name in Reflect.fields(fields))
            body.push(StringTools.urlEncode(name) + "=" + StringTools.urlEncode(Std.string(Reflect.field(fields, name))));
        var xhr = new js.html.XMLHttpRequest();
        try {
            xhr.open("POST", url, true);
            xhr.timeout = timeoutMs;
            xhr.setRequestHeader("Content-Type", "application/x-www-form-urlencoded");
            xhr.onload = function(_) {
                if (xhr.status >= 200 && xhr.status < 300)
                    answered(xhr.responseText);
                else
                    unreachable();
            };
            xhr.onerror = function(_) unreachable();
            xhr.ontimeout = function(_) silent();
            xhr.send(body.join("&"));
        } catch (e:Dynamic) {
            unreachable();
        }
        #else
        // No transport of its own on other targets: the sessions' tests on
        // Haxe's interpreter put theirs in place by overriding call.
        unreachable();
        #end
    }

    /** Resolves a possibly relative address against the address of a file. */
    public static function resolve(base:String, ref:String):String {
        if (ref == null || ref == "")
            return base;
        if (~/^[a-zA-Z][a-zA-Z0-9+.-]*:/.match(ref))
            return ref;
        var clean = stripQuery(base);
        if (StringTools.startsWith(ref, "/")) {
            var origin = ~/^([a-zA-Z][a-zA-Z0-9+.-]*:\/\/[^\/]*)/;
            return origin.match(clean) ? origin.matched(1) + ref : ref;
        }
        var slash = clean.lastIndexOf("/");
        return (slash >= 0 ? clean.substr(0, slash + 1) : "") + ref;
    }

    /**
     * The address of a file the chat names beside the movie. The name is
     * encoded, so "#", "?", "%" or a blank in it stay part of the name.
     */
    public static function fileAddress(base:String, name:String):String {
        if (name == null || name == "")
            return base;
        return resolve(base, StringTools.urlEncode(name));
    }

    public static function stripQuery(address:String):String {
        var cut = address.length;
        for (mark in ["?", "#"]) {
            var i = address.indexOf(mark);
            if (i >= 0 && i < cut)
                cut = i;
        }
        return address.substr(0, cut);
    }
}
