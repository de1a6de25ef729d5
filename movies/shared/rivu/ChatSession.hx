package rivu;

/**
 * A visitor's conversation with the chat server script, the same in the chat
 * movie and in the light chat: it asks whether an operator is present until
 * the visitor writes, greets with the welcome or the unavailable message,
 * opens a conversation with the first message, sends what the visitor writes
 * one message after the other, and polls for the operator's answers.
 *
 * The window that uses it only shows things: `say` adds a line to the
 * conversation, `status` sets the status line, and `onOutgoing` shows each
 * message the visitor wrote at once and then its state (see Outgoing).
 *
 * What the visitor writes goes through an outbox: each message keeps its own
 * send id until the script has it, is sent in the order written, and is
 * never joined to another. When the script does not answer, a message is
 * tried again a few times (PATIENCE_MS at most), then shown as not sent; the
 * session goes on trying every RETRY_LATER_MS and after each poll that the
 * script answered, without showing it as sending again, and at once when the
 * visitor asks (`retry`) or writes again. `onOutbox` tells the window what is
 * still to be sent whenever that changes, so that it can keep it across a
 * reload and hand it back with `keep`. A poll that brings a message of the
 * visitor's with the send id of one in the outbox (a send whose answer was
 * lost) settles it: the conversation shows it once.
 *
 * Beyond the messages it tells the operator's desk, on the polls it makes
 * anyway, that the visitor is typing (`typing`, one note every few seconds at
 * most) and which page the visitor is on (`context`, asked before each
 * request; its page is sent again whenever it changed), and it hears that the
 * operator is typing (`onOperatorTyping`). A window that keeps the
 * conversation across the pages of a site takes it up again with `resume`.
 */
class ChatSession {
    public static inline var POLL_MS = 2000;
    public static inline var STATUS_MS = 5000;
    /** At most one typing note this often, for typing this recent. */
    public static inline var TYPING_NOTE_MS = 3000;
    /** A message the script did not take is tried this many times more at once, ... */
    public static inline var RETRIES = 4;
    /** ... within this long from the first try; then it is shown as not sent. */
    public static inline var PATIENCE_MS = 30000;
    /** What was shown as not sent is tried again this often, without telling. */
    public static inline var RETRY_LATER_MS = 15000;

    /**
     * What the window knows of the visitor, sent when the conversation opens:
     * vid and vkey (the visitor's id the script gave, and its secret), url
     * and title (the page), ref (where the visitor came from), lang, tz
     * (minutes ahead of UTC), zone. Null: nothing.
     */
    public var context:Void->Dynamic = null;
    /** The script gave this visitor an id and its secret (a browser new to it, or one whose id it did not take). */
    public var onVisitorId:(vid:String, vkey:String) -> Void = function(_, _) {};
    /** The operator started (true) or stopped (false) typing. */
    public var onOperatorTyping:Bool->Void = function(_) {};
    /**
     * A message of the conversation a poll brought (its line and the
     * script's id of it, which orders the conversation: a message the
     * visitor wrote shows with its id once the script has it); unless set,
     * `say` shows it.
     */
    public var sayMessage:(line:String, id:Int) -> Void = null;
    /** A conversation was opened (its number and token), or ended (0, ""). */
    public var onConversation:(conv:Int, token:String) -> Void = function(_, _) {};
    /** A message the visitor wrote is to be shown (the first time it comes), or its state changed. */
    public var onOutgoing:Outgoing->Void = function(_) {};
    /** What is still to be sent changed: the messages in the order written, to keep across a reload. */
    public var onOutbox:Array<{sid:String, text:String}>->Void = function(_) {};

    var server:Server;
    var clock:Clock;
    var welcome:String;
    var unavailable:String;
    var say:String->Void;
    var status:String->Void;

    var conv = 0;
    var token = "";
    var since = 0;
    var online:Null<Bool> = null;
    var polling = false;
    var keptSaid = false; // the visitor was told the conversation's messages are kept
    var stopPolls:Void->Void = null;

