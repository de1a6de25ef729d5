package;

/**
 * The desk as a host program drives it: window.RivuDesk. A page that sets
 * window.rivuDeskHost = {script, user, pass} before the desk script runs is
 * signed in by itself, with no form; so is one that calls RivuDesk.start
 * later. Nothing of the login is kept anywhere but in the running page.
 */
@:expose("RivuDesk")
@:keep
class DeskHost {
    public static function start(config:Dynamic):Void {
        var script = resolve(config.script);
        var desk = LightDesk.current;
        if (desk == null)
            desk = new LightDesk(script, false);
        else
            desk.session.setScript(script, false);
        desk.session.signIn(config.user == null ? "" : config.user, config.pass == null ? "" : config.pass);
    }

    public static function signIn(user:String, pass:String):Void {
        if (LightDesk.current != null)
            LightDesk.current.session.signIn(user, pass);
    }

    public static function setScript(url:String):Void {
        if (LightDesk.current != null)
            LightDesk.current.session.setScript(resolve(url));
    }

    public static function setStatus(status:String):Void {
        if (LightDesk.current != null)
            LightDesk.current.session.setStatus(status);
    }

    /** Tells the operator how something the host did went (a file saved or not). */
    public static function tell(text:String):Void {
        if (LightDesk.current != null)
            LightDesk.current.tell(text == null ? "" : text);
    }

    public static function state():Dynamic {
        return LightDesk.current == null ? null : LightDesk.current.state();
    }

    static function resolve(url:String):String {
        return js.Syntax.code("new URL({0}, document.baseURI).href", url == null ? "" : url);
    }
}
