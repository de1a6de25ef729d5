package rivu;

/** The ready-made snippets of the two palettes, first item shown on the closed palette. */
class Palettes {
    public static var EMOTICONS(default, never) = [":)", ":(", ";)", ":D", ":P", ":O", ":-*", "<3"];
    public static var ACRONYMS(default, never) = ["LOL", "BRB", "BTW", "IMHO", "THX", "NP", "OMG", "TTYL"];
}
