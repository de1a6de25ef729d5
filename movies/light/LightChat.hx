package;

import js.Browser;
import js.html.ButtonElement;
import js.html.CanvasElement;
import js.html.CanvasRenderingContext2D;
import js.html.DivElement;
import js.html.Element;
import js.html.InputElement;
import js.html.KeyboardEvent;
import rivu.ChatSession;
import rivu.Design;
import rivu.Palettes;
import rivu.Server;

/**
 * The visitor's chat drawn with the browser's own elements, text engine and
 * fonts: the light chat. A site loads this one script; it puts a light chat in
 * place of each embedded chat movie of ours (the object or embed named
 * "Marrowind"), reading the same chat file beside the movie's address and
 * talking to the same chat server script, through the same reader and
 * conversation code as the movie. Only the drawing differs.
 *
 * Everything is stacked as on the designer's canvas: background, input box,
 * chat box, send button, then labels, pictures and palettes in the order of
 * the chat file. The conversation is a live region, the fields are labelled
 * and every control is reachable with the keyboard.
 *
 * For the visitor: on a window narrower than the design (a phone) the chat is
 * scaled down to the width, its input text kept at 16 pixels at least (phones
 * zoom into smaller fields). When nobody can answer (no operator, or outside
 * the office hours) the visitor may leave a message, and is asked in the
 * conversation for an e-mail address for the answer. An answer that comes
 * while the tab is hidden shows in the page's title until the tab is seen,
 * and plays the chat's sound. Until the visitor writes, the page asks the
 * script about the operator at most once a minute (see `VisitorServer`).
 */
class LightChat {
    static inline var NS = "rivu-chat";

    var host:DivElement;
    var frame:DivElement;
    var stage:DivElement;
    var width:Int;
    var height:Int;
    var scale = 1.0;
    var base:String;
    var design:Design;
    var session:ChatSession;
    var log:DivElement;
    var input:InputElement;
    var statusLine:DivElement;
    var sound:js.html.Audio;
    var inputUntouched = true;
    var layer = 0;
    var server:VisitorServer;
    var hoursSaid = false;
    var askedFor = 0; // the conversation whose visitor was asked for an e-mail address
    var awaitingAddress = false;
    var unseen = 0; // answers that came while the tab was hidden
    var pageTitle:String = null;
    var chimes = 0; // sounds still to play, one after the other

    static function main() {
        var doc = Browser.document;
        if (doc.readyState == "loading") {
            // The page turns interactive just before DOMContentLoaded: this
            // way the light chat comes first even when a Flash player
            // emulation on the same page waits for DOMContentLoaded too.
            var done = false;
            function once(_) {
                if (!done && doc.readyState != "loading") {
                    done = true;
                    replaceMovies();
                }
            }
            doc.addEventListener("readystatechange", once);
            doc.addEventListener("DOMContentLoaded", once);
        } else {
            replaceMovies();
        }
    }

    /** Puts a light chat in place of every chat movie of ours on the page. */
    @:keep @:expose("rivuReplaceChatMovies")
    public static function replaceMovies():Int {
        var count = 0;
        var doc = Browser.document;
        var found:Array<Element> = [];
        for (e in doc.querySelectorAll("object, embed")) {
            var el:Element = cast e;
            if (!isOurs(el))
                continue;
            // An embed inside one of our objects goes with its object.
            var parent = el.parentElement;
            if (el.tagName.toLowerCase() == "embed" && parent != null && parent.tagName.toLowerCase() == "object"
                && isOurs(parent))
                continue;
            found.push(el);
        }
        for (el in found) {
            var movie = movieAddress(el);
            if (movie == null)
                continue;
            var w = size(el, "width", 400);
            var h = size(el, "height", 316);
            var chat = new LightChat(movie, w, h);
            el.parentNode.replaceChild(chat.host, el);
            count++;
        }
        return count;
    }

    static function isOurs(el:Element):Bool {
        return el.getAttribute("id") == "Marrowind" || el.getAttribute("name") == "Marrowind";
    }

    /** The movie's address, made absolute against the page. */
    static function movieAddress(el:Element):String {
        var ref:String = null;
        if (el.tagName.toLowerCase() == "embed") {
            ref = el.getAttribute("src");
        } else {
            for (p in el.querySelectorAll("param")) {
                var param:Element = cast p;
                var name = param.getAttribute("name");
                if (name != null && name.toLowerCase() == "movie")
                    ref = param.getAttribute("value");
            }
            if (ref == null)
                ref = el.getAttribute("data");
            if (ref == null) {
                var inner = el.querySelector("embed");
                if (inner != null)
                    ref = inner.getAttribute("src");
            }
        }
        if (ref == null || ref == "")
            return null;
        return js.Syntax.code("new URL({0}, document.baseURI).href", ref);
    }

    static function size(el:Element, name:String, fallback:Int):Int {
        var v = Std.parseInt(el.getAttribute(name));
        return v == null || v <= 0 ? fallback : v;
    }

