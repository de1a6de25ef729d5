package;

import js.html.Element;
import rivu.DeskSession;

/**
 * The devices the operator signed in from, the last used first: what each is
 * (the name a desk gave it, or its browser), when it was last used and from
 * which address, this desk's own marked. "Forget" signs a device out and
 * takes its token: it then signs in like any stranger's browser, held by
 * everybody's failed logins. Everything is shown as text.
 */
class DeskDevices {
    public var list(default, null):Element;

    var session:DeskSession;
    var announce:String->Void;

    /** Builds the list into panel. */
    public function new(panel:Element, session:DeskSession, announce:String->Void) {
        this.session = session;
        this.announce = announce;
        panel.appendChild(DeskDom.el("p", "rd-hint",
            "Devices that signed in before are let in whatever others try; forget one you no longer use or trust."));
        list = DeskDom.el("ul", "rd-list");
        list.setAttribute("aria-label", "Devices signed in");
        panel.appendChild(list);
    }

    /** Asks the script for the list again. */
    public function load():Void {
        session.devices(show);
    }

    function show(r:Dynamic):Void {
        DeskDom.clear(list);
        var devices:Array<Dynamic> = r.devices;
        for (d in devices) {
            var id:Int = d.id;
            var label:String = d.label != "" ? d.label : "A browser";
            var li = DeskDom.el("li", "rd-blockrow");
            li.setAttribute("data-device", Std.string(id));
            var what = label + (d.current == true ? " (this desk)" : "") + " - last used " + DeskText.when(d.lastUsed)
                + (d.lastAddr != "" ? " from " + d.lastAddr : "");
            li.appendChild(DeskDom.el("span", null, what));
            var forget = DeskDom.button("Forget");
            forget.setAttribute("aria-label", "Forget " + label + (d.current == true ? " (this desk)" : ""));
            forget.addEventListener("click", function(_) session.forgetDevice(id, function(next:Dynamic) {
                announce(label + " is forgotten and signed out.");
                show(next);
            }));
            li.appendChild(forget);
            list.appendChild(li);
        }
        if (devices.length == 0)
            list.appendChild(DeskDom.el("li", "rd-empty", "No device is kept."));
    }
}
