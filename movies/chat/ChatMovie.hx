package;

import flash.display.Loader;
import flash.display.MovieClip;
import flash.display.Shape;
import flash.display.Sprite;
import flash.display.StageAlign;
import flash.display.StageScaleMode;
import flash.display.GradientType;
import flash.events.Event;
import flash.events.IOErrorEvent;
import flash.events.KeyboardEvent;
import flash.events.MouseEvent;
import flash.events.TextEvent;
import flash.external.ExternalInterface;
import flash.geom.Matrix;
import flash.media.Sound;
import flash.net.URLLoader;
import flash.net.URLRequest;
import flash.text.TextField;
import flash.text.TextFormat;
import rivu.ChatSession;
import rivu.Outgoing;
import rivu.Design;
import rivu.Palettes;
import rivu.Server;
import rivu.Ui;

/**
 * The visitor's chat window. It finds its chat file beside itself (B.swf
 * reads B.xml), draws the design, greets the visitor with the welcome message
 * or, when no operator is present, with the unavailable message, and talks to
 * the chat server script named in the chat file.
 */
class ChatMovie {
    var root:MovieClip;
    var base:String;
    var design:Design;
    var server:Server;
    var chatBox:TextField;
    var inputBox:TextField;
    var statusLine:TextField;
    var sendSound:Sound;
    var inputUntouched = true;
    var session:ChatSession;
    /** The conversation's lines; a message of the visitor's shows with its state. */
    var lines:Array<{text:String, message:Outgoing}> = [];

    static function main() {
        new ChatMovie(flash.Lib.current);
    }

    function new(root:MovieClip) {
        this.root = root;
        rivu.MoreFonts.register();
        root.stage.scaleMode = StageScaleMode.NO_SCALE;
        root.stage.align = StageAlign.TOP_LEFT;
        base = Server.stripQuery(root.loaderInfo.url);
        statusLine = Ui.label("Loading the chat...", Ui.format("_sans", 9, 0x666666, false, false));
        root.addChild(statusLine);
        if (ExternalInterface.available) {
            try {
                ExternalInterface.addCallback("rivuChatText", function() return chatBox == null ? "" : chatBox.text);
                ExternalInterface.addCallback("rivuStatusText", function() return statusLine.text);
            } catch (e:Dynamic) {}
        }
        loadDesign(chatFileUrl(base));
    }

    /** B.swf is accompanied by B.xml: the movie's own address with the other extension. */
    static function chatFileUrl(movieUrl:String):String {
        var dot = movieUrl.lastIndexOf(".");
        var slash = movieUrl.lastIndexOf("/");
        return (dot > slash ? movieUrl.substr(0, dot) : movieUrl) + ".xml";
    }

    function loadDesign(url:String):Void {
        var loader = new URLLoader();
        loader.addEventListener(Event.COMPLETE, function(_) {
            var d:Design = null;
            try {
                d = Design.parse(Std.string(loader.data));
            } catch (e:Dynamic) {
                d = null;
            }
            if (d == null)
                setStatus("This chat file cannot be read.");
            else
                start(d);
        });
        loader.addEventListener(IOErrorEvent.IO_ERROR, function(_) setStatus("The chat file cannot be found."));
        loader.load(new URLRequest(url));
    }

    function start(d:Design):Void {
        design = d;
        var scriptUrl = d.phpPath != "" ? Server.resolve(base, d.phpPath) : chatFileUrl(base).substr(0, chatFileUrl(base).length - 4) + ".php";
        server = new Server(scriptUrl);
        // Back to front as on the canvas: the three fixed boxes, then the
        // labels, pictures and palettes in the order of the chat file.
        drawBackground();
        drawInputBox();
        drawChatBox();
        drawSendButton();
        for (item in d.items) {
            switch (item) {
                case LabelItem(l):
                    drawLabel(l);
                case PictureItem(p):
                    if (p.file != "")
                        root.addChild(picture(p.file, p.x, p.y));
                case EmoticonsItem(p):
                    addPalette(p, Palettes.EMOTICONS);
                case AcronymsItem(p):
                    addPalette(p, Palettes.ACRONYMS);
            }
        }
        root.setChildIndex(statusLine, root.numChildren - 1);
        statusLine.x = 2;
        statusLine.y = d.height + 1;

        session = new ChatSession(server, d.welcome, d.unavailable, say, setStatus);
        session.onOutgoing = showOutgoing;
        session.sayMessage = sayMessage;
        chatBox.addEventListener(TextEvent.LINK, function(e:TextEvent) session.retry(e.text));
        session.start();
    }

    // ---- drawing ----------------------------------------------------------

