package rivu;

import flash.display.Graphics;
import flash.display.Sprite;
import flash.events.MouseEvent;
import flash.text.TextField;
import flash.text.TextFieldAutoSize;
import flash.text.TextFieldType;
import flash.text.TextFormat;

/** Drawing helpers shared by the chat window and the operator console. */
class Ui {
    // The colours of the designer's box frames, so that a box looks in the
    // browser as it does on the canvas.
    public static inline var FRAME_GREY = 0x999991;
    public static inline var LIGHT_FRAME = 0xDDDDD5;
    public static inline var BOTTOM_SHADE = 0xEEEEEE;
    public static inline var TOP_SHADE = 0xCCCCC4;
    public static inline var TOP_LINE = 0x77776F;

    /** The look of a text, in the embedded font nearest to the face asked for. */
    public static function format(font:String, size:Int, color:Int, bold:Bool, italic:Bool):TextFormat {
        var f = new TextFormat(Fonts.face(font, bold, italic), size, color, bold, italic);
        f.leftMargin = 0;
        f.rightMargin = 0;
        return f;
    }

    /** A text that only shows something; sized to its text when autoSize is set. */
    public static function label(text:String, fmt:TextFormat, autoSize:Bool = true):TextField {
        var t = new TextField();
        t.defaultTextFormat = fmt;
        t.selectable = false;
        t.multiline = text.indexOf("\n") >= 0;
        if (autoSize)
            t.autoSize = TextFieldAutoSize.LEFT;
        t.text = text;
        fit(t);
        return t;
    }

    /** Draws a text with the embedded fonts while they hold all of its
        characters, and with the player's own fonts otherwise. */
    public static function fit(t:TextField):Void {
        var embedded = Fonts.covers(t.text);
        if (t.embedFonts != embedded)
            t.embedFonts = embedded;
    }

    /** A box the user types into. */
    public static function input(fmt:TextFormat, w:Float, h:Float):TextField {
        var t = new TextField();
        t.type = TextFieldType.INPUT;
        t.defaultTextFormat = fmt;
        t.multiline = false;
        t.embedFonts = true;
        t.width = w;
        t.height = h;
        t.addEventListener(flash.events.Event.CHANGE, function(_) fit(t));
        return t;
    }

    /** A box that shows a scrolling conversation. */
    public static function transcript(fmt:TextFormat, w:Float, h:Float):TextField {
        var t = new TextField();
        t.defaultTextFormat = fmt;
        t.multiline = true;
        t.wordWrap = true;
        t.selectable = true;
        t.embedFonts = true;
        t.width = w;
        t.height = h;
        return t;
    }

    /** Fills a box and draws the sunken frame of the designer's boxes; the
        frame stops `right` pixels before the right edge (room for an arrow). */
    public static function boxFrame(g:Graphics, w:Float, h:Float, bg:Int, bgAlpha:Float = 1.0, right:Float = 0):Void {
        g.beginFill(bg, bgAlpha);
        g.drawRect(0, 0, w, h);
        g.endFill();
        var fw = w - right;
        line(g, 0, 0, 1, h, FRAME_GREY);
        line(g, fw - 1, 0, 1, h, FRAME_GREY);
        line(g, 1, 2, 1, h - 3, LIGHT_FRAME);
        line(g, fw - 2, 1, 1, h - 2, LIGHT_FRAME);
        line(g, 1, h - 1, fw - 2, 1, LIGHT_FRAME);
        line(g, 2, h - 2, fw - 4, 1, BOTTOM_SHADE);
        line(g, 1, 1, fw - 3, 1, TOP_SHADE);
        line(g, 1, 0, fw - 2, 1, TOP_LINE);
    }

    static function line(g:Graphics, x:Float, y:Float, w:Float, h:Float, color:Int):Void {
        if (w <= 0 || h <= 0)
            return;
        g.beginFill(color);
        g.drawRect(x, y, w, h);
        g.endFill();
    }

    /** The small drop-down arrow of a palette, in a field 18 pixels wide. */
    public static function arrow(g:Graphics, x:Float, h:Float):Void {
        g.beginFill(0xF0F0EC);
        g.lineStyle(1, FRAME_GREY);
        g.drawRect(x + 0.5, 0.5, 17, h - 1);
        g.endFill();
        g.lineStyle();
        var cy = h / 2;
        g.beginFill(0x44443E);
        g.moveTo(x + 5, cy - 2);
        g.lineTo(x + 13, cy - 2);
        g.lineTo(x + 9, cy + 3);
        g.lineTo(x + 5, cy - 2);
        g.endFill();
    }
}

/** A push button with a caption, drawn like the designer's send button. */
class CaptionButton extends Sprite {
    public var caption(default, null):TextField;

    var w:Float;
    var h:Float;
    var face:Int;

    public function new(text:String, fmt:TextFormat, w:Float, h:Float, face:Int = 0xF8F8F8) {
        super();
        this.w = w;
        this.h = h;
        this.face = face;
        buttonMode = true;
        useHandCursor = true;
        mouseChildren = false;
        caption = Ui.label(text, fmt);
        addChild(caption);
        draw(false);
        addEventListener(MouseEvent.ROLL_OVER, function(_) draw(true));
        addEventListener(MouseEvent.ROLL_OUT, function(_) draw(false));
    }

    public function setText(text:String):Void {
        caption.text = text;
        Ui.fit(caption);
        draw(false);
    }

    function draw(hover:Bool):Void {
        var g = graphics;
        g.clear();
        g.lineStyle(1, Ui.FRAME_GREY);
        g.beginFill(hover ? 0xFFFFFF : 0xFFFFFF);
        g.drawRoundRect(0.5, 0.5, w - 1, h - 1, 8, 8);
        g.endFill();
        g.lineStyle(1, hover ? 0x9DB0CC : Ui.LIGHT_FRAME);
        g.beginFill(face);
        g.drawRoundRect(2.5, 2.5, w - 5, h - 5, 5, 5);
        g.endFill();
        // Centred one pixel right of and below the exact centre, as on the canvas.
        caption.x = Std.int((w - caption.width) / 2) + 1;
        caption.y = Std.int((h - caption.height) / 2) + 1;
    }
}
