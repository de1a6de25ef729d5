#include "chatDesign.h"
#include "common/programFolders.h"
#include "common/readFile.h"
#include "common/receivedChat.h"
#include "embed.h"
#include "errors.h"
#include "lightChat.h"
#include "publish.h"
#include "recent.h"
#include "textfile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// The program's own script as publishing writes it, with lines of it put
// in the place of others: (line as the program's script has it, line written).
QString programScript(const QList<QPair<QString, QString>> &changes)
{
    QStringList lines = QString::fromUtf8(readFile(phpDir + "chat.php")).split('\n');
    if (lines.last().isEmpty())
        lines.removeLast();
    for (const auto &[from, to] : changes) {
        const qsizetype at = lines.indexOf(from);
        if (at < 0)
            return "no line " + from;
        lines[at] = to;
    }
    return lines.join("\r\n");
}

// A page a phone lays out at its own width: the viewport meta once, inside the head.
void checkViewport(const QByteArray &page)
{
    const QByteArray meta = "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\"";
    QCOMPARE(page.count(meta), 1);
    const qsizetype at = page.indexOf(meta);
    QVERIFY2(page.indexOf("<head>") >= 0 && page.indexOf("<head>") < at && at < page.indexOf("</head>"),
             page.constData());
}
} // namespace

class TestPublish : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void saveWritesTheFileSet_data();
    void saveWritesTheFileSet();
    void copiesNeverOverwrite();
    void imageBackgroundOffPublishesNoPicture();
    void previewUsesPreviewPage();
    void lightChatTag();
    void pathLengthLimit();
    void writeTextFileEncodingAndErrors();
    void embedPages();
    void keptPageFollowsItsKeys();
    void adminTexts();
    void unsafeValuesAreEncoded();
    void loginPatterns_data();
    void loginPatterns();
    void templateLineEnds();
    void receivedChatPublishesOnlyItsOwn();
    void settingsCarriedOver_data();
    void settingsCarriedOver();
    void scriptSettingSet_data();
    void scriptSettingSet();
    void designNameWithAFolderRefused();

private:
    ChatDesign *movie = nullptr;
    QTemporaryDir *dir = nullptr;
    QTemporaryDir home; // the settings store's
    QString out;        // the chat's folder
    QString media;      // where the design's pictures come from
    QStringList recent;
};

void TestPublish::initTestCase()
{
    // The light chat's switch lives in a settings store of this test's own.
    QVERIFY(home.isValid());
    qputenv("HOME", home.path().toLocal8Bit());
    useBuildProgramFolder();
    setRecentListener([this](const QString &entry) { recent << entry; });
}

void TestPublish::init()
{
    dir = new QTemporaryDir;
    out = withFolderSeparator(dir->path()) + "site" + QDir::separator();
    media = withFolderSeparator(dir->path()) + "media" + QDir::separator();
    QDir().mkpath(out);
    QDir().mkpath(media);
    for (const char *name : {"bg32.png", "button120x40.png", "picture64x48.png"})
        QFile::copy(QString(RIVU_TEST_DATA) + "/" + name, media + name);
    QFile::copy(soundsDir + "ding.mp3", media + "ding.mp3");
    movie = new ChatDesign;
    recent.clear();
}

void TestPublish::cleanup()
{
    setLightChatPublished(true);
    delete movie;
    delete dir;
}

void TestPublish::saveWritesTheFileSet_data()
{
    QTest::addColumn<bool>("light");
    QTest::newRow("with the light chat, as at first") << true;
    QTest::newRow("the plain page") << false;
}

