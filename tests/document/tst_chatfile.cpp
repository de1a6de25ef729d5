/*
 * Tests the chat design's file format: writing a design as chat-file text, reading a file into a
 * fresh ChatDesign, and what the reader refuses, defaults or leaves out. Fixtures in the test data
 * folder pin the exact bytes; round trips write with chatFileText, store the text through load and
 * read it back with readChatFile. init and cleanup give each test function, and each data row, its
 * own design in movie, and load replaces it, so a test can inspect what a read left behind even
 * after that read threw. initTestCase points the program folders at the build's copy and fills a
 * temporary media folder with the pictures and sound that the designs name.
 */
#include "chatDesign.h"
#include "common/programFolders.h"
#include "common/readFile.h"
#include "common/receivedChat.h"
#include "errors.h"
#include "textfile.h"
#include "xmlText.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

namespace {
// A design with every kind of component and no value at its default.
void buildFullDocument(ChatDesign *m, const QString &mediaFolder)
{
    m->setSize(420, 330);
    // The '&' in the URL, and the '<', '>', quote and apostrophe in the messages below, make the
    // fixture show escaped attribute values.
    m->setSiteUrl("http://example.com/?a=1&b=2");
    m->setFillColor(QColor(0x12, 0x34, 0x56));
    m->setGradientColor(QColor(0xAB, 0xCD, 0xEF));
    m->setFillAlpha(80);
    m->setGradientAlpha(60);
    m->setGradientAngle(45);
    m->setGradientBackground(true);
    m->setBackgroundImageFile(mediaFolder + "bg32.png");
    m->setBorderSolid(false);
    m->setBorderColor(QColor(0x99, 0, 0));
    m->setScriptUrl("http://example.com/chat/mychat.php");
    m->setChatPageUrl("http://example.com/chat/");
    m->setWelcomeMessage("Hello <friend> & welcome!");
    m->setUnavailableMessage("We're away \"now\"");
    m->inputBox->setText("Type here");
    m->inputBox->setBackgroundColor(QColor(0xF0, 0xF0, 0xF0));
    m->inputBox->setFontColor(QColor(0x20, 0x20, 0x20));
    m->inputBox->setFontWeight("bold");
    m->inputBox->setFontStyle("italic");
    m->inputBox->setFontName("Verdana");
    m->inputBox->setMaxChars(200);
    m->inputBox->setAlpha(90);
    m->inputBox->setX(12);
    m->inputBox->setY(290);
    m->inputBox->setWidth(300);
    m->inputBox->setHeight(24);
    m->chatBox->setMaxChars(1000);
    m->chatBox->setWidth(400);
    m->chatBox->setHeight(260);
    m->chatBox->setFontName("Tahoma");
    // These media files must exist in mediaFolder; the reader takes the button's 120 by 40 size
    // from its image.
    m->sendButton->setImageFile(mediaFolder + "button120x40.png");
    m->sendButton->setSoundFile(mediaFolder + "ding.mp3");
    m->sendButton->setText("Go");
    m->sendButton->setFontSize(14);
    m->sendButton->setX(290);
    m->sendButton->setY(280);
    // Added components come after the three fixed ones, in this order, so fullDocumentReadsBack
    // finds them at indices 3 to 6.
    Label *label = m->addLabel();
    label->setText("Tom's <b>chat</b> & more");
    label->setFontSize(16);
    label->setFontColor(QColor(0, 0x80, 0));
    label->setFontWeight("bold");
    label->setX(40);
    // A negative position checks that a minus sign is written and read back.
    label->setY(-5);
    Picture *image = m->addPicture(mediaFolder + "picture64x48.png");
    image->setX(300);
    image->setY(5);
    EmoticonPalette *emoticons = m->addEmoticonPalette();
    emoticons->setX(100);
    emoticons->setY(300);
    AcronymPalette *acronyms = m->addAcronymPalette();
    acronyms->setWidth(90);
}

// The fixture holds the label's size as @W@ and @H@: it is the measured size
// of its text, which depends on the installed fonts.
QString fixture(const QString &name, ChatDesign *m)
{
    // The first label's measured width and height replace every placeholder; a design with no
    // label leaves them in the text.
    QString text = QString::fromUtf8(readFile(QString(RIVU_TEST_DATA) + "/" + name));
    for (Component *c : m->components)
        if (auto *label = dynamic_cast<Label *>(c)) {
            text.replace("@W@", QString::number(label->width));
            text.replace("@H@", QString::number(label->height));
        }
    return text;
}
} // namespace

