package;

/**
 * The assertions of the tests on Haxe's interpreter: each check says what it
 * expects, a failure prints what came instead, and `finish` ends the run with
 * exit code 1 when anything failed. A test that throws counts as failed.
 */
class Check {
    static var passed = 0;
    static var failed = 0;

    /** Values are compared as the text Haxe makes of them, so arrays and objects compare by content. */
    public static function equal(what:String, expected:Dynamic, actual:Dynamic):Void {
        if (Std.string(expected) == Std.string(actual)) {
            passed++;
        } else {
            failed++;
            Sys.println('FAIL $what: expected $expected, got $actual');
        }
    }

    public static function that(what:String, ok:Bool, ?detail:Dynamic):Void {
        if (ok) {
            passed++;
        } else {
            failed++;
            Sys.println('FAIL $what' + (detail != null ? ': $detail' : ""));
        }
    }

    /** Runs one test; an exception it throws is a failure of that test. */
    public static function run(name:String, test:Void->Void):Void {
        try {
            test();
        } catch (e:haxe.Exception) {
            failed++;
            Sys.println('FAIL $name threw: ${e.message}');
        }
    }

    public static function finish():Void {
        Sys.println('$passed passed, $failed failed');
        Sys.exit(failed == 0 && passed > 0 ? 0 : 1);
    }
}
