package;

import js.Browser;
import js.html.ButtonElement;
import js.html.Element;
import js.html.InputElement;
import js.html.KeyboardEvent;
import js.html.SelectElement;
import js.html.TextAreaElement;
import rivu.DeskSession;
import rivu.Server;

/**
 * The operator's desk drawn with the browser's own elements: the light desk.
 * The same session code as every desk of ours (rivu.DeskSession) talks to the
 * chat server script; this class only shows what it hears and turns the
 * operator's clicks and keys into its calls.
 *
 * The desk fills the page. On the left (above, on a narrow screen) the chats:
 * waiting and open ones in the script's pages, closed ones, blocked addresses;
 * on the right the conversation, drawn as entries each marked the visitor's or
 * the operator's, built from text nodes only.
 *
 * Keys: Alt+N next waiting chat, Alt+R reply, Alt+C close chat, Alt+L (or
 * Escape) back to the list; in the list the arrows, Home and End move and N
 * opens the next waiting chat. A screen reader hears each new visitor and
 * message through one polite live region.
 *
 * Beyond the chats: canned replies offered after a "/" in the answer and
 * kept under "Replies" (DeskCanned), who types on either side, who the
 * visitor is beside the chat (DeskVisitor), the search of the history above
 * the closed chats (DeskHistory), and chats saved as text (DeskText).
 *
 * It tells a page that hosts it what happens through
 * window.rivuConsoleEvent(kind, name, text), as the console movie does, and
 * hands it the text files to save through window.rivuSaveText(name, text)
 * when the page offers that.
 */
class LightDesk {
    static inline var ANNOUNCED = 6; // announcements kept in the live region

    public static var current(default, null):LightDesk;
    static var nonce = "";

    public var session(default, null):DeskSession;

    var root:Element;
    var stateLine:Element;
    var againButton:ButtonElement;
    var statusSelect:SelectElement;
    var signinForm:Element;
    var nameInput:InputElement;
    var passInput:InputElement;
    var tabs:Map<String, ButtonElement> = new Map();
    var panels:Map<String, Element> = new Map();
    var view = "open";
    var openList:Element;
    var openEmpty:Element;
    var closedList:Element;
    var blockedList:Element;
    var nextButton:ButtonElement;
    var emptyButton:ButtonElement;
    var pager:Element;
    var prevPage:ButtonElement;
    var nextPage:ButtonElement;
    var pageText:Element;
    var closedPager:Element;
    var closedPrev:ButtonElement;
    var closedNext:ButtonElement;
    var closedText:Element;
    var heading:Element;
    var emailLine:Element; // the address the visitor gave for the answer
    var backButton:ButtonElement;
    var closeButton:ButtonElement;
    var blockButton:ButtonElement;
    var chatNote:Element;
    var log:Element;
    var answerForm:Element;
    var answerBox:TextAreaElement;
    var sendButton:ButtonElement;
    var saveButton:ButtonElement;
    var typingLine:Element;
    var announcer:Element;
    var canned:DeskCanned;
    var visitorPanel:DeskVisitor;
    var history:DeskHistory;
    var cannedLists = 0;
    static var ELLIPSIS = String.fromCharCode(0x2026);

    var rows = new Map<Int, Element>();
    var entries:Array<Dynamic> = [];
    var skew = 0.0; // the script's clock minus ours, in seconds
    var conv = 0; // the chat shown
    var convName = "";
    var readOnly = false;
    var nextWhenListed = false;
    var closedPageNo = 0;
    var lists = 0;
    var closedPages = 1;
    var signedIn = false;
    var problem = "";
    var notice = ""; // shown until a chat is picked
    var waiting = 0;
    var drawMs = 0.0;
    var announcements:Array<String> = [];

    static function main() {
        var doc = Browser.document;
        var script:Dynamic = doc.currentScript;
        if (script != null && script.nonce != null)
            nonce = script.nonce;
        function go() {
            var host:Dynamic = untyped window.rivuDeskHost;
            var mount = doc.getElementById("rivu-desk");
            if (host != null && host.script != null)
                DeskHost.start(host);
            else if (mount != null && mount.getAttribute("data-rivu-desk") == "signin")
                new LightDesk(Server.stripQuery(Browser.location.href), true);
        }
        if (doc.readyState == "loading")
            doc.addEventListener("DOMContentLoaded", function(_) go());
        else
            go();
    }

