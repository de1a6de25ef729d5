package rivu;

/** The look of one text: font face, size, colour, weight and style. */
typedef TextLook = {
    font:String,
    size:Int,
    color:Int,
    bold:Bool,
    italic:Bool,
}

/** Input box, chat box and send button: position, size, look and texts. */
typedef BoxDesign = {
    x:Int,
    y:Int,
    w:Int,
    h:Int,
    alpha:Int,
    text:String,
    bg:Int,
    look:TextLook,
    maxChars:Int,
}

typedef LabelDesign = {
    x:Int,
    y:Int,
    /** The box the designer measured for the text (0 when the file has none). */
    w:Int,
    h:Int,
    alpha:Int,
    text:String,
    look:TextLook,
}

typedef PictureDesign = {
    x:Int,
    y:Int,
    file:String,
}

typedef PaletteDesign = {
    x:Int,
    y:Int,
    w:Int,
    h:Int,
}

/** A component that lies on the fixed boxes, in the order of the chat file. */
enum DesignItem {
    LabelItem(l:LabelDesign);
    PictureItem(p:PictureDesign);
    EmoticonsItem(p:PaletteDesign);
    AcronymsItem(p:PaletteDesign);
}

/**
 * A chat design as the chat file describes it: the window's size and
 * background, the three fixed boxes, and the labels, pictures and palettes
 * placed on it. Reading follows the designer's own reader, so that a chat
 * looks in the browser the way it looked on the canvas: the same defaults,
 * the same precedence of the background kinds, and the same texts decoded a
 * second time.
 */
class Design {
    public var width = 400;
    public var height = 284;
    public var solid = false;
    public var gradient = false;
    public var image = false;
    public var fillColor = 0xFFFFFF;
    public var fillAlpha = 100;
    public var gradColor = 0x808080;
    public var gradAlpha = 100;
    public var gradAngle = 70;
    public var bgImage = "";
    public var border = false;
    public var borderSolid = false;
    public var borderColor = 0x000000;
    public var phpPath = "";
    public var welcome = "";
    public var unavailable = "";
    public var input:BoxDesign;
    public var chat:BoxDesign;
    public var button:BoxDesign;
    public var buttonImage = "";
    public var buttonSound = "";
    public var labels:Array<LabelDesign> = [];
    public var pictures:Array<PictureDesign> = [];
    public var emoticons:PaletteDesign = null;
    public var acronyms:PaletteDesign = null;
    /**
     * Labels, pictures and palettes from back to front: the three fixed boxes
     * lie behind all of them (input box, chat box, send button), and each
     * later one lies in front of the ones before, as on the designer's canvas.
     */
    public var items:Array<DesignItem> = [];

    function new() {}

    /** Reads a chat file's text; null when it holds no chat. */
    public static function parse(text:String):Design {
        var doc = Xml.parse(text);
        for (node in doc.elements()) {
            if (node.nodeName == "marrowindchat") {
                var d = new Design();
                d.read(node);
                return d;
            }
        }
        return null;
    }

    function read(root:Xml):Void {
        for (child in root.elements()) {
            switch (child.nodeName) {
                case "label":
                    labels.push({
                        x: int(child, "lblx", 0),
                        y: int(child, "lbly", 0),
                        w: int(child, "lblw", 0),
                        h: int(child, "lblh", 0),
                        alpha: int(child, "lblalpha", 100),
                        text: lines(unescaped(child, "lbltext")),
                        look: {
                            font: unescaped(child, "lblfntname"),
                            size: int(child, "lblfntsize", 10),
                            color: color(child, "lblfontcolor", 0x000000),
                            bold: unescaped(child, "lblfntweight") == "bold",
                            italic: unescaped(child, "lblfntstyle") == "italic",
                        }
                    });
                    items.push(LabelItem(labels[labels.length - 1]));
                case "image":
                    pictures.push({x: int(child, "x", 0), y: int(child, "y", 0), file: unescaped(child, "path")});
                    items.push(PictureItem(pictures[pictures.length - 1]));
                case "imodicons":
                    // A second palette of a kind moves the first one: the
                    // designer keeps one of each, where it was first placed.
                    if (emoticons == null)
                        items.push(EmoticonsItem(emoticons = palette(child)));
                    else
                        place(emoticons, child);
                case "texticons":
                    if (acronyms == null)
                        items.push(AcronymsItem(acronyms = palette(child)));
                    else
                        place(acronyms, child);
                default:
            }
        }

        width = int(root, "mainwidth", 400);
        height = int(root, "mainheight", 300) - 16;
        // Each background kind set true clears the others, in the order solid,
        // picture, gradient: a file that sets several ends with the last.
        setBackground(flag(root, "bkdobk"), 0);
        setBackground(flag(root, "bkdoimg"), 1);
        border = flag(root, "bkdobdr");
        borderSolid = flag(root, "bkbdrsolid");
        borderColor = color(root, "bkbdrcolor", borderColor);
        bgImage = attr(root, "bkimg");
        setBackground(flag(root, "bkdogradient"), 2);
        fillColor = color(root, "bkfillclr", fillColor);
        gradColor = color(root, "bkgradclr", gradColor);
        fillAlpha = int(root, "bkfillalpha", 100);
        gradAlpha = int(root, "bkgradalpha", 100);
        gradAngle = int(root, "bkgradangle", 70);
        phpPath = unescaped(root, "phppath");
        welcome = lines(unescaped(root, "welcomemsg"));
        unavailable = lines(unescaped(root, "unmessage"));

        var boxFont = int(root, "lblfntSize", 10);
        input = box(root, "tf", boxFont);
        chat = box(root, "cf", boxFont);
        button = {
            x: int(root, "btnx", 0),
            y: int(root, "btny", 0),
            w: int(root, "btnw", 0),
            h: int(root, "btnh", 0),
            alpha: int(root, "btnalpha", 100),
            text: unescaped(root, "btninittext"),
            bg: color(root, "btnbkcolor", 0xFFFFFF),
            look: look(root, "btn", int(root, "btnfntsize", 10)),
            maxChars: 0,
        };
        buttonImage = attr(root, "btnimage");
        buttonSound = attr(root, "sound");
    }

