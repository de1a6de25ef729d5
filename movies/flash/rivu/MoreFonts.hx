package rivu;

import flash.text.Font;

/** The serif and fixed-width families, carried by the chat movie only. */
class MoreFonts {
    public static function register():Void {
        Fonts.addFamily("serif", [new SerifRegular(), new SerifBold(), new SerifItalic(), new SerifBoldItalic()]);
        Fonts.addFamily("mono", [new MonoRegular(), new MonoBold(), new MonoItalic(), new MonoBoldItalic()]);
    }
}

@:font("/usr/share/fonts/truetype/liberation/LiberationSerif-Regular.ttf", " -~¡-ÿЀ-џ€‘’“”–—…•")
class SerifRegular extends Font {}

@:font("/usr/share/fonts/truetype/liberation/LiberationSerif-Bold.ttf", " -~¡-ÿЀ-џ€‘’“”–—…•")
class SerifBold extends Font {}

@:font("/usr/share/fonts/truetype/liberation/LiberationSerif-Italic.ttf", " -~¡-ÿЀ-џ€‘’“”–—…•")
class SerifItalic extends Font {}

@:font("/usr/share/fonts/truetype/liberation/LiberationSerif-BoldItalic.ttf", " -~¡-ÿЀ-џ€‘’“”–—…•")
class SerifBoldItalic extends Font {}

@:font("/usr/share/fonts/truetype/liberation/LiberationMono-Regular.ttf", " -~¡-ÿЀ-џ€‘’“”–—…•")
class MonoRegular extends Font {}

@:font("/usr/share/fonts/truetype/liberation/LiberationMono-Bold.ttf", " -~¡-ÿЀ-џ€‘’“”–—…•")
class MonoBold extends Font {}

@:font("/usr/share/fonts/truetype/liberation/LiberationMono-Italic.ttf", " -~¡-ÿЀ-џ€‘’“”–—…•")
class MonoItalic extends Font {}

@:font("/usr/share/fonts/truetype/liberation/LiberationMono-BoldItalic.ttf", " -~¡-ÿЀ-џ€‘’“”–—…•")
class MonoBoldItalic extends Font {}
