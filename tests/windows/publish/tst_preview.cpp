// The preview window: its size, the one window reused, a chat never saved,
// a picture replaced between two previews, the chat talking to its script
// with the session the program signed in, and the keys that close it.
#include "common/readFile.h"
#include "common/webServer.h"
#include "deskLink.h"
#include "publish.h"
#include "publish/previewWindow.h"
#include "windows/designer/designerFixture.h"
#include "windows/webFixture.h"

#include <QImage>
#include <QImageWriter>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QWindow>

class TestPreview : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup() { f.stop(); }

    void sizes_data();
    void sizes();
    void oneWindowReused();
    void neverSavedChatPlays();
    void replacedPictureShows();
    void designWithPicturesPlays();
    void chatTalksToItsScriptSignedIn();
    void commandWithoutChat();
    void keysClose();

private:
    // Runs the Preview command and waits for the page to load.
    bool preview();
    DesignerFixture f;
    QTemporaryDir tmp;
};

void TestPreview::initTestCase()
{
    QVERIFY(tmp.isValid());
}

void TestPreview::init()
{
    f.start();
    QVERIFY(webtest::useOwnWritableFolders(tmp.path()));
}

bool TestPreview::preview()
{
    PreviewWindow *before = previewWindow();
    std::unique_ptr<QSignalSpy> loaded;
    if (before)
        loaded = std::make_unique<QSignalSpy>(before->browser, &WebView::loadFinished);
    f.w->ui->actionPreview->trigger();
    PreviewWindow *w = previewWindow();
    if (!w)
        return false;
    if (!loaded)
        loaded = std::make_unique<QSignalSpy>(w->browser, &WebView::loadFinished);
    return loaded->wait(30000) && loaded->first().first().toBool();
}

void TestPreview::sizes_data()
{
    QTest::addColumn<QSize>("chat");
    QTest::addColumn<QSize>("client");
    QTest::newRow("400 x 300") << QSize(400, 300) << QSize(500, 390);
    // Asks for 300 x 190; the window is never narrower than 400 (frame included).
    QTest::newRow("200 x 100") << QSize(200, 100) << QSize(400, 200);
}

void TestPreview::sizes()
{
    QFETCH(QSize, chat);
    QFETCH(QSize, client);
    f.movie()->setSize(chat.width(), chat.height());
    QVERIFY(preview());
    PreviewWindow *w = previewWindow();
    QCOMPARE(w->windowTitle(), QStringLiteral("Preview"));
    QVERIFY(w->isVisible());
    QCOMPARE(w->browser->geometry(), w->rect());
    if (client.width() == PreviewWindow::minimumWidth) {
        QVERIFY(w->frameGeometry().width() >= PreviewWindow::minimumWidth);
        QVERIFY(w->frameGeometry().height() >= PreviewWindow::minimumHeight);
    } else {
        QCOMPARE(w->size(), client);
    }
    QCOMPARE(w->parentWidget(), f.w.get());
}

void TestPreview::oneWindowReused()
{
    f.movie()->setSize(300, 200);
    QVERIFY(preview());
    QPointer<PreviewWindow> first = previewWindow();
    // Centred over the main window the first time.
    QVERIFY(qAbs(first->frameGeometry().center().x() - f.w->frameGeometry().center().x()) <= 1);
    first->move(first->pos() + QPoint(37, 21));
    const QPoint movedTo = first->pos();
    first->hide();
    f.movie()->setSize(420, 310);
    QVERIFY(preview());
    QCOMPARE(previewWindow(), first.data());
    QCOMPARE(f.w->findChildren<PreviewWindow *>().size(), 1);
    QVERIFY(first->isVisible());
    QCOMPARE(first->size(), QSize(520, 400));
    QCOMPARE(first->pos(), movedTo);
}

