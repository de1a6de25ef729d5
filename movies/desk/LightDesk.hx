package;

import js.Browser;
import js.html.KeyboardEvent;
import rivu.DeskSession;
import rivu.Server;

/**
 * The operator's desk drawn with the browser's own elements: the light desk.
 * The same session code as every desk of ours (rivu.DeskSession) talks to the
 * chat server script; the desk only shows what it hears and turns the
 * operator's clicks and keys into its calls. This class puts the page
 * together and wires its parts to the session and to each other.
 *
 * The desk fills the page. At the top the state and the sign-in (DeskSignIn).
 * On the left (above, on a narrow screen) the lists under their tabs
 * (DeskTabs): waiting and open chats in the script's pages (DeskChatList),
 * the history of closed chats and its search (DeskHistory), blocked addresses
 * (DeskBlocked) and the canned replies (DeskCanned); in the middle the chat
 * shown and the answer (DeskConversation); on the right who the visitor is
 * (DeskVisitor). Chats are saved as text by DeskText.
 *
 * Keys: Alt+N next waiting chat, Alt+R reply, Alt+C close chat, Alt+L (or
 * Escape) back to the list; in the list the arrows, Home and End move and N
 * opens the next waiting chat. A screen reader hears each new visitor and
 * message through one polite live region (DeskAnnouncer).
 *
 * It tells a page that hosts it what happens through
 * window.rivuConsoleEvent(kind, name, text), as the console movie does, and
 * hands it the text files to save through window.rivuSaveText(name, text)
 * when the page offers that (DeskHost is that page's handle on the desk).
 */
class LightDesk {
    public static var current(default, null):LightDesk;
    static var nonce = "";

    public var session(default, null):DeskSession;