// Pages carry the light chat unless the user turned it off: then the page and
// the file set are the plain ones, without a trace of it.
void TestPublish::saveWritesTheFileSet()
{
    QFETCH(bool, light);
    QVERIFY(lightChatPublished());
    if (!light)
        setLightChatPublished(false);
    QCOMPARE(lightChatPublished(), light);
    movie->setImageBackground(true);
    movie->setBackgroundImageFile(media + "bg32.png");
    movie->sendButton->setImageFile(media + "button120x40.png");
    movie->sendButton->setSoundFile(media + "ding.mp3");
    movie->addPicture(media + "picture64x48.png");
    movie->addLabel();
    movie->setFolder(out);
    movie->setBaseName("mychat");
    movie->setOperatorPassword("Pw12");
    saveChat(*movie);

    QCOMPARE(readFile(out + "mychat.xml"), movie->chatFileText().toUtf8());
    const QString plainPage = getHTML(*movie, "mychat.swf");
    const QString lightPage =
        QString(plainPage).insert(plainPage.indexOf("</head>"), "<script src=\"lightchat/rivuchat.js\"></script>");
    QCOMPARE(readFile(out + "mychat.html"), (light ? lightPage : plainPage).toUtf8());
    checkViewport(readFile(out + "mychat.html"));
    for (const char *script : {"rivuchat.js", "rivudesk.js"}) {
        QCOMPARE(QFile::exists(out + "lightchat/" + script), light);
        if (light)
            QCOMPARE(readFile(out + "lightchat/" + script), readFile(appDir + "lightchat/" + script));
    }
    QCOMPARE(QFile::exists(out + "lightchat"), light);
    QCOMPARE(readFile(out + "mychat.swf"), readFile(swfDir + "chat.swf"));
    QCOMPARE(readFile(out + "chat_button.jpg"), readFile(appDir + "chat_button.jpg"));
    const QByteArray php = readFile(out + "mychat.php");
    QVERIFY(php.contains("$THE_ADMIN_USER = 'Administrator';"));
    QVERIFY(php.contains("$THE_ADMIN_PASS = 'Pw12';"));
    for (const char *name : {"bg32.png", "button120x40.png", "ding.mp3", "picture64x48.png"})
        QCOMPARE(readFile(out + name), readFile(media + name));

    QVERIFY(!movie->modified);
    for (Component *c : movie->components)
        QVERIFY(!c->modified);
    QCOMPARE(recent, QStringList{"mychat : " + out + "mychat.xml"});

    QStringList names{"mychat.swf", "mychat.html", "mychat.xml", "mychat.php", "chat_button.jpg"};
    if (light)
        names << "lightchat/rivuchat.js"
              << "lightchat/rivudesk.js";
    names << "bg32.png"
          << "button120x40.png"
          << "ding.mp3"
          << "picture64x48.png";
    QCOMPARE(publishedNames(*movie), names);
}

void TestPublish::copiesNeverOverwrite()
{
    movie->sendButton->setImageFile(media + "button120x40.png");
    movie->setFolder(out);
    movie->setBaseName("mychat");
    saveChat(*movie);
    // A new picture of the same name: the one in the site folder stays.
    QDir().mkpath(media + "other");
    QFile::copy(media + "picture64x48.png", media + "other/button120x40.png");
    movie->sendButton->setImageFile(media + "other/button120x40.png");
    // The chat button edited in place stays; the movie and the script are refreshed.
    writeBytes(out + "chat_button.jpg", "edited");
    writeBytes(out + "mychat.swf", "stale");
    writeBytes(out + "mychat.php", "stale");
    writeBytes(out + "lightchat/rivuchat.js", "stale");
    saveChat(*movie);
    QCOMPARE(readFile(out + "lightchat/rivuchat.js"), readFile(appDir + "lightchat/rivuchat.js"));
    QCOMPARE(readFile(out + "button120x40.png"), readFile(media + "button120x40.png"));
    QCOMPARE(readFile(out + "chat_button.jpg"), QByteArray("edited"));
    QCOMPARE(readFile(out + "mychat.swf"), readFile(swfDir + "chat.swf"));
    QVERIFY(readFile(out + "mychat.php").startsWith("<?php"));
    // A deleted chat button comes back.
    QFile::remove(out + "chat_button.jpg");
    saveChat(*movie);
    QCOMPARE(readFile(out + "chat_button.jpg"), readFile(appDir + "chat_button.jpg"));
}