void TestPreview::neverSavedChatPlays()
{
    QVERIFY(f.movie()->baseName.isEmpty());
    f.movie()->setUnavailableMessage(QStringLiteral("Nobody here yet"));
    QVERIFY(preview());
    for (const char *file : {"temp.xml", "temp.html", "temp.swf", "temp.php", "chat_button.jpg"})
        QVERIFY2(QFileInfo::exists(tempDir + QLatin1String(file)), file);
    QVERIFY(f.movie()->baseName.isEmpty());
    QWebEnginePage *page = webtest::engineOf(previewWindow()->browser)->page();
    QCOMPARE(page->url(), QUrl::fromLocalFile(tempDir + QStringLiteral("temp.html")));
    // The chat plays and has read its chat file: it has left the loading state.
    QString status;
    QVERIFY(QTest::qWaitFor(
        [&] {
            status = webtest::movieText(page, "rivuStatusText");
            return !status.isEmpty() && status != QLatin1String("Loading the chat...");
        },
        60000));
    QVERIFY2(!status.contains(QLatin1String("cannot")), qPrintable(status));
}

void TestPreview::replacedPictureShows()
{
    // The send button's picture, then another picture under the same name.
    const QString picture = tmp.filePath(QStringLiteral("button.png"));
    auto write = [&](QSize size, QColor colour) {
        QImage img(size, QImage::Format_RGB32);
        img.fill(colour);
        QFile::remove(picture);
        QVERIFY(QImageWriter(picture, "png").write(img));
    };
    write(QSize(60, 20), Qt::red);
    f.movie()->sendButton->setImageFile(picture);
    QVERIFY(preview());
    QCOMPARE(QImage(tempDir + QStringLiteral("button.png")).size(), QSize(60, 20));

    write(QSize(90, 30), Qt::blue);
    f.movie()->sendButton->setImageFile(picture);
    QVERIFY(preview());
    const QImage copy(tempDir + QStringLiteral("button.png"));
    QCOMPARE(copy.size(), QSize(90, 30));
    QCOMPARE(copy.pixelColor(5, 5), QColor(Qt::blue));
    // The page reads the new picture, not a copy kept from the first preview.
    QWebEnginePage *page = webtest::engineOf(previewWindow()->browser)->page();
    const QVariant size =
        webtest::jsAwait(page, QStringLiteral("fetch('button.png').then(function(r){return r.arrayBuffer();})"
                                              ".then(function(b){return b.byteLength;})"));
    QCOMPARE(size.toLongLong(), QFileInfo(picture).size());
    // And the chat of the second preview plays.
    QVERIFY(QTest::qWaitFor(
        [&] {
            const QString status = webtest::movieText(page, "rivuStatusText");
            return !status.isEmpty() && status != QLatin1String("Loading the chat...");
        },
        60000));
}

void TestPreview::designWithPicturesPlays()
{
    // The design of the end-to-end test, with its picture and sound, opened
    // and then previewed after the window went to the tray and came back.
    const QString dir = tmp.filePath(QStringLiteral("design"));
    QVERIFY(QDir().mkpath(dir));
    QFile chat(dir + QStringLiteral("/mychat.xml"));
    QVERIFY(chat.open(QIODevice::WriteOnly));
    chat.write(readFile(QStringLiteral(RIVU_TEST_DATA "/../e2e/data/design.xml"))
                   .replace("@PHPPATH@", "http://127.0.0.1:9/mychat.php"));
    chat.close();
    QVERIFY(QFile::copy(imagesDir + QStringLiteral("support_logo.png"), dir + QStringLiteral("/support_logo.png")));
    QVERIFY(QFile::copy(soundsDir + QStringLiteral("pop.mp3"), dir + QStringLiteral("/pop.mp3")));
    f.script->path(chat.fileName());
    f.w->ui->actionOpen->trigger();
    QVERIFY(f.w->operatorView());
    f.w->ui->editingViewAction->trigger();
    f.w->hide();
    QTRY_VERIFY(!f.w->windowHandle()->isExposed());
    f.w->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.w.get()));
    QVERIFY(preview());
    QWebEnginePage *page = webtest::engineOf(previewWindow()->browser)->page();
    QString status;
    const bool started = QTest::qWaitFor(
        [&] {
            status = webtest::movieText(page, "rivuStatusText");
            return !status.isEmpty() && status != QLatin1String("Loading the chat...");
        },
        60000);
    QVERIFY2(started, qPrintable(status + QLatin1Char(' ') + page->url().toString()));
    QVERIFY2(!status.contains(QLatin1String("cannot be read")), qPrintable(status));
}

