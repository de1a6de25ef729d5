package;

/**
 * Time as the light desk shows it: the chat server script's clock, which the
 * list's answers carry, so that "waiting 2 min" is right even when the
 * operator's computer runs early or late; and the texts of times and spans.
 */
class DeskClock {
    var skew = 0.0; // the script's clock minus ours, in seconds

    public function new() {}

    /** Takes the script's time from an answer that carries it ("now"). */
    public function heard(r:Dynamic):Void {
        if (r.now != null)
            skew = r.now - Date.now().getTime() / 1000;
    }

    /** The script's time now, as a unix time. */
    public function now():Float {
        return Date.now().getTime() / 1000 + skew;
    }

    /** How long a span of seconds is, roughly: "45 s", "3 min", "2 h 5 min", "4 days". */
    public static function span(seconds:Float):String {
        var s = Std.int(Math.max(0, seconds));
        if (s < 60)
            return s + " s";
        if (s < 3600)
            return Std.int(s / 60) + " min";
        if (s < 86400)
            return Std.int(s / 3600) + " h " + Std.int((s % 3600) / 60) + " min";
        var d = Std.int(s / 86400);
        return d == 1 ? "1 day" : d + " days";
    }

    /** A unix time as the operator's "HH:MM" today, with its date on another day. */
    public static function time(seconds:Float):String {
        var d = Date.fromTime(seconds * 1000);
        var today = Date.now();
        var hm = StringTools.lpad(Std.string(d.getHours()), "0", 2) + ":" + StringTools.lpad(Std.string(d.getMinutes()), "0", 2);
        if (d.getDate() == today.getDate() && d.getMonth() == today.getMonth() && d.getFullYear() == today.getFullYear())
            return hm;
        return d.getFullYear() + "-" + StringTools.lpad(Std.string(d.getMonth() + 1), "0", 2) + "-"
            + StringTools.lpad(Std.string(d.getDate()), "0", 2) + " " + hm;
    }
}
