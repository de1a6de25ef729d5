package;

import js.html.Element;

/**
 * What a screen reader hears of the desk: each new visitor and message and
 * the outcome of what the operator did, through one polite live region that
 * keeps the last few lines. The last fifty stay readable for the page that
 * hosts the desk.
 */
class DeskAnnouncer {
    static inline var ANNOUNCED = 6; // announcements kept in the live region

    public var element(default, null):Element;
    /** The latest announcements, the oldest first. */
    public var said(default, null):Array<String> = [];

    public function new() {
        element = DeskDom.el("div", "rd-sr");
        element.setAttribute("role", "status");
        element.setAttribute("aria-live", "polite");
        element.setAttribute("aria-label", "Announcements");
        element.setAttribute("data-rivu-announce", "");
    }

    public function say(text:String):Void {
        element.appendChild(DeskDom.el("p", null, text));
        said.push(text);
        while (element.children.length > ANNOUNCED)
            element.removeChild(element.firstChild);
        if (said.length > 50)
            said.shift();
    }
}
