package;

import js.Browser;
import js.html.ButtonElement;
import js.html.Element;

/**
 * The light desk's building blocks: elements made the same way in every part
 * of the desk, with their text always set as text, never as markup.
 */
class DeskDom {
    public static var ELLIPSIS = String.fromCharCode(0x2026);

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

    /** Sets an element's text only when it changed, so rows drawn again on every poll stay as they are. */
    public static function setText(e:Element, text:String):Void {
        if (e.textContent != text)
            e.textContent = text;
    }

    public static function clear(e:Element):Void {
        while (e.firstChild != null)
            e.removeChild(e.firstChild);
    }

    /** A text on one line, cut to at most max characters. */
    public static function oneLine(text:String, max:Int):String {
        var t = ~/\s+/g.replace(text == null ? "" : text, " ");
        return t.length > max ? t.substr(0, max - 3) + "..." : t;
    }
}
