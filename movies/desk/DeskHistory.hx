package;

import js.html.ButtonElement;
import js.html.Element;
import js.html.InputElement;
import rivu.DeskSession;

/**
 * The history: the closed chats, the last closed first, read only, and their
 * search above them: by words (every word somewhere in the chat, matched at
 * the start of words), the visitor's name, an address (the visitor's, or part
 * of their page's) and a span of days. While something is asked the list
 * shows the hits, each with the message that holds the first word; a hit
 * opens its transcript. A line says how far back the history reaches: closed
 * chats are kept for the days the script is set to, and fewer when old ones
 * were deleted to make room.
 */
class DeskHistory {
    public var list(default, null):Element;
    /** The page of the list shown, from 0. */
    public var page(default, null) = 0;

    var session:DeskSession;
    var clock:DeskClock;
    var shownChat:Void->Int;
    var form:Element;
    /** How far back the history reaches and, after a search, what was found. */
    var summary:Element;
    var words:InputElement;
    var visitor:InputElement;
    var addr:InputElement;
    var from:InputElement;
    var to:InputElement;
    var asked:Dynamic = null;
    var reachText = "";
    var foundText = "";
    var pages = 1;
    var pager:Element;
    var prevPage:ButtonElement;
    var nextPage:ButtonElement;
    var pageText:Element;

    /** Builds the search and the list into panel; `open` opens a chat, `shownChat` tells the chat the desk shows. */
    public function new(panel:Element, session:DeskSession, clock:DeskClock, open:(conv:Int, closed:Bool) -> Void,
            shownChat:Void->Int) {
        this.session = session;
        this.clock = clock;
        this.shownChat = shownChat;
        form = DeskDom.el("form", "rd-search");
        form.setAttribute("role", "search");
        form.setAttribute("aria-label", "Search the history");
        words = field("Words", "text");
        visitor = field("Visitor", "text");
        addr = field("Address", "text");
        addr.title = "The visitor's address, or part of the address of their page";
        from = field("From", "date");
        to = field("To", "date");
        var tools = DeskDom.el("div", "rd-tools");
        var go = DeskDom.button("Search");
        go.type = "submit";
        var clear = DeskDom.button("Show all closed chats");
        clear.addEventListener("click", function(_) {
            for (f in [words, visitor, addr, from, to])
                f.value = "";
            asked = null;
            foundText = "";
            load(0);
        });
        tools.appendChild(go);
        tools.appendChild(clear);
        form.appendChild(tools);
        form.addEventListener("submit", function(e) {
            e.preventDefault();
            asked = criteria();
            foundText = "";
            load(0);
        });
        summary = DeskDom.el("p", "rd-note rd-reach");
        summary.setAttribute("role", "status");
        panel.appendChild(form);
        panel.appendChild(summary);

        list = DeskDom.el("ul", "rd-list");
        list.setAttribute("aria-label", "Closed chats, the last closed first");
        DeskRows.keys(list);
        DeskRows.clicks(list, true, open);
        panel.appendChild(list);
        pager = DeskDom.el("div", "rd-pager");
        prevPage = DeskDom.button("Earlier page");
        prevPage.addEventListener("click", function(_) load(page - 1));
        nextPage = DeskDom.button("Next page");
        nextPage.addEventListener("click", function(_) load(page + 1));
        pageText = DeskDom.el("span");
        pager.appendChild(prevPage);
        pager.appendChild(pageText);
        pager.appendChild(nextPage);
        pager.hidden = true;
        panel.appendChild(pager);
    }

    /** What the history's line says: how far back it reaches and what the search found. */
    public function summaryText():String {
        return summary.textContent;
    }

    /** Loads page p of the closed chats, or of the hits while something is searched. */
    public function load(p:Int):Void {
        var search = searching();
        function shown(r:Dynamic) {
            if (search != null)
                for (c in (r.conversations : Array<Dynamic>))
                    if (c.hit != null && c.hit != "")
                        c.lastText = c.hit;
            answered(r);
            draw(r);
        }
        if (search == null) {
            session.closedPage(p, shown);
        } else {
            search.page = p < 0 ? 0 : p;
            session.search(search, shown);
        }
    }

    function draw(r:Dynamic):Void {
        clock.heard(r);
        page = r.page;
        pages = r.pages;
        DeskDom.clear(list);
        var chats:Array<Dynamic> = r.conversations;
        for (c in chats) {
            var li = DeskRows.make(c.conv);
            DeskRows.fill(li, c, shownChat(), clock);
            list.appendChild(li);
        }
        if (chats.length == 0)
            list.appendChild(DeskDom.el("li", "rd-empty", searching() != null ? "No closed chat matches the search." : "No closed chats."));
        DeskRows.rovingStop(list);
        pager.hidden = pages <= 1;
        pageText.textContent = "Page " + (page + 1) + " of " + pages;
        prevPage.disabled = page <= 0;
        nextPage.disabled = page + 1 >= pages;
    }

    function field(label:String, type:String):InputElement {
        var l = DeskDom.el("label", null, label);
        var input:InputElement = cast DeskDom.el("input");
        input.type = type;
        input.autocomplete = "off";
        input.spellcheck = false;
        l.appendChild(input);
        form.appendChild(l);
        return input;
    }

    /** The fields of the search asked for, or null when nothing is asked: the closed chats are shown. */
    function searching():Dynamic {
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
    function answered(r:Dynamic):Void {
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