void TestPublish::imageBackgroundOffPublishesNoPicture()
{
    movie->setBackgroundImageFile(media + "bg32.png");
    QVERIFY(!movie->imageBackground);
    movie->setFolder(out);
    movie->setBaseName("b");
    saveChat(*movie);
    QVERIFY(!QFile::exists(out + "bg32.png"));
    QVERIFY(!publishedNames(*movie).contains("bg32.png"));
}

// The preview's page plays the temporary movie at the chat's size (the page
// gives the movie 16 pixels more height) and carries the placeholder the
// preview replaces with the chat's variables, in the object's parameters and
// in the embed alike.
void TestPublish::previewUsesPreviewPage()
{
    movie->setSize(420, 346);
    publishFiles(*movie, out, "temp", true);
    const QByteArray page = readFile(out + "temp.html");
    QVERIFY2(page.startsWith("<html>\r\n") && page.endsWith("\r\n</p></body></html>"), page.constData());
    QVERIFY(page.contains("\r\n width=\"420\" height=\"362\" id=\"Marrowind\" align=\"middle\">\r\n"));
    QVERIFY(page.contains("\r\n<param name=\"movie\" value=\"temp.swf\"/>\r\n"));
    QVERIFY(page.contains("\r\n<param name=\"FlashVars\" VALUE=\"FLASHVAR\"/>\r\n"));
    QVERIFY(page.contains("\r\n<embed src=\"temp.swf\" FlashVars=\"FLASHVAR\" quality=\"high\" bgcolor=\"#ffffff\" "
                          "width=\"420\" height=\"362\"\r\n"));
    QCOMPARE(page.count("FLASHVAR"), 2);
    checkViewport(page);
    // The page's movie, chat file and script lie beside it.
    QCOMPARE(readFile(out + "temp.swf"), readFile(swfDir + "chat.swf"));
    // The preview's browser brings the light chat itself; the page stays the preview's.
    QCOMPARE(readFile(out + "lightchat/rivuchat.js"), readFile(appDir + "lightchat/rivuchat.js"));
    QVERIFY(QFile::exists(out + "temp.xml") && QFile::exists(out + "temp.php"));
}

void TestPublish::pathLengthLimit()
{
    QCOMPARE(makeOutputPath("/a/", "b", ".xml"), QString("/a/b.xml"));
    // Folder and base name so that the chat file's path is exactly 260 long:
    // it is written; the page's path would be 261, so the page fails.
    QString folder = out + QString(200, 'f') + QDir::separator();
    QDir().mkpath(folder);
    QString base(260 - folder.size() - 4, 'b');
    QVERIFY(base.size() > 0 && base.size() < 255);
    QCOMPARE(makeOutputPath(folder, base, ".xml").size(), 260);
    QCOMPARE(makeOutputPath(folder, base, ".html"), QString());
    try {
        publishFiles(*movie, folder, base, false);
        QFAIL("no error raised");
    } catch (const IoError &e) {
        QCOMPARE(
            e.text(),
            QString("Cannot create file \"%1\". The path is longer than 260 characters.").arg(folder + base + ".html"));
    }
    QVERIFY(QFile::exists(folder + base + ".xml"));
    QVERIFY(!QFile::exists(folder + base + ".html"));
}

