/*
 * Unit tests for the program's helper routines: path and file-name text, colour text, XML
 * escaping, attribute reading, folder making and the start-up folder layout. Most tests are
 * data-driven: each _data slot declares columns and adds rows, and Qt Test runs the slot of the
 * same name without "_data" once per row, which fetches that row's values. Errors are checked by
 * catching the ConvertError or IoError that a routine throws and comparing its text. The two
 * start-up tests call resolveProgramFolders on a fresh temporary folder, which rewrites the shared
 * folder values.
 */
#include "errors.h"
#include "numberText.h"
#include "paths.h"
#include "programFolder.h"
#include "startup.h"
#include "xmlText.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// Qt Test runs each private slot as one test function, in declaration order, and feeds each slot
// ending in "_data" as the row source of its partner.
class TestLib : public QObject
{
    Q_OBJECT
private slots:
    void pathRoutines_data();
    void pathRoutines();
    void colors_data();
    void colors();
    void hexToColorRejectsText();
    void escaping_data();
    void escaping();
    void attributeTexts_data();
    void attributeTexts();
    void attributes_data();
    void attributes();
    void ensureFolderAndDeleteFiles();
    void startupResolvesFolders();
    void startupStopsWhenFolderCannotBeMade();
};

// One of the path routines: text in, text out.
using PathRoutine = QString (*)(const QString &);

// Each row: routine, input, expected output.
void TestLib::pathRoutines_data()
{
    // A column of function pointers lets one test body check four different routines, each row
    // choosing which one it calls.
    QTest::addColumn<PathRoutine>("routine");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");
    // The expected result for a bare "C:" follows the platform, so on Unix it is "C:/" and on
    // Windows it is "C:\".
    const QString sep = QDir::separator();
    // An empty path stays empty instead of becoming a root, and a path that already ends in either
    // slash kind gets nothing added.
    QTest::newRow("withFolderSeparator empty") << &withFolderSeparator << ""
                                               << "";
    QTest::newRow("withFolderSeparator C:") << &withFolderSeparator << "C:" << QString("C:" + sep);
    QTest::newRow("withFolderSeparator a/") << &withFolderSeparator << "a/"
                                            << "a/";
    QTest::newRow("withFolderSeparator a\\") << &withFolderSeparator << "a\\"
                                             << "a\\";
    // withWebSlash adds a forward slash whatever the platform, but adds nothing to an empty text
    // or to one that already ends in a backslash.
    QTest::newRow("withWebSlash abc") << &withWebSlash << "abc"
                                      << "abc/";
    QTest::newRow("withWebSlash empty") << &withWebSlash << ""
                                        << "";
    QTest::newRow("withWebSlash ends with backslash") << &withWebSlash << "x\\"
                                                      << "x\\";
    // The cut falls at the first dot of the last path part, whichever slash kind separates the
    // parts: "my.chat.xml" gives "my", and ".hidden" gives an empty name.
    QTest::newRow("fileBaseName two dots") << &fileBaseName << "/home/u/my.chat.xml"
                                           << "my";
    QTest::newRow("fileBaseName backslashes") << &fileBaseName << "C:\\site\\my.chat.xml"
                                              << "my";
    QTest::newRow("fileBaseName leading dot") << &fileBaseName << "/x/.hidden"
                                              << "";
    QTest::newRow("fileBaseName no dot") << &fileBaseName << "/x/readme"
                                         << "readme";
    // Forbidden characters and control characters are removed and the ends are trimmed: "
    // my:chat?  " loses ':', '?' and the outer blanks, giving "mychat", while the inner blank of "
    // in side " stays.
    QTest::newRow("cleanFileName") << &cleanFileName << "  my:chat?  "
                                   << "mychat";
    QTest::newRow("cleanFileName all bad") << &cleanFileName << "a*b/c:d<e>f?g\\h|i"
                                           << "abcdefghi";
    QTest::newRow("cleanFileName control chars") << &cleanFileName << QString("\t\x01 in side \n") << "in side";
    // Unlike cleanFileName, both slash kinds and the drive colon survive; only the other forbidden
    // characters go, and the ends are trimmed.
    QTest::newRow("cleanFolderPath") << &cleanFolderPath << " C:\\My Chats\\ "
                                     << "C:\\My Chats\\";
    QTest::newRow("cleanFolderPath keeps slashes") << &cleanFolderPath << "/srv/w*w<w>?|/"
                                                   << "/srv/www/";
}

void TestLib::pathRoutines()
{
    QFETCH(PathRoutine, routine);
    QFETCH(QString, input);
    QFETCH(QString, expected);
    QCOMPARE(routine(input), expected);
}

