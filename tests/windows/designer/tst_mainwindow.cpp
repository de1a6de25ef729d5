// The main window: its form, the save question on New, Open and closing, the
// canvas layout, picture acceptance and the single-instance guard.
#include "commands.h"
#include "common/readFile.h"
#include "designHistory.h"
#include "designer/pictureInfo.h"
#include "designerFixture.h"
#include "errors.h"
#include "publish/previewWindow.h"
#include "singleInstance.h"

#include <QImageWriter>
#include <QLocalSocket>
#include <QProcess>
#include <QScopeGuard>
#include <QScrollArea>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QUndoStack>

// Qt Test suite that drives the designer's main window through DesignerFixture. Before each test
// slot and data row, init builds a fresh window, and cleanup tears it down. The fixture's script
// answers dialogs with scripted answers and paths, and records every request in seen and every
// message in messages(). Tests trigger actions, keys or menu items, then check those requests, the
// open design and widgets found by object name. One temporary folder lasts the whole run: it holds
// the one-label chat saved in initTestCase and the pictures written on demand. Tests that change
// environment variables put them back with scope guards.
class TestMainWindow : public QObject
{
    Q_OBJECT
private slots:
    // Runs once before any slot. It starts a fixture of its own and stops it again, so the first
    // test's init begins from a new window.
    void initTestCase();
    // Because this runs before every data row too, tests can expect an untouched design with three
    // components and an empty seen list.
    void init() { f.start(); }
    void cleanup() { f.stop(); }

    void formAndCaptions();
    void actions_data();
    void actions();
    void shortcutsReachCommands();
    void savePrompt_data();
    void savePrompt();
    void unmodifiedAsksNothing();
    void openCancelKeepsChat();
    void failedOpenKeepsChat_data();
    void failedOpenKeepsChat();
    void oversizedChatOpens();
    void extremeValuesOpen();
    void centring_data();
    void centring();
    void pictureInfo_data();
    void pictureInfo();
    void acceptPicture_data();
    void acceptPicture();
    void addImage();
    void trayMenu();
    void secondInstanceInProcess();
    void secondStartEnds();
    void guardPerUser();
    void helpSaysWhenItCannotOpen_data();
    void helpSaysWhenItCannotOpen();
    void saveAsStartsInDocuments();

private:
    QString writePicture(const QString &name, const char *format, bool progressive, bool alpha = false);
    // Holds the window (f.w), the scripted dialogs (f.script) and lookups of widgets by object
    // name.
    DesignerFixture f;
    // Lives as long as the test object, so files written in initTestCase or in a _data function
    // still exist when the rows run.
    QTemporaryDir tmp;
    // A saved chat with a single label reading "Opened". The open rows of savePrompt load it, and
    // the result must show that label at index 3.
    QString chatFile;
};

void TestMainWindow::initTestCase()
{
    // A failure here aborts the whole run, since every other slot writes into this folder.
    QVERIFY(tmp.isValid());
    // A chat with one label to open.
    f.start();
    f.movie()->addLabel()->setText(QStringLiteral("Opened"));
    // The path is queued before saveAs runs, so the file dialog it raises receives it and the chat
    // lands at chatFile.
    f.script->path(tmp.filePath(QStringLiteral("opened.xml")));
    QVERIFY(saveAs(*f.movie()));
    chatFile = tmp.filePath(QStringLiteral("opened.xml"));
    QVERIFY(QFileInfo::exists(chatFile));
    // Drops the saved design so no test inherits its window.
    f.stop();
}

