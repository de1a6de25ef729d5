package;

import js.Browser;
import js.html.ButtonElement;
import js.html.Element;
import js.html.KeyboardEvent;
import js.html.TextAreaElement;
import rivu.DeskSession;

/**
 * The chat shown and the operator's answer to it: the heading with the
 * visitor's name and the address they gave for the answer, the conversation
 * drawn as entries each marked the visitor's or the operator's (built from
 * text nodes only), whether the visitor types, the answer field with its
 * canned replies (Enter sends, Shift+Enter starts a new line), and what ends
 * or leaves the chat: close, block the address, save as text, back to the
 * list. A closed chat is shown to read only.
 */
class DeskConversation {
    public var element(default, null):Element;
    public var canned(default, null):DeskCanned;
    /** The chat shown, 0 for none. */
    public var conv(default, null) = 0;
    /** The name the chat goes by. */
    public var name(default, null) = "";
    public var readOnly(default, null) = false;
    /** Shown while no chat is: news for the operator (messages left while away, chats erased). */
    public var notice = "";

    var session:DeskSession;
    var clock:DeskClock;
    var announce:String->Void;
    var back:Void->Void;
    var blocked:Void->Void;
    var aboutVisitor:Void->Dynamic;
    var heading:Element;
    var emailLine:Element; // the address the visitor gave for the answer
    var chatNote:Element;
    var log:Element;
    var typingLine:Element;
    var answerForm:Element;
    var answerBox:TextAreaElement;
    var closeButton:ButtonElement;
    var blockButton:ButtonElement;
    var saveButton:ButtonElement;
    var backButton:ButtonElement;
    var entries:Array<Dynamic> = [];