class TestChatFile : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    // Qt Test runs init and cleanup around every test function and every data row, so no test sees
    // another's design.
    void init() { movie = new ChatDesign; }
    void cleanup()
    {
        delete movie;
        movie = nullptr;
    }

    void newDocumentBytes();
    void fullDocumentBytes();
    void fullDocumentReadsBack();
    void readerDefaults();
    void readerRules_data();
    void readerRules();
    void escapingRoundTrips();
    void textsReadBackAsTyped_data();
    void textsReadBackAsTyped();
    void lineBreaksAsCharacterReferences();
    void sizesAtTheEndsOfTheRange_data();
    void sizesAtTheEndsOfTheRange();
    void refusedBeforeParsing_data();
    void refusedBeforeParsing();
    void acceptedByThePrescan_data();
    void acceptedByThePrescan();
    void notWellFormed();
    void wrongRootName();
    void labelFontSizeMustBeNumber();
    void badColourStopsReading();
    void missingFileChangesNothing();
    void loginFromScriptBeside();
    void receivedChatKeepsToItsFolder();
    void fileNamesBesideTheChat_data();
    void fileNamesBesideTheChat();

private:
    // Writes text as a chat file B.xml in the media folder and reads it into a fresh document.
    ChatDesign *load(const QString &text, const QString &base = "t");
    // Owned by the test: cleanup deletes it, and load deletes it and makes a new one.
    ChatDesign *movie = nullptr;
    QTemporaryDir dir;
    // Temporary folder path ending in a separator; it holds the copied media, and every chat file
    // the tests write goes there.
    QString media;
};

void TestChatFile::initTestCase()
{
    // This must come first, because the sound below is copied from soundsDir, which it sets.
    useBuildProgramFolder();
    media = withFolderSeparator(dir.path());
    for (const char *name : {"bg32.png", "button120x40.png", "picture64x48.png"})
        QVERIFY(QFile::copy(QString(RIVU_TEST_DATA) + "/" + name, media + name));
    QVERIFY(QFile::copy(soundsDir + "ding.mp3", media + "ding.mp3"));
}

ChatDesign *TestChatFile::load(const QString &text, const QString &base)
{
    writeTextFile(media + base + ".xml", text);
    // Absent attributes keep the design's current values, so each read needs a fresh design for
    // its checks to mean anything.
    delete movie;
    movie = new ChatDesign;
    movie->readChatFile(media + base + ".xml");
    return movie;
}

void TestChatFile::newDocumentBytes()
{
    // A new design must give new.xml byte for byte: no byte-order mark, CR LF line ends only, and
    // no line break after the closing root tag.
    const QByteArray bytes = movie->chatFileText().toUtf8();
    QCOMPARE(bytes, readFile(QString(RIVU_TEST_DATA) + "/new.xml"));
    QVERIFY(!bytes.startsWith("\xEF\xBB\xBF"));
    QVERIFY(bytes.endsWith("\r\n</marrowindchat>"));
    // No doubled CR, and every LF is part of a CR LF pair.
    QVERIFY(!bytes.contains("\r\r") && bytes.count('\n') == bytes.count("\r\n"));
}

void TestChatFile::fullDocumentBytes()
{
    buildFullDocument(movie, media);
    movie->setBaseName("mychat");
    QCOMPARE(movie->chatFileText(), fixture("full.xml", movie));
}

void TestChatFile::fullDocumentReadsBack()
{
    buildFullDocument(movie, media);
    movie->setBaseName("full");
    // Reading the written text and writing it again must give the same text, and reading does not
    // mark the design modified.
    const QString written = movie->chatFileText();
    ChatDesign *m = load(written, "full");
    QCOMPARE(m->chatFileText(), written);
    QVERIFY(!m->modified);
    QCOMPARE(m->size(), QSize(420, 330));
    // Only the gradient was set, so after reading only one background kind is on.
    QVERIFY(m->gradientBackground && !m->solidBackground && !m->imageBackground);
    QCOMPARE(m->backgroundImageName, QString("bg32.png"));
    // The background picture is loaded from the named file, so its 32 by 32 pixel size comes back.
    QCOMPARE(m->backgroundPicture.size(), QSize(32, 32));
    QCOMPARE(m->welcomeMessage, QString("Hello <friend> & welcome!"));
    QCOMPARE(m->unavailableMessage, QString("We're away \"now\""));
    QCOMPARE(m->siteUrl, QString("http://example.com/?a=1&b=2"));
    QCOMPARE(m->sendButton->geometry().size(), QSize(120, 40));
    QCOMPARE(m->sendButton->soundPath, media + "ding.mp3");
    QCOMPARE(m->sendButton->fontSize, 14);
    // The boxes always read their font size as 10, whatever the file holds (see the readerRules
    // row about boxes).
    QCOMPARE(m->inputBox->fontSize, 10);
    QCOMPARE(m->inputBox->maxChars, 200);
    QVERIFY(m->inputBox->displayFont().bold() && m->inputBox->displayFont().italic());
    // Seven components: the three fixed ones and the four added in buildFullDocument.
    QCOMPARE(m->components.size(), 7);
    auto *label = dynamic_cast<Label *>(m->components.at(3));
    QVERIFY(label);
    QCOMPARE(label->text, QString("Tom's <b>chat</b> & more"));
    QCOMPARE(label->geometry().topLeft(), QPoint(40, -5));
    QCOMPARE(label->fontColor, QColor(0, 0x80, 0));
    auto *image = dynamic_cast<Picture *>(m->components.at(4));
    QVERIFY(image && image->geometry() == QRect(300, 5, 64, 48));
    QVERIFY(dynamic_cast<EmoticonPalette *>(m->components.at(5)));
    QCOMPARE(dynamic_cast<AcronymPalette *>(m->components.at(6))->width, 90);
    QCOMPARE(m->baseName, QString("full"));
    // The base name and folder come from the path of the file that was read.
    QCOMPARE(m->folder, media);
}

