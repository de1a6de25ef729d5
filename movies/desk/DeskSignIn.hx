package;

import js.html.ButtonElement;
import js.html.Element;
import js.html.InputElement;
import js.html.SelectElement;
import rivu.DeskSession;

/**
 * The bar at the top of the desk and the sign-in: the state line (who is
 * signed in, online or away, how many chats wait, or what went wrong and when
 * the desk tries again), how full the chat store is (a warning from 80 per
 * cent), "Sign in again", the operator's status, "Sign out", and the sign-in
 * form of a desk opened in a plain browser. A refused password is cleared
 * from the form, which waits for the operator. The page's root carries the
 * sign-in's state in data-rivu-state: starting, signing-in, signed-in,
 * failed or signed-out.
 */
class DeskSignIn {
    public var bar(default, null):Element;
    public var form(default, null):Element;
    public var signedIn(default, null) = false;
    /** The number of chats waiting for an answer, as the script last said. */
    public var waiting(default, null) = 0;

    var session:DeskSession;
    var root:Element;
    var line:Element;
    var againButton:ButtonElement;
    var statusSelect:SelectElement;
    var statusLabel:Element;
    var outButton:ButtonElement;
    var store:Element;
    var nameInput:InputElement;
    var passInput:InputElement;
    var problem = "";
    var withForm:Bool;

    /**
     * The bar and, shown when `withForm`, the form; root takes the state.
     * `again` is "Sign in again", `signOut` "Sign out".
     */
    public function new(root:Element, session:DeskSession, withForm:Bool, again:Void->Void, signOut:Void->Void) {
        this.root = root;
        this.session = session;
        this.withForm = withForm;
        var doc = js.Browser.document;
        bar = DeskDom.el("header", "rd-bar");
        bar.appendChild(DeskDom.el("h1", null, "Rivu Vivo operator desk"));
        line = DeskDom.el("div", "rd-state");
        bar.appendChild(line);
        againButton = DeskDom.button("Sign in again", "Sign in again now, without waiting for the next try");
        againButton.hidden = true;
        againButton.addEventListener("click", function(_) again());
        bar.appendChild(againButton);
        store = DeskDom.el("div", "rd-store");
        store.hidden = true;
        bar.appendChild(store);
        statusLabel = DeskDom.el("label", null, "Status");
        statusSelect = cast DeskDom.el("select");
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
        outButton = DeskDom.button("Sign out", "Sign out of this desk; this browser is forgotten as one that signed in before");
        outButton.hidden = true;
        outButton.addEventListener("click", function(_) signOut());
        bar.appendChild(outButton);

        form = DeskDom.el("form", "rd-signin");
        form.setAttribute("aria-label", "Sign in");
        form.setAttribute("autocomplete", "off");
        nameInput = cast DeskDom.el("input");
        nameInput.type = "text";
        nameInput.autocomplete = "off";
        nameInput.spellcheck = false;
        passInput = cast DeskDom.el("input");
        passInput.type = "password";
        passInput.autocomplete = "off";
        for (f in [{text: "User name", field: nameInput}, {text: "Password", field: passInput}]) {
            var l = DeskDom.el("label", null, f.text);
            l.appendChild(f.field);
            form.appendChild(l);
        }
        var go:ButtonElement = DeskDom.button("Sign in");
        go.type = "submit";
        form.appendChild(go);
        form.addEventListener("submit", function(e) {
            e.preventDefault();
            session.signIn(nameInput.value, passInput.value);
        });
        form.hidden = !withForm;
        showState();
    }

    /** Puts the cursor in the user name (once the form is on the page). */
    public function focus():Void {
        nameInput.focus();
    }

    /** What the state line says. */
    public function text():String {
        return line.textContent;
    }

    /** What the store's line says, "" while it is not shown. */
    public function storeText():String {
        return store.hidden ? "" : store.textContent;
    }

    function showState():Void {
        var parts = [];
        if (signedIn) {
            parts.push("Signed in as " + session.user);
            parts.push(session.status == "away" ? "Away" : "Online");
            parts.push(waiting == 1 ? "1 chat waiting" : waiting + " chats waiting");
        }
        if (problem != "")
            parts.push(problem);
        line.textContent = parts.length > 0 ? parts.join(" - ") : "Not signed in";
    }

    /** Signing in begins; after a failure, `retryMs` > 0 says when it is tried again. */
    public function signingIn(retryMs:Int):Void {
        if (retryMs > 0) {
            problem += " Trying again in " + Math.round(retryMs / 1000) + " s.";
            showState();
            return;
        }
        root.setAttribute("data-rivu-state", "signing-in");
        problem = "Signing in...";
        showState();
    }

    /** A sign-in ended: ok, or why it failed. */
    public function ended(ok:Bool, text:String):Void {
        signedIn = ok;
        root.setAttribute("data-rivu-state", ok ? "signed-in" : "failed");
        // A refused password waits in the form for the operator; "Sign in
        // again" only tries what may still be right.
        againButton.hidden = ok || (withForm && !session.hasPassword());
        outButton.hidden = !ok;
        problem = ok ? "" : text;
        passInput.value = "";
        if (ok) {
            form.hidden = true;
        } else if (withForm && !session.hasPassword()) {
            form.hidden = false;
            if (nameInput.value == "")
                nameInput.value = session.user;
            passInput.focus();
        }
        showState();
    }

    /** Signed out, or the session ended with no password to sign in again: the form (or the host) is next. */
    public function signedOut(text:String):Void {
        signedIn = false;
        root.setAttribute("data-rivu-state", "signed-out");
        outButton.hidden = true;
        againButton.hidden = withForm;
        store.hidden = true;
        problem = text;
        passInput.value = "";
        if (withForm) {
            form.hidden = false;
            if (nameInput.value == "")
                nameInput.value = session.user;
            (nameInput.value == "" ? nameInput : passInput).focus();
        }
        showState();
    }

    /** How full the chat store is (the list's "store"): shown, with a warning from the script's mark on. */
    public function showStore(fullness:Dynamic):Void {
        if (fullness == null)
            return;
        var percent:Int = Std.int(fullness.percent);
        var warn = fullness.warn == true;
        var text = "Store " + percent + "% full" + (warn ? " - close flooding chats (Waiting and open, Clear a flood)" : "");
        store.hidden = false;
        DeskDom.setText(store, text);
        store.title = "The chat server keeps " + Std.int(fullness.used / 1024) + " KB of messages of "
            + Std.int(fullness.cap / 1024) + " KB.";
        if (warn != (store.getAttribute("role") == "alert")) {
            if (warn)
                store.setAttribute("role", "alert");
            else
                store.removeAttribute("role");
            store.className = warn ? "rd-store rd-warn" : "rd-store";
        }
    }

    public function showWaiting(count:Int):Void {
        waiting = count;
        showState();
    }

    /** The script took the operator's status. */
    public function showStatus(status:String):Void {
        statusSelect.value = status;
        showState();
    }

    /** Something failed; the line says what until the next list comes. */
    public function showProblem(text:String):Void {
        problem = text;
        showState();
    }

    /** A list came: whatever went wrong before is over. */
    public function listed():Void {
        if (problem != "") {
            problem = "";
            showState();
        }
    }
}
