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
        Check.run("a server away: not sent, kept apart, sent later with their ids", serverAwayKeepsTheOutbox);
        Check.run("a server that hangs: not sent once the patience is over", hangingServerRunsOutOfPatience);
        Check.run("stored though the answer was lost: the poll settles it", storedThoughTheAnswerWasLost);
        Check.run("refused messages wait for Retry; the others go on", refusedMessagesWaitForRetry);
        Check.run("the outbox kept across a reload", outboxKeptAcrossAReload);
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
        var w = new ChatWindow({vid: "v-1", vkey: "k-1", url: "https://shop.example/shoes", title: "Shoes"});
        w.session.start();
        w.server.answer("status", {ok: true, online: true});
        equal("no conversation before the visitor writes", 0, w.server.asked("open").length);
        w.session.send("Hello");
        w.session.send("Are you there?");
        equal("both shown at once, each on its own, as sending", ["Hello: sending", "Are you there?: sending"], w.shown);
        equal("only the open waits", "open", w.server.pending());
        var open = w.server.asked("open")[0];
        equal("the visitor's id and its secret and the page go with the open", "v-1 k-1 https://shop.example/shoes Shoes",
            open.vid + " " + open.vkey + " " + open.url + " " + open.title);
        w.server.answer("open", {ok: true, conv: 7, token: "tk", vid: "v-2", vkey: "k-2"});
        equal("the window is told of the conversation", ["7 tk"], w.conversations);
        equal("and of the id and secret the script gave, to keep", ["v-2 k-2"], w.visitorIds);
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
        equal("each shown as sent once the script has it", ["one", "two", "three"], w.inState("sent"));
        equal("nothing left to keep", [], w.lastOutbox());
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
            {name: "a server that cannot store just now", reply: {ok: false, error: "cannotstore", message: "Full."}, wait: 1000},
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
            equal(c.name + ": shown as sending, then as sent", ["Still there?: sending", "Still there?: sent"],
                w.shownOf("Still there?"));
        }
    }

    static function serverAwayKeepsTheOutbox() {
        // A server that stays away: four more tries at once, waiting longer
        // each time; then the message is shown as not sent, and kept.
        var w = ChatWindow.opened();
        w.session.send("Anyone?");
        var sid = w.server.answer("send", NOBODY).sid;
        for (attempt in 1...ChatSession.RETRIES + 1) {
            w.clock.advance(1000 * attempt);
            equal("try " + (attempt + 1) + " with the same id", sid, w.server.answer("send", NOBODY).sid);
        }
        equal("then shown as not sent", ["Anyone?: sending", "Anyone?: failed"], w.shownOf("Anyone?"));
        equal("and the visitor told why", "(The chat server cannot be reached.)", w.said[w.said.length - 1]);
        equal("kept to be sent", ["Anyone?"], [for (k in w.lastOutbox()) k.text]);
        equal("no more tries at once", 0, w.waiting("send"));

        // A second message while the server is away: shown on its own, and
        // the first goes again before it, both shown as sending.
        w.session.send("Hello?");
        equal("the second on its own line, both sending", ["Anyone?", "Hello?"], w.inState("sending"));
        var again = w.server.answer("send", NOBODY);
        equal("the first goes first, with its id", "Anyone? " + sid, again.text + " " + again.sid);
        for (attempt in 1...ChatSession.RETRIES + 1) {
            w.clock.advance(1000 * attempt);
            w.server.answer("send", NOBODY);
        }
        equal("both not sent", ["Anyone?", "Hello?"], w.inState("failed"));
        var said = w.said.length;

        // Tried again later without showing it: still not sent while the server stays away.
        w.clock.advance(ChatSession.RETRY_LATER_MS - 1);
        equal("no try before the pause is over", 0, w.waiting("send"));
        w.clock.advance(1);
        equal("a quiet try with the first message's id", sid, w.server.answer("send", NOBODY).sid);
        equal("one try only, and nothing more shown or said", "0 " + said, w.waiting("send") + " " + w.said.length);
        equal("still not sent", ["Anyone?", "Hello?"], w.inState("failed"));

        // The server is back: sent one after the other, each with its own id, nothing joined.
        w.clock.advance(ChatSession.RETRY_LATER_MS);
        var first = w.server.answer("send", {ok: true, id: 2});
        var second = w.server.answer("send", {ok: true, id: 3});
        equal("in the order written, each alone", ["Anyone?", "Hello?"], [first.text, second.text]);
        that("each with its own id", first.sid == sid && second.sid != sid && SID.match(second.sid), [first.sid, second.sid]);
        equal("both shown as sent", ["Hello", "Anyone?", "Hello?"], w.inState("sent"));
        equal("nothing left to keep", [], w.lastOutbox());
        w.server.answer("poll", {ok: true, online: true, state: "open", messages: [
            {id: 1, from: "visitor", text: "Hello", sid: "x"}, {id: 2, from: "visitor", text: "Anyone?", sid: sid},
            {id: 3, from: "visitor", text: "Hello?", sid: second.sid}, {id: 4, from: "operator", text: "Yes!"}]});
        equal("the poll shows only what the window did not", "Operator: Yes!", w.said[w.said.length - 1]);
        equal("no message of the visitor's said twice", 0, [for (l in w.said) if (StringTools.startsWith(l, "You: ")) l].length);
    }

    static function hangingServerRunsOutOfPatience() {
        // Each try ends only when the call gives up (15 s): the second try
        // ends past the patience, and the message is shown as not sent.
        var w = ChatWindow.opened();
        w.server.answerAll(ChatWindow.quiet);
        var timedOut = {ok: false, error: "network", message: "The chat server did not answer."};
        w.session.send("Hello?");
        w.clock.advance(15000);
        w.server.answer("send", timedOut);
        w.clock.advance(1000);
        w.clock.advance(15000);
        w.server.answer("send", timedOut);
        equal("shown as not sent after two tries", ["Hello?: sending", "Hello?: failed"], w.shownOf("Hello?"));
        equal("no third try at once", 0, w.waiting("send"));
        equal("the visitor told why", "(The chat server did not answer.)", w.said[w.said.length - 1]);
    }

    static function storedThoughTheAnswerWasLost() {
        // Given up, but the script did store it: the next poll shows it with
        // its id, and the message is sent, shown once and sent no more.
        var w = ChatWindow.opened();
        w.server.answerAll(ChatWindow.quiet);
        w.session.send("Did it arrive?");
        var sid = w.server.answer("send", NOBODY).sid;
        for (attempt in 1...ChatSession.RETRIES + 1) {
            w.clock.advance(1000 * attempt);
            w.server.answer("send", NOBODY);
        }
        equal("not sent, as far as the chat knows", ["Did it arrive?"], w.inState("failed"));
        var said = w.said.length;
        w.server.answer("poll", {ok: true, online: true, state: "open",
            messages: [{id: 5, from: "visitor", text: "Did it arrive?", sid: sid}]});
        equal("shown as sent", ["Did it arrive?: sending", "Did it arrive?: failed", "Did it arrive?: sent"],
            w.shownOf("Did it arrive?"));
        equal("not said again", said, w.said.length);
        equal("nothing left to keep", [], w.lastOutbox());
        w.clock.advance(ChatSession.RETRY_LATER_MS * 2);
        w.server.answerAll(ChatWindow.quiet);
        equal("never sent again", ChatSession.RETRIES + 1, [for (f in w.server.asked("send")) if (f.sid == sid) f].length);

        // The send under way when a poll shows its message stored: shown as
        // sent at once, and still finished by its own send, with its id.
        w.session.send("And this?");
        var lost = w.server.answer("send", NOBODY);
        w.clock.advance(ChatSession.POLL_MS);
        w.server.answer("poll", {ok: true, online: true, state: "open",
            messages: [{id: 6, from: "visitor", text: "And this?", sid: lost.sid}]});
        equal("shown as sent by the poll", "sent", w.shown[w.shown.length - 1].split(": ")[1]);
        w.clock.advance(1000);
        equal("its send repeated with its id", lost.sid, w.server.answer("send", {ok: true, id: 6}).sid);
        equal("shown once, and nothing said", said, w.said.length);
    }

    static function refusedMessagesWaitForRetry() {
        // The open refused: every message waits, each on its own; Retry opens again.
        var w = new ChatWindow();
        w.session.start();
        w.server.answer("status", {ok: true, online: true});
        w.session.send("Hello");
        w.session.send("there");
        w.server.answer("open", {ok: false, error: "busy", message: "Please wait for the operator."});
        equal("both not sent, not joined", ["Hello", "there"], w.inState("failed"));
        equal("the visitor told why", "(Please wait for the operator.)", w.said[w.said.length - 1]);
        w.clock.advance(ChatSession.RETRY_LATER_MS * 2);
        equal("not tried again by itself", 0, w.waiting("open"));
        w.session.retry(w.lastOutbox()[1].sid);
        equal("Retry: both shown as sending again", ["Hello", "there"], w.inState("sending"));
        w.server.answer("open", {ok: true, conv: 7, token: "tk"});
        equal("then sent in order", "Hello there", w.server.answer("send", {ok: true, id: 1}).text + " "
            + w.server.answer("send", {ok: true, id: 2}).text);

        // A message refused for good waits for Retry; those after it go on.
        w = ChatWindow.opened();
        w.server.answerAll(ChatWindow.quiet);
        w.session.send("Too long");
        w.session.send("Short");
        var refused = w.server.answer("send", {ok: false, error: "toolong", message: "The message is too long."});
        equal("the next goes on", "Short", w.server.answer("send", {ok: true, id: 5}).text);
        equal("the refused one not sent, the visitor told why", "Too long (The message is too long.)",
            w.inState("failed").join(",") + " " + w.said[w.said.length - 1]);
        w.clock.advance(ChatSession.RETRY_LATER_MS * 2);
        w.server.answerAll(ChatWindow.quiet);
        equal("not sent again by itself", 1, [for (f in w.server.asked("send")) if (f.sid == refused.sid) f].length);
        w.session.retry(refused.sid);
        equal("Retry sends it with its own id", refused.sid, w.server.answer("send", {ok: true, id: 6}).sid);
        equal("then shown as sent", "Too long: sent", w.shown[w.shown.length - 1]);
    }

    static function outboxKeptAcrossAReload() {
        // The page is reloaded while two messages are not sent: the new
        // page's session takes the conversation up and gets them back.
        var before = ChatWindow.opened();
        before.server.answerAll(ChatWindow.quiet);
        before.session.send("First");
        before.session.send("Second");
        before.server.answer("send", NOBODY);
        var kept = before.lastOutbox();
        equal("both kept, each with its own id", "First Second", [for (k in kept) k.text].join(" "));

        var w = new ChatWindow();
        w.session.start();
        w.session.resume(7, "tk");
        w.session.keep(kept);
        w.session.keep(kept);
        equal("shown at once as sending, once each", ["First: sending", "Second: sending"], w.shown);
        var first = w.server.answer("send", {ok: true, id: 2});
        var second = w.server.answer("send", {ok: true, id: 3});
        equal("sent into the conversation taken up, with their own ids", '7 First ${kept[0].sid} 7 Second ${kept[1].sid}',
            '${first.conv} ${first.text} ${first.sid} ${second.conv} ${second.text} ${second.sid}');
        w.server.answer("poll", {ok: true, online: true, state: "open", messages: [
            {id: 1, from: "visitor", text: "Hello", sid: "earlier00000000000000"}, {id: 2, from: "visitor", text: "First", sid: kept[0].sid},
            {id: 3, from: "visitor", text: "Second", sid: kept[1].sid}]});
        equal("the conversation's earlier message shown from the poll, the kept ones not again", ["You: Hello"],
            [for (l in w.said) if (StringTools.startsWith(l, "You: ")) l]);
        equal("nothing left to keep", [], w.lastOutbox());
        w.session.keep([{sid: "bad id!", text: "x"}, {sid: "goodid0000000000000000", text: ""}, null]);
        equal("what cannot be a kept message is left out", 2, w.shown.length - 2);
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
            equal(error + ": shown as sending, then as sent", ["One more thing: sending", "One more thing: sent"],
                w.shownOf("One more thing"));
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
        equal("the conversation shown, the visitor's own message once (from the outbox)",
            ["Operator: Hi, how can I help?"], w.said.slice(said));
        equal("that message shown as sent", ["Hello"], w.inState("sent"));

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
        equal("each answer shown once", ["Operator: Hi, how can I help?", "Operator: Shoes?"], w.said.slice(said));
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
    /** The visitor's messages as the window was told to show them, in turn: "text: state". */
    public var shown:Array<String> = [];
    public var outboxes:Array<Array<{sid:String, text:String}>> = [];
    public var conversations:Array<String> = [];
    public var operatorTyping:Array<Bool> = [];
    public var visitorIds:Array<String> = [];
    public var session:ChatSession;

    var states = new Map<String, {text:String, state:String}>();
    var order:Array<String> = [];

    public function new(?context:Dynamic) {
        session = new ChatSession(server, "Welcome!", "Nobody here.", function(t) said.push(t), function(t) statuses.push(t),
            clock);
        if (context != null)
            session.context = function() return context;
        session.onConversation = function(conv, token) conversations.push(conv + " " + token);
        session.onOperatorTyping = function(on) operatorTyping.push(on);
        session.onVisitorId = function(vid, vkey) visitorIds.push(vid + " " + vkey);
        session.onOutgoing = function(m) {
            shown.push(m.text + ": " + m.state);
            if (!states.exists(m.sid))
                order.push(m.sid);
            states.set(m.sid, {text: m.text, state: m.state});
        };
        session.onOutbox = function(kept) outboxes.push(kept);
    }

    /** How the message was shown, in turn. */
    public function shownOf(text:String):Array<String> {
        return [for (s in shown) if (StringTools.startsWith(s, text + ": ")) s];
    }

    /** The texts of the messages shown now in `state`, in the order written. */
    public function inState(state:String):Array<String> {
        return [for (sid in order) if (states.get(sid).state == state) states.get(sid).text];
    }

    public function lastOutbox():Array<{sid:String, text:String}> {
        return outboxes.length == 0 ? [] : outboxes[outboxes.length - 1];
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