void TestPublish::writeTextFileEncodingAndErrors()
{
    const QString path = out + "t.txt";
    writeTextFile(path, QString::fromUtf8("caf\xC3\xA9 \xF0\x9F\x98\x80"));
    QCOMPARE(readFile(path), QByteArray("caf\xC3\xA9 \xF0\x9F\x98\x80"));
    writeTextFile(path, "x");
    QCOMPARE(readFile(path), QByteArray("x"));
    QDir().mkpath(out + "adir");
    try {
        writeTextFile(out + "adir", "y");
        QFAIL("no error raised");
    } catch (const IoError &e) {
        QVERIFY2(e.text().startsWith("Cannot create file \"" + out + "adir\". "), qPrintable(e.text()));
        QVERIFY(e.text().size() > QString("Cannot create file \"" + out + "adir\". ").size());
    }
    QVERIFY_THROWS_EXCEPTION(IoError, writeTextFile(out + "gone/t.txt", "z"));
    QVERIFY(!QFile::exists(out + "gone"));
}

void TestPublish::embedPages()
{
    movie->setSize(400, 300);
    QCOMPARE(getHTML(*movie, "mychat.swf").toUtf8(), readFile(QString(RIVU_TEST_DATA) + "/page_published.html"));
    QCOMPARE(movie->embedSnippet("mychat.swf", false).split("\r\n").at(2),
             QString(" width=\"400\" height=\"316\" id=\"Marrowind\" align=\"middle\">"));
    QCOMPARE(getPreviewHTML(*movie, "mychat.swf").toUtf8(), readFile(QString(RIVU_TEST_DATA) + "/page_preview.html"));
    QCOMPARE(movie->embedSnippet("mychat.swf", true).split("\r\n").size(), 12);
}

void TestPublish::keptPageFollowsItsKeys()
{
    const QString published = getHTML(*movie, "a.swf");
    QCOMPARE(getHTML(*movie, "a.swf"), published);
    QVERIFY(getPreviewHTML(*movie, "a.swf") != published);
    QCOMPARE(getHTML(*movie, "a.swf"), published);
    QVERIFY(getHTML(*movie, "b.swf") != published);
    movie->setSize(320, 300);
    QVERIFY(getHTML(*movie, "a.swf").contains(" width=\"320\" height=\"316\" "));
    // The chat file carries the snippet kept for its own movie name.
    movie->setBaseName("c");
    QVERIFY(movie->chatFileText().contains("value=&quot;c.swf&quot;"));
}

void TestPublish::adminTexts()
{
    movie->setScriptUrl("http://example.com/chat/mychat.php");
    movie->setOperatorPassword("Secret123");
    // The operator page is the light desk of the program folder, and nothing
    // of the chat: the program hands it the address and the login at run time.
    writeAdminPage(*movie, out + "admin.html");
    const QString page = QString::fromUtf8(readFile(out + "admin.html"));
    const QString desk = QUrl::fromLocalFile(appDir + "lightchat/rivudesk.js").toString(QUrl::FullyEncoded);
    QVERIFY2(page.contains("<script src=\"" + desk + "\"></script>"), qPrintable(page));
    QVERIFY(page.contains("<div id=\"rivu-desk\"></div>"));
    checkViewport(page.toUtf8());
    for (const char *absent : {"Secret123", "Administrator", "example.com", "admin.swf"})
        QVERIFY2(!page.contains(QLatin1String(absent)), absent);
    QVERIFY(QFile::exists(appDir + "lightchat/rivudesk.js"));
    const QString object = movie->consoleObject();
    QCOMPARE(object.split("\r\n").size(), 2);
    QVERIFY(object.contains("<param name=\"FlashVars\" VALUE=\"phppath=http://example.com/chat/mychat.php\"/>\r\n"));
    QVERIFY(object.contains(" FlashVars=\"phppath=http://example.com/chat/mychat.php\" "));
    // The console object in the chat file never carries the login.
    QVERIFY(!movie->chatFileText().contains("Secret123"));
    QVERIFY(!movie->chatFileText().contains("phpuser"));
}

