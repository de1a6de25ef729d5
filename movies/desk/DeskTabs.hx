package;

import js.html.ButtonElement;
import js.html.Element;
import js.html.KeyboardEvent;

/**
 * The tabs above the lists: one tab and one panel for each list, one panel in
 * sight at a time; the left and right arrows move between the tabs.
 */
class DeskTabs {
    public var bar(default, null):Element;
    /** The name of the panel in sight. */
    public var view(default, null) = "";

    var order:Array<String>;
    var tabs:Map<String, ButtonElement> = new Map();
    var panels:Map<String, Element> = new Map();
    var shown:String->Void;

    /** Tabs for `names` (pairs of a name and the tab's text); `shown(name)` is called when a panel comes in sight. */
    public function new(names:Array<Array<String>>, shown:String->Void) {
        this.shown = shown;
        order = [for (t in names) t[0]];
        bar = DeskDom.el("div", "rd-tabs");
        bar.setAttribute("role", "tablist");
        bar.setAttribute("aria-label", "Lists");
        for (t in names) {
            var b = DeskDom.button(t[1]);
            b.setAttribute("role", "tab");
            b.id = "rd-tab-" + t[0];
            b.setAttribute("aria-controls", "rd-panel-" + t[0]);
            var name = t[0];
            b.addEventListener("click", function(_) show(name));
            bar.appendChild(b);
            tabs.set(t[0], b);
            var p = DeskDom.el("div");
            p.id = "rd-panel-" + t[0];
            p.setAttribute("role", "tabpanel");
            p.setAttribute("aria-labelledby", b.id);
            panels.set(t[0], p);
        }
        bar.addEventListener("keydown", function(e:KeyboardEvent) {
            var i = order.indexOf(view);
            if (e.key == "ArrowRight" || e.key == "ArrowLeft") {
                e.preventDefault();
                var next = order[(i + (e.key == "ArrowRight" ? 1 : order.length - 1)) % order.length];
                show(next);
                tabs.get(next).focus();
            }
        });
    }

    /** The panel of the tab named. */
    public function panel(name:String):Element {
        return panels.get(name);
    }

    /** Puts the panels, filled by now, after the tab bar in `into`. */
    public function attach(into:Element):Void {
        for (name in order) {
            var p = panels.get(name);
            p.className = "rd-panel";
            into.appendChild(p);
        }
    }

    /** Brings the panel named in sight. */
    public function show(name:String):Void {
        view = name;
        for (k in tabs.keys()) {
            tabs.get(k).setAttribute("aria-selected", k == name ? "true" : "false");
            tabs.get(k).tabIndex = k == name ? 0 : -1;
            panels.get(k).hidden = k != name;
        }
        shown(name);
    }

    public function focus(name:String):Void {
        tabs.get(name).focus();
    }
}