void TestChatFile::readerDefaults()
{
    ChatDesign *m = load("<?xml version=\"1.0\"?><marrowindchat/>");
    // An absent size gives 400 by 284, the same as a file height of 300 less 16.
    QCOMPARE(m->size(), QSize(400, 284));
    // Absent flags read as false: no fill at all.
    QVERIFY(!m->solidBackground && !m->gradientBackground && !m->imageBackground && !m->borderVisible &&
            !m->borderSolid);
    QCOMPARE(m->fillColor, QColor(255, 255, 255)); // colours keep the fresh values
    QCOMPARE(m->fillAlpha, 100);
    QCOMPARE(m->gradientAngle, 70);
    QCOMPARE(m->welcomeMessage, QString());
    // Absent geometry attributes read as 0, not as the fresh design's layout.
    QCOMPARE(m->inputBox->geometry(), QRect(0, 0, 0, 0));
    QCOMPARE(m->inputBox->maxChars, 255);
    QCOMPARE(m->chatBox->alpha, 100);
    QCOMPARE(m->chatBox->fontSize, 10);
    QCOMPARE(m->sendButton->fontSize, 10);
    QCOMPARE(m->sendButton->text, QString());
    QCOMPARE(m->sendButton->fontName, QString());
    QVERIFY(!m->modified);
}

// What a read document must hold; the row fails inside it.
using DocumentCheck = std::function<void(ChatDesign &)>;

void TestChatFile::readerRules_data()
{
    QTest::addColumn<QString>("root");     // attributes of the root
    QTest::addColumn<QString>("children"); // child elements
    QTest::addColumn<DocumentCheck>("check");
    // Flags are compared with "true" regardless of case, so "TRUE" and "True" are on, while "yes"
    // and "1" are off.
    QTest::newRow("TRUE in capitals") << "bkdobk=\"TRUE\" bkdobdr=\"True\""
                                      << "" << DocumentCheck([](ChatDesign &m) {
                                             QVERIFY(m.solidBackground && m.borderVisible);
                                         });
    QTest::newRow("yes is false") << "bkdobk=\"yes\" bkdobdr=\"1\""
                                  << "" << DocumentCheck([](ChatDesign &m) {
                                         QVERIFY(!m.solidBackground && !m.borderVisible);
                                     });
    // When several background flags are on, one wins: gradient over image, and image over solid.
    QTest::newRow("gradient over image over solid")
        << "bkdobk=\"true\" bkdoimg=\"true\" bkdogradient=\"true\""
        << "" << DocumentCheck([](ChatDesign &m) {
               QVERIFY(m.gradientBackground && !m.imageBackground && !m.solidBackground);
           });
    QTest::newRow("image over solid") << "bkdobk=\"true\" bkdoimg=\"true\""
                                      << "" << DocumentCheck([](ChatDesign &m) {
                                             QVERIFY(m.imageBackground && !m.solidBackground && !m.gradientBackground);
                                         });
    // The height read is the file's value less 16 (300 becomes 284); the width is taken as is.
    QTest::newRow("mainheight 300") << "mainheight=\"300\" mainwidth=\"350\""
                                    << "" << DocumentCheck([](ChatDesign &m) { QCOMPARE(m.size(), QSize(350, 284)); });
    // Unlike a bad colour, a non-number size does not stop reading; it gives the default size.
    QTest::newRow("non-integer size") << "mainheight=\"big\" mainwidth=\"wide\""
                                      << ""
                                      << DocumentCheck([](ChatDesign &m) { QCOMPARE(m.size(), QSize(400, 284)); });
    // A second imodicons replaces the first, so the design keeps one palette, holding the last
    // values read.
    QTest::newRow("two imodicons") << ""
                                   << "<imodicons x=\"1\" y=\"2\" w=\"3\" h=\"4\"/><imodicons x=\"5\" y=\"6\" "
                                      "w=\"70\" h=\"25\"></imodicons>"
                                   << DocumentCheck([](ChatDesign &m) {
                                          // One palette, the last one read.
                                          QCOMPARE(m.components.size(), 4);
                                          auto *p = dynamic_cast<EmoticonPalette *>(m.components.at(3));
                                          QVERIFY(p);
                                          QCOMPARE(QRect(p->x, p->y, p->width, p->height), QRect(5, 6, 70, 25));
                                      });
    // Element names are case-sensitive: "Label" is skipped like an unknown element, a comment or
    // loose text.
    QTest::newRow("other elements skipped") << ""
                                            << "<Label lbltext=\"x\" lblfntsize=\"10\"/><!-- note --><foo/>text"
                                            << DocumentCheck([](ChatDesign &m) { QCOMPARE(m.components.size(), 3); });
    // The file's font sizes for the input and chat boxes are ignored.
    QTest::newRow("boxes read font size 10") << "tffntsize=\"20\" cffntsize=\"30\""
                                             << "" << DocumentCheck([](ChatDesign &m) {
                                                    QCOMPARE(m.inputBox->fontSize, 10);
                                                    QCOMPARE(m.chatBox->fontSize, 10);
                                                });
    // Label text is unescaped again after the parser: "&amp;lt;" becomes "&lt;" in the parser and
    // then "<".
    QTest::newRow("entity text in a label")
        << ""
        << "<label lbltext=\"&amp;lt;\" lblfntsize=\"12\"/>" << DocumentCheck([](ChatDesign &m) {
               auto *label = dynamic_cast<Label *>(m.components.at(3));
               QVERIFY(label);
               QCOMPARE(label->text, QString("<"));
           });
}