void TestPublish::unsafeValuesAreEncoded()
{
    movie->setScriptUrl("http://x/chat.php?a=1&b=2");
    QVERIFY(movie->consoleObject().contains("VALUE=\"phppath=http://x/chat.php%3Fa%3D1%26b%3D2\"/>"));
    // A desk page in a folder whose name needs encoding still finds its script.
    const QString page = deskPage("/opt/my \"rivu\" & co/lightchat/rivudesk.js");
    QVERIFY2(page.contains("<script src=\"file:///opt/my%20%22rivu%22%20&amp;%20co/lightchat/rivudesk.js\">"),
             qPrintable(page));
    const QString html = getHTML(*movie, "my \"chat\".swf");
    QVERIFY(html.contains("<param name=\"movie\" value=\"my%20%22chat%22.swf\"/>"));
    QVERIFY(html.contains("<embed src=\"my%20%22chat%22.swf\" "));
    // Each value decodes back to exactly what was put in.
    QCOMPARE(QUrl::fromPercentEncoding("p%26q%3D%22r%22%23%25%2B"), QString("p&q=\"r\"#%+"));
}

// The login is read from whatever script lies beside a chat; what is written
// is always the program's own script with the login put in, and nothing of
// the script that was read.
void TestPublish::loginPatterns_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("user"); // read; "(kept)" when not found
    const QString pass = "$THE_ADMIN_PASS = 'pw';";
    QTest::newRow("plain") << "$THE_ADMIN_USER = 'boss';\n" + pass << "boss";
    QTest::newRow("lower-case name") << "$the_admin_user = 'boss';"
                                     << "boss";
    QTest::newRow("no blank before =") << "$THE_ADMIN_USER= 'boss';"
                                       << "(kept)";
    QTest::newRow("double quotes") << "$THE_ADMIN_USER = \"boss\";"
                                   << "(kept)";
    QTest::newRow("comment line first") << "// $THE_ADMIN_USER = 'old' is set below\n$THE_ADMIN_USER = 'boss';"
                                        << "old";
    QTest::newRow("no closing quote on the line") << "$THE_ADMIN_USER = 'bo\nss';"
                                                  << "bo\r\nss";
    QTest::newRow("tabs and line breaks around =") << "$THE_ADMIN_USER\t=\n  'boss';"
                                                   << "boss";
    QTest::newRow("lazy: first quote ends the value") << "$THE_ADMIN_USER = 'a'; $x = 'b';"
                                                      << "a";
}

void TestPublish::loginPatterns()
{
    QFETCH(QString, script);
    QFETCH(QString, user);
    writeTextFile(out + "s.php", script);
    movie->setOperatorUser("(kept)");
    movie->readOperatorLogin(out + "s.php");
    QCOMPARE(movie->operatorUser, user);
    movie->setOperatorUser("U");
    movie->setOperatorPassword("P");
    writePhpFile(*movie, out + "w.php");
    QCOMPARE(QString::fromUtf8(readFile(out + "w.php")),
             programScript({{"$THE_ADMIN_USER = 'Administrator';", "$THE_ADMIN_USER = 'U';"},
                            {"$THE_ADMIN_PASS = '';", "$THE_ADMIN_PASS = 'P';"}}));
}

void TestPublish::templateLineEnds()
{
    writeBytes(out + "lf.php", "<?php\n$THE_ADMIN_USER = 'a';\n$THE_ADMIN_PASS = 'b';\n\necho 1;\n");
    movie->readOperatorLogin(out + "lf.php");
    QCOMPARE(movie->serverScript, QString("<?php\r\n$THE_ADMIN_USER = 'a';\r\n$THE_ADMIN_PASS = 'b';\r\n\r\necho 1;"));
    QCOMPARE(movie->operatorPassword, QString("b"));
    // A missing script is reported and changes nothing.
    QVERIFY(!movie->readOperatorLogin(out + "none.php"));
    QCOMPARE(movie->operatorUser, QString("a"));
    // The program's own template holds both assignments.
    ChatDesign fresh;
    fresh.readOperatorLogin(phpDir + "chat.php");
    QVERIFY(fresh.serverScript.contains("$THE_ADMIN_USER"));
    QVERIFY(fresh.serverScript.contains("$THE_ADMIN_PASS"));
}

