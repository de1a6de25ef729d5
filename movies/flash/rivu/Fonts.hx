package rivu;

import flash.text.Font;

/**
 * The fonts the movies carry inside themselves, so that a chat shows its
 * design's weight and style in any player, whatever fonts the visitor's
 * machine has: a sans-serif, a serif and a fixed-width family, each in four
 * styles, with the characters of Western European and Cyrillic texts. A design's font
 * face is mapped to the nearest of the three families; a text with characters
 * outside the embedded set falls back to the player's own fonts.
 */
class Fonts {
    // Characters carried: printable ASCII, Latin-1, Cyrillic and a few typographic marks.
    static inline var EXTRA = "€‘’“”–—…•";

    static var names:Map<String, Array<String>>;

    /** Registers the sans-serif family, which every movie carries. */
    public static function init():Void {
        if (names != null)
            return;
        names = new Map();
        names.set("sans", register([new SansRegular(), new SansBold(), new SansItalic(), new SansBoldItalic()]));
    }

    /** Registers a further family ("serif" or "mono"): regular, bold, italic, bold italic. */
    public static function addFamily(key:String, fonts:Array<Font>):Void {
        init();
        names.set(key, register(fonts));
    }

    static function register(fonts:Array<Font>):Array<String> {
        var list = [];
        for (f in fonts) {
            Font.registerFont(Type.getClass(f));
            list.push(f.fontName);
        }
        return list;
    }

    /** The embedded font for a design's face, weight and style. */
    public static function face(name:String, bold:Bool, italic:Bool):String {
        init();
        var n = name == null ? "" : name.toLowerCase();
        var family = "sans";
        if (n.indexOf("courier") >= 0 || n.indexOf("mono") >= 0 || n.indexOf("console") >= 0 || n == "_typewriter")
            family = "mono";
        else if ((n.indexOf("times") >= 0 || n.indexOf("serif") >= 0 || n.indexOf("georgia") >= 0
            || n.indexOf("garamond") >= 0 || n.indexOf("roman") >= 0 || n == "_serif")
            && n.indexOf("sans") < 0)
            family = "serif";
        var list = names.exists(family) ? names.get(family) : names.get("sans");
        return list[(bold ? 1 : 0) + (italic ? 2 : 0)];
    }

    /** Whether the embedded fonts hold every character of a text. */
    public static function covers(text:String):Bool {
        for (i in 0...text.length) {
            var c = StringTools.fastCodeAt(text, i);
            if ((c >= 32 && c <= 126) || (c >= 161 && c <= 255) || (c >= 0x400 && c <= 0x45F) || c == 10 || c == 13
                || c == 9)
                continue;
            if (EXTRA.indexOf(String.fromCharCode(c)) < 0)
                return false;
        }
        return true;
    }
}

@:font("/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf", " -~¡-ÿЀ-џ€‘’“”–—…•")
class SansRegular extends Font {}

@:font("/usr/share/fonts/truetype/liberation/LiberationSans-Bold.ttf", " -~¡-ÿЀ-џ€‘’“”–—…•")
class SansBold extends Font {}

@:font("/usr/share/fonts/truetype/liberation/LiberationSans-Italic.ttf", " -~¡-ÿЀ-џ€‘’“”–—…•")
class SansItalic extends Font {}

@:font("/usr/share/fonts/truetype/liberation/LiberationSans-BoldItalic.ttf", " -~¡-ÿЀ-џ€‘’“”–—…•")
class SansBoldItalic extends Font {}

