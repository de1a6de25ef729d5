package;

import Check.equal;
import Check.that;
import rivu.ChatSession;

/**
 * Tests of the visitor's session (rivu.ChatSession), the one the chat movie
 * and the light chat share, against a scripted chat server on a clock the
 * test moves, on Haxe's interpreter:
 *   haxe -cp movies/shared -cp movies/tests --run ChatSessionTest
 */
class ChatSessionTest {
    static final SID = ~/^[0-9a-z]{20,24}$/;
    static final NOBODY = {ok: false, error: "network", message: "The chat server cannot be reached."};

    static function main() {
        Check.run("status asked until the visitor writes", statusAskedUntilTheVisitorWrites);
        Check.run("a failing status before any answer", statusFailingAtFirst);
        Check.run("the conversation opened with the first message", conversationOpenedWithTheFirstMessage);
        Check.run("messages sent in order", messagesSentInOrder);
        Check.run("a lost send repeated with its id", lostSendRepeatedWithItsId);
        Check.run("a failed send restores the text", failedSendRestoresTheText);
        Check.run("a conversation gone takes the message to a new one", endedConversationTakesTheMessageToANewOne);
        Check.run("polling brings answers once", pollingBringsAnswersOnce);
        Check.run("typing notes", typingNotes);
        Check.finish();
    }

    static function statusAskedUntilTheVisitorWrites() {
        var w = new ChatWindow();
        w.session.start();
        equal("the status line while connecting", "Connecting...", w.statuses[0]);
        equal("asked at once", "status", w.server.pending());
        w.server.answer("status", {ok: true, online: true});
        equal("greeted once an operator is there", ["Welcome!"], w.said);
        equal("the status line", "An operator is online.", w.lastStatus());

        w.clock.advance(ChatSession.STATUS_MS - 1);
        equal("not asked again sooner", 1, w.server.asked("status").length);
        w.clock.advance(1);
        equal("asked again after a while", 2, w.server.asked("status").length);
        w.server.answer("status", {ok: true, online: true});
        equal("greeted once only", ["Welcome!"], w.said);
        w.clock.advance(ChatSession.STATUS_MS);
        w.server.answer("status", {ok: true, online: false});
        equal("told the operator left", ["Welcome!", "Nobody here."], w.said);
        equal("the status line then", "No operator is online.", w.lastStatus());

        // Writing opens the conversation, whose polls carry the presence from then on.
        w.session.send("Hello");
        w.server.answer("open", {ok: true, conv: 7, token: "tk"});
        var asked = w.server.asked("status").length;
        for (i in 0...10) {
            w.clock.advance(ChatSession.POLL_MS);
            w.server.answerAll(ChatWindow.quiet);
        }
        equal("no status asked while the conversation is open", asked, w.server.asked("status").length);
        that("polled instead", w.server.asked("poll").length >= 10, w.server.pending());
    }

    static function statusFailingAtFirst() {
        var w = new ChatWindow();
        w.session.start();
        w.server.answer("status", NOBODY);
        equal("the status line says why", "The chat server cannot be reached.", w.lastStatus());
        equal("nothing said", [], w.said);
        w.clock.advance(ChatSession.STATUS_MS);
        w.server.answer("status", {ok: true, online: false});
        equal("greeted with the unavailable message", ["Nobody here."], w.said);
    }

    static function conversationOpenedWithTheFirstMessage() {
        var w = new ChatWindow({vid: "v-1", url: "https://shop.example/shoes", title: "Shoes"});
        w.session.start();
        w.server.answer("status", {ok: true, online: true});
        equal("no conversation before the visitor writes", 0, w.server.asked("open").length);
        w.session.send("Hello");
        w.session.send("Are you there?");
        equal("only the open waits", "open", w.server.pending());
        var open = w.server.asked("open")[0];
        equal("the visitor and the page go with the open", "v-1 https://shop.example/shoes Shoes",
            open.vid + " " + open.url + " " + open.title);
        w.server.answer("open", {ok: true, conv: 7, token: "tk"});
        equal("the window is told of the conversation", ["7 tk"], w.conversations);
        var send = w.server.asked("send")[0];
        equal("then the first message goes into it", "7 tk Hello", send.conv + " " + send.token + " " + send.text);
    }

    static function messagesSentInOrder() {
        var w = new ChatWindow();
        w.session.start();
        w.server.answer("status", {ok: true, online: true});
        for (text in ["one", "two", "three"])
            w.session.send(text);
        w.server.answer("open", {ok: true, conv: 7, token: "tk"});
        var texts = [], sids = [];
        for (i in 0...3) {
            equal("one send at a time (" + (i + 1) + ")", 1, w.waiting("send"));
            var f = w.server.answer("send", {ok: true, id: i + 1});
            texts.push(f.text);
            sids.push(f.sid);
        }
        equal("in the order written", ["one", "two", "three"], texts);
        for (sid in sids)
            that("a send id of 20 to 24 letters and digits", SID.match(sid), sid);
        that("a fresh id for each message", sids[0] != sids[1] && sids[1] != sids[2] && sids[0] != sids[2], sids);
    }