void TestChatFile::readerRules()
{
    QFETCH(QString, root);
    QFETCH(QString, children);
    QFETCH(DocumentCheck, check);
    // The root's attributes and children are spliced into a minimal chat file with a CR LF after
    // the declaration.
    ChatDesign *m = load("<?xml version=\"1.0\"?>\r\n<marrowindchat " + root + ">" + children + "</marrowindchat>");
    check(*m);
}

void TestChatFile::escapingRoundTrips()
{
    const QString nonBmp = QString::fromUtf8("caf\xC3\xA9 \xF0\x9F\x98\x80 \xE4\xBD\xA0\xE5\xA5\xBD");
    movie->setWelcomeMessage("a < b");
    movie->setUnavailableMessage(nonBmp);
    movie->setSiteUrl("http://x/?a&b");
    movie->setScriptUrl("it's");
    Label *label = movie->addLabel();
    label->setText("&lt;");
    const QString text = movie->chatFileText();
    // Each attribute is written on its own line, indented by two blanks and ended by CR LF.
    QVERIFY(text.contains("  welcomemsg=\"a &lt; b\"\r\n"));
    QVERIFY(text.contains("  siteurl=\"http://x/?a&amp;b\"\r\n"));
    QVERIFY(text.contains("  phppath=\"it&apos;s\"\r\n"));
    // A text holding an entity is escaped once more, so it reads back as typed.
    QVERIFY(text.contains("  lbltext=\"&amp;amp;lt;\"\r\n"));
    ChatDesign *m = load(text);
    QCOMPARE(m->welcomeMessage, QString("a < b"));
    QCOMPARE(m->unavailableMessage, nonBmp);
    QCOMPARE(m->siteUrl, QString("http://x/?a&b"));
    QCOMPARE(m->scriptUrl, QString("it's"));
    QCOMPARE(dynamic_cast<Label *>(m->components.at(3))->text, QString("&lt;"));
    // The file holds the non-BMP character as its 4-byte UTF-8 form.
    QVERIFY(readFile(media + "t.xml").contains("\xF0\x9F\x98\x80"));
}

// Every text of the chat file, whether the reader unescapes it once more or
// takes it as the parser delivers it, reads back exactly as it was typed.
void TestChatFile::textsReadBackAsTyped_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("tab") << "col1\tcol2";
    QTest::newRow("CR LF") << "line one\r\nline two";
    QTest::newRow("LF and CR alone") << "a\nb\rc";
    QTest::newRow("entity typed as text") << "&lt;b&gt; is bold";
    QTest::newRow("ampersand entity") << "Tom &amp; Jerry";
    QTest::newRow("entity beside plain characters") << "&quot;<q>\" & 'x' &apos;";
    QTest::newRow("all together") << "\t&amp;\r\n&#10;<>&";
    QTest::newRow("plain text") << "Hello <friend> & welcome!";
}

void TestChatFile::textsReadBackAsTyped()
{
    QFETCH(QString, text);
    // Each field gets the row's text with its own suffix, so a value written to or read from the
    // wrong field fails; the fields cover both kinds, those unescaped again and those taken as
    // delivered.
    movie->setWelcomeMessage(text);
    movie->setUnavailableMessage(text + "2");
    movie->setScriptUrl(text + "3");
    movie->setChatPageUrl(text + "4");
    movie->setSiteUrl(text + "5");
    movie->inputBox->setText(text + "6");
    movie->chatBox->setFontName(text + "7");
    movie->sendButton->setText(text + "8");
    movie->sendButton->setFontWeight(text + "9");
    Label *label = movie->addLabel();
    label->setText(text + "10");
    label->setFontStyle(text + "11");
    const QString first = movie->chatFileText();
    ChatDesign *m = load(first);
    QCOMPARE(m->welcomeMessage, text);
    QCOMPARE(m->unavailableMessage, text + "2");
    QCOMPARE(m->scriptUrl, text + "3");
    QCOMPARE(m->chatPageUrl, text + "4");
    QCOMPARE(m->siteUrl, text + "5");
    QCOMPARE(m->inputBox->text, text + "6");
    QCOMPARE(m->chatBox->fontName, text + "7");
    QCOMPARE(m->sendButton->text, text + "8");
    QCOMPARE(m->sendButton->fontWeight, text + "9");
    auto *read = dynamic_cast<Label *>(m->components.at(3));
    QVERIFY(read);
    QCOMPARE(read->text, text + "10");
    QCOMPARE(read->fontStyle, text + "11");
    // Saved and opened again, the file is the same.
    const QString again = m->chatFileText();
    // A second round trip gives the same text, so saving and reopening is stable.
    QCOMPARE(load(again)->chatFileText(), again);
}

