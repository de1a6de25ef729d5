#include "common/programFolders.h"
#include "common/readFile.h"
#include "errors.h"
#include "embed.h"
#include "flashDoc.h"
#include "publish.h"
#include "lightChat.h"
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

private:
    FflashMovie *movie = nullptr;
    QTemporaryDir *dir = nullptr;
    QTemporaryDir home; // the settings store's
    QString out;   // the chat's folder
    QString media; // where the design's pictures come from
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
    out = addBackslash(dir->path()) + "site" + QDir::separator();
    media = addBackslash(dir->path()) + "media" + QDir::separator();
    QDir().mkpath(out);
    QDir().mkpath(media);
    for (const char *name : {"bg32.png", "button120x40.png", "picture64x48.png"})
        QFile::copy(QString(RIVU_TEST_DATA) + "/" + name, media + name);
    QFile::copy(soundsDir + "ding.mp3", media + "ding.mp3");
    movie = new FflashMovie;
    recent.clear();
}

void TestPublish::cleanup()
{
    setLightChatPublished(true);
    movie->closeDocument();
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
    movie->setBgImageFile(media + "bg32.png");
    movie->sendButton->setImageFile(media + "button120x40.png");
    movie->sendButton->setSoundFile(media + "ding.mp3");
    movie->addImage(media + "picture64x48.png");
    movie->addLabel();
    movie->setFolder(out);
    movie->setBaseName("mychat");
    movie->setAdminPass("Pw12");
    saveChat(*movie);

    QCOMPARE(readFile(out + "mychat.xml"), movie->getXML().toUtf8());
    const QString plainPage = getHTML(*movie, "mychat.swf");
    const QString lightPage = QString(plainPage).insert(plainPage.indexOf("</head>"),
                                                        "<script src=\"lightchat/rivuchat.js\"></script>");
    QCOMPARE(readFile(out + "mychat.html"), (light ? lightPage : plainPage).toUtf8());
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
    for (FflashComponentBaseClass *c : movie->components)
        QVERIFY(!c->modified);
    QCOMPARE(recent, QStringList{"mychat : " + out + "mychat.xml"});

    QStringList names{"mychat.swf", "mychat.html", "mychat.xml", "mychat.php", "chat_button.jpg"};
    if (light)
        names << "lightchat/rivuchat.js" << "lightchat/rivudesk.js";
    names << "bg32.png" << "button120x40.png" << "ding.mp3" << "picture64x48.png";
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
    movie->setBgImageFile(media + "bg32.png");
    QVERIFY(!movie->doImage);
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
    movie->setMovieSize(420, 346);
    publishFiles(*movie, out, "temp", true);
    const QByteArray page = readFile(out + "temp.html");
    QVERIFY2(page.startsWith("<html>\r\n") && page.endsWith("\r\n</p></body></html>"), page.constData());
    QVERIFY(page.contains("\r\n width=\"420\" height=\"362\" id=\"Marrowind\" align=\"middle\">\r\n"));
    QVERIFY(page.contains("\r\n<param name=\"movie\" value=\"temp.swf\"/>\r\n"));
    QVERIFY(page.contains("\r\n<param name=\"FlashVars\" VALUE=\"FLASHVAR\"/>\r\n"));
    QVERIFY(page.contains("\r\n<embed src=\"temp.swf\" FlashVars=\"FLASHVAR\" quality=\"high\" bgcolor=\"#ffffff\" "
                          "width=\"420\" height=\"362\"\r\n"));
    QCOMPARE(page.count("FLASHVAR"), 2);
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
        QCOMPARE(e.text(), QString("Cannot create file \"%1\". The path is longer than 260 characters.")
                               .arg(folder + base + ".html"));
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
    movie->setMovieSize(400, 300);
    QCOMPARE(getHTML(*movie, "mychat.swf").toUtf8(), readFile(QString(RIVU_TEST_DATA) + "/page_published.html"));
    QCOMPARE(movie->keptSnippet.split("\r\n").at(2),
             QString(" width=\"400\" height=\"316\" id=\"Marrowind\" align=\"middle\">"));
    QCOMPARE(getPreviewHTML(*movie, "mychat.swf").toUtf8(), readFile(QString(RIVU_TEST_DATA) + "/page_preview.html"));
    QCOMPARE(movie->keptSnippet.split("\r\n").size(), 12);
}

void TestPublish::keptPageFollowsItsKeys()
{
    const QString published = getHTML(*movie, "a.swf");
    QCOMPARE(getHTML(*movie, "a.swf"), published);
    QVERIFY(getPreviewHTML(*movie, "a.swf") != published);
    QCOMPARE(getHTML(*movie, "a.swf"), published);
    QVERIFY(getHTML(*movie, "b.swf") != published);
    movie->setMovieSize(320, 300);
    QVERIFY(getHTML(*movie, "a.swf").contains(" width=\"320\" height=\"316\" "));
    // The chat file carries the snippet kept for its own movie name.
    movie->setBaseName("c");
    QVERIFY(movie->getXML().contains("value=&quot;c.swf&quot;"));
}