void TestLib::colors_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QColor>("color");
    // hexToColor accepts several forms of text, while colorToHex writes one: "0x" followed by six
    // upper-case digits.
    QTest::addColumn<QString>("hex"); // colorToHex of the colour
    QTest::newRow("red") << "0xFF0000" << QColor(255, 0, 0) << "0xFF0000";
    QTest::newRow("black") << "0x000000" << QColor(0, 0, 0) << "0x000000";
    // A decimal number is taken as an integer in 0xRRGGBB order, so 255 fills only the lowest
    // byte, which is blue.
    QTest::newRow("decimal 255 is blue") << "255" << QColor(0, 0, 255) << "0x0000FF";
    QTest::newRow("dollar") << "$00FF00" << QColor(0, 255, 0) << "0x00FF00";
    QTest::newRow("lower-case hex") << "0xabcdef" << QColor(0xab, 0xcd, 0xef) << "0xABCDEF";
    QTest::newRow("leading blanks") << "  0x102030" << QColor(0x10, 0x20, 0x30) << "0x102030";
}

void TestLib::colors()
{
    QFETCH(QString, text);
    QFETCH(QColor, color);
    QFETCH(QString, hex);
    QCOMPARE(hexToColor(text), color);
    QCOMPARE(colorToHex(color), hex);
    // This closes the round trip: a colour written as text reads back as the same QColor.
    QCOMPARE(hexToColor(colorToHex(color)), color);
}

void TestLib::hexToColorRejectsText()
{
    // Each text is a word, a bare prefix, a number with units, an empty text or a non-hex digit;
    // each must throw a ConvertError that quotes it, and returning normally reaches QFAIL.
    for (const QString &bad : {QString("red"), QString("0x"), QString("12px"), QString(""), QString("0xGG")}) {
        try {
            hexToColor(bad);
            QFAIL(qPrintable("accepted " + bad));
        } catch (const ConvertError &e) {
            QCOMPARE(e.text(), QString("'%1' is not a valid integer value").arg(bad));
        }
    }
}

void TestLib::escaping_data()
{
    QTest::addColumn<QString>("plain");
    QTest::addColumn<QString>("escaped");
    QTest::newRow("apostrophe") << "it's"
                                << "it&apos;s";
    QTest::newRow("ampersand") << "a & b"
                               << "a &amp; b";
    QTest::newRow("all five") << "<a href=\"x\">&'"
                              << "&lt;a href=&quot;x&quot;&gt;&amp;&apos;";
    // The ampersand of an entity is escaped like any other, so "&lt;" unescapes back to the
    // literal text "&lt;" and not to "<".
    QTest::newRow("entity text") << "&lt;"
                                 << "&amp;lt;";
    // Characters outside the basic plane, held as surrogate pairs in QString, pass through
    // unchanged in both directions.
    QTest::newRow("outside the basic plane")
        << QString::fromUtf8("smile \xF0\x9F\x98\x80 \xC3\xA9") << QString::fromUtf8("smile \xF0\x9F\x98\x80 \xC3\xA9");
}

void TestLib::escaping()
{
    QFETCH(QString, plain);
    QFETCH(QString, escaped);
    QCOMPARE(xmlEscape(plain), escaped);
    // Unescaping each row's escaped text proves that the two routines undo each other.
    QCOMPARE(xmlUnescape(escaped), plain);
}

