package;

import js.Browser;
import js.html.ButtonElement;
import js.html.Element;
import js.html.InputElement;
import js.html.KeyboardEvent;
import js.html.TextAreaElement;
import rivu.DeskSession;

/**
 * The canned replies of the light desk: ready answers the script keeps for
 * every desk of the site, each with a short name. Typing "/" and a few
 * letters in the answer offers the replies whose name (or text) holds them;
 * Up and Down pick one, Enter or Tab puts its text in place of what was
 * typed, to be edited before it is sent, and Escape leaves the offer. The
 * "Replies" panel lists them and adds, changes and deletes them.
 */
class DeskCanned {
    static inline var OFFERED = 8; // replies offered at once

    public var replies(default, null):Array<Dynamic> = [];
    /** The panel that edits the list. */
    public var panel(default, null):Element;
    /** The offer beside the answer field. */
    public var offer(default, null):Element;

    var session:DeskSession;
    var answerBox:TextAreaElement;
    var announce:String->Void;
    var list:Element;
    var empty:Element;
    var form:Element;
    var nameInput:InputElement;
    var textInput:TextAreaElement;
    var saveButton:ButtonElement;
    var cancelButton:ButtonElement;
    var formNote:Element;
    var editing = 0; // the reply being changed, 0: a new one
    var offered:Array<Dynamic> = [];
    var active = 0;
    var slash = -1; // where the "/" that opened the offer stands

    public function new(session:DeskSession, answerBox:TextAreaElement, announce:String->Void) {
        this.session = session;
        this.answerBox = answerBox;
        this.announce = announce;
        buildOffer();
        buildPanel();
    }

    /** Asks the script for the list again (after signing in, and now and then for other desks' changes). */
    public function load():Void {
        session.cannedReplies(show);
    }

    // ---- the offer in the answer field -------------------------------------------

    function buildOffer():Void {
        offer = DeskDom.el("ul", "rd-offer");
        offer.id = "rd-offer";
        offer.setAttribute("role", "listbox");
        offer.setAttribute("aria-label", "Canned replies");
        offer.hidden = true;
        // A click picks a reply; the field keeps the focus.
        offer.addEventListener("mousedown", function(e:js.html.Event) {
            var li:Element = cast(e.target, Element).closest("li[data-index]");
            if (li == null)
                return;
            e.preventDefault();
            active = Std.parseInt(li.getAttribute("data-index"));
            insert();
        });
        answerBox.setAttribute("aria-autocomplete", "list");
        answerBox.setAttribute("aria-controls", offer.id);
        for (type in ["input", "click"])
            answerBox.addEventListener(type, function(_) update());
    }

    /** The words typed after a "/" that starts a word before the cursor, or null. */
    function typedName():String {
        var before = answerBox.value.substr(0, answerBox.selectionStart);
        var found = ~/(^|\s)\/([^\s\/]*)$/;
        if (answerBox.selectionStart != answerBox.selectionEnd || !found.match(before))
            return null;
        slash = before.length - found.matched(2).length - 1;
        return found.matched(2).toLowerCase();
    }

    /** Offers the replies that fit what follows the "/", names beginning with it first. */
    public function update():Void {
        var typed = typedName();
        if (typed == null || replies.length == 0) {
            close();
            return;
        }
        var starts = [], holds = [], texts = [];
        for (r in replies) {
            var name = (r.name : String).toLowerCase();
            if (StringTools.startsWith(name, typed))
                starts.push(r);
            else if (name.indexOf(typed) >= 0)
                holds.push(r);
            else if ((r.text : String).toLowerCase().indexOf(typed) >= 0)
                texts.push(r);
        }
        var fit = starts.concat(holds).concat(texts).slice(0, OFFERED);
        if (fit.length == 0) {
            close();
            return;
        }
        var wasOpen = !offer.hidden;
        offered = fit;
        active = 0;
        while (offer.firstChild != null)
            offer.removeChild(offer.firstChild);
        for (i in 0...fit.length) {
            var li = DeskDom.el("li");
            li.id = "rd-offer-" + i;
            li.setAttribute("role", "option");
            li.setAttribute("data-index", Std.string(i));
            li.appendChild(DeskDom.el("span", "rd-offer-name", "/" + fit[i].name));
            li.appendChild(DeskDom.el("span", "rd-offer-text", DeskDom.oneLine(fit[i].text, 90)));
            offer.appendChild(li);
        }
        offer.hidden = false;
        mark();
        if (!wasOpen)
            announce(fit.length == 1 ? "1 canned reply: " + fit[0].name + ". Enter puts it in."
                : fit.length + " canned replies. Up and Down choose, Enter puts one in.");
    }

    function mark():Void {
        for (i in 0...offer.children.length)
            offer.children[i].setAttribute("aria-selected", i == active ? "true" : "false");
        answerBox.setAttribute("aria-activedescendant", "rd-offer-" + active);
        var li:Element = offer.children[active];
        if (li != null)
            js.Syntax.code("{0}.scrollIntoView({block: 'nearest'})", li);
    }

    public function close():Void {
        if (offer.hidden)
            return;
        offer.hidden = true;
        offered = [];
        answerBox.removeAttribute("aria-activedescendant");
    }

