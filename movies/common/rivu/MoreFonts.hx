package rivu;

import flash.text.Font;

/** The serif and fixed-width families, carried by the chat movie only. */
class MoreFonts {
    public static function register():Void {
        Fonts.addFamily("serif", [new SerifRegular(), new SerifBold(), new SerifItalic(), new SerifBoldItalic()]);
        Fonts.addFamily("mono", [new MonoRegular(), new MonoBold(), new MonoItalic(), new MonoBoldItalic()]);
    }
}

@:font("/usr/share/fonts/truetype/liberation/LiberationSerif-Regular.ttf", " -~¡-ÿ€‘’“”–—…•")
class SerifRegular extends Font {}

@:font("/usr/share/fonts/truetype/liberation/LiberationSerif-Bold.ttf", " -~¡-ÿ€‘’“”–—…•")
class SerifBold extends Font {}

@:font("/usr/share/fonts/truetype/liberation/LiberationSerif-Italic.ttf", " -~¡-ÿ€‘’“”–—…•")
class SerifItalic extends Font {}

@:font("/usr/share/fonts/truetype/liberation/LiberationSerif-BoldItalic.ttf", " -~¡-ÿ€‘’“”–—…•")
class SerifBoldItalic extends Font {}

@:font("/usr/share/fonts/truetype/liberation/LiberationMono-Regular.ttf", " -~¡-ÿ€‘’“”–—…•")
class MonoRegular extends Font {}

@:font("/usr/share/fonts/truetype/liberation/LiberationMono-Bold.ttf", " -~¡-ÿ€‘’“”–—…•")
class MonoBold extends Font {}

@:font("/usr/share/fonts/truetype/liberation/LiberationMono-Italic.ttf", " -~¡-ÿ€‘’“”–—…•")
class MonoItalic extends Font {}

@:font("/usr/share/fonts/truetype/liberation/LiberationMono-BoldItalic.ttf", " -~¡-ÿ€‘’“”–—…•")
class MonoBoldItalic extends Font {}
