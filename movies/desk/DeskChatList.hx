package;

import js.Browser;
import js.html.ButtonElement;
import js.html.Element;
import rivu.DeskSession;

/**
 * The chats waiting for an answer and going on, in the script's pages, the
 * longest waiting first; above them "Next waiting chat" and "Close all empty
 * chats". The list is drawn again on every poll without losing the focus:
 * rows of chats that stay are kept, and the list is only put in a new order
 * when its order changed.
 */
class DeskChatList {
    public var list(default, null):Element;
    /** How long the last list took to draw, in milliseconds. */
    public var drawMs(default, null) = 0.0;

    var session:DeskSession;
    var clock:DeskClock;
    var empty:Element;
    var emptyButton:ButtonElement;
    var pager:Element;
    var prevPage:ButtonElement;
    var nextPage:ButtonElement;
    var pageText:Element;
    var rows = new Map<Int, Element>();

    /** Builds the list into panel; `open` opens a chat, `next` the next waiting one. */
    public function new(panel:Element, session:DeskSession, clock:DeskClock, open:(conv:Int, closed:Bool) -> Void,
            next:Void->Void, announce:String->Void) {
        this.session = session;
        this.clock = clock;
        var tools = DeskDom.el("div", "rd-tools");
        var nextButton = DeskDom.button("Next waiting chat", "Next waiting chat (Alt+N)", "Alt+N");
        nextButton.addEventListener("click", function(_) next());
        tools.appendChild(nextButton);
        emptyButton = DeskDom.button("Close all empty chats", "Close every chat in which nothing was written");
        emptyButton.addEventListener("click", function(_) session.closeEmpty(function(n) {
            announce(n == 1 ? "1 empty chat closed." : n + " empty chats closed.");
        }));
        tools.appendChild(emptyButton);
        panel.appendChild(tools);
        list = DeskDom.el("ul", "rd-list");
        list.setAttribute("aria-label", "Waiting and open chats");
        DeskRows.keys(list, next);
        DeskRows.clicks(list, false, open);
        panel.appendChild(list);
        empty = DeskDom.el("p", "rd-empty", "No visitors are waiting.");
        panel.appendChild(empty);
        pager = DeskDom.el("div", "rd-pager");
        prevPage = DeskDom.button("Earlier page");
        prevPage.addEventListener("click", function(_) session.showPage(session.page - 1));
        nextPage = DeskDom.button("Next page");
        nextPage.addEventListener("click", function(_) session.showPage(session.page + 1));
        pageText = DeskDom.el("span");
        pager.appendChild(prevPage);
        pager.appendChild(pageText);
        pager.appendChild(nextPage);
        pager.hidden = true;
        panel.appendChild(pager);
    }

    /** Shows a page of the list (the script's answer to "list"); `shown` is the chat the desk shows. */
    public function listed(r:Dynamic, shown:Int):Void {
        var started = Browser.window.performance.now();
        draw(r.conversations, shown);
        drawMs = Browser.window.performance.now() - started;
        var pages:Int = r.pages;
        pager.hidden = pages <= 1;
        pageText.textContent = "Page " + (session.page + 1) + " of " + pages;
        prevPage.disabled = session.page <= 0;
        nextPage.disabled = session.page + 1 >= pages;
        var count:Int = r.empty != null ? r.empty : 0;
        emptyButton.textContent = "Close all empty chats" + (count > 0 ? " (" + count + ")" : "");
        emptyButton.disabled = count == 0;
    }

    /**
     * Brings the list's rows in line with a page of chats: rows of chats that
     * stay are kept (and keep the focus), and the list is only rebuilt when
     * its order changed, in one step.
     */
    function draw(chats:Array<Dynamic>, shown:Int):Void {
        var focused = Browser.document.activeElement;
        var keep = new Map<Int, Bool>();
        var same = list.children.length == chats.length;
        var i = 0;
        var fresh = [];
        for (c in chats) {
            var id:Int = c.conv;
            keep.set(id, true);
            var li = rows.get(id);
            if (li == null) {
                li = DeskRows.make(id);
                rows.set(id, li);
            }
            DeskRows.fill(li, c, shown, clock);
            if (same && list.children[i] != li)
                same = false;
            fresh.push(li);
            i++;
        }
        for (id in [for (k in rows.keys()) k])
            if (!keep.exists(id))
                rows.remove(id);
        if (!same) {
            var all = Browser.document.createDocumentFragment();
            for (li in fresh)
                all.appendChild(li);
            js.Syntax.code("{0}.replaceChildren({1})", list, all);
        }
        empty.hidden = chats.length > 0;
        DeskRows.rovingStop(list);
        if (focused != null && focused != Browser.document.activeElement && focused.isConnected)
            js.Syntax.code("{0}.focus({preventScroll: true})", focused);
    }

    /** The name the row of chat conv shows, "" when the list has no such row. */
    public function nameOf(conv:Int):String {
        var name = "";
        for (c in rows.keys())
            if (c == conv)
                name = rows.get(c).querySelector(".rd-name").textContent;
        return name;
    }

    /** Marks the row of the chat shown. */
    public function markShown(conv:Int):Void {
        for (c in rows.keys()) {
            var b:Element = rows.get(c).firstElementChild;
            if (c == conv)
                b.setAttribute("aria-current", "true");
            else
                b.removeAttribute("aria-current");
        }
    }

    /** The chat that has waited longest, other than chat `except`, on the page shown; 0 for none. */
    public function nextWaiting(except:Int):Int {
        for (li in list.children) {
            var b:Element = li.firstElementChild;
            if (b != null && b.getAttribute("data-state") == "waiting") {
                var id = Std.parseInt(b.getAttribute("data-conv"));
                if (id != except)
                    return id;
            }
        }
        return 0;
    }

    /** The rows as the desk's state tells them: conv, state and text. */
    public function state():Array<Dynamic> {
        var shown = [];
        for (li in list.children) {
            var b:Element = li.firstElementChild;
            if (b != null && b.hasAttribute("data-conv"))
                shown.push({conv: Std.parseInt(b.getAttribute("data-conv")), state: b.getAttribute("data-state"),
                    text: b.textContent});
        }
        return shown;
    }

    /** The chats whose visitor is typing. */
    public function typing():Array<Int> {
        return [for (b in list.querySelectorAll("button.rd-row[data-typing]")) Std.parseInt((cast b : Element).getAttribute("data-conv"))];
    }
}
