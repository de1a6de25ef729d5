package;

import js.html.ButtonElement;
import js.html.Element;
import js.html.InputElement;
import js.html.SelectElement;
import rivu.DeskSession;

/**
 * The bar at the top of the desk and the sign-in: the state line (who is
 * signed in, online or away, how many chats wait, or what went wrong and when
 * the desk tries again), "Sign in again", the operator's status, and the
 * sign-in form of a desk opened in a plain browser. The page's root carries
 * the sign-in's state in data-rivu-state: starting, signing-in, signed-in or
 * failed.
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
    var nameInput:InputElement;
    var passInput:InputElement;
    var problem = "";

    /** The bar and, shown when `withForm`, the form; root takes the state. */
    public function new(root:Element, session:DeskSession, withForm:Bool) {
        this.root = root;
        this.session = session;
        var doc = js.Browser.document;
        bar = DeskDom.el("header", "rd-bar");
        bar.appendChild(DeskDom.el("h1", null, "Rivu Vivo operator desk"));
        line = DeskDom.el("div", "rd-state");
        bar.appendChild(line);
        againButton = DeskDom.button("Sign in again", "Sign in again now, without waiting for the next try");
        againButton.hidden = true;
        againButton.addEventListener("click", function(_) session.signInAgain());
        bar.appendChild(againButton);
        var statusLabel = DeskDom.el("label", null, "Status");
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
        againButton.hidden = ok;
        problem = ok ? "" : text;
        if (ok) {
            form.hidden = true;
            passInput.value = "";
        }
        showState();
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