// A message of several lines keeps them as character references; texts
// without line breaks keep the bytes the fixtures pin (see the two byte tests).
void TestChatFile::lineBreaksAsCharacterReferences()
{
    movie->setWelcomeMessage("Welcome!\r\nAsk us anything.");
    movie->setUnavailableMessage("Away.\nBack soon.");
    movie->addLabel()->setText("two\r\nlines");
    const QString text = movie->chatFileText();
    // Line breaks are written as references inside the value, so each attribute stays on one line
    // of the file.
    QVERIFY(text.contains("\r\n  welcomemsg=\"Welcome!&#13;&#10;Ask us anything.\"\r\n"));
    QVERIFY(text.contains("\r\n  unmessage=\"Away.&#10;Back soon.\"\r\n"));
    QVERIFY(text.contains("\r\n  lbltext=\"two&#13;&#10;lines\"\r\n"));
    ChatDesign *m = load(text);
    QCOMPARE(m->welcomeMessage, QString("Welcome!\r\nAsk us anything."));
    QCOMPARE(m->unavailableMessage, QString("Away.\nBack soon."));
    QCOMPARE(dynamic_cast<Label *>(m->components.at(3))->text, QString("two\r\nlines"));
}

// The height is the file's value less 16, worked out without overflow; the
// canvas stays between 0 and the largest widget size, and the chat written
// again reads back the same.
void TestChatFile::sizesAtTheEndsOfTheRange_data()
{
    QTest::addColumn<QString>("root");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("written");
    // -2147483648 less 16 does not fit in an int; the height is held at 0, and writing it back
    // gives 0 plus 16, which is 16.
    QTest::newRow("lowest height") << "mainheight=\"-2147483648\"" << QSize(400, 0) << "mainheight=\"16\"";
    QTest::newRow("last height that overflowed")
        << "mainheight=\"-2147483633\"" << QSize(400, 0) << "mainheight=\"16\"";
    QTest::newRow("first height that did not") << "mainheight=\"-2147483632\"" << QSize(400, 0) << "mainheight=\"16\"";
    // The height is capped at largestSide and written as that plus 16; 16777231 less 16 is
    // 16777215, the same figure that the widest width writes.
    QTest::newRow("highest height") << "mainheight=\"2147483647\"" << QSize(400, ChatDesign::largestSide)
                                    << "mainheight=\"16777231\"";
    QTest::newRow("height 16 is an empty canvas") << "mainheight=\"16\"" << QSize(400, 0) << "mainheight=\"16\"";
    // A hex height is read like a decimal one, and a width below 0 is held at 0.
    QTest::newRow("lowest width") << "mainwidth=\"-2147483648\" mainheight=\"0x7FFFFFFF\""
                                  << QSize(0, ChatDesign::largestSide) << "mainwidth=\"0\"";
    QTest::newRow("highest width") << "mainwidth=\"2147483647\"" << QSize(ChatDesign::largestSide, 284)
                                   << "mainwidth=\"16777215\"";
}

void TestChatFile::sizesAtTheEndsOfTheRange()
{
    QFETCH(QString, root);
    QFETCH(QSize, size);
    QFETCH(QString, written);
    ChatDesign *m = load("<marrowindchat " + root + "/>");
    QCOMPARE(m->size(), size);
    const QString text = m->chatFileText();
    // On failure, the first 200 characters of the written text are shown.
    QVERIFY2(text.contains("\r\n  " + written + "\r\n"), qPrintable(text.left(200)));
    // Reading the written text again gives the same size, so the clamped values are stable.
    QCOMPARE(load(text)->size(), size);
}