    public function new(script:String, withForm:Bool) {
        current = this;
        session = new DeskSession(script);
        build(withForm);
        session.onSigningIn = signingIn;
        session.onSignIn = signInEnded;
        session.onList = listed;
        session.onMessages = messagesCame;
        session.onVisitorMessage = visitorWrote;
        session.onWaiting = function(n) {
            waiting = n;
            hostEvent("waiting", Std.string(n), "");
            showState();
        };
        session.onStatus = function(s) {
            statusSelect.value = s;
            hostEvent("status", s, "");
            showState();
        };
        session.onProblem = function(text) {
            problem = text;
            announce(text);
            showState();
        };
        session.onNotice = function(text) {
            notice = text;
            announce(text);
            showChat();
        };
        showChat();
        showState();
    }

    // ---- building the page -----------------------------------------------------

    public static function el(tag:String, ?cls:String, ?text:String):Element {
        var e = Browser.document.createElement(tag);
        if (cls != null)
            e.className = cls;
        if (text != null)
            e.textContent = text;
        return e;
    }

    public static function button(text:String, ?tip:String, ?keys:String):ButtonElement {
        var b:ButtonElement = cast el("button", null, text);
        b.type = "button";
        if (tip != null)
            b.title = tip;
        if (keys != null)
            b.setAttribute("aria-keyshortcuts", keys);
        return b;
    }

    function build(withForm:Bool):Void {
        var doc = Browser.document;
        var style = doc.createStyleElement();
        if (nonce != "")
            style.setAttribute("nonce", nonce);
        style.textContent = DeskStyle.CSS;
        doc.head.appendChild(style);

        var mount = doc.getElementById("rivu-desk");
        if (mount == null) {
            mount = el("div");
            mount.id = "rivu-desk";
            doc.body.appendChild(mount);
        }
        while (mount.firstChild != null)
            mount.removeChild(mount.firstChild);
        root = el("div", "rd");
        root.setAttribute("data-rivu-state", "starting");
        mount.appendChild(root);

        var bar = el("header", "rd-bar");
        bar.appendChild(el("h1", null, "Rivu Vivo operator desk"));
        stateLine = el("div", "rd-state");
        bar.appendChild(stateLine);
        againButton = button("Sign in again", "Sign in again now, without waiting for the next try");
        againButton.hidden = true;
        againButton.addEventListener("click", function(_) session.signInAgain());
        bar.appendChild(againButton);
        var statusLabel = el("label", null, "Status");
        statusSelect = cast el("select");
        for (s in [["online", "Online"], ["away", "Away"]]) {
            var o = doc.createOptionElement();
            o.value = s[0];
            o.textContent = s[1];
            statusSelect.appendChild(o);
        }
        statusSelect.title = "Online: visitors are told an operator is here. Away: they are told nobody is.";
        statusSelect.addEventListener("change", function(_) session.setStatus(statusSelect.value));
        statusLabel.appendChild(statusSelect);
        bar.appendChild(statusLabel);
        root.appendChild(bar);

        signinForm = el("form", "rd-signin");
        signinForm.setAttribute("aria-label", "Sign in");
        signinForm.setAttribute("autocomplete", "off");
        nameInput = cast el("input");
        nameInput.type = "text";
        nameInput.autocomplete = "off";
        nameInput.spellcheck = false;
        passInput = cast el("input");
        passInput.type = "password";
        passInput.autocomplete = "off";
        for (f in [{text: "User name", field: nameInput}, {text: "Password", field: passInput}]) {
            var l = el("label", null, f.text);
            l.appendChild(f.field);
            signinForm.appendChild(l);
        }
        var go:ButtonElement = button("Sign in");
        go.type = "submit";
        signinForm.appendChild(go);
        signinForm.addEventListener("submit", function(e) {
            e.preventDefault();
            session.signIn(nameInput.value, passInput.value);
        });
        signinForm.hidden = !withForm;
        root.appendChild(signinForm);

        var main = el("div", "rd-main");
        root.appendChild(main);
        main.appendChild(buildLists());
        main.appendChild(buildChat());
        main.appendChild(buildBeside());

        announcer = el("div", "rd-sr");
        announcer.setAttribute("role", "status");
        announcer.setAttribute("aria-live", "polite");
        announcer.setAttribute("aria-label", "Announcements");
        announcer.setAttribute("data-rivu-announce", "");
        root.appendChild(announcer);

        doc.addEventListener("keydown", shortcut);
        if (withForm)
            nameInput.focus();
    }