    function drawBackground():Void {
        var d = design;
        var bg = new Shape();
        var g = bg.graphics;
        if (d.gradient) {
            var m = new Matrix();
            m.createGradientBox(d.width, d.height, d.gradAngle * Math.PI / 180);
            g.beginGradientFill(GradientType.LINEAR, [d.fillColor, d.gradColor], [d.fillAlpha / 100, d.gradAlpha / 100],
                [0, 255], m);
            g.drawRect(0, 0, d.width, d.height);
            g.endFill();
        } else if (d.solid) {
            g.beginFill(d.fillColor, d.fillAlpha / 100);
            g.drawRect(0, 0, d.width, d.height);
            g.endFill();
        }
        root.addChild(bg);
        if (d.image && d.bgImage != "") {
            // Unscaled from the top left, cut off at the window's edges.
            var holder = new Sprite();
            holder.scrollRect = new flash.geom.Rectangle(0, 0, d.width, d.height);
            holder.addChild(picture(d.bgImage, 0, 0));
            root.addChild(holder);
        }
        if (d.border) {
            var frame = new Shape();
            var fg = frame.graphics;
            if (d.borderSolid) {
                fg.lineStyle(1, d.borderColor);
                fg.drawRect(0.5, 0.5, d.width - 1, d.height - 1);
            } else {
                // A dotted line: every other pixel along the four edges.
                fg.beginFill(d.borderColor);
                var x = 0;
                while (x < d.width) {
                    fg.drawRect(x, 0, 1, 1);
                    fg.drawRect(x, d.height - 1, 1, 1);
                    x += 2;
                }
                var y = 0;
                while (y < d.height) {
                    fg.drawRect(0, y, 1, 1);
                    fg.drawRect(d.width - 1, y, 1, 1);
                    y += 2;
                }
                fg.endFill();
            }
            root.addChild(frame);
        }
    }

    function picture(file:String, x:Float, y:Float):Loader {
        var loader = new Loader();
        loader.x = x;
        loader.y = y;
        loader.contentLoaderInfo.addEventListener(IOErrorEvent.IO_ERROR, function(_) {});
        loader.load(new URLRequest(Server.fileAddress(base, file)));
        return loader;
    }

    function drawLabel(l:LabelDesign):Void {
        var t = Ui.label(l.text, fmt(l.look));
        // A text field keeps a 2-pixel gutter around its text; the canvas
        // draws the text at the label's corner.
        t.x = l.x - 2;
        t.y = l.y - 2;
        t.alpha = l.alpha / 100;
        root.addChild(t);
    }

    function fmt(look:TextLook) {
        return Ui.format(look.font == "" ? "_sans" : look.font, look.size, look.color, look.bold, look.italic);
    }

    function framedBox(b:BoxDesign):Sprite {
        var s = new Sprite();
        s.x = b.x;
        s.y = b.y;
        s.alpha = b.alpha / 100;
        Ui.boxFrame(s.graphics, b.w, b.h, b.bg);
        root.addChild(s);
        return s;
    }

    function drawChatBox():Void {
        var b = design.chat;
        var s = framedBox(b);
        chatBox = Ui.transcript(fmt(b.look), b.w - 6, b.h - 5);
        chatBox.x = 3;
        chatBox.y = 3;
        s.addChild(chatBox);
        if (b.text != "")
            say(b.text);
    }

    function drawInputBox():Void {
        var b = design.input;
        var s = framedBox(b);
        inputBox = Ui.input(fmt(b.look), b.w - 6, b.h - 4);
        inputBox.x = 3;
        inputBox.y = Math.max(2, (b.h - inputBox.height) / 2);
        if (b.maxChars > 0)
            inputBox.maxChars = b.maxChars;
        inputBox.text = b.text;
        Ui.fit(inputBox);
        inputBox.addEventListener(MouseEvent.MOUSE_DOWN, function(_) {
            // The initial text is a hint: it goes away when the visitor starts.
            if (inputUntouched && b.text != "" && inputBox.text == b.text)
                inputBox.text = "";
            inputUntouched = false;
        });
        inputBox.addEventListener(KeyboardEvent.KEY_DOWN, function(e:KeyboardEvent) {
            if (e.keyCode == 13)
                send();
        });
        s.addChild(inputBox);
    }

    function drawSendButton():Void {
        var b = design.button;
        var button:Sprite;
        if (design.buttonImage != "") {
            button = new Sprite();
            button.buttonMode = true;
            button.useHandCursor = true;
            button.addChild(picture(design.buttonImage, 0, 0));
        } else {
            // The face in the designer's button grey: the canvas does not
            // show the button's background colour, so neither does the chat.
            button = new CaptionButton(b.text, fmt(b.look), b.w, b.h);
        }
        button.x = b.x;
        button.y = b.y;
        button.alpha = b.alpha / 100;
        button.addEventListener(MouseEvent.CLICK, function(_) send());
        root.addChild(button);
        if (design.buttonSound != "") {
            sendSound = new Sound();
            sendSound.addEventListener(IOErrorEvent.IO_ERROR, function(_) sendSound = null);
            sendSound.load(new URLRequest(Server.fileAddress(base, design.buttonSound)));
        }
    }