// What no chat file needs is refused before the parser sees it: one message
// naming the reason, and the document stays as it was.
void TestChatFile::refusedBeforeParsing_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason");
    const QString deep = "Its elements are nested more than 32 levels deep.";
    QTest::newRow("252 KB of nested elements")
        << readFile(QString(RIVU_TEST_DATA) + "/../fuzz/regressions/nested_252k.xml") << deep;
    // The root plus 32 nested a elements make 33 levels, one more than the limit.
    QTest::newRow("33 levels") << "<marrowindchat>" + QByteArray("<a>").repeated(32) + QByteArray("</a>").repeated(32) +
                                      "</marrowindchat>"
                               << deep;
    // A UTF-16 little-endian file with a byte-order mark: the root plus 40 nested a elements,
    // which shows that the depth count works on UTF-16 bytes too.
    QTest::newRow("nesting in UTF-16") << QByteArray("\xFF\xFE") +
                                              QByteArray::fromRawData(
                                                  reinterpret_cast<const char *>(u"<marrowindchat>"), 30) +
                                              QByteArray("<\0a\0>\0", 6).repeated(40)
                                       << deep;
    QByteArray many = "<marrowindchat";
    // 257 attributes on the root, one over the 256 allowed.
    for (int i = 0; i < 257; ++i)
        many += " a" + QByteArray::number(i) + "=\"1\"";
    QTest::newRow("257 attributes") << many + "/>"
                                    << "An element in it has more than 256 attributes.";
    // 8 MB of 'x' plus the markup around it puts the file just over the size limit.
    QTest::newRow("larger than 8 MB") << "<marrowindchat welcomemsg=\"" + QByteArray(8 * 1024 * 1024, 'x') + "\"/>"
                                      << "It is larger than 8 MB, which no chat file is.";
    // A document type with its own entity declarations is refused, whatever the entity would
    // expand to.
    QTest::newRow("a document type of its own")
        << QByteArray("<!DOCTYPE m [<!ENTITY e \"<a><a><a>\">]><marrowindchat welcomemsg=\"&e;\"/>")
        << "It declares a document type of its own, which no chat file has.";
}

void TestChatFile::refusedBeforeParsing()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    // The design is changed before the read, so its name, folder, message, size and modified flag
    // can be checked as untouched after the refusal.
    movie->setBaseName("mine");
    movie->setFolder(media);
    movie->setWelcomeMessage("my welcome");
    movie->setSize(320, 200);
    QFile f(media + "refused.xml");
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
    f.close();
    try {
        movie->readChatFile(media + "refused.xml");
        QFAIL("the file was not refused");
    } catch (const RivuError &e) {
        QCOMPARE(e.text(), "This file cannot be opened in Marrowind Rivu Vivo!\n" + reason);
    }
    // The error is all there is to say; nothing of the document changed.
    QCOMPARE(movie->baseName, QString("mine"));
    QCOMPARE(movie->welcomeMessage, QString("my welcome"));
    QCOMPARE(movie->size(), QSize(320, 200));
    // Only the three fixed components remain.
    QCOMPARE(movie->components.size(), 3);
    QVERIFY(movie->modified);
}

// Markup that only looks deep or crowded is left to the parser.
void TestChatFile::acceptedByThePrescan_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("welcome");
    // The root plus 31 nested a elements is exactly 32 levels, the limit itself.
    QTest::newRow("32 levels") << "<marrowindchat welcomemsg=\"w\">" + QByteArray("<a>").repeated(31) +
                                      QByteArray("</a>").repeated(31) + "</marrowindchat>"
                               << "w";
    QTest::newRow("many siblings") << "<marrowindchat welcomemsg=\"s\">" +
                                          QByteArray("<label lbltext=\"x\" lblfntsize=\"9\"/><p></p>").repeated(100) +
                                          "</marrowindchat>"
                                   << "s";
    // Tags inside a comment, an attribute value, CDATA and a processing instruction must not count
    // toward the depth, and the '"' inside a single-quoted value must not end it. The welcome
    // "&lt;a>" reads as "<a>", 50 times.
    QTest::newRow("tags inside comment, CDATA and values")
        << "<?xml version=\"1.0\"?><!-- " + QByteArray("<a>").repeated(50) + " --><marrowindchat welcomemsg=\"" +
               QByteArray("&lt;a>").repeated(50) + "\" unmessage='=\"='><![CDATA[" + QByteArray("<a>").repeated(50) +
               "]]><?pi <a><a>?></marrowindchat>"
        << QString("<a>").repeated(50);
    // The welcome message plus 255 more make 256 attributes, the limit itself.
    QTest::newRow("256 attributes") << [] {
        QByteArray b = "<marrowindchat welcomemsg=\"many\"";
        for (int i = 0; i < 255; ++i)
            b += " a" + QByteArray::number(i) + "=\"1\"";
        return b + "/>";
    }() << "many";
    // An external document type is allowed, and the '[' inside its quoted system name must not be
    // taken for a declaration block of its own.
    QTest::newRow("external document type") << QByteArray("<!DOCTYPE marrowindchat SYSTEM \"x[1].dtd\">"
                                                          "<marrowindchat welcomemsg=\"d\"/>")
                                            << "d";
    // Many sibling elements are not deep nesting, even when the text is UTF-16.
    QString utf16 = "<?xml version=\"1.0\" encoding=\"UTF-16\"?><marrowindchat welcomemsg=\"\u00e9t\u00e9\">";
    for (int i = 0; i < 40; ++i)
        utf16 += "<label lbltext=\"x\" lblfntsize=\"9\"/>";
    utf16 += "</marrowindchat>";
    QTest::newRow("UTF-16 with 40 labels")
        << QByteArray("\xFF\xFE") + QByteArray(reinterpret_cast<const char *>(utf16.utf16()), utf16.size() * 2)
        << QString("\u00e9t\u00e9");
}

void TestChatFile::acceptedByThePrescan()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, welcome);
    QFile f(media + "accepted.xml");
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
    f.close();
    movie->readChatFile(media + "accepted.xml");
    QCOMPARE(movie->welcomeMessage, welcome);
}

