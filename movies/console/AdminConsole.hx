package;

import flash.display.MovieClip;
import flash.display.Shape;
import flash.display.Sprite;
import flash.display.StageAlign;
import flash.display.StageScaleMode;
import flash.events.KeyboardEvent;
import flash.events.MouseEvent;
import flash.external.ExternalInterface;
import flash.text.TextField;
import rivu.DeskSession;
import rivu.Server;
import rivu.Ui;

/**
 * The operator console, 550 by 400. It takes the script's address and the
 * operator's login from its movie variables (phppath, phpuser, phppass), logs
 * in by itself and then polls the script, which keeps the operator present
 * for the visitors while the console runs. Waiting conversations are listed
 * on the left; the selected one is shown on the right, where the operator
 * answers or closes it. The talking to the script is the light desk's
 * (rivu.DeskSession); this movie only draws.
 */
class AdminConsole {
    static inline var W = 550;
    static inline var H = 400;
    static inline var LIST_W = 170;
    static inline var ROW_H = 40;
    static inline var MAX_ROWS = 7;

    var root:MovieClip;
    var session:DeskSession;
    var user:String;

    var statusLine:TextField;
    var listArea:Sprite;
    var emptyNote:TextField;
    var transcript:TextField;
    var heading:TextField;
    var answerBox:TextField;
    var sendButton:CaptionButton;
    var closeButton:CaptionButton;

    var conversations:Array<Dynamic> = [];
    var selected = 0;
    var rowTexts:Array<String> = [];
    var firstRow = 0;  // the list scrolls when more visitors wait than it shows
    var pages = 1;  // the server hands the list out in pages, waiting visitors first
    var waiting = 0;
    var awayNote = "";  // shown until a conversation is picked
    var pager:Sprite;

    static function main() {
        new AdminConsole(flash.Lib.current);
    }

    function new(root:MovieClip) {
        this.root = root;
        root.stage.scaleMode = StageScaleMode.NO_SCALE;
        root.stage.align = StageAlign.TOP_LEFT;
        var params:Dynamic = root.loaderInfo.parameters;
        var phppath = param(params, "phppath");
        user = param(params, "phpuser");
        var pass = param(params, "phppass");
        build();
        if (ExternalInterface.available) {
            try {
                ExternalInterface.addCallback("rivuConsoleText", consoleText);
            } catch (e:Dynamic) {}
        }
        if (phppath == "") {
            setStatus("No chat server address was given to the console.");
            return;
        }
        session = new DeskSession(Server.resolve(Server.stripQuery(root.loaderInfo.url), phppath));
        session.onSigningIn = function(retryMs) if (retryMs == 0) setStatus("Logging in...");
        session.onSignIn = function(ok, text) {
            setStatus(text);
            if (ok)
                showSelected();
        };
        session.onNotice = function(text) {
            awayNote = text;
            showSelected();
        };
        session.onProblem = setStatus;
        session.onList = listed;
        session.onMessages = messagesCame;
        session.onWaiting = function(n) waiting = n;
        session.onVisitorMessage = function(m:Dynamic) {
            var name = m.visitor != "" ? m.visitor : "Visitor " + m.conv;
            if (m.first == true)
                hostEvent("visitor", name, "");
            hostEvent("message", name, m.text);
        };
        session.signIn(user, pass);
    }

    static function param(params:Dynamic, name:String):String {
        var v = Reflect.field(params, name);
        return v == null ? "" : Std.string(v);
    }

    /** What the console shows, for a page that hosts it (status, list, conversation). */
    function consoleText():String {
        return haxe.Json.stringify({status: statusLine.text, list: rowTexts, heading: heading.text,
            transcript: transcript.text});
    }

    // ---- layout -----------------------------------------------------------

