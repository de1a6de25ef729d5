package;

import js.Browser;
import js.html.ButtonElement;
import js.html.Element;
import rivu.DeskSession;

/**
 * Beside the chat shown, who the visitor is, as their browser told the
 * script: the page they are on (it follows them through the site), where
 * they came from, their browser's language, their local time, when the chat
 * started, their address, and their earlier chats (a visitor is known again
 * by the random id their browser keeps for the site), each opened with a
 * click. On request all the visitor's chats are saved as one text file, or
 * erased for good after a second click. Everything is shown as text.
 */
class DeskVisitor {
    public var element(default, null):Element;
    /** What the script said of the visitor last (its "about"), null when no chat is shown. */
    public var about(default, null):Dynamic = null;

    var session:DeskSession;
    var openChat:(conv:Int, closed:Bool) -> Void;
    var announce:String->Void;
    var erased:(conv:Int, chats:Int, messages:Int) -> Void;
    var serverNow:Void->Float;
    var placeholder:Element;
    var facts:Element;
    var values = new Map<String, Element>();
    var earlierHead:Element;
    var earlierList:Element;
    var exportButton:ButtonElement;
    var eraseButton:ButtonElement;
    var confirmBar:Element;
    var conv = 0;
    var name = "";
    var earlierKey = "";

    public function new(session:DeskSession, openChat:(Int, Bool) -> Void, announce:String->Void,
            erased:(Int, Int, Int) -> Void, serverNow:Void->Float) {
        this.session = session;
        this.openChat = openChat;
        this.announce = announce;
        this.erased = erased;
        this.serverNow = serverNow;
        build();
        show(0, "", null);
    }

    function build():Void {
        element = DeskDom.el("aside", "rd-info");
        element.setAttribute("aria-labelledby", "rd-info-head");
        var head = DeskDom.el("h2", null, "About the visitor");
        head.id = "rd-info-head";
        element.appendChild(head);
        placeholder = DeskDom.el("p", "rd-empty", "Pick a chat to see who the visitor is.");
        element.appendChild(placeholder);
        facts = DeskDom.el("dl", "rd-facts");
        for (f in [["page", "Page"], ["referrer", "Came from"], ["language", "Language"], ["time", "Local time"],
            ["started", "Chat started"], ["addr", "Address"]]) {
            facts.appendChild(DeskDom.el("dt", null, f[1]));
            var dd = DeskDom.el("dd");
            dd.setAttribute("data-about", f[0]);
            facts.appendChild(dd);
            values.set(f[0], dd);
        }
        element.appendChild(facts);
        earlierHead = DeskDom.el("h3", null, "Earlier chats");
        element.appendChild(earlierHead);
        earlierList = DeskDom.el("ul", "rd-earlier");
        earlierList.setAttribute("aria-label", "Earlier chats of this visitor");
        element.appendChild(earlierList);

        var tools = DeskDom.el("div", "rd-tools");
        exportButton = DeskDom.button("Export this visitor's chats",
            "Save every chat of this visitor, with all their messages, as one text file");
        exportButton.addEventListener("click", function(_) exportChats());
        eraseButton = DeskDom.button("Erase this visitor's chats",
            "Delete every chat of this visitor from the chat server for good");
        eraseButton.addEventListener("click", function(_) confirmBar.hidden = false);
        tools.appendChild(exportButton);
        tools.appendChild(eraseButton);
        element.appendChild(tools);

        confirmBar = DeskDom.el("div", "rd-confirm");
        confirmBar.setAttribute("role", "group");
        confirmBar.setAttribute("aria-label", "Erase for good?");
        confirmBar.appendChild(DeskDom.el("p", null,
            "Erase every chat of this visitor from the chat server? This cannot be undone."));
        var yes = DeskDom.button("Erase for good");
        yes.addEventListener("click", function(_) erase());
        var no = DeskDom.button("Keep them");
        no.addEventListener("click", function(_) {
            confirmBar.hidden = true;
            eraseButton.focus();
        });
        confirmBar.appendChild(yes);
        confirmBar.appendChild(no);
        confirmBar.hidden = true;
        element.appendChild(confirmBar);
    }

    /** Shows what the script said of the visitor of chat conv (their name as the chat shows it), or nothing. */
    public function show(conv:Int, name:String, about:Dynamic):Void {
        if (conv != this.conv)
            confirmBar.hidden = true;
        this.conv = conv;
        this.name = name;
        this.about = about;
        var has = conv != 0 && about != null;
        placeholder.hidden = has;
        for (e in [facts, earlierHead, earlierList, exportButton.parentElement])
            e.hidden = !has;
        if (!has) {
            confirmBar.hidden = true;
            earlierKey = "";
            return;
        }
        var unknown = "Not known";
        setPage(values.get("page"), about.title, about.page);
        setValue("referrer", about.referrer != "" ? about.referrer : unknown);
        setValue("language", about.language != "" ? about.language : unknown);
        var time = localTime(serverNow(), about.timezone, about.tzOffset);
        setValue("time", time != "" ? time : unknown);
        setValue("started", DeskText.when(about.started));
        setValue("addr", about.addr != "" ? about.addr : unknown);
        showEarlier(about);
    }

