package rivu;

/**
 * A visitor's conversation with the chat server script, the same in the chat
 * movie and in the light chat: it asks whether an operator is present until
 * the visitor writes, greets with the welcome or the unavailable message,
 * opens a conversation with the first message, sends what the visitor writes
 * one message after the other, and polls for the operator's answers.
 *
 * The window that uses it only shows things: `say` adds a line to the
 * conversation, `status` sets the status line, and `restore` gives back the
 * text of messages that could not be sent, so that nothing typed is lost.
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

    /**
     * What the window knows of the visitor, sent when the conversation opens:
     * vid (the visitor's id), url and title (the page), ref (where the
     * visitor came from), lang, tz (minutes ahead of UTC), zone. Null: nothing.
     */
    public var context:Void->Dynamic = null;
    /** The operator started (true) or stopped (false) typing. */
    public var onOperatorTyping:Bool->Void = function(_) {};
    /** A conversation was opened (its number and token), or ended (0, ""). */
    public var onConversation:(conv:Int, token:String) -> Void = function(_, _) {};

    var server:Server;
    var clock:Clock;
    var welcome:String;
    var unavailable:String;
    var say:String->Void;
    var status:String->Void;
    var restore:String->Void;

    var conv = 0;
    var token = "";
    var since = 0;
    var online:Null<Bool> = null;
    var busy = false;
    var polling = false;
    var queue:Array<{text:String, sid:String}> = [];
    var attempts = 0; // of the first queued message
    var keptSaid = false; // the visitor was told the conversation's messages are kept
    var unsent:{text:String, sid:String} = null; // the message last given back to the window
    var stopPolls:Void->Void = null;
    var typedAt = 0.0; // when the visitor last typed, for the next typing note
    var notedAt = 0.0; // when the last typing note went out
    var operatorTyping = false;
    var sentPage = ""; // the page (address and title) the script was last told of
    var resuming = false;

    /** `clock` gives the time and runs the timers: the player's own unless given. */
    public function new(server:Server, welcome:String, unavailable:String, say:String->Void, status:String->Void,
            restore:String->Void, ?clock:Clock) {
        this.server = server;
        this.clock = clock != null ? clock : new Clock();
        this.welcome = welcome;
        this.unavailable = unavailable;
        this.say = say;
        this.status = status;
        this.restore = restore;
    }

    public function start():Void {
        status("Connecting...");
        clock.every(STATUS_MS, checkStatus);
        checkStatus();
    }

    /** Queues a message (already trimmed, not empty) and sends it when its turn comes. */
    public function send(text:String):Void {
        // The same text sent again after a failure keeps its id, in case the
        // server did store it before the answer was lost.
        var sid = unsent != null && unsent.text == text ? unsent.sid : Protocol.sendId();
        unsent = null;
        typedAt = 0;
        queue.push({text: text, sid: sid});
        flush();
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

    /** Sends the queued messages one after the other, opening a conversation first. */
    function flush():Void {
        if (busy || queue.length == 0)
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
                    keptSaid = false;
                    sentPage = pageOf(c);
                    onConversation(conv, token);
                    startPolling();
                    flush();
                } else {
                    failed(r);
                }
            });
            return;
        }
        var message = queue[0];
        var asked = conv;
        server.call(Protocol.send(conv, token, message.text, message.sid), function(r:Dynamic) {
            busy = false;
            if (r.ok) {
                queue.shift();
                attempts = 0;
                if (r.kept == true && !keptSaid && asked == conv) {
                    keptSaid = true;
                    say("(Nobody is online just now. Your message is kept and will be answered later.)");
                }
                poll();
                flush();
            } else if (r.error == "closed" || r.error == "noconv" || r.error == "chatfull") {
                ended(); // start a new conversation with the same message
                flush();
            } else if (Protocol.worthRetrying(r) && attempts < 4) {
                // Sent again with the same id: stored once even if the lost
                // answer hid a message that arrived.
                attempts++;
                busy = true;
                clock.after(Protocol.retryDelay(r, attempts), function() {
                    busy = false;
                    flush();
                });
            } else {
                failed(r);
            }
        });
    }

    function failed(r:Dynamic):Void {
        // Nothing typed is lost: what could not be sent goes back to the
        // window, ahead of anything typed since.
        attempts = 0;
        var back = [for (m in queue) m.text].join(" ");
        unsent = queue.length == 1 ? queue[0] : null;
        queue = [];
        if (back != "")
            restore(back);
        say("(" + r.message + ")");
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
                // A conversation erased or never there: polled no more.
                if (r.error == "noconv") {
                    ended();
                    if (queue.length == 0)
                        checkStatus();
                }
                return;
            }
            sentPage = page;
            if (resuming && r.state == "closed") {
                ended();
                checkStatus();
                return;
            }
            var messages:Array<Dynamic> = r.messages;
            for (m in messages) {
                if (m.id <= since)
                    continue;
                since = m.id;
                say((m.from == "operator" ? "Operator: " : "You: ") + m.text);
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
        });
    }
}