    function new(movie:String, w:Int, h:Int) {
        var doc = Browser.document;
        base = Server.stripQuery(movie);
        host = doc.createDivElement();
        host.className = NS;
        host.setAttribute("role", "region");
        host.setAttribute("aria-label", "Live chat");
        host.setAttribute("data-rivu-state", "loading");
        width = w;
        height = h;
        css(host, 'position:relative;display:inline-block;vertical-align:top;overflow:hidden;text-align:left;'
            + 'width:${w}px;height:${h}px;max-width:none;background:#fff;');
        // The window at the design's size, scaled as a whole to the room there is.
        frame = doc.createDivElement();
        css(frame, 'position:absolute;left:0;top:0;width:${w}px;height:${h}px;transform-origin:0 0;');
        host.appendChild(frame);
        stage = doc.createDivElement();
        css(stage, 'position:absolute;left:0;top:0;width:${w}px;height:${h - 16}px;overflow:hidden;');
        frame.appendChild(stage);
        statusLine = doc.createDivElement();
        statusLine.setAttribute("role", "status");
        css(statusLine, 'position:absolute;left:2px;top:${h - 15}px;font:9px Arial,sans-serif;color:#666;white-space:pre;');
        statusLine.textContent = "Loading the chat...";
        frame.appendChild(statusLine);
        Browser.window.addEventListener("resize", function(_) fit());
        doc.addEventListener("visibilitychange", function(_) if (!doc.hidden) seen());
        Browser.window.addEventListener("pagehide", function(_) {
            // Leaving without answering the question for an address: the
            // message goes to the site's owner now, without one.
            if (awaitingAddress)
                server.leave({a: "email", conv: server.conv, token: server.token, email: ""});
        });
        // The same text hooks the movie offers its page.
        untyped host.rivuChatText = function() return log == null ? "" : log.innerText;
        untyped host.rivuStatusText = function() return statusLine.textContent;
        // How often a hidden tab kept its question about the operator back.
        untyped host.rivuStatusHeld = function() return server == null ? 0 : server.heldWhileHidden;
        loadDesign(chatFileUrl(base));
    }

    /** B.swf is accompanied by B.xml: the movie's own address with the other extension. */
    static function chatFileUrl(movieUrl:String):String {
        var dot = movieUrl.lastIndexOf(".");
        var slash = movieUrl.lastIndexOf("/");
        return (dot > slash ? movieUrl.substr(0, dot) : movieUrl) + ".xml";
    }

    function loadDesign(url:String):Void {
        var xhr = new js.html.XMLHttpRequest();
        xhr.open("GET", url, true);
        xhr.overrideMimeType("text/plain; charset=utf-8");
        xhr.onload = function(_) {
            if (xhr.status < 200 || xhr.status >= 300) {
                setStatus("The chat file cannot be found.");
                return;
            }
            var d:Design = null;
            try {
                d = Design.parse(xhr.responseText);
            } catch (e:Dynamic) {
                d = null;
            }
            if (d == null)
                setStatus("This chat file cannot be read.");
            else
                start(d);
        };
        xhr.onerror = function(_) setStatus("The chat file cannot be found.");
        xhr.send();
    }

    function start(d:Design):Void {
        design = d;
        var php = chatFileUrl(base);
        var scriptUrl = d.phpPath != "" ? Server.resolve(base, d.phpPath) : php.substr(0, php.length - 4) + ".php";
        drawBackground();
        // Back to front as on the canvas.
        drawInputBox();
        drawChatBox();
        drawSendButton();
        for (item in d.items) {
            switch (item) {
                case LabelItem(l):
                    drawLabel(l);
                case PictureItem(p):
                    if (p.file != "")
                        place(picture(p.file, "", false), p.x, p.y);
                case EmoticonsItem(p):
                    addPalette(p, Palettes.EMOTICONS, "Emoticons");
                case AcronymsItem(p):
                    addPalette(p, Palettes.ACRONYMS, "Text acronyms");
            }
        }
        // Keyboard and reading order: conversation, input, palettes, button.
        var order = [log.parentElement, input.parentElement];
        for (e in stage.querySelectorAll("[data-rivu-palette]"))
            order.push(cast e);
        order.push(cast stage.querySelector("[data-rivu-send]"));
        for (e in order)
            stage.appendChild(e);
        host.setAttribute("data-rivu-state", "ready");
        fit();
        server = new VisitorServer(scriptUrl);
        server.onPresence = presence;
        server.onKept = askForAddress;
        server.onAnswers = answered;
        session = new ChatSession(server, d.welcome, d.unavailable, say, setStatus);
        session.onOutgoing = showOutgoing;
        session.sayMessage = sayMessage;
        followVisitor(scriptUrl);
        session.start();
    }

    // ---- who the visitor is, and typing -------------------------------------

