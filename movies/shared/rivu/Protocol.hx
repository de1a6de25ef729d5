package rivu;

/**
 * What every chat client puts into its requests beyond the plain fields,
 * written without any one player's classes so the movies and a client built
 * for the browser share it.
 */
class Protocol {
    static inline var ALPHABET = "0123456789abcdefghijklmnopqrstuvwxyz";

    /**
     * A fresh id for one message. The client sends a message again with the
     * same id when an answer was lost, and the server stores each id once, so
     * a repeated send never shows twice. The id is the time in seconds and
     * sixteen random letters or digits: 20 to 24 characters of [0-9a-z].
     */
    public static function sendId():String {
        var seconds = Math.ffloor(Date.now().getTime() / 1000);
        var id = "";
        while (seconds >= 1) {
            id = ALPHABET.charAt(Std.int(seconds % 36)) + id;
            seconds = Math.ffloor(seconds / 36);
        }
        for (i in 0...16)
            id += ALPHABET.charAt(Std.random(36));
        return id;
    }

    /** The fields of a visitor's send. */
    public static function send(conv:Int, token:String, text:String, sid:String):Dynamic {
        return {a: "send", conv: conv, token: token, text: text, sid: sid};
    }

    /** The fields of the operator's answer. */
    public static function answer(key:String, conv:Int, text:String, sid:String):Dynamic {
        return {a: "answer", key: key, conv: conv, text: text, sid: sid};
    }

    /**
     * Whether a failed send may be repeated as it was: its answer was lost,
     * the server was busy, or it could not store anything just then (a full
     * disk).
     */
    public static function worthRetrying(answer:Dynamic):Bool {
        var e:String = answer.error;
        return e == "network" || e == "server" || e == "badanswer" || e == "slowdown" || e == "cannotstore";
    }

    /** How long to wait before repeating a send, in milliseconds. */
    public static function retryDelay(answer:Dynamic, attempt:Int):Int {
        if (answer.error == "slowdown" && answer.retry != null)
            return Std.int(answer.retry) * 1000 + 200;
        return 1000 * attempt;
    }
}
