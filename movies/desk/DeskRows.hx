package;

import js.Browser;
import js.html.Element;
import js.html.KeyboardEvent;

/**
 * The rows of a list of chats, the same in the waiting and open chats and in
 * the history: each row one button that says how long the visitor has waited
 * (or that the chat is closed), who the visitor is and what was written last.
 * A list is one Tab stop; the arrows, Home and End move within it.
 */
class DeskRows {
    /** A row of a list; a click on it is taken by the list (see clicks). */
    public static function make(id:Int):Element {
        var li = DeskDom.el("li");
        var b = Browser.document.createButtonElement();
        b.type = "button";
        b.className = "rd-row";
        b.setAttribute("data-conv", Std.string(id));
        b.tabIndex = -1;
        b.appendChild(DeskDom.el("span", "rd-when"));
        b.appendChild(DeskDom.el("span", "rd-name"));
        b.appendChild(DeskDom.el("span", "rd-preview"));
        li.appendChild(b);
        return li;
    }

    /** Fills a row with chat c (an entry of the script's list); `shown` is the chat the desk shows. */
    public static function fill(li:Element, c:Dynamic, shown:Int, clock:DeskClock):Void {
        var b:Element = li.firstElementChild;
        var parts = b.children;
        var name = label(c.visitor, c.conv);
        DeskDom.setText(parts[1], name);
        DeskDom.setText(parts[0], stateText(c, clock) + (c.typing == true ? ", typing" + DeskDom.ELLIPSIS : ""));
        DeskDom.setText(parts[2], c.msgs > 0 ? DeskDom.oneLine(c.lastText, 80) : "");
        var cls = "rd-row" + (c.state == "waiting" ? " rd-waiting" : "");
        if (b.className != cls)
            b.className = cls;
        b.setAttribute("data-state", c.state);
        if (c.typing == true)
            b.setAttribute("data-typing", "true");
        else
            b.removeAttribute("data-typing");
        if (c.conv == shown)
            b.setAttribute("aria-current", "true");
        else
            b.removeAttribute("aria-current");
    }

    /** The name a chat goes by: the visitor's, else "Visitor" and its number. */
    public static function label(visitor:String, conv:Int):String {
        return visitor != null && visitor != "" ? visitor : "Visitor " + conv;
    }

    /** What a row of the list says about a chat's state. */
    static function stateText(c:Dynamic, clock:DeskClock):String {
        return switch (c.state) {
            case "waiting": (c.offline == true ? "left a message, " : "") + "waiting " + DeskClock.span(clock.now() - c.waitingSince);
            case "empty": "nothing written yet";
            case "closed": "closed " + DeskClock.time(c.last);
            default: "answered";
        }
    }

    /** Opens the chat of the row clicked in list with open(conv, closed); closed ones to read only. */
    public static function clicks(list:Element, closed:Bool, open:(conv:Int, closed:Bool) -> Void):Void {
        list.addEventListener("click", function(e:js.html.Event) {
            var b:Element = cast(e.target, Element).closest("button.rd-row");
            // (A hit of the history's search may be a chat still going on.)
            if (b != null)
                open(Std.parseInt(b.getAttribute("data-conv")), closed && b.getAttribute("data-state") == "closed");
        });
    }

    /** One Tab stop per list: the chat shown, else the row last focused, else the first. */
    public static function rovingStop(list:Element):Void {
        var buttons = list.querySelectorAll("button.rd-row");
        if (buttons.length == 0)
            return;
        var stop:Element = null;
        for (n in buttons) {
            var b:Element = cast n;
            if (b == Browser.document.activeElement)
                stop = b;
        }
        if (stop == null)
            stop = cast list.querySelector("button.rd-row[aria-current=true]");
        if (stop == null)
            stop = cast list.querySelector("button.rd-row[tabindex='0']");
        if (stop == null)
            stop = cast buttons[0];
        for (n in buttons) {
            var b:Element = cast n;
            var t = b == stop ? 0 : -1;
            if (b.tabIndex != t)
                b.tabIndex = t;
        }
    }

    /** The list's keys: the arrows, Home and End move; N calls `next` when one is given. */
    public static function keys(list:Element, ?next:Void->Void):Void {
        list.addEventListener("keydown", function(e:KeyboardEvent) {
            var buttons:Array<Element> = [for (n in list.querySelectorAll("button.rd-row")) cast n];
            if (buttons.length == 0)
                return;
            var i = buttons.indexOf(cast Browser.document.activeElement);
            var to = switch (e.key) {
                case "ArrowDown": i < 0 ? 0 : (i + 1 < buttons.length ? i + 1 : i);
                case "ArrowUp": i <= 0 ? 0 : i - 1;
                case "Home": 0;
                case "End": buttons.length - 1;
                default: -1;
            }
            if (to >= 0) {
                e.preventDefault();
                for (b in buttons)
                    b.tabIndex = -1;
                buttons[to].tabIndex = 0;
                buttons[to].focus();
            } else if ((e.key == "n" || e.key == "N") && !e.altKey && !e.ctrlKey && !e.metaKey && next != null) {
                e.preventDefault();
                next();
            }
        });
    }
}