// A received chat published with the program's own publishing: none of the
// private files it names is copied or listed for the upload, and its script
// is the program's, with the login and the plain settings values of the one
// that came with it and nothing else of that one.
void TestPublish::receivedChatPublishesOnlyItsOwn()
{
    QTemporaryDir root;
    ReceivedChat received;
    QVERIFY(received.layOut(root.path()));
    QCOMPARE(movie->readChatFile(received.chat).notices(), ReceivedChat::notices());
    publishFiles(*movie, out, "received", false);

    QStringList written = QDir(out).entryList(QDir::Files | QDir::Hidden);
    written.sort();
    QCOMPARE(written, (QStringList{"chat_button.jpg", "picture64x48.png", "received.html", "received.php",
                                   "received.swf", "received.xml"}));
    QCOMPARE(publishedNames(*movie),
             (QStringList{"received.swf", "received.html", "received.xml", "received.php", "chat_button.jpg",
                          "lightchat/rivuchat.js", "lightchat/rivudesk.js", "picture64x48.png"}));
    const QString script = QString::fromUtf8(readFile(out + "received.php"));
    QVERIFY(!script.contains("$_GET[\"x\"]"));
    QCOMPARE(script,
             programScript({{"$THE_ADMIN_USER = 'Administrator';", "$THE_ADMIN_USER = 'boss';"},
                            {"$THE_ADMIN_PASS = '';", "$THE_ADMIN_PASS = 'pw\"4711\\x';"},
                            {"$RIVU_PURGE_DAYS = 30;", "$RIVU_PURGE_DAYS = 7;"},
                            {"$RIVU_ALLOWED_ORIGINS = '';", "$RIVU_ALLOWED_ORIGINS = 'https://shop.example';"}}));
    // Saved in its own folder, the script that came with it is replaced the same way.
    saveChat(*movie);
    QCOMPARE(QString::fromUtf8(readFile(received.folder + "received.php")), script);
}

// Which values of the settings at the top of an earlier script go into the
// published one: numbers and plain texts in single quotes, each in the place
// the program's script gives it; anything else is left behind with a reason.
void TestPublish::settingsCarriedOver_data()
{
    QTest::addColumn<QString>("top");     // the earlier script's lines after the login
    QTest::addColumn<QString>("program"); // the program's line for the setting
    QTest::addColumn<QString>("written"); // that line in the published script
    QTest::addColumn<QString>("reason");  // why it is left behind; empty when it is carried
    const QString days = "$RIVU_PURGE_DAYS = 30;";
    const QString folder = "$RIVU_DATA_FOLDER = '';";
    const QString password = "$RIVU_DATABASE_PASSWORD = '';";
    const QString notPlain = "its value is not a number or a plain text in single quotes";
    QTest::newRow("number") << "$RIVU_PURGE_DAYS = 7;" << days << "$RIVU_PURGE_DAYS = 7;"
                            << "";
    QTest::newRow("decimal, comment and blanks") << "  $RIVU_SEND_RATE\t=  1.25 ;  // mine"
                                                 << "$RIVU_SEND_RATE = 0.5;"
                                                 << "$RIVU_SEND_RATE = 1.25;"
                                                 << "";
    QTest::newRow("program's comment stays") << "$RIVU_MAX_STORED_MB = 20;"
                                             << "$RIVU_MAX_STORED_MB = 500;          // all stored messages together"
                                             << "$RIVU_MAX_STORED_MB = 20;          // all stored messages together"
                                             << "";
    QTest::newRow("text") << "$RIVU_DATA_FOLDER = '/var/lib/rivu';" << folder << "$RIVU_DATA_FOLDER = '/var/lib/rivu';"
                          << "";
    QTest::newRow("double quote and backslash inside")
        << "$RIVU_DATABASE_PASSWORD = 'a\"b\\c';" << password << "$RIVU_DATABASE_PASSWORD = 'a\"b\\c';"
        << "";
    QTest::newRow("code after the value") << "$RIVU_PURGE_DAYS = 7; system('id');" << days << days << notPlain;
    QTest::newRow("expression") << "$RIVU_PURGE_DAYS = 7 * 2;" << days << days << notPlain;
    QTest::newRow("double quotes") << "$RIVU_DATA_FOLDER = \"/tmp/$x\";" << folder << folder << notPlain;
    QTest::newRow("line break") << "$RIVU_DATABASE_PASSWORD = 'a\nb';" << password << password << notPlain;
    QTest::newRow("tab inside") << "$RIVU_DATABASE_PASSWORD = 'a\tb';" << password << password
                                << "it holds a control character";
    QTest::newRow("end of code") << "$RIVU_DATA_FOLDER = 'x?>';" << folder << folder
                                 << "it holds \"?>\" or \"<?\", which end or start the script's code";
    QTest::newRow("backslash before the quote") << "$RIVU_DATA_FOLDER = 'C:\\';" << folder << folder
                                                << "it ends with a backslash, which would take in the closing quote";
    QTest::newRow("below the top") << "echo 1;\n$RIVU_PURGE_DAYS = 7;" << days << days << "";
    QTest::newRow("not a setting") << "$rivu_purge_days = 7;\n$OTHER = 1;" << days << days << "";
    QTest::newRow("the last one counts") << "$RIVU_PURGE_DAYS = 7;\n$RIVU_PURGE_DAYS = 9;" << days
                                         << "$RIVU_PURGE_DAYS = 9;"
                                         << "";
}

