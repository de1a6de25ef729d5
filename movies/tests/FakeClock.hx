package;

import rivu.Clock;

/**
 * A clock that moves only when the test moves it: `advance` runs what falls
 * due on the way, in order of time, each at its own time.
 */
class FakeClock extends Clock {
    public var time(default, null):Float;

    var tasks:Array<Task> = [];
    var made = 0;

    public function new(start = 1.7e12) {
        super();
        time = start;
    }

    override public function now():Float {
        return time;
    }

    override public function every(ms:Int, run:Void->Void):Void->Void {
        return add(ms, ms, run);
    }

    override public function after(ms:Int, run:Void->Void):Void->Void {
        return add(ms, 0, run);
    }

    function add(ms:Int, every:Int, run:Void->Void):Void->Void {
        var task:Task = {at: time + ms, every: every, run: run, live: true, order: made++};
        tasks.push(task);
        return function() task.live = false;
    }

    /** Moves the time on by ms, running what falls due meanwhile. */
    public function advance(ms:Float):Void {
        var end = time + ms;
        while (true) {
            var next:Task = null;
            for (t in tasks)
                if (t.live && t.at <= end && (next == null || t.at < next.at || (t.at == next.at && t.order < next.order)))
                    next = t;
            if (next == null)
                break;
            time = next.at;
            if (next.every > 0)
                next.at += next.every;
            else
                next.live = false;
            next.run();
        }
        time = end;
        tasks = [for (t in tasks) if (t.live) t];
    }

    /** How long from now each one-off run waiting is due, in milliseconds. */
    public function waits():Array<Float> {
        return [for (t in tasks) if (t.live && t.every == 0) t.at - time];
    }
}

/** A run the clock holds: due at `at`, again every `every` ms (0: once). */
typedef Task = {at:Float, every:Int, run:Void->Void, live:Bool, order:Int};