void TestPublish::adminTexts()
{
    movie->setPhpPath("http://example.com/chat/mychat.php");
    movie->setAdminPass("Secret123");
    // The operator page is the light desk of the program folder, and nothing
    // of the chat: the program hands it the address and the login at run time.
    writeAdminPage(*movie, out + "admin.html");
    const QString page = QString::fromUtf8(readFile(out + "admin.html"));
    const QString desk = QUrl::fromLocalFile(appDir + "lightchat/rivudesk.js").toString(QUrl::FullyEncoded);
    QVERIFY2(page.contains("<script src=\"" + desk + "\"></script>"), qPrintable(page));
    QVERIFY(page.contains("<div id=\"rivu-desk\"></div>"));
    for (const char *absent : {"Secret123", "Administrator", "example.com", "admin.swf"})
        QVERIFY2(!page.contains(QLatin1String(absent)), absent);
    QVERIFY(QFile::exists(appDir + "lightchat/rivudesk.js"));
    const QString object = movie->getAdminObject();
    QCOMPARE(object.split("\r\n").size(), 2);
    QVERIFY(object.contains("<param name=\"FlashVars\" VALUE=\"phppath=http://example.com/chat/mychat.php\"/>\r\n"));
    QVERIFY(object.contains(" FlashVars=\"phppath=http://example.com/chat/mychat.php\" "));
    // The console object in the chat file never carries the login.
    QVERIFY(!movie->getXML().contains("Secret123"));
    QVERIFY(!movie->getXML().contains("phpuser"));
}

void TestPublish::unsafeValuesAreEncoded()
{
    movie->setPhpPath("http://x/chat.php?a=1&b=2");
    QVERIFY(movie->getAdminObject().contains("VALUE=\"phppath=http://x/chat.php%3Fa%3D1%26b%3D2\"/>"));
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

void TestPublish::loginPatterns_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("user");     // read; "(kept)" when not found
    QTest::addColumn<QString>("written");  // the script after writing user "U" and password "P"
    const QString pass = "$THE_ADMIN_PASS = 'pw';";
    QTest::newRow("plain") << "$THE_ADMIN_USER = 'boss';\n" + pass << "boss"
                           << "$THE_ADMIN_USER = 'U';\r\n$THE_ADMIN_PASS = 'P';";
    QTest::newRow("lower-case name") << "$the_admin_user = 'boss';" << "boss" << "$the_admin_user = 'U';";
    QTest::newRow("no blank before =") << "$THE_ADMIN_USER= 'boss';" << "(kept)" << "$THE_ADMIN_USER= 'boss';";
    QTest::newRow("double quotes") << "$THE_ADMIN_USER = \"boss\";" << "(kept)" << "$THE_ADMIN_USER = \"boss\";";
    QTest::newRow("comment line first")
        << "// $THE_ADMIN_USER = 'old' is set below\n$THE_ADMIN_USER = 'boss';" << "old"
        << "// $THE_ADMIN_USER = 'U' is set below\r\n$THE_ADMIN_USER = 'boss';";
    QTest::newRow("no closing quote on the line")
        << "$THE_ADMIN_USER = 'bo\nss';" << "bo\r\nss" << "$THE_ADMIN_USER = 'U';";
    QTest::newRow("tabs and line breaks around =")
        << "$THE_ADMIN_USER\t=\n  'boss';" << "boss" << "$THE_ADMIN_USER\t=\r\n  'U';";
    QTest::newRow("lazy: first quote ends the value")
        << "$THE_ADMIN_USER = 'a'; $x = 'b';" << "a" << "$THE_ADMIN_USER = 'U'; $x = 'b';";
}

void TestPublish::loginPatterns()
{
    QFETCH(QString, script);
    QFETCH(QString, user);
    QFETCH(QString, written);
    writeTextFile(out + "s.php", script);
    movie->setAdminUser("(kept)");
    movie->readAdminLogin(out + "s.php");
    QCOMPARE(movie->adminUser, user);
    movie->setAdminUser("U");
    movie->setAdminPass("P");
    writePhpFile(*movie, out + "w.php");
    QCOMPARE(QString::fromUtf8(readFile(out + "w.php")), written);
}

void TestPublish::templateLineEnds()
{
    writeBytes(out + "lf.php", "<?php\n$THE_ADMIN_USER = 'a';\n$THE_ADMIN_PASS = 'b';\n\necho 1;\n");
    movie->readAdminLogin(out + "lf.php");
    QCOMPARE(movie->phpTemplate, QString("<?php\r\n$THE_ADMIN_USER = 'a';\r\n$THE_ADMIN_PASS = 'b';\r\n\r\necho 1;"));
    QCOMPARE(movie->adminPass, QString("b"));
    // A missing script is reported and changes nothing.
    QVERIFY(!movie->readAdminLogin(out + "none.php"));
    QCOMPARE(movie->adminUser, QString("a"));
    // The program's own template holds both assignments.
    FflashMovie fresh;
    fresh.readAdminLogin(phpDir + "chat.php");
    QVERIFY(fresh.phpTemplate.contains("$THE_ADMIN_USER"));
    QVERIFY(fresh.phpTemplate.contains("$THE_ADMIN_PASS"));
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
