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
 */
class ChatSession {
    public static inline var POLL_MS = 2000;
    public static inline var STATUS_MS = 5000;

    var server:Server;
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
    var pollTimer:haxe.Timer;
    var statusTimer:haxe.Timer;

    public function new(server:Server, welcome:String, unavailable:String, say:String->Void, status:String->Void,
            restore:String->Void) {
        this.server = server;
        this.welcome = welcome;
        this.unavailable = unavailable;
        this.say = say;
        this.status = status;
        this.restore = restore;
    }

    public function start():Void {
        status("Connecting...");
        statusTimer = new haxe.Timer(STATUS_MS);
        statusTimer.run = checkStatus;
        checkStatus();
    }

    /** Queues a message (already trimmed, not empty) and sends it when its turn comes. */
    public function send(text:String):Void {
        // The same text sent again after a failure keeps its id, in case the
        // server did store it before the answer was lost.
        var sid = unsent != null && unsent.text == text ? unsent.sid : Protocol.sendId();
        unsent = null;
        queue.push({text: text, sid: sid});
        flush();
    }

    function startPolling():Void {
        stopPolling();
        pollTimer = new haxe.Timer(POLL_MS);
        pollTimer.run = poll;
    }

    function stopPolling():Void {
        if (pollTimer != null)
            pollTimer.stop();
        pollTimer = null;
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
            server.call({a: "open"}, function(r:Dynamic) {
                busy = false;
                if (r.ok) {
                    conv = r.conv;
                    token = r.token;
                    since = 0;
                    keptSaid = false;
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
                conv = 0; // start a new conversation with the same message
                stopPolling();
                flush();
            } else if (Protocol.worthRetrying(r) && attempts < 4) {
                // Sent again with the same id: stored once even if the lost
                // answer hid a message that arrived.
                attempts++;
                busy = true;
                haxe.Timer.delay(function() {
                    busy = false;
                    flush();
                }, Protocol.retryDelay(r, attempts));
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
        server.call({a: "poll", conv: conv, token: token, since: since}, function(r:Dynamic) {
            polling = false;
            if (!r.ok || asked != conv)
                return;
            var messages:Array<Dynamic> = r.messages;
            for (m in messages) {
                if (m.id <= since)
                    continue;
                since = m.id;
                say((m.from == "operator" ? "Operator: " : "You: ") + m.text);
            }
            showPresence(r.online == true);
            if (r.state == "closed") {
                say("The operator has ended this chat.");
                conv = 0;
                stopPolling();
            }
        });
    }
}
