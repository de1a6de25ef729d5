package rivu;

/**
 * The operator's session with the chat server script, the same for every
 * desk that shows it: it signs in with the login it is given (again by itself
 * after a failure, waiting longer each time, and at once on `signInAgain`),
 * polls the list of chats and the chat being read, and sends the operator's
 * answers, closes, blocks and status changes.
 *
 * The window that uses it only shows things, through the callbacks below. It
 * learns of every message a visitor writes from `onVisitorMessage`, whatever
 * page of the list the chat is on: the list hands out what visitors wrote
 * since the last message the session has seen. A chat raises `first` with
 * its first message, never when it is opened with nothing written.
 *
 * The reads of the selected chat carry the operator's typing note (`typing`,
 * one every few seconds at most) and bring back whether the visitor types
 * and who the visitor is ("typing", "about"). Beyond the chats it reaches the
 * site's canned replies, the history's search and a visitor's chats (export
 * and erase); their answers go to the callback given, failures to onProblem.
 */
class DeskSession {
    public static inline var POLL_MS = 2000;
    /** At most one typing note this often, for typing this recent. */
    public static inline var TYPING_NOTE_MS = 3000;
    // Waits before signing in again: a server that could not be reached is
    // asked again soon; a login the script refused rarely turns right by
    // itself (the script changes when the designer uploads it again), and
    // each refusal counts towards the script's lock-out of this address.
    static inline var RETRY_FIRST_MS = 2000;
    static inline var RETRY_MAX_MS = 60000;
    static inline var REFUSED_FIRST_MS = 60000;
    static inline var REFUSED_MAX_MS = 900000;

    public var server(default, null):Server;
    public var user(default, null) = "";
    /** "online" or "away": what the operator chose; the script is told after each sign-in. */
    public var status(default, null) = "online";
    /** The page of the list being polled, from 0. */
    public var page(default, null) = 0;
    /** The chat being read, 0 for none. */
    public var selected(default, null) = 0;

    /** A sign-in ended: ok, and the text to show (why it failed, or who is signed in). */
    public var onSignIn:(ok:Bool, text:String) -> Void = function(_, _) {};
    /** Signing in begins; `retryMs` > 0 when a failed sign-in is tried again by itself after that long. */
    public var onSigningIn:(retryMs:Int) -> Void = function(_) {};
    /** A page of the list (the script's answer to "list"). */
    public var onList:(reply:Dynamic) -> Void = function(_) {};
    /** Messages of the selected chat not shown yet, with the answer they came in ("visitor", "state", ...). */
    public var onMessages:(conv:Int, messages:Array<Dynamic>, reply:Dynamic) -> Void = function(_, _, _) {};
    /** A visitor wrote (news entry: conv, visitor, text, time, first). */
    public var onVisitorMessage:(news:Dynamic) -> Void = function(_) {};
    /** The number of chats waiting for an answer changed. */
    public var onWaiting:(count:Int) -> Void = function(_) {};
    /** The script took the operator's status ("online" or "away"). */
    public var onStatus:(status:String) -> Void = function(_) {};
    /** Something the operator asked for failed; the text says why. */
    public var onProblem:(text:String) -> Void = function(_) {};
    /** Something worth telling the operator (messages left while nobody was signed in). */
    public var onNotice:(text:String) -> Void = function(_) {};

    var pass = "";
    var key = "";
    var signingIn = false;
    var logins = 0; // counts the logins and scripts given, so a sign-in with an older one is not taken
    var failures = 0;
    var clock:Clock;
    var connect:String->Server;
    var stopRetry:Void->Void = null;
    var stopPolls:Void->Void = null;
    var listing = false;
    var reading = false;
    var since = -1; // the last visitor message handed out; -1 until the first list
    var readSince = 0;
    var selection = 0; // counts the changes of selection, so late answers are dropped
    var waiting = -1;
    var told = ""; // the status last reported
    var unsentAnswer:{text:String, sid:String, conv:Int} = null;
    var typedAt = 0.0; // when the operator last typed an answer
    var notedAt = 0.0; // when the last typing note went out

    /**
     * Talks to the script at url. `clock` gives the time and runs the timers,
     * `connect` reaches a script at an address: the player's own unless given.
     */
    public function new(url:String, ?clock:Clock, ?connect:String->Server) {
        this.clock = clock != null ? clock : new Clock();
        this.connect = connect != null ? connect : function(url) return new Server(url);
        server = this.connect(url);
    }

    public function signedIn():Bool {
        return key != "";
    }

    /** Signs in with a new login (the old key is dropped) and keeps polling. */
    public function signIn(user:String, pass:String):Void {
        this.user = user;
        this.pass = pass;
        logins++;
        key = "";
        failures = 0;
        since = -1;
        startPolling();
        login();
    }

    /** Signs in again now, without waiting for the next try. */
    public function signInAgain():Void {
        failures = 0;
        key = "";
        login();
    }