// Writes a 40 by 30 picture in one colour. With alpha set, every pixel is fully transparent;
// otherwise every pixel is an opaque solid colour. A failed write only warns and still returns the
// path, so the failure shows later when the file is read. The progressive flag is what the JPEG
// rows of pictureInfo and acceptPicture depend on.
QString TestMainWindow::writePicture(const QString &name, const char *format, bool progressive, bool alpha)
{
    QImage img(40, 30, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    img.fill(alpha ? QColor(0, 0, 0, 0) : QColor(200, 60, 30));
    const QString path = tmp.filePath(name);
    QImageWriter writer(path, format);
    writer.setProgressiveScanWrite(progressive);
    if (!writer.write(img))
        qWarning("cannot write %s", qPrintable(path));
    return path;
}

// Checks the form's fixed sizes, names, captions and menus against literal values. Any layout or
// text change in the form must be matched here.
void TestMainWindow::formAndCaptions()
{
    MainWindow *w = f.w.get();
    QCOMPARE(w->windowTitle(), QStringLiteral("Marrowind Rivu Vivo 4.0"));
    QCOMPARE(w->size(), QSize(744, 607));
    QCOMPARE(w->minimumSize(), QSize(700, 600));
    auto *area = f.control<QScrollArea>("canvasArea");
    QVERIFY(area && area->isVisible());
    QCOMPARE(area->frameShape(), QFrame::NoFrame);
    // The canvas sits inside a page widget, which is the scroll area's viewport child, hence the
    // two parent steps.
    QCOMPARE(f.canvas()->parentWidget()->parentWidget(), area->viewport());
    auto *pages = f.control<QTabWidget>("propertyTabs");
    QCOMPARE(pages->width(), 200);
    QCOMPARE(pages->tabText(0), QStringLiteral("Settings"));
    QCOMPARE(pages->widget(0)->objectName(), QStringLiteral("settingsTab"));
    QCOMPARE(pages->tabText(1), QStringLiteral("Advanced"));
    QCOMPARE(pages->widget(1)->objectName(), QStringLiteral("advancedTab"));
    // The component panels lie on top of each other below the document's panel.
    QCOMPARE(f.control("backgroundPanel")->geometry().topLeft(), QPoint(4, 5));
    QCOMPARE(f.control("backgroundPanel")->height(), 160);
    for (const char *name : {"labelPanel", "inputBoxPanel", "chatBoxPanel", "buttonPanel"})
        QCOMPARE(f.control(name)->pos(), QPoint(4, 169));
    auto *toolbar = f.control<QToolBar>("mainToolBar");
    QCOMPARE(toolbar->height(), 80);
    QCOMPARE(toolbar->iconSize(), QSize(48, 48));
    QCOMPARE(toolbar->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    const QStringList buttons{"operatorViewButton", "editingViewButton", "newButton",
                              "openButton",         "saveButton",        "addTextButton",
                              "addImageButton",     "emoticonsButton",   "previewButton"};
    // Paired with buttons by index. The trailing blank in the second hint is part of the expected
    // text.
    const QStringList hints{"Rivu Vivo with Users",
                            "Edit your Rivu Vivo ",
                            "New",
                            "Open a Rivu Vivo",
                            "Save a Rivu Vivo",
                            "Add Text to your Rivu Vivo",
                            "Add an Image to your Rivu Vivo",
                            "Add Emoticons to your Chat",
                            "Preview your Rivu Vivo"};
    for (int i = 0; i < buttons.size(); ++i) {
        auto *b = toolbar->findChild<QToolButton *>(buttons.at(i));
        QVERIFY2(b, qPrintable(buttons.at(i)));
        QCOMPARE(b->toolTip(), hints.at(i));
        // A null 48 by 48 pixmap would mean the button's icon failed to load.
        QVERIFY(!b->icon().pixmap(48, 48).isNull());
    }
    // The editing view is the checked view when the window opens.
    QVERIFY(toolbar->findChild<QToolButton *>("editingViewButton")->isChecked());
    // Menus: component menu texts, trailing blank included; tray menu.
    QStringList items;
    // Separators become "-" so the whole menu order, separators included, is compared as one list.
    for (QAction *a : w->componentPopup->actions())
        items << (a->isSeparator() ? QStringLiteral("-") : a->text());
    QCOMPARE(items,
             (QStringList{"Delete", "-", "Align to Left", "Align to Right ", "Align to Top", "Align to Bottom"}));
    items.clear();
    for (QAction *a : w->trayMenu->actions())
        items << (a->isSeparator() ? QStringLiteral("-") : a->text());
    // The operator's status, the flash and signing the desk out come first, then the window's entries.
    QCOMPARE(items, (QStringList{"Online", "Away", "Flash when someone waits", "Sign out", "-", "Maximize", "Minimize",
                                 "-", "Exit"}));
    QCOMPARE(w->trayIcon->toolTip(), QStringLiteral("Marrowind Rivu Vivo"));
    // The tray icon stays hidden while the window is shown.
    QVERIFY(!w->trayIcon->isVisible());
    items.clear();
    for (QAction *a : w->emoticonsMenu->actions())
        items << a->text();
    QCOMPARE(items, (QStringList{"Add Emoticons", "Add Text Acronyms"}));
    items.clear();
    for (QAction *a : f.control<QMenu>("menuTools")->actions())
        items << (a->isSeparator() ? QStringLiteral("-") : a->text());
    QCOMPARE(items, (QStringList{"Add &Text", "Add &Image", "-", "Add Emoticons", "Add Text Acronyms", "-", "&Upload",
                                 "&Preview"}));
    items.clear();
    for (QAction *a : f.control<QMenu>("menuHelp")->actions())
        items << (a->isSeparator() ? QStringLiteral("-") : a->text());
    QCOMPARE(items, (QStringList{"&Help", "Online Help", "Contact Us", "-", "Show Tips", "-", "About"}));
}

// Each row names an action by object name together with its exact text, shortcut text, tooltip and
// enabled state. An empty shortcut string asserts that the action has none.
void TestMainWindow::actions_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shortcut");
    QTest::addColumn<QString>("hint");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("new") << "actionNew"
                         << "New"
                         << ""
                         << "New" << true;
    QTest::newRow("open") << "actionOpen"
                          << "Open"
                          << ""
                          << "Open a File" << true;
    QTest::newRow("save") << "actionSave"
                          << "&Save"
                          << "Ctrl+S"
                          << "Save" << true;
    QTest::newRow("text") << "actionAddText"
                          << "Add &Text"
                          << "Ctrl+T"
                          << "Add Text to your Chat" << true;
    QTest::newRow("image") << "actionAddImage"
                           << "Add &Image"
                           << "Ctrl+I"
                           << "Add an Image to your Chat" << true;
    QTest::newRow("help") << "actionHelp"
                          << "&Help"
                          << "F1"
                          << "Display the Help File" << true;
    QTest::newRow("upload") << "actionUpload"
                            << "&Upload"
                            << "Ctrl+U"
                            << "Upload to your Website" << true;
    QTest::newRow("preview") << "actionPreview"
                             << "&Preview"
                             << "Ctrl+P"
                             << "Preview Flash" << true;
    QTest::newRow("settings") << "actionSettings"
                              << "Settin&gs"
                              << "Ctrl+G"
                              << "Show the Advanced Settings" << true;
    QTest::newRow("tips") << "actionShowTips"
                          << "Show Tips"
                          << ""
                          << "Show Tips" << true;
    QTest::newRow("about") << "actionAbout"
                           << "About"
                           << ""
                           << "About" << true;
    QTest::newRow("cut") << "actionCut"
                         << "Cu&t"
                         << "Ctrl+X"
                         << "Cut" << true;
    QTest::newRow("delete") << "actionDelete"
                            << "&Delete"
                            << "Del"
                            << "Delete" << true;
}

void TestMainWindow::actions()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(QString, shortcut);
    QFETCH(QString, hint);
    QFETCH(bool, enabled);
    auto *a = f.w->findChild<QAction *>(name);
    QVERIFY(a);
    QCOMPARE(a->text(), text);
    // QKeySequence parses the portable text, e.g. "Ctrl+S"; an empty string yields an empty
    // sequence.
    QCOMPARE(a->shortcut(), QKeySequence(shortcut));
    QCOMPARE(a->toolTip(), hint);
    QCOMPARE(a->isEnabled(), enabled);
}

