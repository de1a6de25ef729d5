package;

import js.Browser;

/**
 * The light chat's outbox kept in the browser's local storage, so that a
 * reload (or a crash of the tab) loses nothing the visitor wrote. Each tab
 * keeps a record of its own, "rivu-outbox <script address> <tab>": the
 * conversation its messages belong to and the messages not sent yet, each
 * with its send id. The tab's id lives in the tab's session storage, which a
 * reload keeps, so a reloaded page finds its own record and no other tab's.
 *
 * A record left by a tab that is gone (not written for ORPHAN_MS; a tab
 * writes its record every BEAT_MS while it holds messages) is taken up by
 * the next page of the site that has no conversation of its own, when the
 * record belongs to a conversation: the page takes that conversation up
 * too, so the messages go where they were written, and their send ids keep
 * them from being stored twice there even should the first tab wake again.
 */
class OutboxStore {
    static inline var ORPHAN_MS = 120000;
    static inline var BEAT_MS = 30000;
    /** A record nobody took up is forgotten after this long. */
    static inline var FORGET_MS = 7 * 86400000;

    var prefix:String;
    var name:String;
    var conv = 0;
    var token = "";
    var items:Array<{sid:String, text:String}> = [];
    var beat:haxe.Timer = null;

    public function new(scriptUrl:String) {
        prefix = "rivu-outbox " + scriptUrl + " ";
        name = prefix + tabId();
    }

    /**
     * What this tab kept: its messages, and the conversation they belong
     * to. A page with no conversation of its own (conv 0) and nothing kept
     * takes up the record of a tab that is gone, with its conversation.
     */
    public function load(conv:Int, token:String):{conv:Int, token:String, items:Array<{sid:String, text:String}>} {
        this.conv = conv;
        this.token = token;
        var own = read(name);
        if (own != null) {
            items = own.items;
            if (conv == 0 && own.conv > 0) {
                this.conv = own.conv;
                this.token = own.token;
            }
        }
        var now = Date.now().getTime();
        for (other in otherRecords()) {
            var r = read(other);
            if (r == null || now - r.at > FORGET_MS) {
                remove(other);
            } else if (this.conv == 0 && items.length == 0 && r.conv > 0 && r.items.length > 0 && now - r.at > ORPHAN_MS) {
                this.conv = r.conv;
                this.token = r.token;
                items = r.items;
                remove(other);
            }
        }
        save();
        return {conv: this.conv, token: this.token, items: items.copy()};
    }

    /** The conversation the messages go to now (0: none yet). */
    public function conversation(conv:Int, token:String):Void {
        this.conv = conv;
        this.token = token;
        save();
    }

    /** The messages not sent yet, in the order written. */
    public function messages(kept:Array<{sid:String, text:String}>):Void {
        items = kept;
        save();
    }

    function save():Void {
        if (items.length == 0) {
            remove(name);
        } else {
            try {
                Browser.window.localStorage.setItem(name,
                    haxe.Json.stringify({at: Date.now().getTime(), conv: conv, token: token, items: items}));
            } catch (e:Dynamic) {}
        }
        // Written again now and then while it holds messages, so no other page takes it for a tab that is gone.
        if (items.length > 0 && beat == null) {
            beat = new haxe.Timer(BEAT_MS);
            beat.run = save;
        } else if (items.length == 0 && beat != null) {
            beat.stop();
            beat = null;
        }
    }

    /** A record as kept, checked; null when there is none or it cannot be read. */
    static function read(key:String):{at:Float, conv:Int, token:String, items:Array<{sid:String, text:String}>} {
        try {
            var text = Browser.window.localStorage.getItem(key);
            if (text == null)
                return null;
            var r:Dynamic = haxe.Json.parse(text);
            var list:Array<Dynamic> = Std.isOfType(r.items, Array) ? r.items : [];
            var items = [for (i in list) if (i != null && Std.isOfType(i.sid, String) && Std.isOfType(i.text, String)) {sid: (i.sid : String), text: (i.text : String)}];
            var conv:Int = Std.isOfType(r.conv, Int) ? r.conv : 0;
            var token:String = Std.isOfType(r.token, String) ? r.token : "";
            var at:Float = Std.isOfType(r.at, Float) ? r.at : 0;
            return {at: at, conv: conv, token: token, items: items};
        } catch (e:Dynamic) {
            return null;
        }
    }

    /** The records of the other tabs of this chat. */
    function otherRecords():Array<String> {
        var keys = [];
        try {
            var store = Browser.window.localStorage;
            for (i in 0...store.length) {
                var k = store.key(i);
                if (k != null && StringTools.startsWith(k, prefix) && k != name)
                    keys.push(k);
            }
        } catch (e:Dynamic) {}
        return keys;
    }

    static function remove(key:String):Void {
        try {
            Browser.window.localStorage.removeItem(key);
        } catch (e:Dynamic) {}
    }

    /** This tab's id, made the first time and kept in the tab's session storage. */
    static function tabId():String {
        try {
            var store = Browser.window.sessionStorage;
            var id = store.getItem("rivu-tab");
            if (id == null || !~/^[a-z0-9]{16}$/.match(id)) {
                var bytes:Array<Int> = js.Syntax.code("Array.from(crypto.getRandomValues(new Uint8Array(16)))");
                id = [for (b in bytes) "abcdefghijklmnopqrstuvwxyz0123456789".charAt(b % 36)].join("");
                store.setItem("rivu-tab", id);
            }
            return id;
        } catch (e:Dynamic) {
            return "tab";
        }
    }
}