    /** Talks to another script from now on, signed in there with the same login unless `again` is false. */
    public function setScript(url:String, again = true):Void {
        server = connect(url);
        logins++;
        key = "";
        since = -1;
        waiting = -1;
        selected = 0;
        selection++;
        if (again && (user != "" || pass != ""))
            signIn(user, pass);
    }

    public function setStatus(wanted:String):Void {
        if (wanted != "online" && wanted != "away")
            return;
        status = wanted;
        if (key != "")
            sendStatus();
    }

    public function stop():Void {
        if (stopPolls != null)
            stopPolls();
        if (stopRetry != null)
            stopRetry();
        stopPolls = stopRetry = null;
    }

    function startPolling():Void {
        if (stopPolls != null)
            return;
        stopPolls = clock.every(POLL_MS, tick);
    }

    // ---- signing in ----------------------------------------------------------

    function login():Void {
        if (signingIn)
            return;
        if (stopRetry != null) {
            stopRetry();
            stopRetry = null;
        }
        signingIn = true;
        onSigningIn(0);
        var asked = logins;
        server.call({a: "login", user: user, pass: pass}, function(r:Dynamic) {
            signingIn = false;
            if (asked != logins) {
                login();
                return;
            }
            if (r.ok == true) {
                key = r.key;
                failures = 0;
                onSignIn(true, "Signed in as " + user);
                if (r.offline != null && r.offline > 0)
                    onNotice(r.offline + (r.offline == 1 ? " visitor" : " visitors")
                        + " left a message while you were away; marked in the list.");
                sendStatus();
                tick();
            } else {
                key = "";
                failures++;
                var delay = retryDelay(r, failures);
                onSignIn(false, r.message);
                stopRetry = clock.after(delay, function() {
                    stopRetry = null;
                    login();
                });
                onSigningIn(delay);
            }
        });
    }

    /** How long to wait before the failure-th try to sign in again, in milliseconds. */
    public static function retryDelay(answer:Dynamic, failure:Int):Int {
        if (answer.error == "throttled" && answer.retry != null)
            return Std.int(answer.retry) * 1000 + 1000;
        var refused = answer.error == "badlogin";
        var first = refused ? REFUSED_FIRST_MS : RETRY_FIRST_MS;
        var most = refused ? REFUSED_MAX_MS : RETRY_MAX_MS;
        var wait = first;
        for (i in 1...failure) {
            wait *= 2;
            if (wait >= most)
                return most;
        }
        return wait;
    }

    function sendStatus():Void {
        var wanted = status;
        call({a: "presence", status: wanted}, function(r) {
            if (wanted != told) {
                told = wanted;
                onStatus(wanted);
            }
        });
    }

    // ---- polling -------------------------------------------------------------

    function tick():Void {
        if (key == "")
            return;
        refreshList();
        read();
    }

    /**
     * A call of an operator action with the key. A failure is told through
     * onProblem and then `failed`; a lost sign-in is renewed by itself.
     */
    function call(fields:Dynamic, done:Dynamic->Void, ?failed:Dynamic->Void):Void {
        function fail(r:Dynamic) {
            if (r.error == "nologin") {
                key = "";
                login();
            } else {
                onProblem(r.message);
            }
            if (failed != null)
                failed(r);
        }
        if (key == "") {
            fail({ok: false, error: "nologin", message: "Not signed in."});
            return;
        }
        fields.key = key;
        var asked = server;
        server.call(fields, function(r:Dynamic) {
            if (asked != server) {
                if (failed != null)
                    failed({ok: false, error: "moved", message: ""});
            } else if (r.ok == true) {
                done(r);
            } else {
                fail(r);
            }
        });
    }

    public function showPage(p:Int):Void {
        page = p < 0 ? 0 : p;
        refreshList();
    }

    public function refreshList():Void {
        if (listing || key == "")
            return;
        listing = true;
        var fields:Dynamic = {a: "list", page: page};
        if (since >= 0)
            fields.since = since;
        call(fields, function(r:Dynamic) {
            listing = false;
            var pages:Int = r.pages != null ? r.pages : 1;
            if (page >= pages) {
                page = pages - 1;
                refreshList();
                return;
            }
            var news:Array<Dynamic> = r.news != null ? r.news : [];
            for (m in news)
                onVisitorMessage(m);
            since = r.latest != null ? Std.int(r.latest) : since;
            var w:Int = r.waiting != null ? r.waiting : 0;
            if (w != waiting) {
                waiting = w;
                onWaiting(w);
            }
            onList(r);
        }, function(_) listing = false);
    }

    /** Shows another chat (0: none); its messages come from the start. */
    public function select(conv:Int):Void {
        if (conv == selected)
            return;
        selected = conv;
        selection++;
        readSince = 0;
        typedAt = 0;
        read();
    }

    /** The operator typed in the answer to the selected chat: the visitor is told with the next read. */
    public function typing():Void {
        typedAt = clock.now();
    }

