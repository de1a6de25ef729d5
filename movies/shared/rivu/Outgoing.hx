package rivu;

/**
 * A message the visitor wrote, on its way to the chat server script. It keeps
 * the send id it was given until the script has it, however often it is sent
 * again, so the script stores it once. The window shows it in the
 * conversation at once and marks it by its state:
 *
 * - "sending": it is being sent, or is about to be;
 * - "sent": the script has it (the window shows it as every message is shown);
 * - "failed": it was not sent ("not sent — Retry"); the session tries again
 *   by itself now and then when the script did not answer, and at once when
 *   the visitor asks (ChatSession.retry) or writes again.
 */
class Outgoing {
    public var sid(default, null):String;
    public var text(default, null):String;
    public var state(default, null):String = "sending";
    /** The script's id of the message once it has it (0 before), which orders the conversation. */
    public var id(default, null):Int = 0;

    /** Tried again by the session itself (the script did not answer); else only when the visitor asks. */
    @:allow(rivu.ChatSession) var again = false;

    @:allow(rivu.ChatSession) function new(sid:String, text:String) {
        this.sid = sid;
        this.text = text;
    }

    /** Sets the state; whether it changed. */
    @:allow(rivu.ChatSession) function mark(state:String):Bool {
        if (this.state == state)
            return false;
        this.state = state;
        return true;
    }

    @:allow(rivu.ChatSession) function storedAs(id:Int):Void {
        this.id = id;
    }

    /** A send id as a chat makes them (Protocol.sendId): kept messages brought back are checked against it. */
    public static function validSid(sid:String):Bool {
        return sid != null && ~/^[0-9a-z]{8,64}$/.match(sid);
    }
}