    function buildLists():Element {
        var lists = el("section", "rd-lists");
        lists.setAttribute("aria-label", "Chats");
        var tabBar = el("div", "rd-tabs");
        tabBar.setAttribute("role", "tablist");
        tabBar.setAttribute("aria-label", "Lists");
        lists.appendChild(tabBar);
        for (t in [["open", "Waiting and open"], ["closed", "Closed"], ["blocked", "Blocked"], ["replies", "Replies"]]) {
            var b = button(t[1]);
            b.setAttribute("role", "tab");
            b.id = "rd-tab-" + t[0];
            b.setAttribute("aria-controls", "rd-panel-" + t[0]);
            var name = t[0];
            b.addEventListener("click", function(_) showView(name));
            tabBar.appendChild(b);
            tabs.set(t[0], b);
            var p = el("div");
            p.id = "rd-panel-" + t[0];
            p.setAttribute("role", "tabpanel");
            p.setAttribute("aria-labelledby", b.id);
            panels.set(t[0], p);
        }
        tabBar.addEventListener("keydown", function(e:KeyboardEvent) {
            var order = ["open", "closed", "blocked", "replies"];
            var i = order.indexOf(view);
            if (e.key == "ArrowRight" || e.key == "ArrowLeft") {
                e.preventDefault();
                var next = order[(i + (e.key == "ArrowRight" ? 1 : order.length - 1)) % order.length];
                showView(next);
                tabs.get(next).focus();
            }
        });

        // Waiting and open chats.
        var open = panels.get("open");
        var tools = el("div", "rd-tools");
        nextButton = button("Next waiting chat", "Next waiting chat (Alt+N)", "Alt+N");
        nextButton.addEventListener("click", function(_) nextWaiting());
        tools.appendChild(nextButton);
        emptyButton = button("Close all empty chats", "Close every chat in which nothing was written");
        emptyButton.addEventListener("click", function(_) session.closeEmpty(function(n) {
            announce(n == 1 ? "1 empty chat closed." : n + " empty chats closed.");
        }));
        tools.appendChild(emptyButton);
        open.appendChild(tools);
        openList = el("ul", "rd-list");
        openList.setAttribute("aria-label", "Waiting and open chats");
        openList.addEventListener("keydown", listKeys);
        rowClicks(openList, false);
        open.appendChild(openList);
        openEmpty = el("p", "rd-empty", "No visitors are waiting.");
        open.appendChild(openEmpty);
        pager = el("div", "rd-pager");
        prevPage = button("Earlier page");
        prevPage.addEventListener("click", function(_) session.showPage(session.page - 1));
        nextPage = button("Next page");
        nextPage.addEventListener("click", function(_) session.showPage(session.page + 1));
        pageText = el("span");
        pager.appendChild(prevPage);
        pager.appendChild(pageText);
        pager.appendChild(nextPage);
        pager.hidden = true;
        open.appendChild(pager);

        // Closed chats, read-only, and the search of the history above them.
        var closed = panels.get("closed");
        history = new DeskHistory(function() loadClosed(0));
        closed.appendChild(history.form);
        closed.appendChild(history.summary);
        closedList = el("ul", "rd-list");
        closedList.setAttribute("aria-label", "Closed chats, the last closed first");
        closedList.addEventListener("keydown", listKeys);
        rowClicks(closedList, true);
        closed.appendChild(closedList);
        closedPager = el("div", "rd-pager");
        closedPrev = button("Earlier page");
        closedPrev.addEventListener("click", function(_) loadClosed(closedPageNo - 1));
        closedNext = button("Next page");
        closedNext.addEventListener("click", function(_) loadClosed(closedPageNo + 1));
        closedText = el("span");
        closedPager.appendChild(closedPrev);
        closedPager.appendChild(closedText);
        closedPager.appendChild(closedNext);
        closedPager.hidden = true;
        closed.appendChild(closedPager);

        // Blocked addresses.
        blockedList = el("ul", "rd-list");
        blockedList.setAttribute("aria-label", "Blocked addresses");
        panels.get("blocked").appendChild(blockedList);

        for (name in ["open", "closed", "blocked", "replies"]) {
            var p = panels.get(name);
            p.className = "rd-panel";
            lists.appendChild(p);
        }
        showView("open");
        return lists;
    }

