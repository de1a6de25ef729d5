package;

import Check.equal;
import Check.that;
import rivu.DeskSession;

/**
 * Tests of the operator's session (rivu.DeskSession), the one the console
 * movie and the light desk share, against a scripted chat server on a clock
 * the test moves, on Haxe's interpreter:
 *   haxe -cp movies/shared -cp movies/tests --run DeskSessionTest
 */
class DeskSessionTest {
    static final NOBODY = {ok: false, error: "network", message: "The chat server cannot be reached."};

    static function main() {
        Check.run("sign-in", signIn);
        Check.run("waits before signing in again", waitsBeforeSigningInAgain);
        Check.run("signing in again at once", signingInAgainAtOnce);
        Check.run("list and read polls", listAndReadPolls);
        Check.run("answer and close", answerAndClose);
        Check.run("each visitor message told once", eachVisitorMessageToldOnce);
        Check.finish();
    }

    static function signIn() {
        var d = new Desk();
        d.session.signIn("ann", "secret");
        equal("signing in", ["signing-in 0"], d.events);
        var login = d.server.sent[0];
        equal("the login asked", "login ann secret", login.a + " " + login.user + " " + login.pass);
        d.server.answer("login", {ok: true, key: "K1", offline: 2});
        that("signed in", d.session.signedIn());
        equal("told", ["signing-in 0", "signin true Signed in as ann",
            "notice 2 visitors left a message while you were away; marked in the list."], d.events);
        equal("then the status and the list", "presence,list", d.server.pending());
        var presence = d.server.answer("presence", {ok: true});
        equal("the status told with the key", "online K1", presence.status + " " + presence.key);
        equal("the status taken", "status online", d.last());
        var list = d.server.answer("list", Desk.page([], 40));
        equal("the first list: the first page, with the key", "0 K1", list.page + " " + list.key);
        that("the first list asks for no news", !Reflect.hasField(list, "since"), list);
    }

    static function waitsBeforeSigningInAgain() {
        // A refusal rarely turns right by itself and counts towards the
        // lock-out: the desk waits long; a script out of reach is asked again soon.
        var cases:Array<{name:String, reply:Dynamic, waits:Array<Int>}> = [
            {
                name: "a refused login",
                reply: {ok: false, error: "badlogin", message: "Wrong user name or password."},
                waits: [60000, 120000, 240000, 480000, 900000, 900000]
            },
            {name: "a script out of reach", reply: NOBODY, waits: [2000, 4000, 8000, 16000, 32000, 60000, 60000]},
            {
                name: "an address locked out",
                reply: {ok: false, error: "throttled", retry: 30, message: "Too many failed logins."},
                waits: [31000, 31000]
            },
        ];
        for (c in cases) {
            var d = new Desk();
            d.session.signIn("ann", "wrong");
            for (i in 0...c.waits.length) {
                var wait = c.waits[i];
                var what = c.name + ", failure " + (i + 1);
                d.server.answer("login", c.reply);
                equal(what + ": told why", "signin false " + c.reply.message, d.events[d.events.length - 2]);
                equal(what + ": told when it tries again", "signing-in " + wait, d.last());
                d.clock.advance(wait - 1);
                equal(what + ": not sooner", i + 1, d.server.asked("login").length);
                d.clock.advance(1);
                equal(what + ": then again", i + 2, d.server.asked("login").length);
            }
            that(c.name + ": never signed in", !d.session.signedIn());
        }
    }

    static function signingInAgainAtOnce() {
        var d = new Desk();
        var refused = {ok: false, error: "badlogin", message: "Wrong user name or password."};
        d.session.signIn("ann", "wrong");
        d.server.answer("login", refused);
        d.clock.advance(60000);
        d.server.answer("login", refused);
        equal("the second refusal waits longer", [120000.0], d.clock.waits());
        d.session.signInAgain();
        equal("asked at once", "login", d.server.pending());
        equal("and no try left waiting", [], d.clock.waits());
        d.server.answer("login", refused);
        equal("counted from the start again", [60000.0], d.clock.waits());
    }

