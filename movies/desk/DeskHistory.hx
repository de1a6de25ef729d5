package;

import js.html.Element;
import js.html.InputElement;

/**
 * The search of the history, above the closed chats: by words (every word
 * somewhere in the chat, matched at the start of words), the visitor's name,
 * an address (the visitor's, or part of their page's) and a span of days.
 * While something is asked the list shows the hits, each with the message
 * that holds the first word; a hit opens its transcript. A line says how far
 * back the history reaches: closed chats are kept for the days the script
 * is set to, and fewer when old ones were deleted to make room.
 */
class DeskHistory {
    public var form(default, null):Element;
    /** How far back the history reaches and, after a search, what was found. */
    public var summary(default, null):Element;

    var words:InputElement;
    var visitor:InputElement;
    var addr:InputElement;
    var from:InputElement;
    var to:InputElement;
    var asked:Dynamic = null;
    var reachText = "";
    var foundText = "";
    var changed:Void->Void;

    /** `changed` is called when the search asked for changes: the list is loaded again from its first page. */
    public function new(changed:Void->Void) {
        this.changed = changed;
        form = LightDesk.el("form", "rd-search");
        form.setAttribute("role", "search");
        form.setAttribute("aria-label", "Search the history");
        words = field("Words", "text");
        visitor = field("Visitor", "text");
        addr = field("Address", "text");
        addr.title = "The visitor's address, or part of the address of their page";
        from = field("From", "date");
        to = field("To", "date");
        var tools = LightDesk.el("div", "rd-tools");
        var go = LightDesk.button("Search");
        go.type = "submit";
        var clear = LightDesk.button("Show all closed chats");
        clear.addEventListener("click", function(_) {
            for (f in [words, visitor, addr, from, to])
                f.value = "";
            asked = null;
            foundText = "";
            changed();
        });
        tools.appendChild(go);
        tools.appendChild(clear);
        form.appendChild(tools);
        form.addEventListener("submit", function(e) {
            e.preventDefault();
            asked = criteria();
            foundText = "";
            changed();
        });
        summary = LightDesk.el("p", "rd-note rd-reach");
        summary.setAttribute("role", "status");
    }

    function field(label:String, type:String):InputElement {
        var l = LightDesk.el("label", null, label);
        var input:InputElement = cast LightDesk.el("input");
        input.type = type;
        input.autocomplete = "off";
        input.spellcheck = false;
        l.appendChild(input);
        form.appendChild(l);
        return input;
    }

    /** The fields of the search asked for, or null when nothing is asked: the closed chats are shown. */
    public function searching():Dynamic {
        return asked == null ? null : Reflect.copy(asked);
    }

    function criteria():Dynamic {
        var c:Dynamic = {};
        var any = false;
        for (f in [{name: "q", input: words}, {name: "visitor", input: visitor}, {name: "addr", input: addr}]) {
            var v = StringTools.trim(f.input.value);
            if (v != "") {
                Reflect.setField(c, f.name, v);
                any = true;
            }
        }
        var start = day(from.value, 0);
        var end = day(to.value, 1);
        if (start > 0) {
            c.from = start;
            any = true;
        }
        if (end > 0) {
            c.to = end;
            any = true;
        }
        return any ? c : null;
    }

    /** The start of a day picked ("YYYY-MM-DD"), plus `after` days, as a unix time of the operator's clock; 0 for none. */
    static function day(value:String, after:Int):Int {
        var r = ~/^([0-9]{4})-([0-9]{2})-([0-9]{2})$/;
        if (!r.match(value))
            return 0;
        var d = new Date(Std.parseInt(r.matched(1)), Std.parseInt(r.matched(2)) - 1, Std.parseInt(r.matched(3)) + after,
            0, 0, 0);
        return Std.int(d.getTime() / 1000);
    }

    /** Takes what an answer of the closed list or of the search says of the history. */
    public function answered(r:Dynamic):Void {
        var days:Null<Int> = r.purgeDays;
        var parts = [];
        if (days != null)
            parts.push(days > 0 ? "Closed chats are kept " + (days == 1 ? "1 day" : days + " days") + "."
                : "Closed chats are kept until the chat server needs their room.");
        if (r.historyFrom != null)
            parts.push("The history reaches back to " + DeskText.when(r.historyFrom)
                + ": older chats were deleted to make room.");
        reachText = parts.join(" ");
        var total:Int = r.total;
        foundText = asked == null ? "" : (total == 0 ? "No chat found." : total == 1 ? "1 chat found." : total + " chats found.");
        var text = StringTools.trim(foundText + " " + reachText);
        if (summary.textContent != text)
            summary.textContent = text;
    }
}