    /** A drop-down of ready-made snippets that the visitor adds to the input box. */
    function addPalette(p:PaletteDesign, items:Array<String>):Void {
        items = items.copy();
        var box = new Sprite();
        box.x = p.x;
        box.y = p.y;
        var w = Math.max(p.w, 30);
        var h = Math.max(p.h, 14);
        Ui.boxFrame(box.graphics, w, h, design.input.bg, 1.0, 18);
        Ui.arrow(box.graphics, w - 18, h);
        var look = fmt(design.input.look);
        var title = Ui.label(items[0], look);
        title.x = 4;
        title.y = Math.max(0, (h - title.height) / 2);
        box.addChild(title);
        box.buttonMode = true;
        box.mouseChildren = false;
        root.addChild(box);

        var rowH = 18;
        var list = new Sprite();
        list.visible = false;
        list.graphics.lineStyle(1, Ui.FRAME_GREY);
        list.graphics.beginFill(0xFFFFFF);
        list.graphics.drawRect(0.5, 0.5, w - 1, items.length * rowH);
        list.graphics.endFill();
        for (i in 0...items.length) {
            var row = new Sprite();
            row.y = 1 + i * rowH;
            row.graphics.beginFill(0xFFFFFF, 0.01);
            row.graphics.drawRect(1, 0, w - 2, rowH);
            row.graphics.endFill();
            row.addChild(Ui.label(items[i], look));
            row.getChildAt(0).x = 4;
            row.buttonMode = true;
            row.mouseChildren = false;
            var item = items[i];
            row.addEventListener(MouseEvent.ROLL_OVER, function(_) row.alpha = 0.6);
            row.addEventListener(MouseEvent.ROLL_OUT, function(_) row.alpha = 1);
            row.addEventListener(MouseEvent.CLICK, function(e:MouseEvent) {
                e.stopPropagation();
                list.visible = false;
                addToInput(item);
            });
            list.addChild(row);
        }
        // Open below the box, or above it when the window has no room below.
        list.x = p.x;
        var below = p.y + h;
        list.y = below + items.length * rowH + 2 > design.height ? p.y - items.length * rowH - 2 : below;
        root.addChild(list);
        box.addEventListener(MouseEvent.CLICK, function(e:MouseEvent) {
            e.stopPropagation();
            list.visible = !list.visible;
            root.setChildIndex(list, root.numChildren - 1);
        });
        root.stage.addEventListener(MouseEvent.CLICK, function(_) list.visible = false);
    }

    function addToInput(snippet:String):Void {
        if (inputUntouched && design.input.text != "" && inputBox.text == design.input.text)
            inputBox.text = "";
        inputUntouched = false;
        var t = inputBox.text;
        inputBox.text = t + (t == "" || StringTools.endsWith(t, " ") ? "" : " ") + snippet + " ";
        root.stage.focus = inputBox;
        inputBox.setSelection(inputBox.text.length, inputBox.text.length);
    }

    // ---- talking to the server ---------------------------------------------

    function setStatus(text:String):Void {
        statusLine.text = text;
        Ui.fit(statusLine);
    }

    /**
     * Adds a line to the conversation and keeps the newest line in sight.
     * Messages of the visitor's not sent yet stay below it, last.
     */
    function say(line:String):Void {
        sayMessage(line, 0);
    }

    /** A line; a message of the conversation also goes before the visitor's messages the script stored after it. */
    function sayMessage(line:String, id:Int):Void {
        var at = lines.length;
        for (i in 0...lines.length) {
            var m = lines[i].message;
            if (m != null && (m.state != "sent" || (id > 0 && m.id > id))) {
                at = i;
                break;
            }
        }
        lines.insert(at, {text: line, message: null});
        showLines();
    }

    /** A message the visitor wrote: shown at once, marked "sending…" or "not sent — Retry" (a link) until sent. */
    function showOutgoing(m:Outgoing):Void {
        if (!Lambda.exists(lines, function(l) return l.message == m))
            lines.push({text: "", message: m});
        showLines();
    }

    function showLines():Void {
        var text = "";
        var links:Array<{from:Int, to:Int, sid:String}> = [];
        for (l in lines) {
            text += (text == "" ? "" : "\n");
            if (l.message == null) {
                text += l.text;
                continue;
            }
            text += "You: " + l.message.text;
            if (l.message.state == "sending") {
                text += " sending" + String.fromCharCode(0x2026);
            } else if (l.message.state == "failed") {
                text += " not sent " + String.fromCharCode(0x2014) + " ";
                links.push({from: text.length, to: text.length + 5, sid: l.message.sid});
                text += "Retry";
            }
        }
        chatBox.text = text;
        for (link in links) {
            var f = new TextFormat();
            f.url = "event:" + link.sid;
            f.underline = true;
            chatBox.setTextFormat(f, link.from, link.to);
        }
        Ui.fit(chatBox);
        chatBox.scrollV = chatBox.maxScrollV;
    }

    function send():Void {
        var text = StringTools.trim(inputBox.text);
        if (text == "" || (inputUntouched && text == design.input.text && text != ""))
            return;
        inputUntouched = false;
        inputBox.text = "";
        if (sendSound != null) {
            try {
                sendSound.play();
            } catch (e:Dynamic) {}
        }
        session.send(text);
    }
}