    /** The answer field's keys while replies are offered; true when the key was taken. */
    public function key(e:KeyboardEvent):Bool {
        if (offer.hidden || e.isComposing || e.altKey || e.ctrlKey || e.metaKey)
            return false;
        switch (e.key) {
            case "ArrowDown":
                active = (active + 1) % offered.length;
                mark();
            case "ArrowUp":
                active = (active + offered.length - 1) % offered.length;
                mark();
            case "Enter", "Tab":
                if (e.shiftKey)
                    return false;
                insert();
            case "Escape":
                close();
            default:
                return false;
        }
        e.preventDefault();
        return true;
    }

    /** Puts the text of the reply chosen in place of the "/" and the letters after it. */
    function insert():Void {
        var reply = offered[active];
        if (reply == null || typedName() == null)
            return;
        var value = answerBox.value;
        var end = answerBox.selectionStart;
        var text:String = reply.text;
        answerBox.value = value.substr(0, slash) + text + value.substr(end);
        var caret = slash + text.length;
        answerBox.setSelectionRange(caret, caret);
        close();
        announce("Canned reply " + reply.name + " put in the answer.");
    }

    // ---- the panel that edits the list -------------------------------------------

    function buildPanel():Void {
        panel = DeskDom.el("div", "rd-canned");
        panel.appendChild(DeskDom.el("p", "rd-hint",
            "Ready answers for every desk of this site. In the answer, type / and the first letters of a name."));
        list = DeskDom.el("ul", "rd-list rd-canned-list");
        list.setAttribute("aria-label", "Canned replies");
        panel.appendChild(list);
        empty = DeskDom.el("p", "rd-empty", "No canned replies yet.");
        panel.appendChild(empty);
        show([]);
    }

    /**
     * The panel comes into sight: its form is made the first time, so the
     * answer stays the page's first text area until the operator edits replies.
     */
    public function shown():Void {
        if (form != null)
            return;
        form = DeskDom.el("form", "rd-canned-form");
        form.setAttribute("aria-label", "Canned reply");
        nameInput = cast DeskDom.el("input");
        nameInput.type = "text";
        nameInput.maxLength = 30;
        nameInput.autocomplete = "off";
        nameInput.spellcheck = false;
        textInput = cast DeskDom.el("textarea");
        textInput.rows = 3;
        textInput.maxLength = 2000;
        for (f in [{text: "Short name", field: (nameInput : Element)}, {text: "Text", field: (textInput : Element)}]) {
            var l = DeskDom.el("label", null, f.text);
            l.appendChild(f.field);
            form.appendChild(l);
        }
        formNote = DeskDom.el("p", "rd-note");
        formNote.setAttribute("role", "status");
        form.appendChild(formNote);
        var tools = DeskDom.el("div", "rd-tools");
        saveButton = DeskDom.button("Add reply");
        saveButton.type = "submit";
        cancelButton = DeskDom.button("Cancel");
        cancelButton.addEventListener("click", function(_) edit(null));
        tools.appendChild(saveButton);
        tools.appendChild(cancelButton);
        form.appendChild(tools);
        form.addEventListener("submit", function(e) {
            e.preventDefault();
            save();
        });
        panel.appendChild(form);
        edit(null);
    }

    function show(list:Array<Dynamic>):Void {
        replies = list == null ? [] : list;
        var ul = this.list;
        while (ul.firstChild != null)
            ul.removeChild(ul.firstChild);
        for (r in replies) {
            var li = DeskDom.el("li", "rd-canned-row");
            li.setAttribute("data-canned", r.name);
            var what = DeskDom.el("div", "rd-canned-what");
            what.appendChild(DeskDom.el("span", "rd-name", "/" + r.name));
            what.appendChild(DeskDom.el("span", "rd-preview", DeskDom.oneLine(r.text, 120)));
            li.appendChild(what);
            var change = DeskDom.button("Change");
            change.setAttribute("aria-label", "Change /" + r.name);
            change.addEventListener("click", function(_) edit(r));
            var remove = DeskDom.button("Delete");
            remove.setAttribute("aria-label", "Delete /" + r.name);
            remove.addEventListener("click", function(_) session.deleteCanned(r.id, function(list) {
                show(list);
                announce("Canned reply " + r.name + " deleted.");
            }));
            li.appendChild(change);
            li.appendChild(remove);
            ul.appendChild(li);
        }
        empty.hidden = replies.length > 0;
    }

    /** Fills the form with a reply to change it, or empties it for a new one (null). */
    function edit(reply:Dynamic):Void {
        editing = reply == null ? 0 : reply.id;
        nameInput.value = reply == null ? "" : reply.name;
        textInput.value = reply == null ? "" : reply.text;
        saveButton.textContent = reply == null ? "Add reply" : "Save changes";
        cancelButton.hidden = reply == null;
        formNote.textContent = "";
        if (reply != null)
            nameInput.focus();
    }

    function save():Void {
        var name = StringTools.trim(nameInput.value);
        var text = StringTools.trim(textInput.value);
        if (name == "" || text == "") {
            formNote.textContent = "Give the reply a short name and a text.";
            return;
        }
        var was = editing;
        session.saveCanned(was, name, text, function(list) {
            show(list);
            edit(null);
            formNote.textContent = (was == 0 ? "Added" : "Saved") + " /" + name + ".";
            announce(formNote.textContent);
        }, function(r:Dynamic) {
            formNote.textContent = r.message;
        });
    }
}