    /**
     * `back` takes the operator back to the list, `blocked` says an address
     * was blocked, `about` gives what the script said of the visitor.
     */
    public function new(session:DeskSession, clock:DeskClock, announce:String->Void, back:Void->Void, blocked:Void->Void,
            about:Void->Dynamic) {
        this.session = session;
        this.clock = clock;
        this.announce = announce;
        this.back = back;
        this.blocked = blocked;
        this.aboutVisitor = about;
        element = DeskDom.el("section", "rd-chat");
        element.setAttribute("aria-label", "Conversation");
        var head = DeskDom.el("div", "rd-chat-head");
        heading = DeskDom.el("h2");
        heading.id = "rd-heading";
        head.appendChild(heading);
        emailLine = DeskDom.el("p");
        emailLine.style.margin = "0";
        emailLine.hidden = true;
        head.appendChild(emailLine);
        element.appendChild(head);
        chatNote = DeskDom.el("div", "rd-note");
        element.appendChild(chatNote);

        log = DeskDom.el("ol", "rd-log");
        // Not read out as it grows: the announcements say each new message
        // once, whichever chat it is in.
        log.setAttribute("role", "log");
        log.setAttribute("aria-live", "off");
        log.setAttribute("aria-labelledby", "rd-heading");
        log.tabIndex = 0;
        log.addEventListener("keydown", function(e:KeyboardEvent) {
            if (e.key == "Escape") {
                e.preventDefault();
                back();
            }
        });
        element.appendChild(log);
        typingLine = DeskDom.el("div", "rd-typing");
        typingLine.setAttribute("aria-live", "polite");
        element.appendChild(typingLine);

        answerForm = DeskDom.el("div", "rd-answer");
        answerBox = cast DeskDom.el("textarea");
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
                back();
            }
        });
        answerBox.addEventListener("input", function(_) session.typing());
        answerBox.addEventListener("blur", function(_) canned.close());
        canned = new DeskCanned(session, answerBox, announce);
        answerForm.appendChild(canned.offer);
        answerForm.appendChild(answerBox);
        var sendButton = DeskDom.button("Send", "Send the answer (Enter)");
        sendButton.addEventListener("click", function(_) sendAnswer());
        answerForm.appendChild(sendButton);
        element.appendChild(answerForm);

        // After the answer in the Tab order: what ends or leaves the chat.
        var actions = DeskDom.el("div", "rd-tools");
        closeButton = DeskDom.button("Close chat", "Close chat (Alt+C)", "Alt+C");
        closeButton.addEventListener("click", function(_) closeChat());
        blockButton = DeskDom.button("Block this address", "Refuse new chats and messages from this visitor's address");
        blockButton.addEventListener("click", function(_) blockChat());
        backButton = DeskDom.button("Back to the list", "Back to the list (Alt+L or Escape)", "Alt+L");
        backButton.addEventListener("click", function(_) back());
        saveButton = DeskDom.button("Save as text", "Save the whole conversation as a text file");
        saveButton.addEventListener("click", function(_) saveTranscript());
        actions.appendChild(closeButton);
        actions.appendChild(blockButton);
        actions.appendChild(saveButton);
        actions.appendChild(backButton);
        element.appendChild(actions);
    }

    /** Starts showing another chat, named `name` (its messages come from the session). */
    public function start(id:Int, name:String):Void {
        conv = id;
        entries = [];
        DeskDom.clear(log);
        showEmail("");
        this.name = name;
        typingLine.textContent = "";
        canned.close();
    }

    /** The chat shown is no more (its visitor's chats were erased). */
    public function drop():Void {
        conv = 0;
        entries = [];
        DeskDom.clear(log);
        name = "";
    }

    public function setReadOnly(closed:Bool):Void {
        readOnly = closed;
    }

    /** Shows the parts that fit the chat shown (none, going on, or closed). */
    public function show():Void {
        var has = conv != 0;
        heading.textContent = has ? "Chat with " + (name != "" ? name : "Visitor " + conv) : "No chat open";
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

    /** The cursor goes where the operator works: the answer, or the conversation of a closed chat. */
    public function focus():Void {
        if (readOnly)
            log.focus();
        else
            answerBox.focus();
    }

    /** Alt+R: the cursor into the answer, when there is one to write. */
    public function focusAnswer():Void {
        if (conv != 0 && !readOnly)
            answerBox.focus();
    }

    /** Messages of the chat shown not shown yet, with the answer they came in (see DeskSession.onMessages). */
    public function messagesCame(messages:Array<Dynamic>, r:Dynamic):Void {
        var label = DeskRows.label(r.visitor, conv);
        if (label != name) {
            name = label;
            show();
        }
        if (r.state == "closed" && !readOnly) {
            readOnly = true;
            show();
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
        var typing = r.typing == true && !readOnly ? name + " is typing" + DeskDom.ELLIPSIS : "";
        if (typingLine.textContent != typing)
            typingLine.textContent = typing;
    }

    /** The visitor's address for the answer under the heading, as a link that starts an e-mail. */
    function showEmail(address:String):Void {
        if (address == emailLine.getAttribute("data-email"))
            return;
        emailLine.setAttribute("data-email", address);
        DeskDom.clear(emailLine);
        emailLine.hidden = address == "";
        if (address == "")
            return;
        emailLine.appendChild(Browser.document.createTextNode("E-mail for the answer: "));
        var link = DeskDom.el("a", null, address);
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
        var li = DeskDom.el("li", "rd-entry " + (fromOperator ? "rd-entry-operator" : "rd-entry-visitor"));
        li.setAttribute("data-from", fromOperator ? "operator" : "visitor");
        var meta = DeskDom.el("div", "rd-meta");
        var who = fromOperator ? "You (operator)" : "Visitor" + (visitor != null && visitor != "" ? " " + visitor : "");
        meta.appendChild(DeskDom.el("span", "rd-who", who));
        var time = DeskDom.el("time", null, DeskClock.time(m.time));
        time.setAttribute("datetime", Date.fromTime(m.time * 1000).toString());
        meta.appendChild(time);
        li.appendChild(meta);
        li.appendChild(DeskDom.el("div", "rd-text", m.text));
        log.appendChild(li);
        entries.push({from: fromOperator ? "operator" : "visitor", who: who, text: m.text, time: m.time});
    }

    /** What the desk's state tells of the chat shown. */
    public function state():Dynamic {
        return {
            heading: heading.textContent,
            email: emailLine.textContent,
            entries: entries.copy(),
            typing: typingLine.textContent
        };
    }

    /** The conversation shown, whole, as a text file: downloaded, or handed to the page that hosts the desk. */
    function saveTranscript():Void {
        if (conv == 0)
            return;
        var about:Dynamic = aboutVisitor();
        var lines = [["Chat", Std.string(conv)]];
        if (about != null)
            lines = lines.concat([["Started", DeskText.when(about.started)], ["Page", DeskText.page(about.title, about.page)],
                ["Came from", about.referrer], ["Language", about.language], ["Address", about.addr]]);
        lines.push(["Saved", DeskText.when(clock.now())]);
        var messages = [for (e in entries) {from: e.from, text: e.text, time: e.time}];
        var visitor = StringTools.startsWith(name, "Visitor ") ? "" : name;
        var text = DeskText.chat("Chat with " + name, lines, messages, visitor);
        announce(DeskText.save(DeskText.fileName("chat-" + conv + "-" + name, clock.now()), text));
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

    public function closeChat():Void {
        if (conv == 0 || readOnly)
            return;
        var id = conv;
        session.close(id, function(ok) {
            if (!ok)
                return;
            announce("The chat with " + name + " is closed.");
            if (conv == id) {
                readOnly = true;
                show();
                back();
            }
        });
    }

    function blockChat():Void {
        if (conv == 0)
            return;
        var who = name;
        session.block(conv, function(addr) {
            announce("The address of " + who + " (" + addr + ") is blocked.");
            blockButton.disabled = true;
            blockButton.textContent = "Address blocked";
            blocked();
        });
    }
}