    // The outbox: the visitor's messages the script does not have yet, in the order written.
    var outbox:Array<Outgoing> = [];
    var current:Outgoing = null; // the message whose send is under way
    var busy = false; // an open or a send is under way, or waits to be repeated
    var quiet = false; // this round tries again what was shown as not sent, without showing it as sending
    var resting = false; // given up for now: the next round starts later, or when the visitor acts
    var attempts = 0; // the tries of this round that failed
    var roundFrom = 0.0; // when this round began
    var stopLater:Void->Void = null;
    var shown = new Map<Int, Bool>(); // ids of the visitor's messages the window shows from the outbox

    var typedAt = 0.0; // when the visitor last typed, for the next typing note
    var notedAt = 0.0; // when the last typing note went out
    var operatorTyping = false;
    var sentPage = ""; // the page (address and title) the script was last told of
    var resuming = false;

    /** `clock` gives the time and runs the timers: the player's own unless given. */
    public function new(server:Server, welcome:String, unavailable:String, say:String->Void, status:String->Void,
            ?clock:Clock) {
        this.server = server;
        this.clock = clock != null ? clock : new Clock();
        this.welcome = welcome;
        this.unavailable = unavailable;
        this.say = say;
        this.status = status;
    }

    public function start():Void {
        status("Connecting...");
        clock.every(STATUS_MS, checkStatus);
        checkStatus();
    }

    /** Puts a message (already trimmed, not empty) into the outbox, shows it and sends it when its turn comes. */
    public function send(text:String):Void {
        typedAt = 0;
        add(new Outgoing(Protocol.sendId(), text));
        startRound(false);
    }

    /**
     * The visitor asks for a message shown as not sent to be sent again now
     * (with its own id): every message not sent goes again, in the order
     * written.
     */
    public function retry(sid:String):Void {
        if (!Lambda.exists(outbox, function(m) return m.sid == sid && m.state == "failed"))
            return;
        for (m in outbox)
            if (m.state == "failed")
                m.again = true;
        startRound(false);
    }

    /**
     * Puts back messages of the outbox kept across a reload (as `onOutbox`
     * gave them), after whatever the outbox holds: shown at once, and sent
     * with their own ids. Call it after `resume`, when the conversation they
     * belong to is taken up again.
     */
    public function keep(messages:Array<{sid:String, text:String}>):Void {
        var added = false;
        for (k in messages) {
            if (k == null || !Outgoing.validSid(k.sid) || !Std.isOfType(k.text, String) || k.text == "")
                continue;
            if (Lambda.exists(outbox, function(m) return m.sid == k.sid))
                continue;
            add(new Outgoing(k.sid, k.text));
            added = true;
        }
        if (added)
            startRound(false);
    }

    /** The visitor typed: the operator is told with the next poll. */
    public function typing():Void {
        typedAt = clock.now();
    }

    /**
     * Takes up a conversation the visitor had open on another page of the
     * site: its messages come again from the start, without a new greeting.
     * One that has ended meanwhile is dropped and the chat starts afresh.
     */
    public function resume(conv:Int, token:String):Void {
        if (this.conv != 0 || conv <= 0 || token == "")
            return;
        this.conv = conv;
        this.token = token;
        since = 0;
        resuming = true;
        startPolling();
        poll();
    }

    function contextNow():Dynamic {
        return context == null ? null : context();
    }

    /** The page of a context, as compared with the one the script was told of. */
    static function pageOf(c:Dynamic):String {
        return c == null ? "" : c.url + "\n" + c.title;
    }

    /** Whether the next poll carries a typing note. */
    function typingNoteDue():Bool {
        var t = clock.now();
        if (typedAt == 0 || t - typedAt > TYPING_NOTE_MS || t - notedAt < TYPING_NOTE_MS)
            return false;
        notedAt = t;
        return true;
    }

    function operatorTypes(on:Bool):Void {
        if (on == operatorTyping)
            return;
        operatorTyping = on;
        onOperatorTyping(on);
    }

    /** The conversation is over for this window: no more polls of it. */
    function ended():Void {
        conv = 0;
        resuming = false;
        stopPolling();
        operatorTypes(false);
        onConversation(0, "");
    }