    var clock = new DeskClock();
    var signIn:DeskSignIn;
    var tabs:DeskTabs;
    var chatList:DeskChatList;
    var history:DeskHistory;
    var blocked:DeskBlocked;
    var chat:DeskConversation;
    var visitorPanel:DeskVisitor;
    var announcer:DeskAnnouncer;
    var nextWhenListed = false;
    var lists = 0;
    var cannedLists = 0;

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
        session.onSigningIn = signIn.signingIn;
        session.onSignIn = signInEnded;
        session.onList = listed;
        session.onMessages = messagesCame;
        session.onVisitorMessage = visitorWrote;
        session.onWaiting = function(n) {
            signIn.showWaiting(n);
            hostEvent("waiting", Std.string(n), "");
        };
        session.onStatus = function(s) {
            signIn.showStatus(s);
            hostEvent("status", s, "");
        };
        session.onProblem = function(text) {
            announce(text);
            signIn.showProblem(text);
        };
        session.onNotice = function(text) {
            chat.notice = text;
            announce(text);
            chat.show();
        };
        chat.show();
    }

    // ---- putting the page together -----------------------------------------------

    function build(withForm:Bool):Void {
        var doc = Browser.document;
        var style = doc.createStyleElement();
        if (nonce != "")
            style.setAttribute("nonce", nonce);
        style.textContent = DeskStyle.CSS;
        doc.head.appendChild(style);

        var mount = doc.getElementById("rivu-desk");
        if (mount == null) {
            mount = DeskDom.el("div");
            mount.id = "rivu-desk";
            doc.body.appendChild(mount);
        }
        DeskDom.clear(mount);
        var root = DeskDom.el("div", "rd");
        root.setAttribute("data-rivu-state", "starting");
        mount.appendChild(root);

        signIn = new DeskSignIn(root, session, withForm);
        root.appendChild(signIn.bar);
        root.appendChild(signIn.form);

        var main = DeskDom.el("div", "rd-main");
        root.appendChild(main);
        main.appendChild(buildLists());
        chat = new DeskConversation(session, clock, announce, backToList, function() {
            if (tabs.view == "blocked")
                blocked.load();
        }, function() return visitorPanel.about);
        main.appendChild(chat.element);
        // Who the visitor is, beside the chat; the canned replies' panel goes under its tab.
        visitorPanel = new DeskVisitor(session, openChat, announce, visitorErased, clock.now);
        tabs.panel("replies").appendChild(chat.canned.panel);
        main.appendChild(visitorPanel.element);

        announcer = new DeskAnnouncer();
        root.appendChild(announcer.element);

        doc.addEventListener("keydown", shortcut);
        if (withForm)
            signIn.focus();
    }

    function buildLists():js.html.Element {
        var lists = DeskDom.el("section", "rd-lists");
        lists.setAttribute("aria-label", "Chats");
        tabs = new DeskTabs([["open", "Waiting and open"], ["closed", "Closed"], ["blocked", "Blocked"], ["replies", "Replies"]],
            viewShown);
        lists.appendChild(tabs.bar);
        chatList = new DeskChatList(tabs.panel("open"), session, clock, openChat, nextWaiting, announce);
        history = new DeskHistory(tabs.panel("closed"), session, clock, openChat, function() return chat.conv);
        blocked = new DeskBlocked(tabs.panel("blocked"), session, announce);
        tabs.attach(lists);
        tabs.show("open");
        return lists;
    }

    // ---- what the session tells ------------------------------------------------------

    function signInEnded(ok:Bool, text:String):Void {
        signIn.ended(ok, text);
        announce(ok ? text : "Sign-in failed: " + text);
        hostEvent("signin", ok ? "ok" : "failed", text);
        if (ok)
            chat.canned.load();
    }

    function listed(r:Dynamic):Void {
        signIn.listed();
        clock.heard(r);
        chatList.listed(r, chat.conv);
        if (nextWhenListed) {
            nextWhenListed = false;
            nextWaiting();
        }
        // The first page of closed chats, when in sight, every fifth list.
        if (tabs.view == "closed" && history.page == 0 && ++lists % 5 == 0)
            history.load(0);
        // Other desks' changes of the canned replies, about every half minute.
        if (++cannedLists % 15 == 0)
            chat.canned.load();
    }

    function messagesCame(id:Int, messages:Array<Dynamic>, r:Dynamic):Void {
        if (id != chat.conv)
            return;
        chat.messagesCame(messages, r);
        visitorPanel.show(id, chat.name, r.about);
    }

    function visitorWrote(m:Dynamic):Void {
        var name = DeskRows.label(m.visitor, m.conv);
        if (m.first == true) {
            announce("New visitor: " + name);
            hostEvent("visitor", name, "");
        }
        announce(name + " wrote: " + DeskDom.oneLine(m.text, 200));
        hostEvent("message", name, m.text);
    }

    // ---- moving between the lists and the chat -----------------------------------

    function viewShown(name:String):Void {
        if (name == "closed")
            history.load(history.page);
        else if (name == "blocked")
            blocked.load();
        else if (name == "replies")
            chat.canned.shown();
    }

    function openChat(id:Int, closed:Bool):Void {
        if (id != chat.conv) {
            chat.start(id, chatList.nameOf(id));
            visitorPanel.show(0, "", null);
            session.select(id);
        }
        chat.setReadOnly(closed);
        chatList.markShown(id);
        chat.show();
        chat.focus();
    }

    /** A visitor's chats were erased from the chat with id: it goes from the view and the lists. */
    function visitorErased(id:Int, chats:Int, messages:Int):Void {
        var text = (chats == 1 ? "1 chat" : chats + " chats") + " of this visitor erased ("
            + (messages == 1 ? "1 message" : messages + " messages") + ").";
        if (chat.conv == id) {
            chat.drop();
            visitorPanel.show(0, "", null);
        }
        chat.notice = text;
        announce(text);
        chat.show();
        if (tabs.view == "closed")
            history.load(history.page);
        backToList();
    }

    function backToList():Void {
        var list = tabs.view == "closed" ? history.list : (tabs.view == "blocked" ? blocked.list : chatList.list);
        DeskRows.rovingStop(list);
        var stop:js.html.Element = cast list.querySelector("button[tabindex='0']");
        if (stop == null)
            stop = cast list.querySelector("button");
        if (stop != null)
            stop.focus();
        else
            tabs.focus(tabs.view);
    }

    /** Opens the chat that has waited longest, other than the one shown. */
    function nextWaiting():Void {
        if (tabs.view != "open")
            tabs.show("open");
        var found = chatList.nextWaiting(chat.conv);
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
                chat.focusAnswer();
            case "KeyC":
                chat.closeChat();
            case "KeyL":
                backToList();
            default:
                return;
        }
        e.preventDefault();
    }

    // ---- telling the operator and the host ---------------------------------------

    /** What the host page tells the operator, announced as the desk's own news. */
    public function tell(text:String):Void {
        if (text != "")
            announce(text);
    }

    function announce(text:String):Void {
        announcer.say(text);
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
        var shown = chat.state();
        return {
            signedIn: signIn.signedIn,
            script: session.server.url,
            status: session.status,
            stateLine: signIn.text(),
            view: tabs.view,
            page: session.page,
            waiting: signIn.waiting,
            list: chatList.state(),
            conv: chat.conv,
            heading: shown.heading,
            email: shown.email,
            entries: shown.entries,
            announcements: announcer.said.copy(),
            drawMs: chatList.drawMs,
            typing: chatList.typing(),
            chatTyping: shown.typing,
            about: visitorPanel.about,
            canned: [for (r in chat.canned.replies) r.name],
            history: history.summaryText()
        };
    }
}