    static function listAndReadPolls() {
        var d = Desk.signedIn();
        d.server.answer("list", Desk.page([], 10));
        d.clock.advance(DeskSession.POLL_MS);
        d.clock.advance(DeskSession.POLL_MS);
        equal("one list at a time", "list", d.server.pending());
        var list = d.server.answer("list", Desk.page([{conv: 5}, {conv: 6}], 12, 2));
        equal("the list asks for what came after the last message seen", 10, list.since);
        equal("the number waiting told", "waiting 2", d.last());
        d.clock.advance(DeskSession.POLL_MS);
        equal("the next list after that", 12, d.server.answer("list", Desk.page([{conv: 5}, {conv: 6}], 12, 2)).since);
        that("the same number not told again", d.events.indexOf("waiting 2") == d.events.lastIndexOf("waiting 2"), d.events);

        d.session.select(5);
        var read = d.server.answer("read", Desk.chat([1, 2]));
        equal("a chat read from the start", "5 0", read.conv + " " + read.since);
        equal("its messages", "messages 5 1,2", d.last());
        d.clock.advance(DeskSession.POLL_MS);
        read = d.server.answer("read", Desk.chat([2, 3]));
        equal("read again after the last message", 2, read.since);
        equal("each message handed out once", "messages 5 3", d.last());

        // An answer for a chat no longer selected is dropped, and the new one read.
        d.server.answerAll(Desk.quiet);
        d.clock.advance(DeskSession.POLL_MS);
        d.session.select(6);
        d.server.answer("read", Desk.chat([4]));
        that("the late answer dropped", d.events.indexOf("messages 5 4") < 0, d.events);
        read = d.server.answer("read", Desk.chat([1]));
        equal("the chat selected read from the start", "6 0", read.conv + " " + read.since);
        equal("its messages", "messages 6 1", d.last());
    }

    static function answerAndClose() {
        var d = Desk.signedIn();
        d.session.select(5);
        d.server.answerAll(Desk.quiet);
        var results = [];
        d.session.answer("Hello Ann", function(ok) results.push(ok));
        var lost = d.server.answer("answer", NOBODY);
        equal("the answer asked", "K1 5 Hello Ann", lost.key + " " + lost.conv + " " + lost.text);
        equal("told it failed", [false], results);
        equal("and why", "problem The chat server cannot be reached.", d.last());
        d.session.answer("Hello Ann", function(ok) results.push(ok));
        var again = d.server.answer("answer", {ok: true, id: 3});
        equal("sent again with the same id", lost.sid, again.sid);
        equal("told it was stored", [false, true], results);
        equal("the chat and the list asked again at once", "read,list", d.server.pending());
        d.server.answerAll(Desk.quiet);
        d.session.answer("Hello Ann", function(ok) results.push(ok));
        that("a new answer of the same text has a new id", d.server.answer("answer", {ok: true, id: 4}).sid != lost.sid);

        var closed = [];
        d.server.answerAll(Desk.quiet);
        d.session.close(5, function(ok) closed.push(ok));
        var close = d.server.answer("close", {ok: true});
        equal("the close asked", "5 K1", close.conv + " " + close.key);
        equal("told it closed", [true], closed);
        equal("the list asked again", "list", d.server.pending());
        d.session.close(9, function(ok) closed.push(ok));
        d.server.answer("close", {ok: false, error: "noconv", message: "This conversation does not exist."});
        equal("told it failed", [true, false], closed);
        equal("and why", "problem This conversation does not exist.", d.last());

        // A key the script forgot: signed in again by itself.
        d.server.answerAll(Desk.quiet);
        d.session.close(5, function(ok) closed.push(ok));
        d.server.answer("close", {ok: false, error: "nologin", message: "Not signed in."});
        equal("signs in again at once", "login", d.server.pending());
        that("and the key is dropped", !d.session.signedIn());
    }