    function startPolling():Void {
        stopPolling();
        stopPolls = clock.every(POLL_MS, poll);
    }

    function stopPolling():Void {
        if (stopPolls != null)
            stopPolls();
        stopPolls = null;
    }

    function showPresence(now:Bool):Void {
        if (online == now)
            return;
        // Greet on the first answer; later, tell the visitor when the operator
        // comes or goes.
        online = now;
        var message = now ? welcome : unavailable;
        if (message != "")
            say(message);
        status(now ? "An operator is online." : "No operator is online.");
    }

    function checkStatus():Void {
        if (conv != 0)
            return; // the conversation's polls carry the presence
        server.call({a: "status"}, function(r:Dynamic) {
            if (r.ok)
                showPresence(r.online == true);
            else if (online == null)
                status(r.message);
        });
    }

    // ---- the outbox ------------------------------------------------------------

    function add(m:Outgoing):Void {
        outbox.push(m);
        onOutgoing(m);
        changed();
    }

    /** The window is told what is still to be sent. */
    function changed():Void {
        onOutbox([for (m in outbox) if (m.state != "sent") {sid: m.sid, text: m.text}]);
    }

    function mark(m:Outgoing, state:String):Void {
        if (m.mark(state))
            onOutgoing(m);
    }

    /**
     * Starts a round of sending: the visitor's (shown as sending, tried
     * again a few times at once) or a quiet one, which tries again what was
     * shown as not sent and changes what is shown only once it is sent.
     */
    function startRound(quietly:Bool):Void {
        if (quietly && (busy || !resting))
            return;
        if (stopLater != null)
            stopLater();
        stopLater = null;
        resting = false;
        quiet = quietly;
        attempts = 0;
        roundFrom = clock.now();
        if (!quietly)
            for (m in outbox)
                if (m.state == "failed" && m.again)
                    mark(m, "sending");
        flush();
    }

    /** The next message to send: the one under way, else the first waiting in the order written. */
    function nextToSend():Outgoing {
        if (current != null)
            return current;
        for (m in outbox)
            if (m.state == "sending" || (m.state == "failed" && m.again))
                return m;
        return null;
    }

    /** Sends the outbox one message after the other, opening a conversation first. */
    function flush():Void {
        if (busy || resting)
            return;
        var next = nextToSend();
        if (next == null)
            return;
        busy = true;
        if (conv == 0) {
            var fields:Dynamic = {a: "open"};
            var c = contextNow();
            if (c != null)
                for (name in Reflect.fields(c))
                    Reflect.setField(fields, name, Reflect.field(c, name));
            server.call(fields, function(r:Dynamic) {
                busy = false;
                if (r.ok) {
                    conv = r.conv;
                    token = r.token;
                    since = 0;
                    if (r.vid != null && r.vkey != null)
                        onVisitorId(r.vid, r.vkey);
                    keptSaid = false;
                    sentPage = pageOf(c);
                    onConversation(conv, token);
                    startPolling();
                    flush();
                } else {
                    failedTry(r, null);
                }
            });
            return;
        }
        current = next;
        var asked = conv;
        server.call(Protocol.send(conv, token, next.text, next.sid), function(r:Dynamic) {
            busy = false;
            if (r.ok) {
                current = null;
                attempts = 0;
                stored(next, Std.int(r.id));
                if (r.kept == true && !keptSaid && asked == conv) {
                    keptSaid = true;
                    say("(Nobody is online just now. Your message is kept and will be answered later.)");
                }
                poll();
                flush();
            } else if (r.error == "closed" || r.error == "noconv" || r.error == "chatfull") {
                ended(); // a new conversation takes the same message, with the same id
                flush();
            } else {
                failedTry(r, next);
            }
        });
    }

    /** No send is under way any more; a message a poll showed stored meanwhile leaves the outbox. */
    function letGo():Void {
        if (current != null && current.state == "sent")
            outbox.remove(current);
        current = null;
    }

