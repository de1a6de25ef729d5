package;

import rivu.Design;

/**
 * Holds the chat file reader of the movie and the light chat and the
 * designer's field tables together: every attribute the designer writes is
 * one the reader looks up, and the other way round, except those listed
 * below with the reason each stands on one side only. Run on Haxe's
 * interpreter with the designer's list ("element<TAB>attribute" a line, as
 * `chatfile fields` prints it):
 *   haxe -cp movies/shared -cp movies/tests --run FieldAgreementTest FIELDS
 * Each attribute the two sides disagree on is named in a line of its own.
 */
class FieldAgreementTest {
    /** Written by the designer, not needed by the chat. */
    static var writtenOnly = [
        "marrowindchat version" => "the file format's version, for the designer's reader",
        "marrowindchat siteurl" => "the site's address, carried from file to file",
        "marrowindchat htmlswf" => "the embed code, kept for the reader's eyes",
        "marrowindchat adminswf" => "the console's embed code, kept for the reader's eyes",
        "marrowindchat chatpath" => "the chat page's address, used by the designer's wizards",
    ];
    /** Looked up by the chat, never written by the designer. */
    static var readOnly = [
        "marrowindchat lblfntSize" => "the boxes' font size, read with its default of 10",
    ];

    static function main() {
        var args = Sys.args();
        if (args.length != 1) {
            Sys.println("usage: FieldAgreementTest FIELDS");
            Sys.exit(2);
        }
        var written = new Map<String, Bool>();
        var byElement = new Map<String, Array<String>>();
        for (line in sys.io.File.getContent(args[0]).split("\n")) {
            var parts = StringTools.trim(line).split("\t");
            if (parts.length != 2)
                continue;
            written[parts[0] + " " + parts[1]] = true;
            if (!byElement.exists(parts[0]))
                byElement[parts[0]] = [];
            byElement[parts[0]].push(parts[1]);
        }
        // A chat with one element of each kind, every attribute the designer
        // writes set, read while the reader says what it looks up.
        var children = "";
        for (element in byElement.keys())
            if (element != "marrowindchat")
                children += '<$element ' + [for (a in byElement[element]) '$a="1"'].join(" ") + '></$element>';
        var root = [for (a in byElement["marrowindchat"]) '$a="1"'].join(" ");
        var read = new Map<String, Bool>();
        Design.attributeRead = function(element, name) read[element + " " + name] = true;
        Design.parse('<?xml version="1.0"?><marrowindchat $root>$children</marrowindchat>');
        Design.attributeRead = null;

        var disagreements = 0;
        for (field in written.keys())
            if (!read.exists(field) && !writtenOnly.exists(field)) {
                Sys.println('FAIL the designer writes "$field" but the chat never reads it');
                disagreements++;
            }
        for (field in read.keys())
            if (!written.exists(field) && !readOnly.exists(field)) {
                Sys.println('FAIL the chat reads "$field" but the designer never writes it');
                disagreements++;
            }
        // The lists of exceptions stay true too: none may hide a field both sides know.
        for (field in writtenOnly.keys())
            if (!written.exists(field) || read.exists(field)) {
                Sys.println('FAIL "$field" is listed as written only, which it is not');
                disagreements++;
            }
        for (field in readOnly.keys())
            if (written.exists(field) || !read.exists(field)) {
                Sys.println('FAIL "$field" is listed as read only, which it is not');
                disagreements++;
            }
        var total = Lambda.count(written);
        Sys.println('$total attributes written, ${Lambda.count(read)} read, $disagreements disagreements');
        Sys.exit(disagreements == 0 && total > 0 ? 0 : 1);
    }
}