    function build():Void {
        var g = root.graphics;
        g.beginFill(0xE4E6EA);
        g.drawRect(0, 0, W, H);
        g.endFill();
        g.beginFill(0x2F4F7F);
        g.drawRect(0, 0, W, 30);
        g.endFill();

        var title = Ui.label("Rivu Vivo operator console", Ui.format("_sans", 13, 0xFFFFFF, true, false));
        title.x = 10;
        title.y = 6;
        root.addChild(title);
        statusLine = Ui.label("", Ui.format("_sans", 10, 0xDDE6F5, false, false));
        statusLine.y = 8;
        root.addChild(statusLine);
        setStatus("Starting...");

        var listHead = Ui.label("Visitors", Ui.format("_sans", 11, 0x333333, true, false));
        listHead.x = 10;
        listHead.y = 36;
        root.addChild(listHead);
        var listBox = new Shape();
        Ui.boxFrame(listBox.graphics, LIST_W, H - 66, 0xFFFFFF);
        listBox.x = 10;
        listBox.y = 56;
        root.addChild(listBox);
        listArea = new Sprite();
        listArea.x = 12;
        listArea.y = 58;
        root.addChild(listArea);
        pager = new Sprite();
        pager.x = 10 + LIST_W - 40;
        pager.y = H - 10 - 22;
        for (step in [-1, 1]) {
            var b = new Sprite();
            b.x = step < 0 ? 0 : 20;
            b.graphics.lineStyle(1, Ui.FRAME_GREY);
            b.graphics.beginFill(0xF0F0EC);
            b.graphics.drawRect(0.5, 0.5, 17, 17);
            b.graphics.endFill();
            b.graphics.lineStyle();
            b.graphics.beginFill(0x44443E);
            var tip = step < 0 ? 5 : 13;
            var base = step < 0 ? 12 : 6;
            b.graphics.moveTo(4, base);
            b.graphics.lineTo(14, base);
            b.graphics.lineTo(9, tip);
            b.graphics.lineTo(4, base);
            b.graphics.endFill();
            b.buttonMode = true;
            b.addEventListener(MouseEvent.CLICK, function(_) scrollList(step));
            pager.addChild(b);
        }
        pager.visible = false;
        root.addChild(pager);
        listArea.addEventListener(MouseEvent.MOUSE_WHEEL, function(e:MouseEvent) scrollList(e.delta > 0 ? -1 : 1));

        emptyNote = Ui.label("No visitors are waiting.", Ui.format("_sans", 10, 0x888888, false, true));
        emptyNote.x = 18;
        emptyNote.y = 66;
        root.addChild(emptyNote);

        var left = 20 + LIST_W;
        var width = W - left - 10;
        heading = Ui.label("", Ui.format("_sans", 11, 0x333333, true, false));
        heading.x = left;
        heading.y = 36;
        root.addChild(heading);
        var chatFrame = new Sprite();
        chatFrame.x = left;
        chatFrame.y = 56;
        Ui.boxFrame(chatFrame.graphics, width, 250, 0xFFFFFF);
        transcript = Ui.transcript(Ui.format("_sans", 11, 0x111111, false, false), width - 6, 245);
        transcript.x = 3;
        transcript.y = 3;
        chatFrame.addChild(transcript);
        root.addChild(chatFrame);

        var answerFrame = new Sprite();
        answerFrame.x = left;
        answerFrame.y = 316;
        Ui.boxFrame(answerFrame.graphics, width - 70, 24, 0xFFFFFF);
        answerBox = Ui.input(Ui.format("_sans", 11, 0x000000, false, false), width - 76, 20);
        answerBox.x = 3;
        answerBox.y = 2;
        answerBox.maxChars = 2000;
        answerBox.addEventListener(KeyboardEvent.KEY_DOWN, function(e:KeyboardEvent) {
            if (e.keyCode == 13)
                answer();
        });
        answerFrame.addChild(answerBox);
        root.addChild(answerFrame);

        var buttonFont = Ui.format("_sans", 11, 0x000000, true, false);
        sendButton = new CaptionButton("Send", buttonFont, 62, 24);
        sendButton.x = W - 10 - 62;
        sendButton.y = 316;
        sendButton.addEventListener(MouseEvent.CLICK, function(_) answer());
        root.addChild(sendButton);
        closeButton = new CaptionButton("Close chat", Ui.format("_sans", 11, 0x000000, false, false), 90, 24);
        closeButton.x = W - 10 - 90;
        closeButton.y = 350;
        closeButton.addEventListener(MouseEvent.CLICK, function(_) closeSelected());
        root.addChild(closeButton);
        showSelected();
    }

    function setStatus(text:String):Void {
        statusLine.text = text;
        Ui.fit(statusLine);
        statusLine.x = W - 10 - statusLine.width;
    }