// Each row: a text as typed, its attribute value for a field the reader
// unescapes after the parser, for a field it takes as delivered, and the text
// both read back as (characters XML cannot carry are left out).
void TestLib::attributeTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("plain");
    QTest::addColumn<QString>("readBack");
    // A text with none of the five entity names gets a single escape in both forms, because
    // unescaping it once more changes nothing: "& \"c\"" holds no entity name.
    QTest::newRow("no entity, no control: one escape as always") << "a < b & \"c\""
                                                                 << "a &lt; b &amp; &quot;c&quot;"
                                                                 << "a &lt; b &amp; &quot;c&quot;"
                                                                 << "a < b & \"c\"";
    // Typed is escaped twice: the parser turns "&amp;amp;lt;" into "&amp;lt;", and xmlUnescape
    // turns that into "&lt;". Plain is escaped once, so the parser alone gives "&lt;".
    QTest::newRow("entity typed as text") << "&lt;"
                                          << "&amp;amp;lt;"
                                          << "&amp;lt;"
                                          << "&lt;";
    // Once any entity name appears, the typed form escapes every ampersand twice, the lone one
    // included: "&" becomes "&amp;amp;", which the parser and xmlUnescape peel back one layer
    // each.
    QTest::newRow("ampersand entity beside a plain one") << "x &amp; y & z"
                                                         << "x &amp;amp;amp; y &amp;amp; z"
                                                         << "x &amp;amp; y &amp; z"
                                                         << "x &amp; y & z";
    QTest::newRow("all five entity names") << "&amp;&lt;&gt;&apos;&quot;"
                                           << "&amp;amp;amp;&amp;amp;lt;&amp;amp;gt;&amp;amp;apos;&amp;amp;quot;"
                                           << "&amp;amp;&amp;lt;&amp;gt;&amp;apos;&amp;quot;"
                                           << "&amp;&lt;&gt;&apos;&quot;";
    // "&ltx;", "&#10;" and "&amp" without its semicolon are not among the five entity names, so
    // this text counts as entity-free and gets a single escape.
    QTest::newRow("ampersand without entity name") << "&ltx; &#10; &amp"
                                                   << "&amp;ltx; &amp;#10; &amp;amp"
                                                   << "&amp;ltx; &amp;#10; &amp;amp"
                                                   << "&ltx; &#10; &amp";
    // A tab is written as the reference &#9; in both forms, because an attribute parser turns a
    // literal tab into a blank.
    QTest::newRow("tab") << "a\tb"
                         << "a&#9;b"
                         << "a&#9;b"
                         << "a\tb";
    // CR and LF are written as references for the same reason, since attribute normalisation would
    // turn each one into a blank.
    QTest::newRow("line breaks") << "one\r\ntwo\nthree\r"
                                 << "one&#13;&#10;two&#10;three&#13;"
                                 << "one&#13;&#10;two&#10;three&#13;"
                                 << "one\r\ntwo\nthree\r";
    // The tab's reference is not escaped again even when the rest of the text is: "&#9;" comes
    // before the double-escaped "&amp;amp;gt;".
    QTest::newRow("tab beside an entity") << "\t&gt;"
                                          << "&#9;&amp;amp;gt;"
                                          << "&#9;&amp;gt;"
                                          << "\t&gt;";
    // Controls below 0x20, other than tab, CR and LF, are not allowed in XML 1.0, so both forms
    // drop them and the read-back loses them too.
    QTest::newRow("controls XML cannot carry") << QString("a\x01"
                                                          "b\x1F"
                                                          "\x0B\x0C"
                                                          "c")
                                               << "abc"
                                               << "abc"
                                               << "abc";
    // U+FFFF is excluded from XML and a lone surrogate is not a character at all, so both are
    // dropped, while a proper surrogate pair is kept.
    QTest::newRow("U+FFFF and a lone surrogate") << QString("x") + QChar(0xFFFF) + "y" + QChar(0xD800) + "z"
                                                 << "xyz"
                                                 << "xyz"
                                                 << "xyz";
    QTest::newRow("surrogate pair kept") << QString::fromUtf8("\xF0\x9F\x98\x80")
                                         << QString::fromUtf8("\xF0\x9F\x98\x80")
                                         << QString::fromUtf8("\xF0\x9F\x98\x80")
                                         << QString::fromUtf8("\xF0\x9F\x98\x80");
}

void TestLib::attributeTexts()
{
    QFETCH(QString, text);
    QFETCH(QString, typed);
    QFETCH(QString, plain);
    QFETCH(QString, readBack);
    QCOMPARE(xmlTypedText(text), typed);
    QCOMPARE(xmlPlainText(text), plain);
    // Through a real parser, as the chat file reader takes them.
    QDomDocument doc;
    // A real parse shows that both forms are well-formed inside quotes and that the parser's own
    // unescaping is accounted for.
    QVERIFY(doc.setContent("<x t=\"" + xmlTypedText(text) + "\" p=\"" + xmlPlainText(text) + "\"/>"));
    QCOMPARE(xmlUnescape(doc.documentElement().attribute("t")), readBack);
    QCOMPARE(doc.documentElement().attribute("p"), readBack);
}

void TestLib::attributes_data()
{
    QTest::addColumn<QString>("value"); // "(absent)" for no attribute
    QTest::addColumn<int>("expected");
    // attributeNumber never throws: trailing units, an empty or missing attribute, or a number
    // beyond int give the default 7, unlike hexToColor, which throws on "12px".
    QTest::newRow("12px gives default") << "12px" << 7;
    // Decimal, "0x" and "$" hex and leading blanks are all read, and so is a minus sign.
    QTest::newRow("0x10 is 16") << "0x10" << 16;
    QTest::newRow("absent gives default") << "(absent)" << 7;
    QTest::newRow("empty gives default") << "" << 7;
    QTest::newRow("negative") << "-13" << -13;
    QTest::newRow("leading blanks") << "  42" << 42;
    QTest::newRow("dollar hex") << "$1F" << 31;
    QTest::newRow("too large") << "99999999999" << 7;
}

