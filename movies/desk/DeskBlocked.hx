package;

import js.html.Element;
import rivu.DeskSession;

/**
 * The addresses refused new chats and messages, each with the visitor it was
 * blocked for, since when, and a button that lifts the block.
 */
class DeskBlocked {
    public var list(default, null):Element;

    var session:DeskSession;
    var announce:String->Void;

    /** Builds the list into panel. */
    public function new(panel:Element, session:DeskSession, announce:String->Void) {
        this.session = session;
        this.announce = announce;
        list = DeskDom.el("ul", "rd-list");
        list.setAttribute("aria-label", "Blocked addresses");
        panel.appendChild(list);
    }

    /** Asks the script for the list again. */
    public function load():Void {
        session.blockedList(function(r:Dynamic) {
            DeskDom.clear(list);
            var blocked:Array<Dynamic> = r.blocked;
            for (b in blocked) {
                var addr:String = b.addr;
                var li = DeskDom.el("li", "rd-blockrow");
                li.appendChild(DeskDom.el("span", null, addr + (b.visitor != "" ? " (" + b.visitor + ")" : "") + ", since "
                    + DeskClock.time(b.since)));
                var un = DeskDom.button("Unblock");
                un.setAttribute("aria-label", "Unblock " + addr);
                un.addEventListener("click", function(_) session.unblock(addr, function() {
                    announce(addr + " is no longer blocked.");
                    load();
                }));
                li.appendChild(un);
                list.appendChild(li);
            }
            if (blocked.length == 0)
                list.appendChild(DeskDom.el("li", "rd-empty", "No address is blocked."));
        });
    }
}
