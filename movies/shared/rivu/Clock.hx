package rivu;

/**
 * Time as the sessions see it: the time now, and work to run later, once or
 * every so often. The movies, the light chat and the light desk run on the
 * player's own timers (this class); the sessions' tests give a clock of their
 * own that moves only when the test moves it, so nothing waits in real time.
 */
class Clock {
    public function new() {}

    /** The time now, in milliseconds since 1970. */
    public function now():Float {
        return Date.now().getTime();
    }

    /** Runs `run` every `ms` milliseconds from now on; the function returned stops it. */
    public function every(ms:Int, run:Void->Void):Void->Void {
        var timer = new haxe.Timer(ms);
        timer.run = run;
        return timer.stop;
    }

    /** Runs `run` once, `ms` milliseconds from now, unless the function returned is called first. */
    public function after(ms:Int, run:Void->Void):Void->Void {
        return haxe.Timer.delay(run, ms).stop;
    }
}