    /**
     * Lets the operator's desk know who the visitor is and follow them
     * through the site: the conversation of this browser tab is taken up on
     * each page that shows the chat (kept in the tab's session storage), and
     * the chat tells the script the page, where the visitor came from, the
     * browser's languages and time, and the visitor id the script gave this
     * browser with its secret (kept in local storage, no cookie), which ties
     * the visitor's chats together: only an id proven by its secret does.
     * Typing in the input box is told too; the operator's typing is shown
     * beside the status line.
     */
    function followVisitor(scriptUrl:String):Void {
        var idKey = "rivu-visitor " + scriptUrl;
        var proof = visitorProof(stored(false, idKey));
        var cameFrom = visitCameFrom();
        var key = "rivu-chat " + scriptUrl;
        var outbox = new OutboxStore(scriptUrl);
        session.context = function() {
            var c:Dynamic = {
                url: Browser.location.href,
                title: Browser.document.title,
                ref: cameFrom,
                lang: languages(),
                tz: -Date.now().getTimezoneOffset(),
                zone: js.Syntax.code("(function () { try { return Intl.DateTimeFormat().resolvedOptions().timeZone || ''; } catch (e) { return ''; } })()")
            };
            if (proof != null) {
                c.vid = proof[0];
                c.vkey = proof[1];
            }
            return c;
        };
        session.onVisitorId = function(vid, vkey) {
            proof = visitorProof(vid + " " + vkey);
            if (proof != null)
                stored(false, idKey, vid + " " + vkey);
        };
        session.onConversation = function(conv, token) {
            stored(true, key, conv == 0 ? null : conv + " " + token, true);
            outbox.conversation(conv, token);
        };
        session.onOutbox = outbox.messages;
        var typingLine = Browser.document.createDivElement();
        typingLine.setAttribute("data-rivu-typing", "");
        typingLine.setAttribute("aria-live", "polite");
        css(typingLine, 'position:absolute;right:2px;bottom:1px;font:9px Arial,sans-serif;color:#666;white-space:pre;');
        host.appendChild(typingLine);
        session.onOperatorTyping = function(on) typingLine.textContent = on ? "The operator is typing" + ELLIPSIS : "";
        input.addEventListener("input", function(_) session.typing());
        // The conversation of this tab, and what it had not sent yet (kept
        // across a reload): taken up again, the messages sent with their ids.
        var kept = stored(true, key);
        var parts = kept != null ? kept.split(" ") : [];
        var conv = parts.length > 0 ? Std.parseInt(parts[0]) : null;
        var back = outbox.load(conv != null && conv > 0 ? conv : 0, parts.length > 1 ? parts[1] : "");
        if (back.conv > 0) {
            stored(true, key, back.conv + " " + back.token, true);
            session.resume(back.conv, back.token);
        }
        session.keep(back.items);
    }

    static var ELLIPSIS = String.fromCharCode(0x2026);

    /**
     * A value of the tab's session storage (`session`) or the browser's local
     * storage; with `value` it is set (null: removed). Null when the storage
     * cannot be used (switched off, a sandboxed frame).
     */
    static function stored(session:Bool, name:String, ?value:String, set = false):String {
        try {
            var store:js.html.Storage = session ? Browser.window.sessionStorage : Browser.window.localStorage;
            if (value != null || set) {
                value == null ? store.removeItem(name) : store.setItem(name, value);
                return value;
            }
            return store.getItem(name);
        } catch (e:Dynamic) {
            return null;
        }
    }

    /** The visitor id the script gave and its secret, as kept ("id secret"); null for none or one malformed. */
    static function visitorProof(kept:String):Array<String> {
        var form = ~/^([A-Za-z0-9_-]{16,64}) ([0-9a-f]{64})$/;
        return kept != null && form.match(kept) ? [form.matched(1), form.matched(2)] : null;
    }

    /** Where the visitor came from to this site in this tab: the first page's referrer from elsewhere. */
    static function visitCameFrom():String {
        var ref = Browser.document.referrer;
        var kept = stored(true, "rivu-came-from");
        if (kept != null)
            return kept;
        var own = Browser.location.origin;
        var from = ref != "" && !StringTools.startsWith(ref, own + "/") ? ref : "";
        stored(true, "rivu-came-from", from);
        return from;
    }

    static function languages():String {
        var list:Array<String> = js.Syntax.code("(navigator.languages && navigator.languages.length ? Array.from(navigator.languages) : [navigator.language || ''])");
        return list.slice(0, 5).join(",");
    }

    // ---- drawing ----------------------------------------------------------

    static function css(e:Element, text:String):Void {
        e.setAttribute("style", text);
    }

    static function rgba(c:Int, alpha:Int):String {
        var a = Math.max(0, Math.min(100, alpha)) / 100;
        return 'rgba(${(c >> 16) & 255},${(c >> 8) & 255},${c & 255},$a)';
    }

    static function hex(c:Int):String {
        return "#" + StringTools.hex(c & 0xFFFFFF, 6);
    }

    /** The kind of a design's face, which stands in when the face is missing. */
    static function fontKind(look:TextLook):String {
        var n = look.font == null ? "" : look.font.toLowerCase();
        if (n.indexOf("courier") >= 0 || n.indexOf("mono") >= 0 || n.indexOf("console") >= 0)
            return "monospace";
        if ((n.indexOf("times") >= 0 || n.indexOf("serif") >= 0 || n.indexOf("georgia") >= 0
            || n.indexOf("garamond") >= 0 || n.indexOf("roman") >= 0)
            && n.indexOf("sans") < 0)
            return "serif";
        return "sans-serif";
    }

    /** Style, weight, size and the face's kind; the face itself is set by `setFace`. */
    static function fontCss(look:TextLook):String {
        return (look.italic ? "italic " : "") + (look.bold ? "bold " : "") + look.size + "px " + fontKind(look);
    }