    function setValue(name:String, text:String):Void {
        var e = values.get(name);
        if (e.textContent != text)
            e.textContent = text;
    }

    /** The page: its title on one line, its address below, both as text. */
    function setPage(e:Element, title:String, url:String):Void {
        var key = title + "\n" + url;
        if (e.getAttribute("data-shown") == key)
            return;
        e.setAttribute("data-shown", key);
        while (e.firstChild != null)
            e.removeChild(e.firstChild);
        if (url == "" && title == "") {
            e.textContent = "Not known";
            return;
        }
        if (title != "")
            e.appendChild(DeskDom.el("span", "rd-page-title", title));
        if (url != "")
            e.appendChild(DeskDom.el("span", "rd-page-url", url));
    }

    function showEarlier(about:Dynamic):Void {
        var earlier:Array<Dynamic> = about.earlier;
        var key = about.known + " " + about.earlierTotal + " " + [for (c in earlier) c.conv + ":" + c.msgs].join(",");
        if (key == earlierKey)
            return;
        earlierKey = key;
        var total:Int = about.earlierTotal;
        earlierHead.textContent = "Earlier chats" + (total > 0 ? " (" + total + ")" : "");
        while (earlierList.firstChild != null)
            earlierList.removeChild(earlierList.firstChild);
        if (about.known != true) {
            earlierList.appendChild(DeskDom.el("li", "rd-empty", "Not known: this chat came without a visitor id."));
            return;
        }
        if (earlier.length == 0) {
            earlierList.appendChild(DeskDom.el("li", "rd-empty", "None."));
            return;
        }
        for (c in earlier) {
            var li = DeskDom.el("li");
            var b = DeskDom.button(DeskText.when(c.started) + " - " + (c.msgs == 1 ? "1 message" : c.msgs + " messages")
                + (c.lastText != "" ? " - " + DeskDom.oneLine(c.lastText, 60) : ""));
            b.className = "rd-earlier-chat";
            b.setAttribute("data-conv", Std.string(c.conv));
            var id:Int = c.conv;
            var closed = c.state == "closed";
            b.addEventListener("click", function(_) openChat(id, closed));
            li.appendChild(b);
            earlierList.appendChild(li);
        }
    }

    /**
     * The visitor's local time: in their time zone when the browser named
     * one this browser knows, else from the offset it gave.
     */
    public static function localTime(now:Float, zone:String, offset:Null<Int>):String {
        var inZone:String = zone == null || zone == "" ? "" : js.Syntax.code("(function (ms, zone) { try { return new Intl.DateTimeFormat('en-GB', {timeZone: zone, hour: '2-digit', minute: '2-digit', hour12: false}).format(new Date(ms)); } catch (e) { return ''; } })({0}, {1})",
            now * 1000, zone);
        var utc = "";
        if (offset != null) {
            var o:Int = offset;
            var a = Std.int(Math.abs(o));
            utc = "UTC" + (o < 0 ? "-" : "+") + StringTools.lpad(Std.string(Std.int(a / 60)), "0", 2) + ":"
                + StringTools.lpad(Std.string(a % 60), "0", 2);
        }
        if (inZone != "")
            return inZone + " (" + zone + (utc != "" ? ", " + utc : "") + ")";
        if (offset == null)
            return "";
        var d:Dynamic = js.Syntax.code("new Date({0})", (now + offset * 60) * 1000);
        return StringTools.lpad(Std.string(d.getUTCHours()), "0", 2) + ":" + StringTools.lpad(Std.string(d.getUTCMinutes()), "0", 2)
            + " (" + utc + ")";
    }

    function exportChats():Void {
        var id = conv;
        var who = name;
        session.exportVisitor(id, function(r:Dynamic) {
            var now = serverNow();
            var chats:Array<Dynamic> = r.chats;
            var said = DeskText.save(DeskText.fileName("chats-of-visitor-" + who, now), DeskText.visitorChats(r, now));
            announce((chats.length == 1 ? "1 chat" : chats.length + " chats") + " of " + who + ": " + said);
        });
    }

    function erase():Void {
        var id = conv;
        confirmBar.hidden = true;
        session.eraseVisitor(id, function(chats, messages) erased(id, chats, messages));
    }
}