    function drawList():Void {
        while (listArea.numChildren > 0)
            listArea.removeChildAt(0);
        rowTexts = [];
        emptyNote.visible = conversations.length == 0;
        var last = conversations.length - MAX_ROWS;
        if (firstRow > last)
            firstRow = last > 0 ? last : 0;
        pager.visible = conversations.length > MAX_ROWS || pages > 1;
        var shown = conversations.length - firstRow < MAX_ROWS ? conversations.length - firstRow : MAX_ROWS;
        for (i in 0...conversations.length) {
            var c:Dynamic = conversations[i];
            var id:Int = c.conv;
            var visitor:String = c.visitor;
            var isWaiting = c.state == "waiting";
            var lastText:String = c.lastText;
            // A message left while nobody was signed in is marked until answered.
            var first = (visitor != "" ? visitor : "Visitor " + id)
                + (c.offline == true ? "  (left a message)" : (isWaiting ? "  (waiting)" : ""));
            rowTexts.push(first + " | " + lastText);
            if (i < firstRow || i >= firstRow + shown)
                continue;
            var row = new Sprite();
            row.y = (i - firstRow) * ROW_H;
            row.graphics.beginFill(id == selected ? 0xCFDDF2 : (isWaiting ? 0xFFF4D6 : 0xFFFFFF));
            row.graphics.drawRect(0, 0, LIST_W - 4, ROW_H - 1);
            row.graphics.endFill();
            row.graphics.beginFill(0xE0E0E0);
            row.graphics.drawRect(0, ROW_H - 1, LIST_W - 4, 1);
            row.graphics.endFill();
            var top = Ui.label(first, Ui.format("_sans", 11, 0x222222, isWaiting, false));
            top.x = 4;
            top.y = 2;
            row.addChild(top);
            var preview = Ui.label(oneLine(lastText, 30), Ui.format("_sans", 10, 0x666666, false, false));
            preview.x = 4;
            preview.y = 19;
            row.addChild(preview);
            row.buttonMode = true;
            row.mouseChildren = false;
            row.addEventListener(MouseEvent.CLICK, function(_) select(id));
            listArea.addChild(row);
        }
    }

    function scrollList(step:Int):Void {
        var last = conversations.length - MAX_ROWS;
        var next = firstRow + step;
        // Past either end of this page, the next or the earlier page.
        var page = session.page;
        if ((next > last && page + 1 < pages) || (next < 0 && page > 0)) {
            firstRow = step > 0 ? 0 : 1000000;
            session.showPage(page + (step > 0 ? 1 : -1));
            return;
        }
        if (next > last)
            next = last;
        if (next < 0)
            next = 0;
        if (next != firstRow) {
            firstRow = next;
            drawList();
        }
    }

    static function oneLine(text:String, max:Int):String {
        var t = StringTools.replace(text == null ? "" : text, "\n", " ");
        return t.length > max ? t.substr(0, max - 1) + "..." : t;
    }

    function select(conv:Int):Void {
        if (conv == selected)
            return;
        selected = conv;
        awayNote = "";
        transcript.text = "";
        drawList();
        showSelected();
        session.select(conv);
        root.stage.focus = answerBox;
    }

    function showSelected():Void {
        var has = selected != 0;
        sendButton.visible = has;
        closeButton.visible = has;
        answerBox.type = has ? flash.text.TextFieldType.INPUT : flash.text.TextFieldType.DYNAMIC;
        if (!has) {
            heading.text = conversations.length > 0 ? "Pick a visitor on the left" : "";
            transcript.text = awayNote;
            return;
        }
        for (c in conversations)
            if (c.conv == selected)
                heading.text = "Chat with " + (c.visitor != "" ? c.visitor : "Visitor " + c.conv);
        Ui.fit(heading);
    }

    // ---- what the session hears ----------------------------------------------

    function listed(r:Dynamic):Void {
        conversations = r.conversations;
        pages = r.pages != null ? r.pages : 1;
        var stillThere = false;
        for (c in conversations)
            if (c.conv == selected)
                stillThere = true;
        if (!stillThere && selected != 0) {
            selected = 0;
            session.select(0);
        }
        setStatus("Signed in as " + user + (waiting > 0 ? " - " + waiting + " waiting" : "")
            + (pages > 1 ? " - page " + (session.page + 1) + " of " + pages : ""));
        drawList();
        showSelected();
    }

    function messagesCame(conv:Int, messages:Array<Dynamic>, r:Dynamic):Void {
        if (conv != selected)
            return;
        for (m in messages) {
            var who = m.from == "operator" ? "You: " : (r.visitor != "" ? r.visitor : "Visitor") + ": ";
            transcript.appendText((transcript.text == "" ? "" : "\n") + who + m.text);
            Ui.fit(transcript);
        }
        transcript.scrollV = transcript.maxScrollV;
    }

    function answer():Void {
        var text = StringTools.trim(answerBox.text);
        if (selected == 0 || text == "" || !session.signedIn())
            return;
        answerBox.text = "";
        session.answer(text, function(ok) {
            if (!ok)
                answerBox.text = text;
        });
    }

    /**
     * Tells the page that hosts the console about visitors who came and
     * messages they wrote (rivuConsoleEvent(kind, name, text), kind "visitor"
     * or "message"), so a program around the page can call the operator.
     */
    static function hostEvent(kind:String, name:String, text:String):Void {
        if (!ExternalInterface.available)
            return;
        try {
            ExternalInterface.call("rivuConsoleEvent", kind, name, text);
        } catch (e:Dynamic) {}
    }

    function closeSelected():Void {
        if (selected == 0 || !session.signedIn())
            return;
        session.close(selected, function(ok) {
            if (ok) {
                selected = 0;
                session.select(0);
            }
        });
    }
}