    static function eachVisitorMessageToldOnce() {
        // The script hands out the visitors' messages after the one asked for
        // ("since"), and none to a list that asks for nothing.
        var messages:Array<Dynamic> = [{id: 1, conv: 3, visitor: "", text: "Written before the sign-in", first: true}];
        var lose = false;
        function script(f:Dynamic):Dynamic {
            return switch (f.a) {
                case "login": {ok: true, key: "K1"};
                case "list" if (lose): NOBODY;
                case "list":
                    var reply:Dynamic = Desk.page([], messages[messages.length - 1].id);
                    if (Reflect.hasField(f, "since"))
                        reply.news = [for (m in messages) if (m.id > f.since) m];
                    reply;
                default: Desk.quiet(f);
            }
        }
        var d = new Desk();
        d.session.signIn("ann", "secret");
        d.server.answerAll(script);
        messages.push({id: 2, conv: 4, visitor: "Ann", text: "Hello", first: true});
        messages.push({id: 3, conv: 4, visitor: "Ann", text: "Anyone?", first: false});
        for (i in 0...3) {
            d.clock.advance(DeskSession.POLL_MS);
            d.server.answerAll(script);
        }
        // A list whose answer is lost, and an answer whose own list meets the poll's.
        messages.push({id: 4, conv: 4, visitor: "Ann", text: "Still there?", first: false});
        lose = true;
        d.clock.advance(DeskSession.POLL_MS);
        d.server.answerAll(script);
        lose = false;
        d.session.select(4);
        d.session.answer("Yes", function(_) {});
        d.clock.advance(DeskSession.POLL_MS);
        d.server.answerAll(script);
        d.clock.advance(DeskSession.POLL_MS);
        d.server.answerAll(script);
        // Signed in anew: what came before the new sign-in is not told, only what comes after.
        d.session.signIn("ann", "secret");
        messages.push({id: 5, conv: 6, visitor: "", text: "Before the sign-in", first: true});
        d.server.answerAll(script);
        messages.push({id: 6, conv: 6, visitor: "", text: "After it", first: false});
        d.clock.advance(DeskSession.POLL_MS);
        d.server.answerAll(script);
        equal("each message told once", ["visitor 2 Hello first", "visitor 3 Anyone?", "visitor 4 Still there?", "visitor 6 After it"],
            [for (e in d.events) if (StringTools.startsWith(e, "visitor")) e]);
    }
}

/** The desk's side of an operator session: what the session told it, and the session's server and clock. */
class Desk {
    public var clock = new FakeClock();
    /** The script the session talks to now. */
    public var server:FakeServer;
    public var session:DeskSession;
    public var events:Array<String> = [];

    public function new() {
        session = new DeskSession("https://chat.example/chat.php", clock, function(url) {
            server = new FakeServer(url);
            return server;
        });
        session.onSigningIn = function(ms) events.push("signing-in " + ms);
        session.onSignIn = function(ok, text) events.push("signin " + ok + " " + text);
        session.onNotice = function(text) events.push("notice " + text);
        session.onStatus = function(s) events.push("status " + s);
        session.onProblem = function(text) events.push("problem " + text);
        session.onWaiting = function(n) events.push("waiting " + n);
        session.onMessages = function(conv, messages, _) events.push("messages " + conv + " " + [for (m in messages) m.id].join(","));
        session.onVisitorMessage = function(m) events.push("visitor " + m.id + " " + m.text + (m.first == true ? " first" : ""));
    }

    /** A desk signed in as ann with the key K1, its status taken; its first list waits. */
    public static function signedIn():Desk {
        var d = new Desk();
        d.session.signIn("ann", "secret");
        d.server.answer("login", {ok: true, key: "K1"});
        d.server.answer("presence", {ok: true});
        return d;
    }

    /** A page of the list: the chats, the last message id, the number waiting. */
    public static function page(chats:Array<Dynamic>, latest:Int, waiting = 0):Dynamic {
        return {ok: true, conversations: chats, pages: 1, page: 0, waiting: waiting, latest: latest, news: []};
    }

    /** A chat's answer to "read" with the messages of these ids. */
    public static function chat(ids:Array<Int>):Dynamic {
        return {ok: true, state: "open", visitor: "Ann", messages: [for (id in ids) {id: id, from: "visitor", text: "m" + id}]};
    }

    /** The script's answer when nothing happens. */
    public static function quiet(fields:Dynamic):Dynamic {
        return fields.a == "read" ? chat([]) : fields.a == "list" ? page([], 0) : {ok: true};
    }

    public function last():String {
        return events[events.length - 1];
    }
}