    /** The script has the message, as its message `id`: shown as sent, and out of the outbox. */
    function stored(m:Outgoing, id:Int):Void {
        shown.set(id, true);
        m.storedAs(id);
        mark(m, "sent");
        if (m != current)
            outbox.remove(m);
        changed();
    }

    /** An open (m null) or a send failed: tried again, or given up for now, or refused for good. */
    function failedTry(r:Dynamic, m:Outgoing):Void {
        var answerLost = Protocol.worthRetrying(r);
        if (answerLost && !quiet && attempts < RETRIES && clock.now() - roundFrom < PATIENCE_MS) {
            // Sent again with the same id: stored once even if the lost
            // answer hid a message that arrived.
            attempts++;
            busy = true;
            clock.after(Protocol.retryDelay(r, attempts), function() {
                busy = false;
                flush();
            });
            return;
        }
        attempts = 0;
        if (answerLost) {
            // Shown as not sent; tried again later, and when the script is heard again.
            letGo();
            var told = false;
            for (w in outbox)
                if (w.state == "sending") {
                    w.again = true;
                    mark(w, "failed");
                    told = true;
                }
            if (told)
                say("(" + r.message + ")");
            resting = true;
            stopLater = clock.after(RETRY_LATER_MS, function() {
                stopLater = null;
                startRound(true);
            });
            return;
        }
        // Refused: the message (or, with no conversation to send to, every
        // one waiting) waits for the visitor to ask again; the others go on.
        if (m == null || m == current)
            letGo();
        for (w in outbox)
            if (w == m || (m == null && w.state != "sent")) {
                w.again = false;
                mark(w, "failed");
            }
        say("(" + r.message + ")");
        if (m != null)
            flush();
    }

    /**
     * Whether a message a poll brought is one of the visitor's the window
     * already shows: sent from the outbox, or with the send id of one in it
     * (the script stored it though the answer to its send was lost). The
     * send under way is still finished by its own answer.
     */
    function ownMessage(message:Dynamic):Bool {
        var id:Int = Std.int(message.id);
        if (shown.exists(id))
            return true;
        if (message.from != "visitor" || message.sid == null)
            return false;
        for (m in outbox)
            if (m.sid == message.sid) {
                stored(m, id);
                return true;
            }
        return false;
    }

    function poll():Void {
        if (conv == 0 || polling)
            return;
        polling = true;
        var asked = conv;
        var fields:Dynamic = {a: "poll", conv: conv, token: token, since: since};
        var c = contextNow();
        var page = pageOf(c);
        if (c != null && page != sentPage) {
            fields.url = c.url;
            fields.title = c.title;
        }
        if (typingNoteDue())
            fields.typing = 1;
        server.call(fields, function(r:Dynamic) {
            polling = false;
            if (asked != conv)
                return;
            if (!r.ok) {
                // A conversation taken up while the script does not answer: the status line says so.
                if (online == null && r.error != "noconv")
                    status(r.message);
                // A conversation erased or never there: polled no more.
                if (r.error == "noconv") {
                    ended();
                    if (outbox.length == 0)
                        checkStatus();
                    else
                        flush();
                }
                return;
            }

            sentPage = page;
            if (resuming && r.state == "closed") {
                ended();
                checkStatus();
                flush();
                return;
            }
            var messages:Array<Dynamic> = r.messages;
            for (m in messages) {
                if (m.id <= since)
                    continue;
                since = m.id;
                if (ownMessage(m))
                    continue;
                var line = (m.from == "operator" ? "Operator: " : "You: ") + m.text;
                sayMessage != null ? sayMessage(line, Std.int(m.id)) : say(line);
            }
            if (resuming) {
                // Taken up on another page: no greeting again.
                resuming = false;
                online = r.online == true;
                status(online ? "An operator is online." : "No operator is online.");
            }
            showPresence(r.online == true);
            operatorTypes(r.typing == true);
            if (r.state == "closed") {
                say("The operator has ended this chat.");
                ended();
            }
            // The script answers: what was shown as not sent is tried again,
            // at most once every STATUS_MS this way.
            if (clock.now() - roundFrom >= STATUS_MS)
                startRound(true);
        });
    }
}