// The preview's page is a local file, which the chat's script answers only
// with an operator's session: the program signs in and the preview's
// requests carry the session, so its chat opens and writes as on the site.
void TestPreview::chatTalksToItsScriptSignedIn()
{
    QTemporaryDir siteDir;
    WebServer site(siteDir.path());
    QVERIFY(site.ready);
    f.movie()->setScriptUrl(site.address(QStringLiteral("chat.php")));
    f.movie()->setFolder(withFolderSeparator(siteDir.path()));
    f.movie()->setBaseName(QStringLiteral("chat"));
    saveChat(*f.movie());
    QVERIFY(preview());
    QVERIFY(QTest::qWaitFor([] { return DeskLink::program().isSignedIn(); }, 20000));
    QWebEnginePage *page = webtest::engineOf(previewWindow()->browser)->page();
    QString status;
    QVERIFY2(QTest::qWaitFor(
                 [&] {
                     status = webtest::movieText(page, "rivuStatusText");
                     return status.contains(QLatin1String("operator is online")) ||
                            status.contains(QLatin1String("No operator"));
                 },
                 30000),
             qPrintable(status));
    webtest::js(page,
                QStringLiteral("var i = document.querySelector('.rivu-chat input'); i.value = 'Hello from the preview';"
                               "i.dispatchEvent(new KeyboardEvent('keydown', {key: 'Enter', bubbles: true})); true"));
    QByteArray list;
    QVERIFY2(
        QTest::qWaitFor(
            [&] {
                const QJsonObject login =
                    QJsonDocument::fromJson(
                        site.request(QStringLiteral("chat.php"),
                                     {{"a", "login"},
                                      {"user", f.movie()->operatorUser},
                                      {"pass", f.movie()->operatorPassword},
                                      {"device", DeskLink::deviceToken(site.address(QStringLiteral("chat.php")))}}))
                        .object();
                list =
                    site.request(QStringLiteral("chat.php"), {{"a", "list"}, {"key", login.value("key").toString()}});
                return list.contains("Hello from the preview");
            },
            30000),
        list.constData());
    QString said;
    QVERIFY2(QTest::qWaitFor(
                 [&] {
                     said = webtest::movieText(page, "rivuChatText");
                     return said.contains(QLatin1String("You: Hello from the preview"));
                 },
                 10000),
             qPrintable(said));
}

void TestPreview::commandWithoutChat()
{
    // With no chat open the command does nothing and makes no window.
    PreviewWindow *before = previewWindow();
    f.w->closeChat();
    QVERIFY(!f.w->design());
    QFile::remove(tempDir + QStringLiteral("temp.html"));
    f.w->ui->actionPreview->trigger();
    QCOMPARE(previewWindow(), before);
    QVERIFY(!QFileInfo::exists(tempDir + QStringLiteral("temp.html")));
    QVERIFY(f.w->ui->actionPreview->isEnabled());
}

// Esc and Ctrl+W close the preview, also while the page has the keyboard.
void TestPreview::keysClose()
{
    for (const QKeyCombination keys : {QKeyCombination(Qt::Key_Escape), QKeyCombination(Qt::CTRL, Qt::Key_W)}) {
        QVERIFY(preview());
        PreviewWindow *w = previewWindow();
        QVERIFY(w->isVisible());
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        webtest::engineOf(w->browser)->setFocus();
        QTRY_VERIFY(QApplication::focusWidget() && w->isAncestorOf(QApplication::focusWidget()));
        QVERIFY(QApplication::focusWidget() != w);
        QTest::keyClick(QApplication::focusWidget(), keys.key(), keys.keyboardModifiers());
        QTRY_VERIFY2(!w->isVisible(), qPrintable(QKeySequence(keys).toString()));
    }
}

RIVU_WEB_TEST_MAIN(TestPreview)
#include "tst_preview.moc"