    /**
     * Puts a design's face in front of its kind. A chat file is anybody's
     * text: the name keeps only letters (with their marks), digits, blanks
     * and hyphens, what font names are made of, and goes in as the font
     * family alone, so no name can bring style rules (a picture fetched from
     * elsewhere) into the page.
     */
    static function setFace(e:Element, look:TextLook):Void {
        var face:String = look.font == null ? "" : js.Syntax.code("{0}.replace(/[^\\p{L}\\p{M}\\p{N} -]+/gu, ' ').trim()", look.font);
        e.style.fontFamily = face == "" ? fontKind(look) : "\"" + face + "\", " + fontKind(look);
    }

    /** Puts an element on the stage at a place, in front of everything put before. */
    function place(e:Element, x:Float, y:Float):Element {
        e.style.position = "absolute";
        e.style.left = x + "px";
        e.style.top = y + "px";
        e.style.zIndex = Std.string(++layer);
        stage.appendChild(e);
        return e;
    }

    static function canvas(w:Int, h:Int):CanvasElement {
        var c = Browser.document.createCanvasElement();
        c.width = w > 0 ? w : 0;
        c.height = h > 0 ? h : 0;
        c.setAttribute("aria-hidden", "true");
        css(c, "position:absolute;left:0;top:0;pointer-events:none;");
        return c;
    }

    function drawBackground():Void {
        var d = design;
        var c = canvas(d.width, d.height);
        stage.appendChild(c);
        var g = c.getContext2d();
        var picture:js.html.ImageElement = null;
        function paint() {
            // On the page's white, as the movie is.
            g.setTransform(1, 0, 0, 1, 0, 0);
            g.fillStyle = "#ffffff";
            g.fillRect(0, 0, d.width, d.height);
            if (d.solid && !d.gradient) {
                g.fillStyle = rgba(d.fillColor, d.fillAlpha);
                g.fillRect(0, 0, d.width, d.height);
            }
            if (d.gradient) {
                // The movie's gradient box: -819.2..819.2 mapped onto the
                // window's width and height, turned by the angle about its centre.
                var r = d.gradAngle * Math.PI / 180;
                var grad = g.createLinearGradient(-819.2, 0, 819.2, 0);
                grad.addColorStop(0, rgba(d.fillColor, d.fillAlpha));
                grad.addColorStop(1, rgba(d.gradColor, d.gradAlpha));
                g.setTransform(Math.cos(r) * d.width / 1638.4, Math.sin(r) * d.height / 1638.4,
                    -Math.sin(r) * d.width / 1638.4, Math.cos(r) * d.height / 1638.4, d.width / 2, d.height / 2);
                g.fillStyle = grad;
                // The whole window, in the gradient's own coordinates.
                var inverse:Dynamic = js.Syntax.code("{0}.getTransform().inverse()", g);
                var xs = [], ys = [];
                for (p in [[0, 0], [d.width, 0], [0, d.height], [d.width, d.height]]) {
                    xs.push(inverse.a * p[0] + inverse.c * p[1] + inverse.e);
                    ys.push(inverse.b * p[0] + inverse.d * p[1] + inverse.f);
                }
                var x0 = Math.min(Math.min(xs[0], xs[1]), Math.min(xs[2], xs[3]));
                var y0 = Math.min(Math.min(ys[0], ys[1]), Math.min(ys[2], ys[3]));
                var x1 = Math.max(Math.max(xs[0], xs[1]), Math.max(xs[2], xs[3]));
                var y1 = Math.max(Math.max(ys[0], ys[1]), Math.max(ys[2], ys[3]));
                g.fillRect(x0, y0, x1 - x0, y1 - y0);
                g.setTransform(1, 0, 0, 1, 0, 0);
            }
            if (picture != null && picture.complete && picture.naturalWidth > 0)
                g.drawImage(picture, 0, 0);
            if (d.border) {
                g.fillStyle = hex(d.borderColor);
                // Along 0,H to 0,0 to W-1,0 to W-1,H-1 to 0,H-1; dotted: 3 on, 3 off.
                var step = 0;
                function dot(x:Int, y:Int) {
                    if (d.borderSolid || step % 6 < 3)
                        g.fillRect(x, y, 1, 1);
                    step++;
                }
                var y = d.height - 1;
                while (y > 0)
                    dot(0, y--);
                for (x in 0...d.width - 1)
                    dot(x, 0);
                for (y in 0...d.height - 1)
                    dot(d.width - 1, y);
                var x = d.width - 1;
                while (x > 0)
                    dot(x--, d.height - 1);
            }
        }
        if (d.image && d.bgImage != "") {
            picture = Browser.document.createImageElement();
            picture.onload = function(_) paint();
            picture.src = Server.fileAddress(base, d.bgImage);
        }
        paint();
    }

    /** The fill and sunken frame of a box; the frame closes `right` pixels before the edge. */
    static function boxFrame(w:Int, h:Int, bg:Int, right:Int = 0):CanvasElement {
        var c = canvas(w, h);
        var g = c.getContext2d();
        g.fillStyle = hex(bg);
        g.fillRect(0, 0, w, h);
        var W = w - right;
        function line(x1:Int, y1:Int, x2:Int, y2:Int, color:Int) {
            g.fillStyle = hex(color);
            if (y1 == y2)
                g.fillRect(Math.min(x1, x2), y1, Math.abs(x2 - x1), 1);
            else
                g.fillRect(x1, Math.min(y1, y2), 1, Math.abs(y2 - y1));
        }
        line(0, 0, 0, h, 0x999991);
        line(W - 1, 0, W - 1, h, 0x999991);
        line(1, 2, 1, h - 1, 0xDDDDD5);
        line(W - 2, 1, W - 2, h - 1, 0xDDDDD5);
        line(1, h - 1, W - 1, h - 1, 0xDDDDD5);
        line(2, h - 2, W - 2, h - 2, 0xEEEEEE);
        line(1, 1, W - 2, 1, 0xCCCCC4);
        line(1, 0, W - 1, 0, 0x77776F);
        return c;
    }

