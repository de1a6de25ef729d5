package;

/**
 * The desk as a host program drives it: window.RivuDesk. A page that sets
 * window.rivuDeskHost = {script, key, user} before the desk script runs takes
 * up the session of that key (which the host signed in), with no form; so
 * is one that calls RivuDesk.start later. When the script ends the session,
 * the desk tells the host (event "signin", "needed"), which signs in again
 * and hands the new key over with RivuDesk.useSession. Without a key yet the
 * desk waits for one ("Signing in..."), or says why the host's sign-in failed
 * ({..., failed: text}, or RivuDesk.hostFailed later); {script, user, pass}
 * signs in with a password instead. Nothing of it is kept anywhere but in the
 * running page.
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
        var user = config.user == null ? "" : config.user;
        if (config.key != null && config.key != "")
            desk.session.useSession(config.key, user);
        else if (config.pass != null && config.pass != "")
            desk.session.signIn(user, config.pass);
        else if (config.failed != null)
            desk.hostFailed(config.failed, false);
        else if (config.signedOut == true)
            desk.signOutByHost();
        else
            desk.waitForHost();
    }

    /** The host's own sign-in did not work (why, and whether it tries again by itself). */
    public static function hostFailed(text:String, retrying:Bool):Void {
        if (LightDesk.current != null)
            LightDesk.current.hostFailed(text == null ? "" : text, retrying == true);
    }

    /** Takes up the session of a key the host signed in (again). */
    public static function useSession(key:String, user:String):Void {
        if (LightDesk.current != null)
            LightDesk.current.session.useSession(key, user == null ? "" : user);
    }

    /** The host signed out (its own "Sign out", which tells the script): the desk stops and says so. */
    public static function signOut():Void {
        if (LightDesk.current != null)
            LightDesk.current.signOutByHost();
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