void TestMainWindow::shortcutsReachCommands()
{
    // Shortcuts only reach the window once it is active; without this wait the key clicks could be
    // lost.
    QVERIFY(QTest::qWaitForWindowActive(f.w.get()));
    ChatDesign *m = f.movie();
    // The chat box is clicked first, and then every key click goes to its view.
    DesignerFixture::click(m->chatBox);
    QTest::keyClick(f.view(m->chatBox), Qt::Key_T, Qt::ControlModifier);
    // A new design holds three components, so the label that Ctrl+T adds is the fourth, at index
    // 3.
    QCOMPARE(m->components.size(), 4);
    QVERIFY(dynamic_cast<Label *>(m->components.at(3)));
    QTest::keyClick(f.view(m->chatBox), Qt::Key_I, Qt::ControlModifier);
    QCOMPARE(f.script->seen.size(), size_t(1));
    QCOMPARE(f.script->seen.front().kind, dialogs::Kind::OpenFile);
    // Upload of a chat never saved asks where to save it first.
    QTest::keyClick(f.view(m->chatBox), Qt::Key_U, Qt::ControlModifier);
    QCOMPARE(f.script->seen.size(), size_t(2));
    QCOMPARE(f.script->seen.back().kind, dialogs::Kind::SaveFile);
    // Preview writes into the temporary folder: one of this test's own.
    QTemporaryDir temp;
    // The preview writes into the global tempDir, so it is pointed at this test's own folder,
    // ending in a separator.
    tempDir = temp.path() + QDir::separator();
    QTest::keyClick(f.view(m->chatBox), Qt::Key_P, Qt::ControlModifier);
    QVERIFY(previewWindow());
    QVERIFY(QFileInfo::exists(tempDir + QStringLiteral("temp.html")));
    QCOMPARE(f.script->seen.size(), size_t(2));
}

// Five commands times four answers give 20 rows. goesOn is false when the window must keep the
// unsaved design unchanged.
void TestMainWindow::savePrompt_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("goesOn");
    for (const char *command : {"new", "open", "close", "exit", "tray exit"}) {
        QTest::addRow("%s, No", command) << command << "No" << true;
        QTest::addRow("%s, Cancel", command) << command << "Cancel" << false;
        QTest::addRow("%s, Yes and saved", command) << command << "Yes" << true;
        // Cancelling the Save As dialog stops the pending action: no change is lost.
        QTest::addRow("%s, Yes then Save As cancelled", command) << command << "YesCancel" << false;
    }
}

void TestMainWindow::savePrompt()
{
    QFETCH(QString, command);
    QFETCH(QString, answer);
    QFETCH(bool, goesOn);
    QPointer<ChatDesign> before = f.movie();
    f.movie()->addLabel()->setText(QStringLiteral("Unsaved"));
    QVERIFY(f.movie()->modified);
    // The data tag becomes a file name. For example, "open, Yes and saved" turns into
    // saved_open_Yes_and_saved.xml: blanks become underscores and the comma is dropped.
    const QString savedTo = tmp.filePath(QStringLiteral("saved_%1.xml").arg(QTest::currentDataTag()).replace(' ', '_'))
                                .remove(QLatin1Char(','));
    // In the YesCancel row, Yes answers the save question and the following Cancel answers the
    // Save As dialog it raises.
    if (answer == QLatin1String("No"))
        f.script->answer(dialogs::Answer::No);
    else if (answer == QLatin1String("Cancel"))
        f.script->answer(dialogs::Answer::Cancel);
    else if (answer == QLatin1String("Yes"))
        f.script->answer(dialogs::Answer::Yes).path(savedTo);
    else
        f.script->answer(dialogs::Answer::Yes).answer(dialogs::Answer::Cancel);
    // Queued after the answers: the Open dialog comes after the question, and in the Yes row after
    // the Save As that takes savedTo.
    if (command == QLatin1String("open"))
        f.script->path(chatFile);

    if (command == QLatin1String("new"))
        f.w->ui->actionNew->trigger();
    else if (command == QLatin1String("open"))
        f.w->ui->actionOpen->trigger();
    else if (command == QLatin1String("close"))
        f.w->close();
    else if (command == QLatin1String("exit"))
        f.w->ui->actionExit->trigger();
    else
        f.w->trayMenu->findChild<QAction *>(QStringLiteral("exitItem"))->trigger();

    // Whatever the command, the save question must be the first request.
    QVERIFY(!f.script->seen.empty());
    const dialogs::Request &asked = f.script->seen.front();
    QCOMPARE(asked.kind, dialogs::Kind::Question);
    QCOMPARE(asked.text, QStringLiteral("Save changes to your file?"));
    QCOMPARE(asked.title, QStringLiteral("Save"));
    QVERIFY(asked.withCancel);
    // Only the Yes row may write savedTo. No and both cancels must leave no file behind.
    QCOMPARE(QFileInfo::exists(savedTo), answer == QLatin1String("Yes"));

    if (!goesOn) {
        // Same pointer, still modified, with its four components (three plus the added label):
        // nothing of the edit was lost.
        QCOMPARE(f.w->design(), before.data());
        QVERIFY(f.w->design()->modified);
        QCOMPARE(f.w->design()->components.size(), 4);
        QVERIFY(f.w->isVisible());
        return;
    }
    // The QPointer is null only once the old design has been deleted, so every command that goes
    // on must discard it.
    QVERIFY(before.isNull());
    if (command == QLatin1String("new")) {
        QVERIFY(f.w->design() && !f.w->design()->modified);
        QCOMPARE(f.w->design()->components.size(), 3);
    } else if (command == QLatin1String("open")) {
        QVERIFY(f.w->design() && !f.w->design()->modified);
        QCOMPARE(f.w->design()->baseName, QStringLiteral("opened"));
        // QList::value returns nullptr past the end, so a missing fourth component fails the
        // QVERIFY below instead of crashing.
        auto *label = dynamic_cast<Label *>(f.w->design()->components.value(3));
        QVERIFY(label);
        QCOMPARE(label->text, QStringLiteral("Opened"));
    } else {
        // Closing and both exits hide the window and leave no design.
        QVERIFY(!f.w->isVisible());
        QCOMPARE(f.w->design(), nullptr);
    }
}