    function box(b:BoxDesign):DivElement {
        var e = Browser.document.createDivElement();
        e.style.width = b.w + "px";
        e.style.height = b.h + "px";
        e.style.opacity = Std.string(b.alpha / 100);
        e.appendChild(boxFrame(b.w, b.h, b.bg));
        place(e, b.x, b.y);
        return e;
    }

    function textCss(look:TextLook):String {
        return 'font:${fontCss(look)};color:${hex(look.color)};';
    }

    function drawChatBox():Void {
        var b = design.chat;
        var e = box(b);
        log = Browser.document.createDivElement();
        log.setAttribute("role", "log");
        log.setAttribute("aria-live", "polite");
        log.setAttribute("aria-label", "Conversation");
        log.tabIndex = 0;
        css(log, 'position:absolute;left:3px;top:3px;width:${b.w - 6}px;height:${b.h - 5}px;overflow-y:auto;'
            + 'overflow-wrap:anywhere;white-space:pre-wrap;outline-offset:-1px;' + textCss(b.look));
        setFace(log, b.look);
        e.appendChild(log);
        if (b.text != "")
            say(b.text);
    }

    function drawInputBox():Void {
        var b = design.input;
        var e = box(b);
        input = Browser.document.createInputElement();
        input.type = "text";
        input.dir = "auto";
        input.setAttribute("aria-label", "Your message");
        input.autocomplete = "off";
        if (b.maxChars > 0)
            input.maxLength = b.maxChars;
        input.value = b.text;
        css(input, 'position:absolute;left:3px;top:1px;width:${b.w - 6}px;height:${b.h - 2}px;margin:0;padding:0;'
            + 'border:0;background:transparent;outline-offset:0;' + textCss(b.look));
        setFace(input, b.look);
        function untouch(_) {
            // The initial text is a hint: it goes away when the visitor starts.
            if (inputUntouched && b.text != "" && input.value == b.text)
                input.value = "";
            inputUntouched = false;
        }
        input.addEventListener("mousedown", untouch);
        input.addEventListener("focus", untouch);
        input.addEventListener("keydown", function(ev:KeyboardEvent) {
            if (ev.key == "Enter" && !ev.isComposing) {
                ev.preventDefault();
                send();
            }
        });
        e.appendChild(input);
    }

    /** A picture beside the chat file; `alt` names it for screen readers ("" for decoration). */
    function picture(file:String, alt:String, asBlock:Bool):js.html.ImageElement {
        var img = Browser.document.createImageElement();
        img.alt = alt;
        img.draggable = false;
        img.src = Server.fileAddress(base, file);
        if (asBlock)
            css(img, "display:block;");
        return img;
    }

    function drawSendButton():Void {
        var d = design;
        var b = d.button;
        var doc = Browser.document;
        var button:ButtonElement = doc.createButtonElement();
        button.type = "button";
        button.setAttribute("data-rivu-send", "");
        css(button, 'margin:0;padding:0;border:0;background:transparent;cursor:pointer;overflow:visible;opacity:${b.alpha / 100};');
        var caption = StringTools.trim(b.text) != "" ? b.text : "Send";
        if (d.buttonImage != "") {
            button.setAttribute("aria-label", caption);
            button.appendChild(picture(d.buttonImage, "", true));
        } else {
            button.style.width = b.w + "px";
            button.style.height = b.h + "px";
            button.appendChild(buttonFace(b.w, b.h));
            var span = doc.createSpanElement();
            span.textContent = b.text;
            css(span, textCss(b.look) + 'position:absolute;left:0;top:0;white-space:pre;');
            setFace(span, b.look);
            button.appendChild(span);
            if (b.text == "")
                button.setAttribute("aria-label", caption);
        }
        button.addEventListener("click", function(_) send());
        place(button, b.x, b.y);
        var span:Element = cast button.querySelector("span");
        if (span != null) {
            // Centred one pixel right of and below the exact centre, as on the canvas.
            span.style.left = (Std.int((b.w - span.offsetWidth) / 2) + 1) + "px";
            span.style.top = (Std.int((b.h - span.offsetHeight) / 2) + 1) + "px";
        }
        if (d.buttonSound != "") {
            sound = new js.html.Audio(Server.fileAddress(base, d.buttonSound));
            sound.preload = "auto";
        }
    }