void TestChatFile::notWellFormed()
{
    // The text stops inside the root's start tag, so it is not well-formed XML.
    writeTextFile(media + "broken.xml", "<marrowindchat mainwidth=\"500\"");
    try {
        movie->readChatFile(media + "broken.xml");
        QFAIL("no error raised");
    } catch (const RivuError &e) {
        // The refusal first, then where the parser stopped.
        QVERIFY2(e.text().startsWith("This file cannot be opened in Marrowind Rivu Vivo!\n"), qPrintable(e.text()));
        // The text is 30 characters long, so the parser stops at its end.
        QVERIFY2(e.text().endsWith("(line 1, column 30)"), qPrintable(e.text()));
    }
    // The size keeps the fresh design's 300 by 300, yet the base name and folder were already
    // taken from the file, unlike a refusal before parsing.
    QCOMPARE(movie->size(), QSize(300, 300));
    QCOMPARE(movie->baseName, QString("broken"));
    QCOMPARE(movie->folder, media);
}

void TestChatFile::wrongRootName()
{
    writeTextFile(media + "wrongroot.xml",
                  "<MarrowindChat mainwidth=\"500\" bkdobk=\"false\"><label lblfntsize=\"10\"/></MarrowindChat>");
    delete movie;
    movie = new ChatDesign;
    ChatDesign *m = movie;
    // A well-formed file with another root name (names are case-sensitive) does not throw:
    // holdsChat is false, a notice says why, and the design keeps its fresh values apart from the
    // base name.
    const ChatDesign::ReadResult read = m->readChatFile(media + "wrongroot.xml");
    QVERIFY(!read.holdsChat);
    QCOMPARE(read.notices().first(), QString("This file cannot be opened in Marrowind Rivu Vivo!"));
    QCOMPARE(m->size(), QSize(300, 300));
    QVERIFY(m->solidBackground);
    QCOMPARE(m->components.size(), 3);
    QVERIFY(!m->modified);
    QCOMPARE(m->baseName, QString("wrongroot"));
}

void TestChatFile::labelFontSizeMustBeNumber()
{
    try {
        // The second label's "10pt" throws a ConvertError, which stops the whole read.
        load("<marrowindchat><label lbltext=\"one\" lblfntsize=\"10\"/><label lbltext=\"two\" lblfntsize=\"10pt\"/>"
             "<label lbltext=\"three\" lblfntsize=\"10\"/></marrowindchat>");
        QFAIL("no error raised");
    } catch (const ConvertError &e) {
        QCOMPARE(e.text(), QString("'10pt' is not a valid integer value"));
    }
    // What was read before stays; nothing after it was read.
    QCOMPARE(movie->components.size(), 5);
    QCOMPARE(dynamic_cast<Label *>(movie->components.at(4))->text, QString("two"));
}

void TestChatFile::badColourStopsReading()
{
    try {
        // Root attributes are read in a fixed order: mainwidth comes before bkbdrcolor, and
        // welcomemsg after it, so the welcome keeps the fresh design's text.
        load("<marrowindchat mainwidth=\"320\" bkbdrcolor=\"red\" welcomemsg=\"hi\"/>");
        QFAIL("no error raised");
    } catch (const ConvertError &e) {
        QCOMPARE(e.text(), QString("'red' is not a valid integer value"));
    }
    QCOMPARE(movie->width(), 320);
    QCOMPARE(movie->welcomeMessage, QString("Welcome to RivuVivo!"));
    // The send button reads its colours right after its caption, before the font words.
    try {
        load("<marrowindchat btninittext=\"Go\" btnbkcolor=\"blue\" btnfntweight=\"bold\" btnfntname=\"Verdana\"/>");
        QFAIL("no error raised");
    } catch (const ConvertError &e) {
        QCOMPARE(e.text(), QString("'blue' is not a valid integer value"));
    }
    // The caption was read before the bad colour; the font weight and name keep the fresh design's
    // "normal" and "Arial", whereas a complete read of a file without them leaves them empty
    // (readerDefaults).
    QCOMPARE(movie->sendButton->text, QString("Go"));
    QCOMPARE(movie->sendButton->fontWeight, QString("normal"));
    QCOMPARE(movie->sendButton->fontName, QString("Arial"));
}

void TestChatFile::missingFileChangesNothing()
{
    // A file that does not exist neither throws nor takes a name, and the design stays unmodified.
    movie->readChatFile(media + "no-such.xml");
    QVERIFY(movie->baseName.isEmpty());
    QVERIFY(!movie->modified);
}

void TestChatFile::loginFromScriptBeside()
{
    // A script with the chat's base name and the .php extension, beside it, supplies the operator
    // login.
    writeTextFile(media + "withphp.php", "<?php\n$THE_ADMIN_USER = 'boss';\n$THE_ADMIN_PASS = 's3cret';\n");
    ChatDesign *m = load("<marrowindchat/>", "withphp");
    QCOMPARE(m->operatorUser, QString("boss"));
    QCOMPARE(m->operatorPassword, QString("s3cret"));
    // The kept script has CR LF line ends and no final line break.
    QCOMPARE(m->serverScript, QString("<?php\r\n$THE_ADMIN_USER = 'boss';\r\n$THE_ADMIN_PASS = 's3cret';"));
}