    function setBackground(on:Bool, kind:Int):Void {
        if (kind == 0)
            solid = on;
        if (kind == 1)
            image = on;
        if (kind == 2)
            gradient = on;
        if (on) {
            solid = kind == 0;
            image = kind == 1;
            gradient = kind == 2;
        }
    }

    static function box(root:Xml, p:String, fontSize:Int):BoxDesign {
        return {
            x: int(root, p + "x", 0),
            y: int(root, p + "y", 0),
            w: int(root, p + "w", 0),
            h: int(root, p + "h", 0),
            alpha: int(root, p + "alpha", 100),
            text: unescaped(root, p + "inittext"),
            bg: color(root, p + "bkcolor", 0xFFFFFF),
            look: look(root, p, fontSize),
            maxChars: int(root, p + "maxchar", 255),
        };
    }

    static function look(root:Xml, p:String, size:Int):TextLook {
        return {
            font: unescaped(root, p + "fntname"),
            size: size,
            color: color(root, p + "fontcolor", 0x000000),
            bold: unescaped(root, p + "fntweight") == "bold",
            italic: unescaped(root, p + "fntstyle") == "italic",
        };
    }

    static function palette(node:Xml):PaletteDesign {
        return {x: int(node, "x", 0), y: int(node, "y", 0), w: int(node, "w", 0), h: int(node, "h", 0)};
    }

    static function place(p:PaletteDesign, node:Xml):Void {
        var q = palette(node);
        p.x = q.x;
        p.y = q.y;
        p.w = q.w;
        p.h = q.h;
    }

    /**
     * Told of every attribute the reader looks up, with its element's name:
     * the test that holds this reader and the designer's field tables
     * together lists them. Null in the chats themselves.
     */
    public static var attributeRead:(element:String, name:String) -> Void = null;

    static function attr(node:Xml, name:String):String {
        if (attributeRead != null)
            attributeRead(node.nodeName, name);
        var v = node.get(name);
        return v == null ? "" : v;
    }

    /** Texts the designer escapes once more than XML needs are decoded once more. */
    static function unescaped(node:Xml, name:String):String {
        var v = attr(node, name);
        if (v.indexOf("&") < 0)
            return v;
        v = StringTools.replace(v, "&lt;", "<");
        v = StringTools.replace(v, "&gt;", ">");
        v = StringTools.replace(v, "&apos;", "'");
        v = StringTools.replace(v, "&quot;", "\"");
        return StringTools.replace(v, "&amp;", "&");
    }

    /** Line breaks of a message or label (CR LF from the designer) as the one break a text field shows. */
    static function lines(s:String):String {
        return StringTools.replace(StringTools.replace(s, "\r\n", "\n"), "\r", "\n");
    }

    static function int(node:Xml, name:String, fallback:Int):Int {
        var v = StringTools.trim(attr(node, name));
        if (!~/^-?[0-9]+$/.match(v))
            return fallback;
        var n = Std.parseInt(v);
        return n == null ? fallback : n;
    }

    static function flag(node:Xml, name:String):Bool {
        return attr(node, name).toLowerCase() == "true";
    }

    static function color(node:Xml, name:String, fallback:Int):Int {
        var v = StringTools.trim(attr(node, name));
        if (v == "")
            return fallback;
        if (StringTools.startsWith(v, "0x") || StringTools.startsWith(v, "0X"))
            v = "0x" + v.substr(2);
        else if (StringTools.startsWith(v, "#"))
            v = "0x" + v.substr(1);
        var n = Std.parseInt(v);
        return n == null ? fallback : n & 0xFFFFFF;
    }
}
