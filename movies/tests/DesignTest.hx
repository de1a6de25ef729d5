package;

import rivu.Design;

/**
 * Tests of the chat file reader the chat movie and the light chat share, run
 * on Haxe's interpreter:
 *   haxe -cp movies/shared -cp movies/tests --run DesignTest
 * Each case is a small chat file and what the movie must make of it.
 */
class DesignTest {
    static var passed = 0;
    static var failed = 0;

    static function check(what:String, expected:Dynamic, actual:Dynamic) {
        if (Std.string(expected) == Std.string(actual)) {
            passed++;
        } else {
            failed++;
            Sys.println('FAIL $what: expected $expected, got $actual');
        }
    }

    static function chat(rootAttrs:String, children:String = ""):String {
        var lines = ['<?xml version="1.0"?>', '', '<marrowindchat'];
        // One attribute a line, as the designer writes them.
        var attrs = ~/"\s+(?=[a-zA-Z]+=")/g.replace(StringTools.trim(rootAttrs), '"\n');
        for (a in attrs.split("\n"))
            if (a != "")
                lines.push("  " + a);
        lines.push(">");
        lines.push("");
        lines.push(children);
        lines.push("</marrowindchat>");
        return lines.join("\r\n");
    }

    static function main() {
        // Background kinds: each true value clears the others in the order
        // solid, picture, gradient, so the last of that order wins.
        for (c in [
            {attrs: 'bkdobk="true" bkdoimg="true" bkdogradient="true"', kind: "gradient"},
            {attrs: 'bkdobk="true" bkdoimg="true" bkdogradient="false"', kind: "image"},
            {attrs: 'bkdobk="TRUE" bkdoimg="yes"', kind: "solid"},
            {attrs: 'bkdogradient="false"', kind: "none"},
        ]) {
            var d = Design.parse(chat(c.attrs));
            var kind = d.gradient ? "gradient" : d.image ? "image" : d.solid ? "solid" : "none";
            check('background of ${c.attrs}', c.kind, kind);
        }

        // Size: the file's height counts the status strip of 16 pixels.
        var d = Design.parse(chat('mainwidth="420" mainheight="346"'));
        check("width", 420, d.width);
        check("height", 330, d.height);
        d = Design.parse(chat('mainwidth="wide"'));
        check("width default", 400, d.width);
        check("height default", 284, d.height);

        // Colours, numbers and the boxes' shared font size.
        d = Design.parse(chat('bkfillclr="0xC00000" bkgradclr="0x00FF7F" cfbkcolor="0xFFFFF0" tfmaxchar="40" '
            + 'cffntweight="bold" cffntstyle="Italic" btnfntsize="14" lblfntSize="12" bkgradangle="-15"'));
        check("fill colour", 0xC00000, d.fillColor);
        check("gradient colour", 0x00FF7F, d.gradColor);
        check("chat box background", 0xFFFFF0, d.chat.bg);
        check("input box maximum", 40, d.input.maxChars);
        check("chat box maximum default", 255, d.chat.maxChars);
        check("bold is the exact word", true, d.chat.look.bold);
        check("italic is the exact word", false, d.chat.look.italic);
        check("button font size", 14, d.button.look.size);
        check("box font size from the root", 12, d.chat.look.size);
        check("negative angle", -15, d.gradAngle);
        check("absent colour keeps the default", 0x808080, Design.parse(chat("")).gradColor);

        // Texts escaped once more than XML needs are decoded once more; the
        // others are taken as the XML parser delivers them.
        d = Design.parse(chat('welcomemsg="Hi &amp; welcome &lt;friend&gt;!" unmessage="Away &amp;lt;3" '
            + 'bkimg="a&amp;b.png"',
            '<label \r\n  lbltext="Tea &amp;amp; cake"\r\n  lblfntsize="20"\r\n></label>\r\n'));
        check("welcome", "Hi & welcome <friend>!", d.welcome);
        check("unavailable decoded twice", "Away <3", d.unavailable);
        check("label decoded twice", "Tea & cake", d.labels[0].text);
        check("picture name decoded once", "a&b.png", d.bgImage);

        // Line breaks written as character references come back as lines.
        d = Design.parse(chat('welcomemsg="Hello!&#13;&#10;Ask us." unmessage="Away.&#10;Back&#13;soon."',
            '<label lbltext="two&#13;&#10;lines" lblfntsize="10"></label>'));
        check("welcome lines", "Hello!\nAsk us.", d.welcome);
        check("unavailable lines", "Away.\nBack\nsoon.", d.unavailable);
        check("label lines", "two\nlines", d.labels[0].text);

        // Child elements: labels and pictures in order, one palette of each kind.
        d = Design.parse(chat("", '<label lblx="5" lbly="6" lbltext="one" lblfntsize="9"></label>'
            + '<image x="1" y="2" path="p.png"></image><comment/>'
            + '<imodicons x="1" y="1" w="10" h="10"></imodicons><imodicons x="7" y="8" w="90" h="24"></imodicons>'
            + '<label lbltext="two" lblfntsize="11"></label>'));
        check("labels in order", "one,two", [for (l in d.labels) l.text].join(","));
        check("label position", "5,6", d.labels[0].x + "," + d.labels[0].y);
        check("label box as measured, none when missing", "0,0", d.labels[1].w + "," + d.labels[1].h);
        check("label alpha default", 100, d.labels[1].alpha);
        check("picture", "p.png@1,2", d.pictures[0].file + "@" + d.pictures[0].x + "," + d.pictures[0].y);
        check("the second emoticon palette wins", "7,8,90,24",
            [d.emoticons.x, d.emoticons.y, d.emoticons.w, d.emoticons.h].join(","));
        check("no acronym palette", null, d.acronyms);
        // Back to front in file order; the moved palette keeps its first place.
        check("stacking order", "label one,picture,emoticons 7,label two", [for (i in d.items) switch (i) {
            case LabelItem(l): "label " + l.text;
            case PictureItem(_): "picture";
            case EmoticonsItem(p): "emoticons " + p.x;
            case AcronymsItem(_): "acronyms";
        }].join(","));

        // Only a root named exactly marrowindchat is a chat.
        check("root name in other case", null, Design.parse('<?xml version="1.0"?>\r\n<MarrowindChat mainwidth="10"></MarrowindChat>'));

        Sys.println('$passed passed, $failed failed');
        Sys.exit(failed == 0 ? 0 : 1);
    }
}