// A received chat whose pictures and sound name files outside its folder:
// each is left out with a notice naming it, the rest of the chat and the
// login of its script are read, and the file itself stays as it was.
void TestChatFile::receivedChatKeepsToItsFolder()
{
    QTemporaryDir root;
    ReceivedChat received;
    // Builds a home folder holding the private files and the received chat with its script and one
    // plain picture.
    QVERIFY(received.layOut(root.path()));
    const QByteArray stored = readFile(received.chat);
    const ChatDesign::ReadResult read = movie->readChatFile(received.chat);
    // The notices come in the order of reading: every outside name that was left out, then each
    // script setting that is not carried over.
    QCOMPARE(read.notices(), ReceivedChat::notices());

    // The three fixed components plus the one picture whose name is a plain file beside the chat.
    QCOMPARE(movie->components.size(), 4);
    auto *picture = dynamic_cast<Picture *>(movie->components.at(3));
    QVERIFY(picture);
    QCOMPARE(picture->imageName, QString("picture64x48.png"));
    QCOMPARE(picture->imagePath, received.folder + "picture64x48.png");
    QCOMPARE(picture->geometry().topLeft(), QPoint(30, 40));
    QVERIFY(movie->backgroundImageName.isEmpty() && movie->backgroundImagePath.isEmpty() &&
            movie->backgroundPicture.isNull());
    QVERIFY(movie->sendButton->imageName.isEmpty() && movie->sendButton->imagePath.isEmpty());
    QVERIFY(movie->sendButton->soundName.isEmpty() && movie->sendButton->soundPath.isEmpty());
    QCOMPARE(movie->sendButton->text, QString("Send"));
    QCOMPARE(movie->operatorUser, QString("boss"));
    // The login is still read from the script, its quote and backslash included, even though
    // several other settings are refused.
    QCOMPARE(movie->operatorPassword, QString("pw\"4711\\x"));
    QVERIFY(!movie->modified);
    // Reading never writes the chat file back.
    QCOMPARE(readFile(received.chat), stored);
    // Written again, the chat names none of the private files.
    const QString text = movie->chatFileText();
    for (const QString &name : ReceivedChat::privateFiles())
        QVERIFY2(!text.contains(fileNamePart(name)), qPrintable(name));
}

// Which names of pictures and sounds the reader takes: a plain file name
// beside the chat, nothing with a folder, a drive or "..". Each row stands in
// all four places a chat names a file.
void TestChatFile::fileNamesBesideTheChat_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("taken");
    QTest::newRow("plain") << "ding.mp3" << true;
    QTest::newRow("blanks and dots") << "my sound.v2.mp3" << true;
    QTest::newRow("a folder up") << "../ding.mp3" << false;
    QTest::newRow("a folder up, Windows") << "..\\ding.mp3" << false;
    QTest::newRow("a folder down") << "sounds/ding.mp3" << false;
    QTest::newRow("absolute") << "/etc/passwd" << false;
    QTest::newRow("drive") << "C:ding.mp3" << false;
    QTest::newRow("network share") << "\\\\server\\share\\ding.mp3" << false;
    QTest::newRow("parent folder itself") << ".." << false;
    QTest::newRow("folder itself") << "." << false;
    QTest::newRow("two dots inside") << "ding..mp3" << false;
}

void TestChatFile::fileNamesBesideTheChat()
{
    QFETCH(QString, name);
    QFETCH(bool, taken);
    // The name is escaped so that it reaches the reader exactly as given.
    const QString a = xmlEscape(name);
    // The same name stands as the background, the button's picture, the button's sound and a
    // picture element.
    writeTextFile(media + "names.xml", "<marrowindchat bkimg=\"" + a + "\" btnimage=\"" + a + "\" sound=\"" + a +
                                           "\"><image path=\"" + a + "\"></image></marrowindchat>");
    const ChatDesign::ReadResult read = movie->readChatFile(media + "names.xml");
    // One notice for each of the four places when the name is refused, none when it is taken.
    QCOMPARE(read.leftOut.size(), taken ? 0 : 4);
    for (const QString &notice : read.leftOut)
        QVERIFY2(notice.contains("\"" + name + "\" was left out"), qPrintable(notice));
    // The picture element adds a component only when its name is taken.
    QCOMPARE(movie->components.size(), taken ? 4 : 3);
    QCOMPARE(movie->sendButton->soundName, taken ? name : QString());
    QCOMPARE(movie->sendButton->soundPath, taken ? media + name : QString());
    QCOMPARE(movie->sendButton->imagePath, taken ? media + name : QString());
    QCOMPARE(movie->backgroundImagePath, taken ? media + name : QString());
}

// QTEST_MAIN supplies main; the moc include is needed for the Q_OBJECT class declared in this
// file.
QTEST_MAIN(TestChatFile)
#include "tst_chatfile.moc"