    /** The send button's face: white, a grey rounded frame and a light inner rectangle. */
    static function buttonFace(w:Int, h:Int):CanvasElement {
        var c = canvas(w, h);
        var g = c.getContext2d();
        function px(x:Float, y:Float, ww:Float, hh:Float, color:String) {
            if (ww <= 0 || hh <= 0)
                return;
            g.fillStyle = color;
            g.fillRect(x, y, ww, hh);
        }
        var grey = "#999991", light = "#ddddd5", face = "#f8f8f8";
        px(0, 0, w, h, "#ffffff");
        px(0, 3, 1, h - 6, grey);
        px(w - 1, 3, 1, h - 7, grey);
        px(3, 0, w - 8, 1, grey);
        px(3, h - 1, w - 7, 1, grey);
        px(2, 2, w - 4, h - 4, light);
        px(3, 3, w - 6, h - 6, face);
        // The four corners, pixel by pixel: G grey, L light, F face, W white.
        function corner(rows:Array<String>, x0:Int, y0:Int) {
            for (y in 0...rows.length)
                for (x in 0...rows[y].length) {
                    var color = switch (rows[y].charAt(x)) {
                        case "G": grey;
                        case "L": light;
                        case "F": face;
                        case "W": "#ffffff";
                        default: null;
                    }
                    if (color != null)
                        px(x0 + x, y0 + y, 1, 1, color);
                }
        }
        corner(["...GG", ".GGWW", ".GLLL", "GWLFF", "GWLFF"], 0, 0);
        corner(["GG...", "WWGG.", "LLLG.", "FFLWG", "FFLWG"], w - 5, 0);
        corner(["FLWG", "LLG.", "WG..", "G...", "...."], w - 4, h - 4);
        corner(["GWLF", "GWLL", ".GWW", "..GG"], 0, h - 4);
        return c;
    }

    function drawLabel(l:LabelDesign):Void {
        var e = Browser.document.createDivElement();
        e.textContent = l.text;
        e.dir = "auto";
        // The line as high as the designer measured it, so the text sits where
        // the canvas draws it.
        var lineHeight = l.h > 0 ? l.h + "px" : "normal";
        // (after the font shorthand, which would reset it)
        css(e, textCss(l.look) + 'white-space:pre;pointer-events:none;line-height:${lineHeight};opacity:${l.alpha / 100};');
        setFace(e, l.look);
        place(e, l.x, l.y);
    }

    /** A drop-down of ready-made snippets that the visitor adds to the input box. */
    function addPalette(p:PaletteDesign, items:Array<String>, name:String):Void {
        var doc = Browser.document;
        var w = Std.int(Math.max(p.w, 30));
        var h = Std.int(Math.max(p.h, 14));
        var wrap = doc.createDivElement();
        wrap.setAttribute("data-rivu-palette", "");
        var button = doc.createButtonElement();
        button.type = "button";
        button.setAttribute("aria-label", name);
        button.setAttribute("aria-haspopup", "menu");
        button.setAttribute("aria-expanded", "false");
        css(button, 'position:absolute;left:0;top:0;width:${w}px;height:${h}px;margin:0;padding:0;border:0;'
            + 'background:transparent;cursor:pointer;');
        var frame = boxFrame(w, h, design.input.bg, 18);
        drawArrow(frame.getContext2d(), w - 18);
        button.appendChild(frame);
        var title = doc.createSpanElement();
        title.textContent = items[0];
        title.setAttribute("aria-hidden", "true");
        css(title, textCss(design.input.look) + 'position:absolute;left:4px;top:0;line-height:${h}px;white-space:pre;');
        setFace(title, design.input.look);
        button.appendChild(title);
        wrap.appendChild(button);

        var rowH = 18;
        var list = doc.createDivElement();
        list.setAttribute("role", "menu");
        list.setAttribute("aria-label", name);
        var below = p.y + h;
        var up = below + items.length * rowH + 2 > design.height;
        css(list, 'position:absolute;left:0;top:${up ? -items.length * rowH - 2 : h}px;width:${w - 2}px;display:none;'
            + 'background:#fff;border:1px solid #999991;');
        var rows:Array<ButtonElement> = [];
        function close(focusBack:Bool) {
            list.style.display = "none";
            wrap.style.zIndex = wrap.getAttribute("data-z");
            button.setAttribute("aria-expanded", "false");
            if (focusBack)
                button.focus();
        }
        for (item in items) {
            var row = doc.createButtonElement();
            row.type = "button";
            row.setAttribute("role", "menuitem");
            row.textContent = item;
            css(row, 'display:block;width:100%;height:${rowH}px;margin:0;padding:0 0 0 3px;border:0;background:#fff;'
                + 'text-align:left;cursor:pointer;' + textCss(design.input.look));
            setFace(row, design.input.look);
            row.addEventListener("click", function(e) {
                e.stopPropagation();
                close(false);
                addToInput(item);
            });
            row.addEventListener("mouseenter", function(_) row.style.opacity = "0.6");
            row.addEventListener("mouseleave", function(_) row.style.opacity = "1");
            list.appendChild(row);
            rows.push(row);
        }
        list.addEventListener("keydown", function(e:KeyboardEvent) {
            var i = rows.indexOf(cast doc.activeElement);
            if (e.key == "Escape") {
                e.preventDefault();
                close(true);
            } else if (e.key == "ArrowDown" || e.key == "ArrowUp") {
                e.preventDefault();
                var next = (i + (e.key == "ArrowDown" ? 1 : rows.length - 1)) % rows.length;
                rows[next].focus();
            }
        });
        wrap.appendChild(list);
        button.addEventListener("click", function(e) {
            e.stopPropagation();
            var open = list.style.display == "none";
            list.style.display = open ? "block" : "none";
            button.setAttribute("aria-expanded", open ? "true" : "false");
            // An open list lies in front of everything.
            wrap.style.zIndex = open ? "10000" : wrap.getAttribute("data-z");
            if (open && e.detail == 0)
                rows[0].focus();
        });
        doc.addEventListener("click", function(_) if (list.style.display != "none") close(false));
        css(wrap, 'width:${w}px;height:${h}px;');
        place(wrap, p.x, p.y);
        wrap.setAttribute("data-z", wrap.style.zIndex);
    }