void TestPublish::settingsCarriedOver()
{
    QFETCH(QString, top);
    QFETCH(QString, program);
    QFETCH(QString, written);
    QFETCH(QString, reason);
    writeTextFile(out + "s.php", "<?php\n// earlier\n$THE_ADMIN_USER = 'a';\n$THE_ADMIN_PASS = 'b';\n" + top +
                                     "\nsystem($_GET['x']);\n");
    movie->readOperatorLogin(out + "s.php");
    const QStringList left = movie->uncarriedScriptValues();
    if (reason.isEmpty()) {
        QCOMPARE(left, QStringList());
    } else {
        QCOMPARE(left.size(), 1);
        QVERIFY2(left.first().endsWith(": " + reason + "."), qPrintable(left.first()));
    }
    writePhpFile(*movie, out + "w.php");
    QCOMPARE(QString::fromUtf8(readFile(out + "w.php")),
             programScript({{"$THE_ADMIN_USER = 'Administrator';", "$THE_ADMIN_USER = 'a';"},
                            {"$THE_ADMIN_PASS = '';", "$THE_ADMIN_PASS = 'b';"},
                            {program, written}}));
}

// A value given to a setting is what the published script holds for it,
// whatever the script last read had in its place; one the script cannot hold
// between single quotes is refused and changes nothing.
void TestPublish::scriptSettingSet_data()
{
    QTest::addColumn<QString>("top");     // the earlier script's lines after the login
    QTest::addColumn<QString>("value");   // given to $RIVU_TIME_ZONE
    QTest::addColumn<QString>("shown");   // the setting's value before
    QTest::addColumn<QString>("problem"); // why it is refused; empty when taken
    QTest::newRow("plain line") << "$RIVU_TIME_ZONE = 'Asia/Tokyo'; // mine"
                                << "Europe/Berlin"
                                << "Asia/Tokyo"
                                << "";
    QTest::newRow("no line: the program's") << "// an early script"
                                            << "Europe/Berlin"
                                            << ""
                                            << "";
    QTest::newRow("not plain") << "$RIVU_TIME_ZONE = \"Asia/$x\";"
                               << "Europe/Berlin"
                               << ""
                               << "";
    QTest::newRow("the last one counts") << "$RIVU_TIME_ZONE = 'UTC';\n$RIVU_TIME_ZONE = 'Asia/Tokyo';"
                                         << "Europe/Berlin"
                                         << "Asia/Tokyo"
                                         << "";
    QTest::newRow("quote refused") << "$RIVU_TIME_ZONE = 'UTC';"
                                   << "Europe/Ber'lin"
                                   << "UTC"
                                   << "it holds a single quote";
}