    function typingNoteDue():Bool {
        var now = clock.now();
        if (typedAt == 0 || now - typedAt > TYPING_NOTE_MS || now - notedAt < TYPING_NOTE_MS)
            return false;
        notedAt = now;
        return true;
    }

    function read():Void {
        if (selected == 0 || key == "" || reading)
            return;
        reading = true;
        var asked = selection;
        var conv = selected;
        var fields:Dynamic = {a: "read", conv: conv, since: readSince};
        if (typingNoteDue())
            fields.typing = 1;
        call(fields, function(r:Dynamic) {
            reading = false;
            // An answer for an earlier selection was asked from another start.
            if (asked != selection) {
                read();
                return;
            }
            var fresh:Array<Dynamic> = [];
            var messages:Array<Dynamic> = r.messages;
            for (m in messages) {
                if (m.id <= readSince)
                    continue;
                readSince = m.id;
                fresh.push(m);
            }
            onMessages(conv, fresh, r);
            // A long chat comes in several answers.
            if (messages.length >= 200)
                read();
        }, function(r) {
            reading = false;
            if (r.error == "noconv" && asked == selection) {
                selected = 0;
                selection++;
            }
        });
    }

    // ---- what the operator does ----------------------------------------------

    /** Sends an answer to the selected chat; `done(ok)` tells whether it was stored. */
    public function answer(text:String, done:Bool->Void):Void {
        var conv = selected;
        if (conv == 0 || text == "" || key == "") {
            done(false);
            return;
        }
        // An answer sent again after a failure keeps its id: stored once even
        // if the first try did arrive.
        var sid = unsentAnswer != null && unsentAnswer.text == text && unsentAnswer.conv == conv
            ? unsentAnswer.sid : Protocol.sendId();
        unsentAnswer = null;
        typedAt = 0;
        var fields:Dynamic = Protocol.answer(key, conv, text, sid);
        call(fields, function(_) {
            done(true);
            read();
            refreshList();
        }, function(_) {
            unsentAnswer = {text: text, sid: sid, conv: conv};
            done(false);
        });
    }

    public function close(conv:Int, done:Bool->Void):Void {
        call({a: "close", conv: conv}, function(_) {
            done(true);
            refreshList();
        }, function(_) done(false));
    }

    public function closeEmpty(done:Int->Void):Void {
        call({a: "closeempty"}, function(r:Dynamic) {
            done(Std.int(r.closed));
            refreshList();
        });
    }

    public function block(conv:Int, done:String->Void):Void {
        call({a: "block", conv: conv}, function(r:Dynamic) {
            done(r.addr);
            refreshList();
        });
    }

    public function unblock(addr:String, done:Void->Void):Void {
        call({a: "unblock", addr: addr}, function(_) done());
    }

    public function blockedList(done:Dynamic->Void):Void {
        call({a: "blocked"}, done);
    }

    public function closedPage(p:Int, done:Dynamic->Void):Void {
        call({a: "closed", page: p < 0 ? 0 : p}, done);
    }

    // ---- canned replies, the history, a visitor's chats ------------------------

    /** The site's canned replies: done(list of {id, name, text}). */
    public function cannedReplies(done:Array<Dynamic>->Void):Void {
        call({a: "canned"}, function(r:Dynamic) done(r.replies));
    }

    /** Adds (id 0) or changes a canned reply; done(the list as it is now), failed(the refusal). */
    public function saveCanned(id:Int, name:String, text:String, done:Array<Dynamic>->Void, failed:Dynamic->Void):Void {
        var fields:Dynamic = {a: "cannedsave", name: name, text: text};
        if (id > 0)
            fields.id = id;
        call(fields, function(r:Dynamic) done(r.replies), failed);
    }

    public function deleteCanned(id:Int, done:Array<Dynamic>->Void):Void {
        call({a: "canneddelete", id: id}, function(r:Dynamic) done(r.replies));
    }

    /** Searches the history: q, visitor, addr, from, to (unix times), page; done(the script's answer). */
    public function search(fields:Dynamic, done:Dynamic->Void):Void {
        fields.a = "search";
        call(fields, done);
    }

    /** Every chat of the visitor of chat conv, with its messages: done(the script's answer). */
    public function exportVisitor(conv:Int, done:Dynamic->Void):Void {
        call({a: "export", conv: conv}, done);
    }

    /** Erases every chat of the visitor of chat conv: done(chats erased, messages erased). */
    public function eraseVisitor(conv:Int, done:(chats:Int, messages:Int) -> Void):Void {
        call({a: "erase", conv: conv}, function(r:Dynamic) {
            if (conv == selected) {
                selected = 0;
                selection++;
            }
            done(Std.int(r.erased), Std.int(r.messages));
            refreshList();
        });
    }

    public function logout():Void {
        call({a: "logout"}, function(_) {});
        key = "";
        stop();
    }
}