    /** The palette's drop-down arrow, 18 by 21, at x. */
    static function drawArrow(g:CanvasRenderingContext2D, x:Int):Void {
        var grad = g.createLinearGradient(0, 0, 0, 21);
        grad.addColorStop(0, "#fafafa");
        grad.addColorStop(1, "#d6d6d0");
        g.fillStyle = grad;
        g.strokeStyle = "#999991";
        g.lineWidth = 1;
        g.beginPath();
        untyped g.roundRect != null ? untyped g.roundRect(x + 0.5, 0.5, 17, 19, 2) : g.rect(x + 0.5, 0.5, 17, 19);
        g.fill();
        g.stroke();
        g.fillStyle = "#4d4d4d";
        g.beginPath();
        g.moveTo(x + 5, 8);
        g.lineTo(x + 13, 8);
        g.lineTo(x + 9, 13);
        g.closePath();
        g.fill();
    }

    function addToInput(snippet:String):Void {
        if (inputUntouched && design.input.text != "" && input.value == design.input.text)
            input.value = "";
        inputUntouched = false;
        var t = input.value;
        input.value = t + (t == "" || StringTools.endsWith(t, " ") ? "" : " ") + snippet + " ";
        input.focus();
        input.setSelectionRange(input.value.length, input.value.length);
    }

    // ---- room on the page -----------------------------------------------------

    /**
     * Scales the window down, proportions kept, when the page has less room
     * across than the design: the width of the element it stands in, and of
     * the browser's window right of where it starts.
     */
    function fit():Void {
        var parent = host.parentElement;
        if (parent == null || frame == null)
            return;
        var win = Browser.window;
        var doc = Browser.document;
        var left = host.getBoundingClientRect().left;
        var room = doc.documentElement.clientWidth - Math.max(0, left);
        var style = win.getComputedStyle(parent);
        var inside = parent.clientWidth - Std.parseFloat(style.paddingLeft) - Std.parseFloat(style.paddingRight);
        if (inside > 0 && inside < room)
            room = inside;
        scale = room > 0 && room < width ? room / width : 1.0;
        frame.style.transform = scale < 1 ? 'scale($scale)' : "";
        host.style.width = (width * scale) + "px";
        host.style.height = (height * scale) + "px";
        if (input != null) {
            // What phones zoom into: a field whose text is smaller than 16
            // pixels, as drawn. A touch screen's field gets no less either.
            var size = design.input.look.size;
            var touch = win.matchMedia("(pointer: coarse)").matches;
            var least = scale < 1 || touch ? 16 / scale : 0;
            input.style.fontSize = Math.max(size, least) + "px";
        }
    }

    // ---- the conversation ---------------------------------------------------

    function setStatus(text:String):Void {
        statusLine.textContent = text;
    }

    /**
     * Adds a line to the conversation and keeps the newest line in sight.
     * Messages of the visitor's not sent yet stay below it, last.
     */
    function say(line:String):Void {
        sayMessage(line, 0);
    }

    /**
     * Adds a line; a message of the conversation (`id` the script's) also
     * goes before the visitor's messages shown already that the script
     * stored after it (a page taken up while the server was away shows them
     * before the conversation comes).
     */
    function sayMessage(line:String, id:Int):Void {
        var e = Browser.document.createDivElement();
        e.dir = "auto";
        e.textContent = line;
        var before:Element = null;
        for (o in log.querySelectorAll("[data-rivu-outgoing]")) {
            var own:Element = cast o;
            var stored = Std.parseInt(own.getAttribute("data-rivu-id"));
            if (own.getAttribute("data-rivu-state") != "sent" || (id > 0 && stored != null && stored > id)) {
                before = own;
                break;
            }
        }
        log.insertBefore(e, before);
        log.scrollTop = log.scrollHeight;
    }

    /**
     * A message the visitor wrote, shown at once and marked while it is on
     * its way: "sending…", then nothing more once sent, or "not sent — Retry",
     * the Retry a button (in the keyboard's round through the conversation)
     * that sends it again. The conversation is a live region, so the marks
     * are read out as they change.
     */
    function showOutgoing(m:rivu.Outgoing):Void {
        var doc = Browser.document;
        var line:Element = log.querySelector('[data-rivu-outgoing="' + m.sid + '"]');
        if (line == null) {
            line = doc.createDivElement();
            line.dir = "auto";
            line.setAttribute("data-rivu-outgoing", m.sid);
            line.appendChild(doc.createTextNode("You: " + m.text));
            log.appendChild(line);
        }
        var hadFocus = line.contains(doc.activeElement);
        line.setAttribute("data-rivu-state", m.state);
        if (m.id > 0)
            line.setAttribute("data-rivu-id", Std.string(m.id));
        var mark = line.querySelector("[data-rivu-mark]");
        if (mark != null)
            line.removeChild(mark);
        if (m.state != "sent") {
            mark = doc.createSpanElement();
            mark.setAttribute("data-rivu-mark", "");
            css(mark, "color:#6b6b6b;font-style:italic;");
            if (m.state == "sending") {
                mark.textContent = " sending" + ELLIPSIS;
            } else {
                mark.textContent = " not sent " + String.fromCharCode(0x2014) + " ";
                var retry = doc.createButtonElement();
                retry.type = "button";
                retry.textContent = "Retry";
                retry.setAttribute("data-rivu-retry", "");
                css(retry, "margin:0;padding:0;border:0;background:transparent;color:inherit;font:inherit;"
                    + "text-decoration:underline;cursor:pointer;");
                retry.addEventListener("click", function(_) {
                    session.retry(m.sid);
                    input.focus();
                });
                mark.appendChild(retry);
            }
            line.appendChild(mark);
        }
        if (hadFocus)
            input.focus();
        log.scrollTop = log.scrollHeight;
    }