void TestPublish::scriptSettingSet()
{
    QFETCH(QString, top);
    QFETCH(QString, value);
    QFETCH(QString, shown);
    QFETCH(QString, problem);
    writeTextFile(out + "s.php",
                  "<?php\n$THE_ADMIN_USER = 'a';\n$THE_ADMIN_PASS = 'b';\n" + top + "\nsystem($_GET['x']);\n");
    movie->readOperatorLogin(out + "s.php");
    movie->modified = false;
    QCOMPARE(movie->scriptSetting("TIME_ZONE"), shown);
    QCOMPARE(movie->setScriptSetting("TIME_ZONE", value), problem);
    QCOMPARE(movie->modified, problem.isEmpty());
    QCOMPARE(movie->scriptSetting("TIME_ZONE"), problem.isEmpty() ? value : shown);
    writePhpFile(*movie, out + "w.php");
    QCOMPARE(
        QString::fromUtf8(readFile(out + "w.php")),
        programScript({{"$THE_ADMIN_USER = 'Administrator';", "$THE_ADMIN_USER = 'a';"},
                       {"$THE_ADMIN_PASS = '';", "$THE_ADMIN_PASS = 'b';"},
                       {"$RIVU_TIME_ZONE = '';", "$RIVU_TIME_ZONE = '" + (problem.isEmpty() ? value : shown) + "';"}}));
    QVERIFY(movie->uncarriedScriptValues().isEmpty());
}

// A picture or sound named with a folder never reaches the file set: the
// save stops before anything is written, and the upload list is refused.
void TestPublish::designNameWithAFolderRefused()
{
    movie->sendButton->setSoundName("../notes.txt");
    try {
        publishFiles(*movie, out, "mychat", false);
        QFAIL("no error raised");
    } catch (const RefusedFileError &e) {
        QCOMPARE(e.text(), QString("The picture or sound \"../notes.txt\" is not published: its name is not a plain "
                                   "file name beside the chat."));
    }
    QCOMPARE(QDir(out).entryList(QDir::Files), QStringList());
    QVERIFY_THROWS_EXCEPTION(RefusedFileError, publishedNames(*movie));
}

// A site shows the light chat by adding one script tag to the published page,
// whose bytes otherwise stay as they are; the program folder holds the script.
void TestPublish::lightChatTag()
{
    const QString page = getHTML(*movie, QStringLiteral("mychat.swf"));
    const QString shown = withLightChat(page, QStringLiteral("/js/rivuchat.js?v=1&x=\"2\""));
    const QString tag = QStringLiteral("<script src=\"/js/rivuchat.js?v=1&amp;x=&quot;2&quot;\"></script>");
    QCOMPARE(shown, QString(page).insert(page.indexOf(QLatin1String("</head>")), tag));
    QCOMPARE(withLightChat(QStringLiteral("<p>chat</p></BODY>"), QStringLiteral("r.js")),
             QStringLiteral("<p>chat</p><script src=\"r.js\"></script></BODY>"));
    QCOMPARE(withLightChat(QStringLiteral("<p>chat</p>"), QStringLiteral("r.js")),
             QStringLiteral("<p>chat</p><script src=\"r.js\"></script>"));
    const QString script = lightChatScript();
    QVERIFY2(script.size() > 1000, qPrintable(lightChatScriptPath()));
    // Any page may load it, whatever encoding the page declares.
    for (const QChar c : script)
        QVERIFY(c.unicode() < 128);
    QVERIFY(script.contains(QLatin1String("Marrowind")));
}

QTEST_MAIN(TestPublish)
#include "tst_publish.moc"
