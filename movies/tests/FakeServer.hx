package;

import rivu.Server;

/**
 * The chat server script as a test plays it: every call is recorded and waits
 * until the test answers it, as a real answer comes later, after the caller
 * has gone on. The sessions reach it through the same seam as the light
 * chat's VisitorServer: Server.call.
 */
class FakeServer extends Server {
    /** Every request, in the order they went, as the fields sent. */
    public var sent(default, null):Array<Dynamic> = [];

    var waiting:Array<{fields:Dynamic, done:Dynamic->Void}> = [];

    public function new(url = "https://chat.example/chat.php") {
        super(url);
    }

    override public function call(fields:Dynamic, done:Dynamic->Void):Void {
        var copy = Reflect.copy(fields);
        sent.push(copy);
        waiting.push({fields: copy, done: done});
    }

    /** The requests of one action ("status", "send", ...), in the order they went. */
    public function asked(action:String):Array<Dynamic> {
        return [for (f in sent) if (f.a == action) f];
    }

    /** The actions waiting for an answer, in order: "open,poll". */
    public function pending():String {
        return [for (w in waiting) w.fields.a].join(",");
    }

    /** Answers the oldest request of `action` that waits; gives its fields. Throws when none waits. */
    public function answer(action:String, reply:Dynamic):Dynamic {
        for (i in 0...waiting.length)
            if (waiting[i].fields.a == action) {
                var w = waiting.splice(i, 1)[0];
                w.done(reply);
                return w.fields;
            }
        throw new haxe.Exception('no "$action" request waits for an answer (waiting: ${pending()})');
    }

    /** Answers every request that waits, and those their answers bring about, with reply(fields). */
    public function answerAll(reply:Dynamic->Dynamic):Void {
        var rounds = 0;
        while (waiting.length > 0) {
            if (++rounds > 1000)
                throw new haxe.Exception("the requests never stop: " + pending());
            var w = waiting.shift();
            w.done(reply(w.fields));
        }
    }
}