    function buildChat():Element {
        var chat = el("section", "rd-chat");
        chat.setAttribute("aria-label", "Conversation");
        var head = el("div", "rd-chat-head");
        heading = el("h2");
        heading.id = "rd-heading";
        head.appendChild(heading);
        emailLine = el("p");
        emailLine.style.margin = "0";
        emailLine.hidden = true;
        head.appendChild(emailLine);
        chat.appendChild(head);
        chatNote = el("div", "rd-note");
        chat.appendChild(chatNote);

        log = el("ol", "rd-log");
        // Not read out as it grows: the announcements say each new message
        // once, whichever chat it is in.
        log.setAttribute("role", "log");
        log.setAttribute("aria-live", "off");
        log.setAttribute("aria-labelledby", "rd-heading");
        log.tabIndex = 0;
        log.addEventListener("keydown", function(e:KeyboardEvent) {
            if (e.key == "Escape") {
                e.preventDefault();
                backToList();
            }
        });
        chat.appendChild(log);
        typingLine = el("div", "rd-typing");
        typingLine.setAttribute("aria-live", "polite");
        chat.appendChild(typingLine);

        answerForm = el("div", "rd-answer");
        answerBox = cast el("textarea");
        answerBox.setAttribute("aria-label", "Your answer");
        answerBox.title = "Your answer (Alt+R). Enter sends, Shift+Enter starts a new line, Escape goes back to the list.";
        answerBox.setAttribute("aria-keyshortcuts", "Alt+R");
        answerBox.maxLength = 2000;
        answerBox.rows = 2;
        answerBox.addEventListener("keydown", function(e:KeyboardEvent) {
            if (canned.key(e))
                return;
            if (e.key == "Enter" && !e.shiftKey && !e.isComposing) {
                e.preventDefault();
                sendAnswer();
            } else if (e.key == "Escape") {
                e.preventDefault();
                backToList();
            }
        });
        answerBox.addEventListener("input", function(_) session.typing());
        answerBox.addEventListener("blur", function(_) canned.close());
        canned = new DeskCanned(session, answerBox, announce);
        answerForm.appendChild(canned.offer);
        answerForm.appendChild(answerBox);
        sendButton = button("Send", "Send the answer (Enter)");
        sendButton.addEventListener("click", function(_) sendAnswer());
        answerForm.appendChild(sendButton);
        chat.appendChild(answerForm);

        // After the answer in the Tab order: what ends or leaves the chat.
        var actions = el("div", "rd-tools");
        closeButton = button("Close chat", "Close chat (Alt+C)", "Alt+C");
        closeButton.addEventListener("click", function(_) closeChat());
        blockButton = button("Block this address", "Refuse new chats and messages from this visitor's address");
        blockButton.addEventListener("click", function(_) blockChat());
        backButton = button("Back to the list", "Back to the list (Alt+L or Escape)", "Alt+L");
        backButton.addEventListener("click", function(_) backToList());
        saveButton = button("Save as text", "Save the whole conversation as a text file");
        saveButton.addEventListener("click", function(_) saveTranscript());
        actions.appendChild(closeButton);
        actions.appendChild(blockButton);
        actions.appendChild(saveButton);
        actions.appendChild(backButton);
        chat.appendChild(actions);
        return chat;
    }

    /** Who the visitor is, beside the chat; the canned replies' panel goes under its tab. */
    function buildBeside():Element {
        visitorPanel = new DeskVisitor(session, openChat, announce, visitorErased, serverNow);
        panels.get("replies").appendChild(canned.panel);
        return visitorPanel.element;
    }

    // ---- state line, sign-in ---------------------------------------------------

    function showState():Void {
        var parts = [];
        if (signedIn) {
            parts.push("Signed in as " + session.user);
            parts.push(session.status == "away" ? "Away" : "Online");
            parts.push(waiting == 1 ? "1 chat waiting" : waiting + " chats waiting");
        }
        if (problem != "")
            parts.push(problem);
        stateLine.textContent = parts.length > 0 ? parts.join(" - ") : "Not signed in";
    }

    function signingIn(retryMs:Int):Void {
        if (retryMs > 0) {
            problem += " Trying again in " + Math.round(retryMs / 1000) + " s.";
            showState();
            return;
        }
        root.setAttribute("data-rivu-state", "signing-in");
        problem = "Signing in...";
        showState();
    }

    function signInEnded(ok:Bool, text:String):Void {
        signedIn = ok;
        root.setAttribute("data-rivu-state", ok ? "signed-in" : "failed");
        againButton.hidden = ok;
        problem = ok ? "" : text;
        if (ok) {
            signinForm.hidden = true;
            passInput.value = "";
        }
        announce(ok ? text : "Sign-in failed: " + text);
        hostEvent("signin", ok ? "ok" : "failed", text);
        showState();
        if (ok)
            canned.load();
    }

    // ---- the lists ---------------------------------------------------------------

    function showView(name:String):Void {
        view = name;
        for (k in tabs.keys()) {
            tabs.get(k).setAttribute("aria-selected", k == name ? "true" : "false");
            tabs.get(k).tabIndex = k == name ? 0 : -1;
            panels.get(k).hidden = k != name;
        }
        if (name == "closed")
            loadClosed(closedPageNo);
        else if (name == "blocked")
            loadBlocked();
        else if (name == "replies")
            canned.shown();
    }

    static function label(visitor:String, conv:Int):String {
        return visitor != null && visitor != "" ? visitor : "Visitor " + conv;
    }