void TestLib::attributes()
{
    QFETCH(QString, value);
    QFETCH(int, expected);
    QDomDocument doc;
    QDomElement e = doc.createElement("x");
    if (value != "(absent)")
        e.setAttribute("n", value);
    QCOMPARE(attributeNumber(e, "n", 7), expected);
    // attributeText gives the raw value, and a null QString when the attribute is absent.
    QCOMPARE(attributeText(e, "n"), value == "(absent)" ? QString() : value);
    // A null element never fails either.
    QCOMPARE(attributeNumber(QDomElement(), "n", 7), 7);
    QCOMPARE(attributeText(QDomElement(), "n"), QString());
}

void TestLib::ensureFolderAndDeleteFiles()
{
    QTemporaryDir tmp;
    // The folder path ends with a separator, and ensureFolder gives that same path back once the
    // folder exists.
    const QString folder = withFolderSeparator(tmp.path()) + "made" + QDir::separator();
    QCOMPARE(ensureFolder(folder, false), folder);
    QVERIFY(QDir(folder).exists());
    // A file without an extension and a dot-file are included, so clearing cannot depend on
    // extensions and must reach hidden files.
    for (const char *name : {"a.txt", "noext", ".hidden"}) {
        QFile f(folder + name);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    QDir(folder).mkdir("sub");
    QFile kept(folder + "sub/inner.txt");
    QVERIFY(kept.open(QIODevice::WriteOnly));
    kept.close();
    // With true as the second argument, an existing folder is emptied of its files.
    ensureFolder(folder, true);
    // Every file directly in the folder is gone; the sub-folder and its files stay.
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList());
    QVERIFY(QFile::exists(folder + "sub/inner.txt"));
    // Only one level is made: a missing parent is an error.
    QVERIFY_THROWS_EXCEPTION(IoError, ensureFolder(withFolderSeparator(tmp.path()) + "no/such/", false));
}

void TestLib::startupResolvesFolders()
{
    QTemporaryDir tmp;
    const QString program = withFolderSeparator(tmp.path());
    QDir(program).mkdir("temp");
    // A sub-folder and an old file in temp, and a file in images, show which folders start-up
    // clears and how deep it goes.
    QDir(program).mkdir("temp/keep");
    QFile old(program + "temp/old.html");
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.close();
    QDir(program).mkdir("images");
    QFile sample(program + "images/pic.png");
    QVERIFY(sample.open(QIODevice::WriteOnly));
    sample.close();

    // This sets the shared folder values that the rest of the program reads, here inside the
    // temporary folder.
    resolveProgramFolders(program);
    const QString sep = QDir::separator();
    QCOMPARE(appDir, program);
    QCOMPARE(tempDir, program + "temp" + sep);
    QCOMPARE(swfDir, program + "swf" + sep);
    QCOMPARE(phpDir, program + "php" + sep);
    QCOMPARE(buttonsDir, program + "buttons" + sep);
    QCOMPARE(backgroundsDir, program + "backgrounds" + sep);
    QCOMPARE(soundsDir, program + "sounds" + sep);
    QCOMPARE(imagesDir, program + "images" + sep);
    // Every folder exists afterwards, including the five that were not made beforehand.
    for (const QString &f : {tempDir, swfDir, phpDir, buttonsDir, backgroundsDir, soundsDir, imagesDir})
        QVERIFY2(QDir(f).exists(), qPrintable(f));
    // temp is emptied of its files while its sub-folder stays; images keeps its file.
    QVERIFY(!QFile::exists(program + "temp/old.html"));
    QVERIFY(QDir(program + "temp/keep").exists());
    QVERIFY(QFile::exists(program + "images/pic.png"));
}

void TestLib::startupStopsWhenFolderCannotBeMade()
{
    QTemporaryDir tmp;
    const QString program = withFolderSeparator(tmp.path());
    // A plain file where the swf folder should be: the folder cannot be made.
    QFile blocker(program + "swf");
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    try {
        resolveProgramFolders(program);
        QFAIL("no error raised");
    } catch (const IoError &e) {
        // Only the start of the message, naming the folder in quotes, is fixed here.
        QVERIFY2(e.text().startsWith("Cannot create folder \"" + program + "swf"), qPrintable(e.text()));
    }
    // The folders before it were made; the ones after it were not.
    QVERIFY(QDir(program + "temp").exists());
    // Folders are made in the order checked above, so the failure at swf stops before php is made.
    QVERIFY(!QDir(program + "php").exists());
}

// QTEST_MAIN supplies main; the moc include is needed because a Q_OBJECT class is declared in this
// .cpp file.
QTEST_MAIN(TestLib)
#include "tst_lib.moc"