// A design nobody changed is replaced or closed without a question. seen must stay empty after
// both New and close.
void TestMainWindow::unmodifiedAsksNothing()
{
    QPointer<ChatDesign> before = f.movie();
    f.w->ui->actionNew->trigger();
    QVERIFY(before.isNull());
    QVERIFY(f.script->seen.empty());
    QVERIFY(f.w->design() && !f.w->design()->modified);
    QVERIFY(f.canvas()->isVisible());
    // A new design starts with the send button selected, which is why the button panel must be
    // visible.
    QCOMPARE(f.w->design()->selectedComponent, f.w->design()->sendButton);
    QVERIFY(f.control("buttonPanel")->isVisible());
    QVERIFY(f.w->close());
    QVERIFY(f.script->seen.empty());
}

void TestMainWindow::openCancelKeepsChat()
{
    QPointer<ChatDesign> before = f.movie();
    // Before any design sets a folder, the open dialog's folder is the documents folder.
    QCOMPARE(f.w->openDialogFolder, documentsFolder());
    f.movie()->setFolder(tmp.path());
    f.w->ui->actionOpen->trigger(); // nothing queued: the dialog is cancelled
    QCOMPARE(f.script->seen.size(), size_t(1));
    QCOMPARE(f.script->seen.front().kind, dialogs::Kind::OpenFile);
    QCOMPARE(f.script->seen.front().title, QStringLiteral("Open File"));
    QCOMPARE(f.script->seen.front().filter, QStringLiteral("My Chat Files|*.xml"));
    // After setFolder, the dialog starts in the design's folder rather than openDialogFolder, with
    // a trailing separator added.
    QCOMPARE(f.script->seen.front().folder, withFolderSeparator(tmp.path()));
    // Cancelling the dialog leaves the same design open.
    QCOMPARE(f.w->design(), before.data());
}

// Each row holds a file's bytes and the text that the single error message must end with.
void TestMainWindow::failedOpenKeepsChat_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("where");
    QTest::newRow("not a chat file") << QByteArray("<other a=\"1\"/>") << "it holds no Marrowind Rivu Vivo chat.";
    QTest::newRow("broken XML") << QByteArray("<marrowindchat mainwidth=\"400\"\r\n  <label/>")
                                << "it is damaged at line 2, column 3.";
    QTest::newRow("not a number") << QByteArray(
                                         "<marrowindchat mainwidth=\"400\"><label lblfntsize=\"big\"/></marrowindchat>")
                                  << "'big' is not a valid integer value";
    // Empty content means no file is written, so the open targets a path that does not exist.
    QTest::newRow("missing") << QByteArray() << "does not exist.";
    // Files that kept the XML parser busy for seconds are refused before any parsing.
    QTest::newRow("252 KB of nested elements")
        << readFile(QStringLiteral(RIVU_TEST_DATA "/../fuzz/regressions/nested_252k.xml"))
        << "Its elements are nested more than 32 levels deep.";
    // One element with the attributes a0 through a29999, far past the 256 allowed.
    QByteArray flood = "<marrowindchat";
    for (int i = 0; i < 30000; ++i)
        flood += " a" + QByteArray::number(i) + "=\"1\"";
    QTest::newRow("30,000 attributes") << flood + "/>"
                                       << "An element in it has more than 256 attributes.";
}

void TestMainWindow::failedOpenKeepsChat()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, where);
    const QString path = tmp.filePath(QStringLiteral("bad.xml"));
    // Removes the previous row's file, so the missing row really finds nothing.
    QFile::remove(path);
    if (!content.isEmpty()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
    }
    // The open chat: a label added and moved, with steps to undo.
    ChatDesign *m = f.movie();
    // Adding, moving and resizing leave undo steps and panel values that a failed open must not
    // disturb.
    f.w->ui->actionAddText->trigger();
    m->components.last()->moveTo(40, 50);
    f.w->ui->widthEdit->setValue(350);
    // Clearing modified keeps Open from asking to save, so the error is the only message shown.
    m->modified = false;
    // A snapshot of the serialized chat and of the undo count, compared again after the failed
    // open.
    const QByteArray chat = m->chatFileText().toUtf8();
    const int steps = m->history().stack()->count();

    f.script->path(path);
    f.w->ui->actionOpen->trigger();
    // One plain message: the file is not a chat file, and where it failed.
    const QStringList shown = f.script->messages();
    QVERIFY2(shown.size() == 1, qPrintable(shown.join(" | ")));
    // The message starts with the fixed sentence, a blank line, then the file's native path in
    // quotes.
    QVERIFY2(shown.front().startsWith(QLatin1String("This file cannot be opened in Marrowind Rivu Vivo!\n\n\"") +
                                      QDir::toNativeSeparators(path) + QLatin1Char('"')),
             qPrintable(shown.front()));
    QVERIFY2(shown.front().endsWith(where), qPrintable(shown.front()));
    // The open chat is as it was, steps and panels included.
    QCOMPARE(f.w->design(), m);
    QCOMPARE(m->chatFileText().toUtf8(), chat);
    QCOMPARE(m->history().stack()->count(), steps);
    QCOMPARE(f.w->ui->widthEdit->value(), 350);
    // The canvas must still sit on canvasPage as its only DesignCanvas child, with no second
    // canvas left behind by the failed load.
    QCOMPARE(f.canvas()->parentWidget(), f.w->ui->canvasPage);
    QCOMPARE(&f.canvas()->design(), m);
    QCOMPARE(f.w->ui->canvasPage->findChildren<DesignCanvas *>(Qt::FindDirectChildrenOnly).size(), 1);
}