    static function lostSendRepeatedWithItsId() {
        // Sent again after a wait with the same id: stored once even if the
        // lost answer hid a message that arrived.
        var cases:Array<{name:String, reply:Dynamic, wait:Int}> = [
            {name: "a lost answer", reply: NOBODY, wait: 1000},
            {name: "a busy server", reply: {ok: false, error: "server", message: "The chat server is busy."}, wait: 1000},
            {name: "an answer that cannot be read", reply: {ok: false, error: "badanswer", message: "?"}, wait: 1000},
            {name: "asked to slow down", reply: {ok: false, error: "slowdown", retry: 3, message: "Slow down."}, wait: 3200},
        ];
        for (c in cases) {
            var w = ChatWindow.opened();
            w.session.send("Still there?");
            var first = w.server.answer("send", c.reply);
            w.clock.advance(c.wait - 1);
            equal(c.name + ": not sent again sooner", 0, w.waiting("send"));
            w.clock.advance(1);
            var again = w.server.answer("send", {ok: true, id: 9});
            equal(c.name + ": the same message with the same id", first.text + " " + first.sid, again.text + " " + again.sid);
            equal(c.name + ": nothing given back", [], w.restored);
        }
    }

    static function failedSendRestoresTheText() {
        // The open refused: every message queued comes back, joined.
        var w = new ChatWindow();
        w.session.start();
        w.server.answer("status", {ok: true, online: true});
        w.session.send("Hello");
        w.session.send("there");
        w.server.answer("open", {ok: false, error: "blocked", message: "You cannot chat here."});
        equal("the texts given back", ["Hello there"], w.restored);
        equal("the visitor told why", "(You cannot chat here.)", w.said[w.said.length - 1]);

        // A send refused for good: the text comes back, and sent again it keeps its id.
        w = ChatWindow.opened();
        w.session.send("Hi");
        var refused = w.server.answer("send", {ok: false, error: "toolong", message: "The message is too long."});
        equal("the text given back", ["Hi"], w.restored);
        w.session.send("Hi");
        var again = w.server.answer("send", {ok: true, id: 5});
        equal("sent again with the same id", refused.sid, again.sid);
        w.session.send("Hi");
        that("a new message of the same text has a new id", w.server.answer("send", {ok: true, id: 6}).sid != refused.sid);

        // A server that stays away: four more tries, waiting longer each time, then the text comes back.
        w = ChatWindow.opened();
        w.session.send("Anyone?");
        var sid = w.server.answer("send", NOBODY).sid;
        for (attempt in 1...5) {
            w.clock.advance(1000 * attempt);
            equal("try " + (attempt + 1) + " with the same id", sid, w.server.answer("send", NOBODY).sid);
        }
        w.clock.advance(10000);
        equal("no sixth try", 0, w.waiting("send"));
        equal("then given back", ["Anyone?"], w.restored);
        equal("and the visitor told why", "(The chat server cannot be reached.)", w.said[w.said.length - 1]);
    }

    static function endedConversationTakesTheMessageToANewOne() {
        for (error in ["closed", "noconv", "chatfull"]) {
            var w = ChatWindow.opened();
            w.session.send("One more thing");
            var lost = w.server.answer("send", {ok: false, error: error, message: "Gone."});
            equal(error + ": the window is told the conversation ended", "0 ", w.conversations[w.conversations.length - 1]);
            w.server.answer("open", {ok: true, conv: 8, token: "t8"});
            var moved = w.server.answer("send", {ok: true, id: 1});
            equal(error + ": the message goes into the new conversation", "8 One more thing " + lost.sid,
                moved.conv + " " + moved.text + " " + moved.sid);
            equal(error + ": nothing given back", [], w.restored);
        }
    }