    function send():Void {
        var text = StringTools.trim(input.value);
        if (text == "" || (inputUntouched && text == design.input.text && text != ""))
            return;
        inputUntouched = false;
        input.value = "";
        playSound();
        if (awaitingAddress && server.conv == askedFor && answerToAddress(text)) {
            input.focus();
            return;
        }
        session.send(text);
        input.focus();
    }

    function playSound():Void {
        if (sound == null)
            return;
        try {
            var played:Dynamic = sound.play();
            if (played != null)
                js.Syntax.code("{0}.catch(function() {})", played);
        } catch (e:Dynamic) {}
    }

    // ---- when nobody can answer ------------------------------------------------

    /** What the script said of the operator; outside the office hours the visitor is told them, once. */
    function presence(r:Dynamic):Void {
        if (r.closed == true && !hoursSaid) {
            hoursSaid = true;
            say(r.hours != "" ? "(We answer chats " + r.hours + ". You can leave a message now, and we will answer it.)"
                : "(Nobody answers chats just now. You can leave a message, and we will answer it.)");
        }
    }

    /** A message was kept for later: once in each conversation the visitor is asked where the answer may go. */
    function askForAddress():Void {
        if (askedFor == server.conv)
            return;
        askedFor = server.conv;
        awaitingAddress = true;
        say("(If you want the answer by e-mail, type your e-mail address and send it. If not, type no.)");
    }

    /**
     * The visitor's answer to the question for an address: an address
     * (checked for its form), or "no". Anything else without an "@" is one
     * more message, and the question stays. Gives whether it was the answer.
     */
    function answerToAddress(text:String):Bool {
        if (~/^(no|none|nope|skip|no thanks|no, thanks|-)[.!]?$/i.match(text)) {
            say("You: " + text);
            giveAddress("");
            return true;
        }
        if (text.indexOf("@") < 0)
            return false;
        if (!plausibleAddress(text)) {
            // Kept as typed, to be mended.
            input.value = text;
            say("(That does not look like an e-mail address. Please check it, or type no.)");
            return true;
        }
        say("You: " + text);
        giveAddress(text);
        return true;
    }

    /** name@host.domain, and nothing more: no blanks, one "@", a dot in the host. */
    static function plausibleAddress(text:String):Bool {
        return text.length <= 254 && ~/^[^\s@<>(),;:"\[\]\\]+@[^\s@<>(),;:"\[\]\\.]+(\.[^\s@<>(),;:"\[\]\\.]+)+$/.match(text)
            && ~/\.[A-Za-z]{2,}$/.match(text);
    }

    function giveAddress(address:String):Void {
        var conv = server.conv;
        awaitingAddress = false;
        server.call({a: "email", conv: conv, token: server.token, email: address}, function(r:Dynamic) {
            if (r.ok == true) {
                say(address != "" ? "(Thank you. The answer will also go to " + address + ".)"
                    : "(All right. The answer will show here while this page stays open.)");
            } else if (conv == server.conv) {
                // Not taken: asked again, with the address back in the field.
                awaitingAddress = true;
                if (address != "" && input.value == "")
                    input.value = address;
                say("(" + r.message + ")");
            }
        });
    }

    // ---- an answer while the tab is hidden -------------------------------------

    function answered(count:Int):Void {
        if (!Browser.document.hidden)
            return;
        if (unseen == 0)
            pageTitle = Browser.document.title;
        unseen += count;
        Browser.document.title = unseen == 1 ? "(1) New message" : '($unseen) New messages';
        chime(count);
    }

    /** Plays the chat's sound `count` times more, one after the other. */
    function chime(count:Int):Void {
        if (sound == null)
            return;
        var idle = chimes == 0;
        chimes += count;
        if (!idle)
            return;
        function next() {
            if (chimes <= 0)
                return;
            chimes--;
            sound.currentTime = 0;
            try {
                var played:Dynamic = sound.play();
                if (played != null)
                    js.Syntax.code("{0}.catch({1})", played, function(_) chimes = 0);
            } catch (e:Dynamic) {
                chimes = 0;
            }
        }
        sound.onended = function(_) next();
        sound.onerror = function(_) chimes = 0;
        next();
    }

    /** The tab is seen again: the page's own title comes back. */
    function seen():Void {
        if (unseen == 0)
            return;
        unseen = 0;
        Browser.document.title = pageTitle;
    }
}