// A chat file may name any size. A huge canvas is drawn area by area, the
// same as a small one, instead of in one off-screen picture of its whole size
// (30000 by 30000 would take 3.6 GB).
void TestMainWindow::oversizedChatOpens()
{
    const QString path = tmp.filePath(QStringLiteral("huge.xml"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The file's height of 30016 is expected to come out as a design height of 30000. The fill
    // value of 255 is checked below as blue.
    file.write("<marrowindchat mainwidth=\"30000\" mainheight=\"30016\" bkdobk=\"true\" bkfillclr=\"255\"/>");
    file.close();
    f.script->path(path);
    f.w->ui->actionOpen->trigger();
    ChatDesign *m = f.w->design();
    QVERIFY(m);
    QCOMPARE(m->size(), QSize(30000, 30000));
    DesignCanvas *canvas = f.canvas();
    Label *label = m->addLabel();
    label->setText(QStringLiteral("          ")); // blanks only: every pixel is background
    label->moveTo(20000, 20000);
    // Pixel (x, y) of this grab is canvas point (19990 + x, 19990 + y), so the label at
    // 20000,20000 falls inside it.
    const QImage area = canvas->grab(QRect(19990, 19990, 100, 60)).toImage();
    // At this size the canvas must not draw from a buffer.
    QVERIFY(!canvas->drawsFromBuffer());
    // The fill (blue), the grid dots at 9, 19, ... and the label over them.
    QCOMPARE(area.pixelColor(1, 1), QColor(0, 0, 255));
    // 19999 - 19990 = 9: canvas point 19999 is a grid dot, since 19999 = 9 + 10 × 1999.
    QCOMPARE(area.pixelColor(19999 - 19990, 19999 - 19990), QColor(Qt::black));
    // The label is transparent: the canvas shows through it.
    const QImage underLabel = canvas->grab(label->geometry()).toImage();
    // Label point 9,9 is canvas 20009, another dot; point 5,5 lies between dots and shows the
    // fill.
    QCOMPARE(underLabel.pixelColor(9, 9), QColor(Qt::black));
    QCOMPARE(underLabel.pixelColor(5, 5), QColor(0, 0, 255));
    // The same canvas at a usual size draws the same from its buffer.
    m->setSize(400, 300);
    label->moveTo(100, 100);
    // At 400 by 300 the dot at 19,19 must look the same when it comes from the buffer.
    QCOMPARE(canvas->grab(QRect(0, 0, 50, 50)).toImage().pixelColor(19, 19), QColor(Qt::black));
    QVERIFY(canvas->drawsFromBuffer());
    QCOMPARE(canvas->grab(label->geometry()).toImage().pixelColor(9, 9), QColor(Qt::black));
}

// Values at the ends of their range in every object: the chat opens, shows
// and can be saved again.
void TestMainWindow::extremeValuesOpen()
{
    const QString path = tmp.filePath(QStringLiteral("extreme.xml"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("<marrowindchat mainwidth=\"-2147483648\" mainheight=\"2147483647\" bkgradangle=\"-2147483648\""
               " tfx=\"2147483647\" tfy=\"-2147483648\" tfw=\"2147483647\" tfh=\"-5\""
               " cfw=\"0\" cfh=\"2147483647\" btnw=\"-1\" btnh=\"2147483647\" btnfntsize=\"2147483647\""
               " btnx=\"-2147483648\">"
               "<label lbltext=\"big\" lblfntsize=\"2147483647\" lblx=\"-2147483648\" lbly=\"2147483647\"/>"
               "<label lbltext=\"small\" lblfntsize=\"-2147483648\"/>"
               "<label lbltext=\"zero\" lblfntsize=\"0\"/>"
               "</marrowindchat>");
    file.close();
    f.script->path(path);
    f.w->ui->actionOpen->trigger();
    QVERIFY(f.w->design());
    // Three labels plus the chat box, the input box and the button.
    QCOMPARE(f.w->design()->components.size(), 6);
    // The boxes and the button have a side of 0 and nothing to draw. Each
    // label, selected, is drawn to the end: its picture shows the selection
    // frame, drawn last, along its top edge; a label whose font size is out
    // of range shows its text in the 10-pixel font.
    for (Component *c : f.w->design()->components) {
        auto *label = dynamic_cast<Label *>(c);
        if (!label) {
            QVERIFY(f.view(c)->width() == 0 || f.view(c)->height() == 0);
            continue;
        }
        // Selecting each label in turn makes it draw the red selection frame last.
        f.w->design()->selectComponent(c, true);
        const QImage picture = f.view(c)->grab().toImage();
        QVERIFY2(picture.width() > 2 && picture.height() > 2, qPrintable(label->text));
        // Counts the pure red pixels of the top row. At least a third of the width, e.g. 20 of 60,
        // must be red.
        int red = 0;
        for (int x = 0; x < picture.width(); ++x)
            red += picture.pixelColor(x, 0) == QColor(255, 0, 0);
        QVERIFY2(red >= picture.width() / 3, qPrintable(label->text));
        // Only the labels with font size 0 or below are checked for the 10-pixel fallback; the
        // huge size is skipped.
        if (label->fontSize > 0)
            continue;
        QCOMPARE(label->displayFont().pixelSize(), 10);
        int ink = 0;
        // Counts dark pixels (HSV value below 100) inside a one-pixel margin. More than 10 means
        // text was drawn.
        for (int y = 1; y < picture.height() - 1; ++y)
            for (int x = 1; x < picture.width() - 1; ++x)
                ink += picture.pixelColor(x, y).value() < 100;
        QVERIFY2(ink > 10, qPrintable(label->text));
    }
    const QString again = tmp.filePath(QStringLiteral("extreme_again.xml"));
    f.script->path(again);
    // The test expects Save to ask for a file here and write the reloaded chat to the queued path.
    f.w->ui->actionSave->trigger();
    QVERIFY(QFileInfo(again).size() > 0);
}

void TestMainWindow::centring_data()
{
    QTest::addColumn<QSize>("chat");
    QTest::addColumn<QPoint>("expected");
    // The canvas area is 522 by 472.
    QTest::newRow("300x300") << QSize(300, 300) << QPoint(111, 86);
    // 221 / 2 and 171 / 2 round down to 110 and 85.
    QTest::newRow("odd rest rounds down") << QSize(301, 301) << QPoint(110, 85);
    // A chat larger than the area on both sides starts at 0,0 and scrolls.
    QTest::newRow("1000x5000") << QSize(1000, 5000) << QPoint(0, 0);
    QTest::newRow("only taller") << QSize(300, 900) << QPoint(0, 0);
}

void TestMainWindow::centring()
{
    QFETCH(QSize, chat);
    QFETCH(QPoint, expected);
    auto *area = f.control<QScrollArea>("canvasArea");
    // The fixed size may only apply once the layout runs, hence the QTRY wait below.
    area->setFixedSize(522, 472);
    QTRY_COMPARE(area->size(), QSize(522, 472));
    f.movie()->setSize(chat.width(), chat.height());
    // The chat's own size change does not centre it again; the layout does.
    f.w->layoutCanvas();
    // Only the taller-but-narrower case changes the expected x. With a 16-pixel bar, (522 - 16 -
    // 300) / 2 = 103.
    if (chat.height() > 472 && chat.width() < 522) {
        // Taller than the area: centred across what the vertical scroll bar leaves.
        const int bar = area->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, area);
        expected.setX((522 - bar - chat.width()) / 2);
    }
    QCOMPARE(f.canvas()->pos(), expected);
    // The scrolling page reaches the whole chat.
    QVERIFY(area->widget()->width() >= chat.width());
    QVERIFY(area->widget()->height() >= chat.height());
}

// The format must come from a file's contents, not its name; the PNG saved as .jpg must read as
// PNG. Broken and missing files give an empty format and no progressive flag.
void TestMainWindow::pictureInfo_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("format");
    QTest::addColumn<bool>("progressive");
    QTest::newRow("baseline") << writePicture("base.jpg", "jpeg", false) << "JPEG" << false;
    QTest::newRow("progressive") << writePicture("prog.jpg", "jpeg", true) << "JPEG" << true;
    QTest::newRow("png named jpg") << writePicture("png.jpg", "png", false) << "PNG" << false;
    QTest::newRow("program's sample") << imagesDir + "smile_progressive.jpg"
                                      << "JPEG" << true;
    QFile broken(tmp.filePath(QStringLiteral("broken.jpg")));
    broken.open(QIODevice::WriteOnly);
    // 15 bytes that do not make a whole picture. The length is given explicitly, so exactly these
    // bytes are written.
    broken.write(QByteArray("\xFF\xD8\xFF\xE0 not really", 15));
    broken.close();
    QTest::newRow("broken JPEG") << broken.fileName() << "" << false;
    QTest::newRow("missing") << tmp.filePath("none.jpg") << "" << false;
}

void TestMainWindow::pictureInfo()
{
    QFETCH(QString, path);
    QFETCH(QString, format);
    QFETCH(bool, progressive);
    const PictureInfo info = PictureInfo::read(path);
    QCOMPARE(info.format, format);
    QCOMPARE(info.progressive, progressive);
}

void TestMainWindow::acceptPicture_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<bool>("saveConverted");
    // "same" expects the source back with no dialog; "converted" expects a baseline JPEG at the
    // target; "empty" expects an empty string after the save dialog is cancelled.
    QTest::addColumn<QString>("result"); // "same", "converted" or "empty"
    QTest::newRow("baseline JPEG") << writePicture("a_base.jpg", "jpeg", false) << false << "same";
    QTest::newRow("progressive JPEG") << writePicture("a_prog.jpg", "jpeg", true) << true << "converted";
    QTest::newRow("progressive, save cancelled") << writePicture("a_prog2.jpg", "jpeg", true) << false << "empty";
    QTest::newRow("transparent PNG") << writePicture("a_alpha.png", "png", false, true) << true << "converted";
}

void TestMainWindow::acceptPicture()
{
    QFETCH(QString, source);
    QFETCH(bool, saveConverted);
    QFETCH(QString, result);
    // Each row gets its own target, named after its source file.
    const QString target = tmp.filePath(QStringLiteral("converted_%1").arg(QFileInfo(source).fileName()));
    // Only rows that save queue a path. Elsewhere the save dialog is cancelled because nothing is
    // queued.
    if (saveConverted)
        f.script->path(target);
    QString got;
    QVERIFY(runCommand([&] { got = f.w->acceptPicture(source); }));
    if (result == QLatin1String("same")) {
        // A baseline JPEG is used as it is, without message or dialog.
        QCOMPARE(got, source);
        QVERIFY(f.script->seen.empty());
        return;
    }
    QCOMPARE(f.script->messages(), QStringList{QStringLiteral("This image must be converted to work in Marrowind Rivu "
                                                              "Vivo\r\nPlease choose where you want to save the "
                                                              "converted version.")});
    // Request 0 is the message, and request 1 is the save dialog it leads to.
    const dialogs::Request &save = f.script->seen.at(1);
    QCOMPARE(save.kind, dialogs::Kind::SaveFile);
    QCOMPARE(save.filter, QStringLiteral("JPEG Bitmap (JPG,JPEG)|*.jpg;*.jpeg"));
    if (result == QLatin1String("empty")) {
        QCOMPARE(got, QString());
        return;
    }
    QCOMPARE(got, target);
    const PictureInfo info = PictureInfo::read(target);
    QCOMPARE(info.format, QStringLiteral("JPEG"));
    QVERIFY(!info.progressive);
    const QImage converted(target);
    // Conversion keeps writePicture's 40 by 30 size.
    QCOMPARE(converted.size(), QSize(40, 30));
    if (source.endsWith(QLatin1String(".png")))
        QVERIFY(converted.pixelColor(5, 5).lightness() > 240); // transparent became white
}

void TestMainWindow::addImage()
{
    ChatDesign *m = f.movie();
    // A progressive picture whose conversion is cancelled adds nothing.
    f.script->path(writePicture("add_prog.jpg", "jpeg", true));
    f.w->ui->actionAddImage->trigger();
    QCOMPARE(m->components.size(), 3);
    // The picture dialog starts in imagesDir, and its filter lists every graphics type first.
    QCOMPARE(f.script->seen.front().folder, imagesDir);
    QVERIFY(f.script->seen.front().filter.startsWith(QLatin1String("All graphics|")));
    // A baseline JPEG is added as it is, at 0,0 with its size.
    f.script->path(writePicture("add_base.jpg", "jpeg", false));
    f.w->ui->actionAddImage->trigger();
    QCOMPARE(m->components.size(), 4);
    auto *image = dynamic_cast<Picture *>(m->components.at(3));
    QVERIFY(image);
    QCOMPARE(image->imageName, QStringLiteral("add_base.jpg"));
    // Placed at 0,0 with the picture's own 40 by 30 size.
    QCOMPARE(image->geometry(), QRect(0, 0, 40, 30));
    QVERIFY(m->modified);
}

void TestMainWindow::trayMenu()
{
    MainWindow *w = f.w.get();
    // The tray entries are found by object name. Minimising hides the window but keeps the design.
    w->trayMenu->findChild<QAction *>(QStringLiteral("minimizeItem"))->trigger();
    QVERIFY(!w->isVisible());
    QVERIFY(f.w->design());
    w->trayMenu->findChild<QAction *>(QStringLiteral("maximizeItem"))->trigger();
    QVERIFY(w->isVisible());
    // Restored from the minimised state as well.
    w->showMinimized();
    // Depending on the platform, minimising leaves the window either minimised or hidden, and the
    // state changes later, hence QTRY.
    QTRY_VERIFY(w->isMinimized() || !w->isVisible());
    // bringToFront must undo either state, not only a hidden window.
    w->bringToFront();
    QVERIFY(w->isVisible());
    QVERIFY(!w->isMinimized());
}

void TestMainWindow::secondInstanceInProcess()
{
    // The process id keeps the guard's name apart from other test runs on the same machine.
    const QString name = QStringLiteral("rivutest%1").arg(QCoreApplication::applicationPid());
    SingleInstance first(name);
    QVERIFY(first.acquire());
    QSignalSpy asked(&first, &SingleInstance::activationRequested);
    SingleInstance second(name);
    // The losing acquire must ask the holder to come forward, which arrives as exactly one signal.
    QVERIFY(!second.acquire());
    QVERIFY(asked.wait(5000));
    QCOMPARE(asked.count(), 1);
}

void TestMainWindow::secondStartEnds()
{
    // A program folder of its own, so the running copy's temporary folder is
    // not the build's, and a runtime folder of its own for the guard.
    QTemporaryDir place;
    QVERIFY(place.isValid());
    const QString program = place.filePath(QStringLiteral("program"));
    QVERIFY(QDir().mkpath(program + QStringLiteral("/php")));
    QVERIFY(QFile::copy(appDir + QStringLiteral("rivuvivo"), program + QStringLiteral("/rivuvivo")));
    QVERIFY(QFile::copy(phpDir + QStringLiteral("chat.php"), program + QStringLiteral("/php/chat.php")));
    const QString temp = place.filePath(QStringLiteral("tmp"));
    QVERIFY(QDir().mkpath(temp));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The offscreen platform lets the copies run without a display.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // The runtime folder gets owner-only permissions, as a runtime folder is expected to have.
    QVERIFY(QFile::setPermissions(temp, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), temp);
    // The guard's socket goes to the temporary folder: this one, where the test sees it.
    env.insert(QStringLiteral("TMPDIR"), temp);
    // HOME and the config folder point into place, so neither copy reads or writes the user's
    // settings.
    env.insert(QStringLiteral("HOME"), place.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), place.filePath(QStringLiteral("config")));

    QProcess running;
    running.setProcessEnvironment(env);
    running.start(program + QStringLiteral("/rivuvivo"), {});
    QVERIFY(running.waitForStarted());
    // Waits up to 15 seconds for the running copy to create its lock file.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(temp + QStringLiteral("/rivuvivo.lock")), 15000);
    // The running copy is ready for a second start once its guard answers.
    const auto guardAnswers = [&] {
        // QDir::System lists socket entries. Any entry that accepts a connection within 200 ms
        // counts as the guard answering.
        for (const QFileInfo &entry : QDir(temp).entryInfoList(QDir::System)) {
            QLocalSocket probe;
            probe.connectToServer(entry.filePath());
            if (probe.waitForConnected(200))
                return true;
        }
        return false;
    };
    QTRY_VERIFY_WITH_TIMEOUT(guardAnswers(), 15000);

    QProcess second;
    second.setProcessEnvironment(env);
    second.start(program + QStringLiteral("/rivuvivo"), {});
    // The second copy must end on its own, normally and with code 0, while the first keeps
    // running.
    QVERIFY(second.waitForFinished(15000));
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);
    QCOMPARE(running.state(), QProcess::Running);
    running.kill();
    running.waitForFinished(5000);
}

