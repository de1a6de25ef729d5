package;

import js.Browser;

/**
 * Chats as text files: the transcript of one chat and all the chats of a
 * visitor, written the same way (a few lines about the chat, then one line a
 * message: "[2024-05-01 14:05] Visitor Ann: text", its later lines indented),
 * with Windows line ends so every editor shows them.
 *
 * Saving goes to the page that hosts the desk when it offers
 * window.rivuSaveText(name, text) (the program shows its own Save dialog);
 * otherwise the browser downloads the file.
 */
class DeskText {
    static inline var EOL = "\r\n";

    /** Saves text under the file name given; says how it went. */
    public static function save(name:String, text:String):String {
        var hook:Dynamic = untyped window.rivuSaveText;
        if (js.Syntax.typeof(hook) == "function") {
            try {
                hook(name, text);
                return "Handed " + name + " to the program to save.";
            } catch (e:Dynamic) {
                return "The program could not save " + name + ".";
            }
        }
        var doc = Browser.document;
        var blob = new js.html.Blob([text], {type: "text/plain;charset=utf-8"});
        var url = js.html.URL.createObjectURL(blob);
        var a = doc.createAnchorElement();
        a.href = url;
        a.download = name;
        a.hidden = true;
        doc.body.appendChild(a);
        a.click();
        a.remove();
        haxe.Timer.delay(function() js.html.URL.revokeObjectURL(url), 60000);
        return "Downloaded " + name + ".";
    }

    /**
     * One chat: its lines about the chat (`about`: label and value pairs,
     * empty values left out), then its messages ({from, text, time}).
     */
    public static function chat(title:String, about:Array<Array<String>>, messages:Array<Dynamic>, visitor:String):String {
        var lines = [title];
        for (a in about)
            if (a[1] != null && a[1] != "")
                lines.push(a[0] + ": " + a[1]);
        lines.push("");
        for (m in messages) {
            var who = m.from == "operator" ? "Operator" : "Visitor" + (visitor != null && visitor != "" ? " " + visitor : "");
            var text:String = m.text;
            lines.push("[" + when(m.time) + "] " + who + ": " + text.split("\n").join(EOL + "    "));
        }
        return lines.join(EOL) + EOL;
    }

    /** What the script's export gives of a visitor, as one file. */
    public static function visitorChats(r:Dynamic, now:Float):String {
        var chats:Array<Dynamic> = r.chats;
        var parts = [
            "Chats of one visitor, saved " + when(now) + EOL
            + (chats.length > 0 && chats[0].visitorId != "" ? "Visitor id: " + chats[0].visitorId + EOL : "")
            + (chats.length == 1 ? "1 chat" : chats.length + " chats") + EOL
        ];
        for (c in chats)
            parts.push(chat("Chat " + c.conv + (c.visitor != "" ? " with " + c.visitor : ""), [
                ["Started", when(c.started)],
                ["Last message", when(c.last)],
                ["State", c.state == "closed" ? "closed" : "going on"],
                ["Address", c.addr],
                ["Page", page(c.title, c.page)],
                ["Came from", c.referrer],
                ["Language", c.language],
                ["Time zone", c.timezone]
            ], c.messages, c.visitor));
        return parts.join(EOL + "----" + EOL + EOL);
    }

    /** A page as the desk shows it: its title and its address. */
    public static function page(title:String, url:String):String {
        if (url == null || url == "")
            return title == null ? "" : title;
        return title != null && title != "" ? title + " - " + url : url;
    }

    /** A unix time as the operator's local "YYYY-MM-DD HH:MM". */
    public static function when(seconds:Float):String {
        var d = Date.fromTime(seconds * 1000);
        function two(n:Int) return StringTools.lpad(Std.string(n), "0", 2);
        return d.getFullYear() + "-" + two(d.getMonth() + 1) + "-" + two(d.getDate()) + " " + two(d.getHours()) + ":"
            + two(d.getMinutes());
    }

    /** A file name: the words given, with the day, made of letters, digits and "-" only. */
    public static function fileName(words:String, seconds:Float):String {
        var day = when(seconds).substr(0, 10);
        return ~/[^A-Za-z0-9-]+/g.replace(words + "-" + day, "-") + ".txt";
    }
}