    function serverNow():Float {
        return Date.now().getTime() / 1000 + skew;
    }

    static function span(seconds:Float):String {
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

    static function clock(seconds:Float):String {
        var d = Date.fromTime(seconds * 1000);
        var today = Date.now();
        var hm = StringTools.lpad(Std.string(d.getHours()), "0", 2) + ":" + StringTools.lpad(Std.string(d.getMinutes()), "0", 2);
        if (d.getDate() == today.getDate() && d.getMonth() == today.getMonth() && d.getFullYear() == today.getFullYear())
            return hm;
        return d.getFullYear() + "-" + StringTools.lpad(Std.string(d.getMonth() + 1), "0", 2) + "-"
            + StringTools.lpad(Std.string(d.getDate()), "0", 2) + " " + hm;
    }

    public static function oneLine(text:String, max:Int):String {
        var t = ~/\s+/g.replace(text == null ? "" : text, " ");
        return t.length > max ? t.substr(0, max - 3) + "..." : t;
    }

    /** What a row of the list says about a chat's state. */
    function stateText(c:Dynamic):String {
        return switch (c.state) {
            case "waiting": (c.offline == true ? "left a message, " : "") + "waiting " + span(serverNow() - c.waitingSince);
            case "empty": "nothing written yet";
            case "closed": "closed " + clock(c.last);
            default: "answered";
        }
    }

    function listed(r:Dynamic):Void {
        if (problem != "") {
            problem = "";
            showState();
        }
        if (r.now != null)
            skew = r.now - Date.now().getTime() / 1000;
        var started = js.Browser.window.performance.now();
        drawOpenList(r.conversations);
        drawMs = js.Browser.window.performance.now() - started;
        var pages:Int = r.pages;
        pager.hidden = pages <= 1;
        pageText.textContent = "Page " + (session.page + 1) + " of " + pages;
        prevPage.disabled = session.page <= 0;
        nextPage.disabled = session.page + 1 >= pages;
        var empty:Int = r.empty != null ? r.empty : 0;
        emptyButton.textContent = "Close all empty chats" + (empty > 0 ? " (" + empty + ")" : "");
        emptyButton.disabled = empty == 0;
        if (nextWhenListed) {
            nextWhenListed = false;
            nextWaiting();
        }
        // The first page of closed chats, when in sight, every fifth list.
        if (view == "closed" && closedPageNo == 0 && ++lists % 5 == 0)
            loadClosed(0);
        // Other desks' changes of the canned replies, about every half minute.
        if (++cannedLists % 15 == 0)
            canned.load();
    }

    /**
     * Brings the list's rows in line with a page of chats: rows of chats that
     * stay are kept (and keep the focus), and the list is only rebuilt when
     * its order changed, in one step.
     */
    function drawOpenList(chats:Array<Dynamic>):Void {
        var focused = Browser.document.activeElement;
        var keep = new Map<Int, Bool>();
        var same = openList.children.length == chats.length;
        var i = 0;
        var fresh = [];
        for (c in chats) {
            var id:Int = c.conv;
            keep.set(id, true);
            var li = rows.get(id);
            if (li == null) {
                li = makeRow(id);
                rows.set(id, li);
            }
            fillRow(li, c);
            if (same && openList.children[i] != li)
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
            js.Syntax.code("{0}.replaceChildren({1})", openList, all);
        }
        openEmpty.hidden = chats.length > 0;
        rovingStop(openList);
        if (focused != null && focused != Browser.document.activeElement && focused.isConnected)
            js.Syntax.code("{0}.focus({preventScroll: true})", focused);
    }

    /** A row of a list; a click on it is taken by the list (see rowClicks). */
    static function makeRow(id:Int):Element {
        var li = el("li");
        var b = Browser.document.createButtonElement();
        b.type = "button";
        b.className = "rd-row";
        b.setAttribute("data-conv", Std.string(id));
        b.tabIndex = -1;
        b.appendChild(el("span", "rd-when"));
        b.appendChild(el("span", "rd-name"));
        b.appendChild(el("span", "rd-preview"));
        li.appendChild(b);
        return li;
    }

    /** Opens the chat of the row clicked in list; closed ones to read only. */
    function rowClicks(list:Element, closed:Bool):Void {
        list.addEventListener("click", function(e:js.html.Event) {
            var b:Element = cast(e.target, Element).closest("button.rd-row");
            // (A hit of the history's search may be a chat still going on.)
            if (b != null)
                openChat(Std.parseInt(b.getAttribute("data-conv")), closed && b.getAttribute("data-state") == "closed");
        });
    }

    function fillRow(li:Element, c:Dynamic):Void {
        var b:Element = li.firstElementChild;
        var parts = b.children;
        var name = label(c.visitor, c.conv);
        setText(parts[1], name);
        setText(parts[0], stateText(c) + (c.typing == true ? ", typing" + ELLIPSIS : ""));
        setText(parts[2], c.msgs > 0 ? oneLine(c.lastText, 80) : "");
        var cls = "rd-row" + (c.state == "waiting" ? " rd-waiting" : "");
        if (b.className != cls)
            b.className = cls;
        b.setAttribute("data-state", c.state);
        if (c.typing == true)
            b.setAttribute("data-typing", "true");
        else
            b.removeAttribute("data-typing");
        if (c.conv == conv)
            b.setAttribute("aria-current", "true");
        else
            b.removeAttribute("aria-current");
    }

    static function setText(e:Element, text:String):Void {
        if (e.textContent != text)
            e.textContent = text;
    }

    /** One Tab stop per list: the chat shown, else the row last focused, else the first. */
    function rovingStop(list:Element):Void {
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

    function listKeys(e:KeyboardEvent):Void {
        var list:Element = cast e.currentTarget;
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
        } else if ((e.key == "n" || e.key == "N") && !e.altKey && !e.ctrlKey && !e.metaKey && list == openList) {
            e.preventDefault();
            nextWaiting();
        }
    }

    function loadClosed(p:Int):Void {
        var asked = history.searching();
        function shown(r:Dynamic) {
            if (asked != null)
                for (c in (r.conversations : Array<Dynamic>))
                    if (c.hit != null && c.hit != "")
                        c.lastText = c.hit;
            history.answered(r);
            closedShown(r);
        }
        if (asked == null) {
            session.closedPage(p, shown);
        } else {
            asked.page = p < 0 ? 0 : p;
            session.search(asked, shown);
        }
    }

    function closedShown(r:Dynamic):Void {
        if (r.now != null)
            skew = r.now - Date.now().getTime() / 1000;
        closedPageNo = r.page;
        closedPages = r.pages;
        while (closedList.firstChild != null)
            closedList.removeChild(closedList.firstChild);
        var chats:Array<Dynamic> = r.conversations;
        for (c in chats) {
            var li = makeRow(c.conv);
            fillRow(li, c);
            closedList.appendChild(li);
        }
        if (chats.length == 0)
            closedList.appendChild(el("li", "rd-empty", history.searching() != null ? "No closed chat matches the search." : "No closed chats."));
        rovingStop(closedList);
        closedPager.hidden = closedPages <= 1;
        closedText.textContent = "Page " + (closedPageNo + 1) + " of " + closedPages;
        closedPrev.disabled = closedPageNo <= 0;
        closedNext.disabled = closedPageNo + 1 >= closedPages;
    }

    function loadBlocked():Void {
        session.blockedList(function(r:Dynamic) {
            while (blockedList.firstChild != null)
                blockedList.removeChild(blockedList.firstChild);
            var list:Array<Dynamic> = r.blocked;
            for (b in list) {
                var addr:String = b.addr;
                var li = el("li", "rd-blockrow");
                li.appendChild(el("span", null, addr + (b.visitor != "" ? " (" + b.visitor + ")" : "") + ", since "
                    + clock(b.since)));
                var un = button("Unblock");
                un.setAttribute("aria-label", "Unblock " + addr);
                un.addEventListener("click", function(_) session.unblock(addr, function() {
                    announce(addr + " is no longer blocked.");
                    loadBlocked();
                }));
                li.appendChild(un);
                blockedList.appendChild(li);
            }
            if (list.length == 0)
                blockedList.appendChild(el("li", "rd-empty", "No address is blocked."));
        });
    }

    // ---- the conversation ------------------------------------------------------

    function openChat(id:Int, closed:Bool):Void {
        if (id != conv) {
            conv = id;
            entries = [];
            while (log.firstChild != null)
                log.removeChild(log.firstChild);
            convName = "";
            showEmail("");
            for (c in rows.keys())
                if (c == id)
                    convName = rows.get(c).querySelector(".rd-name").textContent;
            typingLine.textContent = "";
            visitorPanel.show(0, "", null);
            canned.close();
            session.select(id);
        }
        readOnly = closed;
        for (c in rows.keys()) {
            var b:Element = rows.get(c).firstElementChild;
            if (c == id)
                b.setAttribute("aria-current", "true");
            else
                b.removeAttribute("aria-current");
        }
        showChat();
        if (readOnly)
            log.focus();
        else
            answerBox.focus();
    }

    function showChat():Void {
        var has = conv != 0;
        heading.textContent = has ? "Chat with " + (convName != "" ? convName : "Visitor " + conv) : "No chat open";
        chatNote.textContent = !has ? (notice != "" ? notice + " " : "")
            + "Pick a chat in the list, or press Alt+N for the next waiting one." : (readOnly ? "This chat is closed." : "");
        chatNote.hidden = chatNote.textContent == "";
        answerForm.hidden = !has || readOnly;
        closeButton.hidden = !has || readOnly;
        blockButton.hidden = !has;
        saveButton.hidden = !has;
        backButton.hidden = !has;
        if (!has || readOnly)
            typingLine.textContent = "";
    }

    function messagesCame(id:Int, messages:Array<Dynamic>, r:Dynamic):Void {
        if (id != conv)
            return;
        var name = label(r.visitor, id);
        if (name != convName) {
            convName = name;
            showChat();
        }
        if (r.state == "closed" && !readOnly) {
            readOnly = true;
            showChat();
        }
        if (r.email != null)
            showEmail(r.email);
        blockButton.disabled = r.blocked == true;
        blockButton.textContent = r.blocked == true ? "Address blocked" : "Block this address";
        var visitor:String = r.visitor;
        for (m in messages)
            addEntry(m, visitor);
        if (messages.length > 0)
            log.scrollTop = log.scrollHeight;
        var typing = r.typing == true && !readOnly ? convName + " is typing" + ELLIPSIS : "";
        if (typingLine.textContent != typing)
            typingLine.textContent = typing;
        visitorPanel.show(id, convName, r.about);
    }

    /** The visitor's address for the answer under the heading, as a link that starts an e-mail. */
    function showEmail(address:String):Void {
        if (address == emailLine.getAttribute("data-email"))
            return;
        emailLine.setAttribute("data-email", address);
        while (emailLine.firstChild != null)
            emailLine.removeChild(emailLine.firstChild);
        emailLine.hidden = address == "";
        if (address == "")
            return;
        emailLine.appendChild(Browser.document.createTextNode("E-mail for the answer: "));
        var link = el("a", null, address);
        link.setAttribute("href", "mailto:" + address);
        emailLine.appendChild(link);
    }

    /**
     * One entry of the conversation: who (always starting "Visitor" or "You
     * (operator)", from the sender the script stored, never from the text),
     * when, and the text with its line breaks, all as text nodes.
     */
    function addEntry(m:Dynamic, visitor:String):Void {
        var fromOperator = m.from == "operator";
        var li = el("li", "rd-entry " + (fromOperator ? "rd-entry-operator" : "rd-entry-visitor"));
        li.setAttribute("data-from", fromOperator ? "operator" : "visitor");
        var meta = el("div", "rd-meta");
        var who = fromOperator ? "You (operator)" : "Visitor" + (visitor != null && visitor != "" ? " " + visitor : "");
        meta.appendChild(el("span", "rd-who", who));
        var time = el("time", null, clock(m.time));
        time.setAttribute("datetime", Date.fromTime(m.time * 1000).toString());
        meta.appendChild(time);
        li.appendChild(meta);
        li.appendChild(el("div", "rd-text", m.text));
        log.appendChild(li);
        entries.push({from: fromOperator ? "operator" : "visitor", who: who, text: m.text, time: m.time});
    }

    /** The conversation shown, whole, as a text file: downloaded, or handed to the page that hosts the desk. */
    function saveTranscript():Void {
        if (conv == 0)
            return;
        var about:Dynamic = visitorPanel.about;
        var lines = [["Chat", Std.string(conv)]];
        if (about != null)
            lines = lines.concat([["Started", DeskText.when(about.started)], ["Page", DeskText.page(about.title, about.page)],
                ["Came from", about.referrer], ["Language", about.language], ["Address", about.addr]]);
        lines.push(["Saved", DeskText.when(serverNow())]);
        var messages = [for (e in entries) {from: e.from, text: e.text, time: e.time}];
        var visitor = StringTools.startsWith(convName, "Visitor ") ? "" : convName;
        var text = DeskText.chat("Chat with " + convName, lines, messages, visitor);
        announce(DeskText.save(DeskText.fileName("chat-" + conv + "-" + convName, serverNow()), text));
    }

    /** A visitor's chats were erased from the chat with id: it goes from the view and the lists. */
    function visitorErased(id:Int, chats:Int, messages:Int):Void {
        var text = (chats == 1 ? "1 chat" : chats + " chats") + " of this visitor erased ("
            + (messages == 1 ? "1 message" : messages + " messages") + ").";
        if (conv == id) {
            conv = 0;
            entries = [];
            while (log.firstChild != null)
                log.removeChild(log.firstChild);
            convName = "";
            visitorPanel.show(0, "", null);
        }
        notice = text;
        announce(text);
        showChat();
        if (view == "closed")
            loadClosed(closedPageNo);
        backToList();
    }

    function sendAnswer():Void {
        var text = StringTools.trim(answerBox.value);
        if (conv == 0 || readOnly || text == "")
            return;
        answerBox.value = "";
        session.answer(text, function(ok) {
            if (!ok && answerBox.value == "")
                answerBox.value = text;
        });
    }

    function closeChat():Void {
        if (conv == 0 || readOnly)
            return;
        var id = conv;
        session.close(id, function(ok) {
            if (!ok)
                return;
            announce("The chat with " + convName + " is closed.");
            if (conv == id) {
                readOnly = true;
                showChat();
                backToList();
            }
        });
    }

    function blockChat():Void {
        if (conv == 0)
            return;
        var name = convName;
        session.block(conv, function(addr) {
            announce("The address of " + name + " (" + addr + ") is blocked.");
            blockButton.disabled = true;
            blockButton.textContent = "Address blocked";
            if (view == "blocked")
                loadBlocked();
        });
    }

    function backToList():Void {
        var list = view == "closed" ? closedList : (view == "blocked" ? blockedList : openList);
        rovingStop(list);
        var stop:Element = cast list.querySelector("button[tabindex='0']");
        if (stop == null)
            stop = cast list.querySelector("button");
        if (stop != null)
            stop.focus();
        else
            tabs.get(view).focus();
    }

    /** Opens the chat that has waited longest, other than the one shown. */
    function nextWaiting():Void {
        if (view != "open")
            showView("open");
        var found = 0;
        for (li in openList.children) {
            var b:Element = li.firstElementChild;
            if (b != null && b.getAttribute("data-state") == "waiting") {
                var id = Std.parseInt(b.getAttribute("data-conv"));
                if (id != conv) {
                    found = id;
                    break;
                }
            }
        }
        if (found != 0) {
            openChat(found, false);
        } else if (session.page != 0) {
            nextWhenListed = true;
            session.showPage(0);
        } else {
            announce("No other chat is waiting.");
        }
    }

    function shortcut(e:KeyboardEvent):Void {
        if (!e.altKey || e.ctrlKey || e.metaKey || e.shiftKey)
            return;
        switch (e.code) {
            case "KeyN":
                nextWaiting();
            case "KeyR":
                if (conv != 0 && !readOnly)
                    answerBox.focus();
            case "KeyC":
                closeChat();
            case "KeyL":
                backToList();
            default:
                return;
        }
        e.preventDefault();
    }

    // ---- telling the operator and the host ---------------------------------------

    function visitorWrote(m:Dynamic):Void {
        var name = label(m.visitor, m.conv);
        if (m.first == true) {
            announce("New visitor: " + name);
            hostEvent("visitor", name, "");
        }
        announce(name + " wrote: " + oneLine(m.text, 200));
        hostEvent("message", name, m.text);
    }

    /** What the host page tells the operator, announced as the desk's own news. */
    public function tell(text:String):Void {
        if (text != "")
            announce(text);
    }

    function announce(text:String):Void {
        var line = el("p", null, text);
        announcer.appendChild(line);
        announcements.push(text);
        while (announcer.children.length > ANNOUNCED)
            announcer.removeChild(announcer.firstChild);
        if (announcements.length > 50)
            announcements.shift();
    }

    static function hostEvent(kind:String, name:String, text:String):Void {
        var f:Dynamic = untyped window.rivuConsoleEvent;
        if (js.Syntax.typeof(f) != "function")
            return;
        try {
            f(kind, name, text);
        } catch (e:Dynamic) {}
    }

    /** What the desk shows, for a page that hosts it and for tests. */
    public function state():Dynamic {
        var list = [];
        for (li in openList.children) {
            var b:Element = li.firstElementChild;
            if (b != null && b.hasAttribute("data-conv"))
                list.push({conv: Std.parseInt(b.getAttribute("data-conv")), state: b.getAttribute("data-state"),
                    text: b.textContent});
        }
        return {
            signedIn: signedIn,
            script: session.server.url,
            status: session.status,
            stateLine: stateLine.textContent,
            view: view,
            page: session.page,
            waiting: waiting,
            list: list,
            conv: conv,
            heading: heading.textContent,
            email: emailLine.textContent,
            entries: entries.copy(),
            announcements: announcements.copy(),
            drawMs: drawMs,
            typing: [for (b in openList.querySelectorAll("button.rd-row[data-typing]")) Std.parseInt((cast b : Element).getAttribute("data-conv"))],
            chatTyping: typingLine.textContent,
            about: visitorPanel.about,
            canned: [for (r in canned.replies) r.name],
            history: history.summary.textContent
        };
    }
}