// The guard's lock lies in the user's runtime folder: another user (another
// runtime folder) starts freely, while the same user's second start ends and
// brings the first copy to the front.
void TestMainWindow::guardPerUser()
{
    // The scope guard restores the variable even when a QVERIFY returns early.
    const QByteArray kept = qgetenv("XDG_RUNTIME_DIR");
    auto restore = qScopeGuard([&] { qputenv("XDG_RUNTIME_DIR", kept); });
    QTemporaryDir userA, userB;
    const QString name = QStringLiteral("rivuguard%1").arg(QCoreApplication::applicationPid());
    qputenv("XDG_RUNTIME_DIR", userA.path().toLocal8Bit());
    SingleInstance first(name);
    QVERIFY(first.acquire());
    // The lock is named after the guard name plus ".lock", inside the runtime folder in effect
    // when acquire ran.
    QVERIFY(QFileInfo::exists(userA.filePath(name + QStringLiteral(".lock"))));
    QSignalSpy askedFirst(&first, &SingleInstance::activationRequested);

    qputenv("XDG_RUNTIME_DIR", userB.path().toLocal8Bit());
    SingleInstance otherUser(name);
    // The same name under another runtime folder acquires without contest.
    QVERIFY(otherUser.acquire());
    QSignalSpy askedOther(&otherUser, &SingleInstance::activationRequested);

    qputenv("XDG_RUNTIME_DIR", userA.path().toLocal8Bit());
    SingleInstance again(name);
    QVERIFY(!again.acquire());
    QVERIFY(askedFirst.wait(5000));
    // Only the same user's holder is asked to come forward; the other user's holder receives
    // nothing.
    QCOMPARE(askedOther.count(), 0);
}