    static function pollingBringsAnswersOnce() {
        var w = ChatWindow.opened();
        var said = w.said.length;
        var first = w.server.answer("poll", {
            ok: true,
            online: true,
            state: "open",
            messages: [{id: 1, from: "visitor", text: "Hello"}, {id: 2, from: "operator", text: "Hi, how can I help?"}]
        });
        equal("the first poll asks from the start", "7 tk 0", first.conv + " " + first.token + " " + first.since);
        equal("the conversation shown", ["You: Hello", "Operator: Hi, how can I help?"], w.said.slice(said));

        w.clock.advance(ChatSession.POLL_MS);
        w.clock.advance(ChatSession.POLL_MS);
        equal("one poll at a time", 1, w.waiting("poll"));
        var next = w.server.answer("poll", {
            ok: true,
            online: true,
            state: "open",
            typing: true,
            messages: [{id: 2, from: "operator", text: "Hi, how can I help?"}, {id: 3, from: "operator", text: "Shoes?"}]
        });
        equal("the next poll asks after the last message", 2, next.since);
        equal("each answer shown once", ["You: Hello", "Operator: Hi, how can I help?", "Operator: Shoes?"], w.said.slice(said));
        w.clock.advance(ChatSession.POLL_MS);
        w.server.answer("poll", {ok: true, online: true, state: "open", typing: true, messages: []});
        w.clock.advance(ChatSession.POLL_MS);
        w.server.answer("poll", {ok: true, online: true, state: "open", typing: false, messages: []});
        equal("the operator's typing told when it changes", [true, false], w.operatorTyping);

        w.clock.advance(ChatSession.POLL_MS);
        w.server.answer("poll", {ok: true, online: true, state: "closed", messages: []});
        equal("the end told", "The operator has ended this chat.", w.said[w.said.length - 1]);
        var polls = w.server.asked("poll").length;
        w.clock.advance(ChatSession.STATUS_MS);
        equal("no more polls", polls, w.server.asked("poll").length);
        equal("the status asked again instead", "status", w.server.pending());
    }

    static function typingNotes() {
        // At most one note every 3 s, for typing in the last 3 s; polls every 2 s.
        var timeline:Array<{at:Int, step:String, ?note:Bool}> = [
            {at: 1500, step: "type"},
            {at: 2000, step: "poll", note: true},
            {at: 3500, step: "type"},
            {at: 4000, step: "poll", note: false}, // a note went 2 s ago
            {at: 6000, step: "poll", note: true}, // typed 2.5 s ago
            {at: 8000, step: "poll", note: false}, // typed 4.5 s ago
            {at: 9000, step: "type"},
            {at: 10000, step: "poll", note: true},
            {at: 11000, step: "type"},
            {at: 12000, step: "poll", note: false},
            {at: 14000, step: "poll", note: true}, // typed 3 s ago: still recent
            {at: 16000, step: "poll", note: false},
            {at: 17200, step: "type"},
            {at: 17500, step: "send", note: false}, // the message itself ends the typing
            {at: 18000, step: "poll", note: false},
        ];
        var w = ChatWindow.opened();
        w.server.answerAll(ChatWindow.quiet);
        var start = w.clock.time;
        for (s in timeline) {
            w.clock.advance(start + s.at - w.clock.time);
            var poll:Dynamic = null;
            switch (s.step) {
                case "type":
                    w.session.typing();
                case "send":
                    w.session.send("Bye");
                    w.server.answer("send", {ok: true, id: 50});
                    poll = w.server.answer("poll", ChatWindow.quiet(null));
                default:
                    poll = w.server.answer("poll", ChatWindow.quiet(null));
            }
            if (poll != null)
                equal("a typing note with the poll at " + s.at + " ms", s.note, poll.typing == 1);
        }
    }
}

/** The window's side of a chat session: what it was told to show, and the session's server and clock. */
class ChatWindow {
    public var server = new FakeServer();
    public var clock = new FakeClock();
    public var said:Array<String> = [];
    public var statuses:Array<String> = [];
    public var restored:Array<String> = [];
    public var conversations:Array<String> = [];
    public var operatorTyping:Array<Bool> = [];
    public var session:ChatSession;

    public function new(?context:Dynamic) {
        session = new ChatSession(server, "Welcome!", "Nobody here.", function(t) said.push(t), function(t) statuses.push(t),
            function(t) restored.push(t), clock);
        if (context != null)
            session.context = function() return context;
        session.onConversation = function(conv, token) conversations.push(conv + " " + token);
        session.onOperatorTyping = function(on) operatorTyping.push(on);
    }

    /** A window whose visitor wrote "Hello" into conversation 7 (token "tk"); its first poll waits. */
    public static function opened():ChatWindow {
        var w = new ChatWindow();
        w.session.start();
        w.server.answer("status", {ok: true, online: true});
        w.session.send("Hello");
        w.server.answer("open", {ok: true, conv: 7, token: "tk"});
        w.server.answer("send", {ok: true, id: 1});
        return w;
    }

    /** The script's answer when nothing happens: every send stored, no news on a poll. */
    public static function quiet(fields:Dynamic):Dynamic {
        return fields != null && fields.a == "status" ? {ok: true, online: true} : {ok: true, id: 1, online: true, state: "open", messages: []};
    }

    public function lastStatus():String {
        return statuses[statuses.length - 1];
    }

    /** How many requests of the action wait for an answer. */
    public function waiting(action:String):Int {
        return [for (a in server.pending().split(",")) if (a == action) a].length;
    }
}