void TestMainWindow::helpSaysWhenItCannotOpen_data()
{
    QTest::addColumn<QString>("opener");
    QTest::addColumn<bool>("told");
    // xdg-open's status 4: the browser it found would not open the page.
    QTest::newRow("browser refuses") << "#!/bin/sh\nexit 4\n" << true;
    // An empty opener writes no file, so PATH holds no opener at all.
    QTest::newRow("no opener") << "" << true;
    QTest::newRow("opens") << "#!/bin/sh\nexit 0\n" << false;
}

void TestMainWindow::helpSaysWhenItCannotOpen()
{
    QFETCH(QString, opener);
    QFETCH(bool, told);
    QTemporaryDir bin;
    // A shell script named xdg-open, made executable, stands in as the opener; its exit status
    // decides the outcome.
    if (!opener.isEmpty()) {
        QFile script(bin.filePath(QStringLiteral("xdg-open")));
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write(opener.toLatin1());
        script.close();
        QVERIFY(script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    }
    const QByteArray kept = qgetenv("PATH");
    auto restore = qScopeGuard([&] { qputenv("PATH", kept); });
    // PATH holds only this folder, so the program can find no other opener.
    qputenv("PATH", bin.path().toLocal8Bit());
    f.w->ui->actionHelp->trigger();
    const QString page = QDir::toNativeSeparators(appDir + QStringLiteral("help.html"));
    if (told) {
        // The opener runs as a separate process, and the message comes only after it ends.
        QTRY_COMPARE(f.script->messages().size(), 1);
        // The message must end with the native path of help.html in the program folder.
        QVERIFY2(f.script->messages().front().endsWith(page), qPrintable(f.script->messages().front()));
    } else {
        // An opener that opens the page ends without a word: once the program
        // is done with it, nothing may have been said.
        QTRY_VERIFY_WITH_TIMEOUT(!qApp->findChild<QProcess *>(QStringLiteral("pageOpener")), 10000);
        QCOMPARE(f.script->messages(), QStringList());
    }
}

// A chat never saved offers the documents folder, made when it is missing,
// rather than whatever folder a dialog showed last.
void TestMainWindow::saveAsStartsInDocuments()
{
    QTemporaryDir home;
    const QByteArray keptHome = qgetenv("HOME"), keptConfig = qgetenv("XDG_CONFIG_HOME");
    auto restore = qScopeGuard([&] {
        qputenv("HOME", keptHome);
        qputenv("XDG_CONFIG_HOME", keptConfig);
    });
    // With HOME redirected, the documents folder resolves inside this test's own folder, which has
    // no Documents yet.
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toLocal8Bit());
    f.w->ui->actionSave->trigger(); // nothing queued: the dialog is cancelled
    QCOMPARE(f.script->seen.size(), size_t(1));
    const QString folder = f.script->seen.front().folder;
    QCOMPARE(folder, withFolderSeparator(home.filePath(QStringLiteral("Documents"))));
    // The folder exists only because the program created it before showing the dialog.
    QVERIFY(QFileInfo(folder).isDir());
}

// Builds main, which creates the application object and runs every slot. The moc include is needed
// because the Q_OBJECT class lives in this file.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
