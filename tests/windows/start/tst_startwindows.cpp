// The way in: start dialog and recent chats, tips, about box, and how the
// main window shows them.
#include "commands.h"
#include "publish.h"
#include "start/aboutBox.h"
#include "start/tipsWindow.h"
#include "startFixture.h"
#include "ui_aboutBox.h"
#include "ui_startDialog.h"
#include "ui_tipsWindow.h"

#include <QDesktopServices>
#include <QGroupBox>
#include <QListWidget>

class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void open(const QUrl &url) { opened << url; }
};

class TestStartWindows : public QObject
{
    Q_OBJECT
    QTemporaryDir home;
    QTemporaryDir chats;
    StartFixture f;
    UrlCatcher urls;

    // A program folder of the test's own for the tips, with the given tips file.
    std::unique_ptr<QTemporaryDir> tipsFolder(const QByteArray &tips)
    {
        auto dir = std::make_unique<QTemporaryDir>();
        if (!tips.isNull()) {
            QFile file(dir->filePath(QStringLiteral("TIPS.TXT")));
            if (file.open(QIODevice::WriteOnly))
                file.write(tips);
        }
        appDir = withFolderSeparator(dir->path());
        return dir;
    }
    QListWidget *recentList() const { return f.startDialog->ui->recentList; }
    void select(const QString &entry)
    {
        const auto items = recentList()->findItems(entry, Qt::MatchExactly);
        QVERIFY2(!items.isEmpty(), qPrintable(entry));
        recentList()->setCurrentItem(items.first());
    }

private slots:
    void initTestCase()
    {
        QVERIFY(home.isValid() && chats.isValid());
        StartFixture::isolateSettings(home);
        QDesktopServices::setUrlHandler(QStringLiteral("http"), &urls, "open");
    }
    void cleanupTestCase() { QDesktopServices::unsetUrlHandler(QStringLiteral("http")); }
    void init()
    {
        const std::unique_ptr<QSettings> settings = openUserSettings();
        settings->clear();
    }
    void cleanup()
    {
        f.stop();
        f.programFolder.clear();
    }

    void startDialogForm();
    void recentPrunedAtStart();
    void recentExchange();
    void openNothingSelected();
    void openUnsavedCancel();
    void openRecent();
    void openEntryGoneMeanwhile();
    void createNew();
    void createNewUnsavedCancel();
    void browse();
    void firstShowing();
    void toolbarNew();
    void tipsForm();
    void tipsLines_data();
    void tipsLines();
    void tipsSwitchedOff_data();
    void tipsSwitchedOff();
    void tipsUnreadable();
    void about();
};

// The start dialog's texts and sizes are compared exactly as they are written, so any change to
// the form must keep them character for character; shownAtStart is expected to be set by f.start()
// alone.
void TestStartWindows::startDialogForm()
{
    f.start();
    StartDialog *d = f.startDialog.get();
    QCOMPARE(d->windowTitle(), QStringLiteral("Marrowind Rivu Vivo"));
    QCOMPARE(d->size(), QSize(475, 243));
    QCOMPARE(d->ui->titleLabel->text(), QStringLiteral("Marrowind RivuVivo"));
    QVERIFY(d->ui->titleLabel->font().bold());
    QCOMPARE(d->ui->questionLabel->text(), QStringLiteral("Where would you like to begin?"));
    QCOMPARE(d->ui->banner->height(), 52);
    QCOMPARE(d->ui->newChatGroup->title(), QStringLiteral("Create a New RivuVivo"));
    QCOMPARE(d->ui->existingChatGroup->title(), QStringLiteral("Login to  Existing RivuVivo"));
    QCOMPARE(d->ui->newChatButton->text(), QStringLiteral("Create a New Rivu Vivo"));
    QVERIFY(d->ui->newChatButton->font().bold());
    QCOMPARE(d->ui->browseButton->text(), QStringLiteral("Browse"));
    QCOMPARE(d->ui->openButton->text(), QStringLiteral("Open"));
    QVERIFY(d->shownAtStart);
}

// The start dialog drops entries whose chat file is gone as soon as it is built, but the stored
// list is written back only when the dialog closes or the program ends, as the three checks of the
// stored list show.
void TestStartWindows::recentPrunedAtStart()
{
    const QString dir = chats.filePath(QStringLiteral("pruned"));
    QVERIFY(QDir().mkpath(dir));
    StartFixture::makeChat(dir, QStringLiteral("alpha"));
    const QString gone = StartFixture::makeChat(dir, QStringLiteral("gone"));
    StartFixture::makeChat(dir, QStringLiteral("gamma"));
    const QStringList stored{StartFixture::entryFor(dir, QStringLiteral("alpha")),
                             StartFixture::entryFor(dir, QStringLiteral("gone")),
                             StartFixture::entryFor(dir, QStringLiteral("gamma"))};
    StartFixture::storeRecent(stored);
    // Removing the middle file after the list was stored is what makes that entry stale.
    QVERIFY(QFile::remove(gone));

    f.start();
    // Pruning keeps the order of the survivors: alpha, then gamma.
    const QStringList kept{stored.at(0), stored.at(2)};
    QCOMPARE(f.startDialog->recentEntries(), kept);
    // Still in the store until the dialog closes.
    QCOMPARE(StartFixture::storedRecent(), stored);
    // Rejecting the dialog is enough to write the pruned list back to the store.
    ModalScript modal;
    modal.then([](QDialog *d) { d->reject(); });
    f.startDialog->execute();
    QCOMPARE(modal.shown, QStringList{"startDialog"});
    QCOMPARE(StartFixture::storedRecent(), kept);

    // At program end the list is stored as well.
    f.startDialog->addRecent(stored.at(1));
    f.stop();
    QCOMPARE(StartFixture::storedRecent(), (QStringList{stored.at(1), stored.at(0), stored.at(2)}));
}

// Worked order: saving first, second and third gives third, second, first. Saving as first again
// exchanges the first and third places, giving first, second, third. A plain move to the front
// would give first, third, second instead.
void TestStartWindows::recentExchange()
{
    const QString dir = chats.filePath(QStringLiteral("exchange"));
    QVERIFY(QDir().mkpath(dir));
    f.start();
    // Each save puts its chat first; saving the chat listed third exchanges
    // it with the first, the middle one stays.
    const QStringList names{"first", "second", "third"};
    for (const QString &name : names) {
        // script->path is the answer the next Save As file dialog receives.
        f.script->path(dir + QLatin1Char('/') + name + QStringLiteral(".xml"));
        f.w->newChat();
        QVERIFY(saveAs(*f.w->design()));
    }
    const QString a = StartFixture::entryFor(dir, "first"), b = StartFixture::entryFor(dir, "second"),
                  c = StartFixture::entryFor(dir, "third");
    QCOMPARE(f.startDialog->recentEntries(), (QStringList{c, b, a}));
    f.script->path(dir + QStringLiteral("/first.xml"));
    QVERIFY(saveAs(*f.w->design()));
    QCOMPARE(f.startDialog->recentEntries(), (QStringList{a, b, c}));
    // Saving the first one again changes nothing.
    saveChat(*f.w->design());
    QCOMPARE(f.startDialog->recentEntries(), (QStringList{a, b, c}));
}

// Open with no current item must neither close the dialog nor ask anything: script->seen stays
// empty and no chat is opened.
void TestStartWindows::openNothingSelected()
{
    const QString dir = chats.filePath(QStringLiteral("nothing"));
    QVERIFY(QDir().mkpath(dir));
    StartFixture::makeChat(dir, QStringLiteral("one"));
    StartFixture::storeRecent({StartFixture::entryFor(dir, QStringLiteral("one"))});
    f.start();
    QVERIFY(!f.w->design());
    bool stayed = false;
    ModalScript modal;
    modal.then([&](QDialog *d) {
        QVERIFY(!f.startDialog->ui->recentList->currentItem());
        ModalScript::click(d, "openButton");
        // The visibility is read inside the modal step, before reject, because after reject the
        // dialog is hidden either way.
        stayed = d->isVisible();
        d->reject();
    });
    f.startDialog->execute();
    QVERIFY(stayed);
    QVERIFY(!f.w->design());
    QVERIFY(f.script->seen.empty());
}

// Cancel at the save prompt stops the open: the same modified chat stays, with the component count
// it had after the label was added, so nothing was loaded over it.
void TestStartWindows::openUnsavedCancel()
{
    const QString dir = chats.filePath(QStringLiteral("unsaved"));
    QVERIFY(QDir().mkpath(dir));
    StartFixture::makeChat(dir, QStringLiteral("other"));
    StartFixture::storeRecent({StartFixture::entryFor(dir, QStringLiteral("other"))});
    f.start();
    f.w->newChat();
    ChatDesign *mine = f.w->design();
    mine->addLabel()->setText(QStringLiteral("mine"));
    QVERIFY(mine->modified);
    bool stayed = false;
    ModalScript modal;
    modal.then([&](QDialog *d) {
        select(StartFixture::entryFor(dir, QStringLiteral("other")));
        // The answer is queued before the click because the save prompt comes up during the click.
        f.script->answer(dialogs::Answer::Cancel);
        ModalScript::click(d, "openButton");
        stayed = d->isVisible();
        d->reject();
    });
    f.startDialog->execute();
    QVERIFY(stayed);
    QCOMPARE(f.script->seen.size(), size_t(1));
    QCOMPARE(f.script->seen.front().text, QStringLiteral("Save changes to your file?"));
    QCOMPARE(f.w->design(), mine);
    QVERIFY(mine->modified);
    QCOMPARE(mine->components.size(), 4);
}

// The editing view is chosen first, so the final check shows that opening a recent chat switches
// to the operator view.
void TestStartWindows::openRecent()
{
    const QString dir = chats.filePath(QStringLiteral("recent"));
    QVERIFY(QDir().mkpath(dir));
    StartFixture::makeChat(dir, QStringLiteral("wanted"));
    StartFixture::storeRecent({StartFixture::entryFor(dir, QStringLiteral("wanted"))});
    f.start();
    f.w->ui->editingViewAction->setChecked(true);
    ModalScript modal;
    modal.then([&](QDialog *d) {
        const QListWidget *list = f.startDialog->ui->recentList;
        // A double click does what Open does.
        QListWidgetItem *item = list->item(0);
        const QRect r = list->visualItemRect(item);
        // The single click makes the item current so that the double click acts on it; after the
        // double click the dialog has closed itself.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, r.center());
        QVERIFY(!d->isVisible());
    });
    f.startDialog->execute();
    QVERIFY(f.w->design());
    QCOMPARE(f.w->design()->baseName, QStringLiteral("wanted"));
    QCOMPARE(f.w->design()->components.size(), 4);
    QVERIFY(f.operatorViewChosen());
}

// The file is removed only after f.start(), so pruning at start kept the entry. Open then reports
// the missing path, and in the end the entry is gone from both the dialog and the store, with no
// chat opened.
void TestStartWindows::openEntryGoneMeanwhile()
{
    const QString dir = chats.filePath(QStringLiteral("meanwhile"));
    QVERIFY(QDir().mkpath(dir));
    const QString path = StartFixture::makeChat(dir, QStringLiteral("vanishing"));
    const QString entry = StartFixture::entryFor(dir, QStringLiteral("vanishing"));
    StartFixture::storeRecent({entry});
    f.start();
    QCOMPARE(f.startDialog->recentEntries(), QStringList{entry});
    QVERIFY(QFile::remove(path));
    bool stayed = false;
    ModalScript modal;
    modal.then([&](QDialog *d) {
        select(entry);
        ModalScript::click(d, "openButton");
        stayed = d->isVisible();
        d->reject();
    });
    f.startDialog->execute();
    QVERIFY(stayed);
    QCOMPARE(f.script->messages(), QStringList{QStringLiteral("The chat file %1 no longer exists.").arg(path)});
    QVERIFY(f.startDialog->recentEntries().isEmpty());
    QVERIFY(!f.w->design());
    QVERIFY(StartFixture::storedRecent().isEmpty());
}

// Two modal steps are used: the first clicks New in the start dialog, the second handles the setup
// wizard that comes while the start dialog is still shown. Cancelling the wizard throws the new
// chat away and the start dialog closes as well.
void TestStartWindows::createNew()
{
    f.start();
    ModalScript modal;
    bool startStillShown = false;
    modal.then([](QDialog *d) { ModalScript::click(d, "newChatButton"); }).then([&](QDialog *d) {
        // The start dialog waits behind the setup wizard.
        startStillShown = f.startDialog->isVisible();
        QVERIFY(f.w->design());
        QVERIFY(!f.w->design()->modified);
        d->reject();
    });
    f.startDialog->execute();
    QCOMPARE(modal.shown, (QStringList{"startDialog", "setupWizard"}));
    QVERIFY(startStillShown);
    QVERIFY(!f.startDialog->isVisible());
    // The wizard was cancelled: its chat is thrown away.
    QVERIFY(!f.w->design());
}

// Cancel at the save prompt keeps the modified chat, and no setup wizard is shown.
void TestStartWindows::createNewUnsavedCancel()
{
    f.start();
    f.w->newChat();
    ChatDesign *mine = f.w->design();
    mine->addLabel();
    ModalScript modal;
    bool stayed = false;
    modal.then([&](QDialog *d) {
        f.script->answer(dialogs::Answer::Cancel);
        ModalScript::click(d, "newChatButton");
        stayed = d->isVisible();
        d->reject();
    });
    f.startDialog->execute();
    QVERIFY(stayed);
    // No wizard ran on the chat the user kept.
    QCOMPARE(modal.shown, QStringList{"startDialog"});
    QCOMPARE(f.w->design(), mine);
    QVERIFY(mine->modified);
}

// The first Browse gets no scripted path and is cancelled. The second, answered with the picked
// file, opens it and closes the dialog. Two dialogs are recorded, the first titled Open File.
void TestStartWindows::browse()
{
    const QString dir = chats.filePath(QStringLiteral("browse"));
    QVERIFY(QDir().mkpath(dir));
    const QString path = StartFixture::makeChat(dir, QStringLiteral("picked"));
    f.start();
    ModalScript modal;
    bool stayedAfterCancel = false;
    modal.then([&](QDialog *d) {
        // Cancelled file dialog, no chat open: the dialog stays.
        ModalScript::click(d, "browseButton");
        stayedAfterCancel = d->isVisible();
        // The path is set between the two clicks so that only the second Browse receives an
        // answer.
        f.script->path(path);
        ModalScript::click(d, "browseButton");
    });
    f.startDialog->execute();
    QVERIFY(stayedAfterCancel);
    QVERIFY(!f.startDialog->isVisible());
    QVERIFY(f.w->design());
    QCOMPARE(f.w->design()->baseName, QStringLiteral("picked"));
    QCOMPARE(f.script->seen.size(), size_t(2));
    QCOMPARE(f.script->seen.front().title, QStringLiteral("Open File"));
}

// f.start(true) shows the window the way the program does at start: the tips come first and the
// start dialog after them. QTRY_COMPARE waits because both come on a timer.
void TestStartWindows::firstShowing()
{
    // The returned folder must stay alive, since appDir points into it.
    auto tips = tipsFolder("One tip\n");
    f.start(true);
    ModalScript modal;
    modal.then([](QDialog *d) { d->accept(); }).then([](QDialog *d) { d->reject(); });
    QTRY_COMPARE(modal.shown, (QStringList{"TipsWindow", "startDialog"}));
    QVERIFY(f.startDialog->shownAtStart);
    // Back from the tray: neither comes again. At the first showing they
    // came on a timer 10 ms after the window showed; it is not started again.
    QVERIFY(!f.w->startWindowsTimer->isActive());
    // Hiding and showing again stands for coming back from the tray; the timer stays off and the
    // count of modal windows stays at two.
    f.w->hide();
    f.w->show();
    QVERIFY(!f.w->startWindowsTimer->isActive());
    QCOMPARE(modal.shown.size(), 2);
}

// The toolbar's new button shows the start dialog; it does not make a chat by itself.
void TestStartWindows::toolbarNew()
{
    f.start();
    ModalScript modal;
    modal.then([](QDialog *d) { d->reject(); });
    auto *button = f.w->findChild<QToolButton *>(QStringLiteral("newButton"));
    QVERIFY(button);
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(modal.shown, QStringList{"startDialog"});
    // Not the New command: no chat was made.
    QVERIFY(!f.w->design());
}

// showTips with a null parent shows the tips window modally; the checks cover its form, and the
// close button ends it.
void TestStartWindows::tipsForm()
{
    auto tips = tipsFolder("Alpha\nBeta\n");
    ModalScript modal;
    modal.then([](QDialog *d) {
        auto *t = static_cast<TipsWindow *>(d);
        QCOMPARE(d->windowTitle(), QStringLiteral("Quick Tips"));
        QCOMPARE(d->size(), QSize(479, 236));
        QVERIFY(d->windowFlags() & Qt::WindowStaysOnTopHint);
        QCOMPARE(t->ui->pages->tabText(0), QStringLiteral("Tip of the Day"));
        QCOMPARE(t->ui->showOnStartupCheck->text(), QStringLiteral("Show Tips on Startup"));
        QVERIFY(t->ui->showOnStartupCheck->isChecked());
        QCOMPARE(t->ui->previousButton->text(), QStringLiteral("Previous"));
        QCOMPARE(t->ui->nextButton->text(), QStringLiteral("Next"));
        QCOMPARE(t->ui->closeButton->text(), QStringLiteral("Close"));
        QVERIFY(t->ui->closeButton->isDefault());
        QCOMPARE(t->ui->tipLabel->font().family(), QStringLiteral("Tahoma"));
        QCOMPARE(t->ui->tipLabel->font().pointSize(), 10);
        ModalScript::click(d, "closeButton");
    });
    QPointer<QDialog> window;
    showTips(nullptr);
    QCOMPARE(modal.shown, QStringList{"TipsWindow"});
    // Closing frees the window.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!qApp->findChild<TipsWindow *>());
    // Closing with the show-on-startup box still checked leaves TIPS.TXT where it was.
    QVERIFY(QFile::exists(appDir + QStringLiteral("TIPS.TXT")));
}

// Each row gives a tips file and the tips expected from it. CRLF endings are stripped, a trailing
// line break adds no empty tip, and an empty line in the middle is kept as a tip.
void TestStartWindows::tipsLines_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("one line") << QByteArray("Only tip") << QStringList{"Only tip"};
    QTest::newRow("three lines") << QByteArray("First\r\nSecond\r\nThird\r\n")
                                 << QStringList{"First", "Second", "Third"};
    QTest::newRow("empty line kept") << QByteArray("First\n\nThird") << QStringList{"First", "", "Third"};
}

void TestStartWindows::tipsLines()
{
    QFETCH(QByteArray, file);
    QFETCH(QStringList, lines);
    auto tips = tipsFolder(file);
    const int n = int(lines.size());
    QSet<QString> firstShown;
    // The first tip is drawn from every line.
    for (int round = 0; round < 60; ++round) {
        ModalScript modal;
        modal.then([&](QDialog *d) {
            auto *t = static_cast<TipsWindow *>(d);
            firstShown << t->ui->tipLabel->text();
            d->accept();
        });
        showTips(nullptr);
    }
    // The lines are compared as sets, so duplicate lines would collapse to one.
    QCOMPARE(firstShown, QSet<QString>(lines.begin(), lines.end()));

    ModalScript modal;
    modal.then([&](QDialog *d) {
        auto *t = static_cast<TipsWindow *>(d);
        const int start = int(lines.indexOf(t->ui->tipLabel->text()));
        QVERIFY(start >= 0);
        // Next walks through every line in file order and comes round again.
        for (int k = 1; k <= n; ++k) {
            ModalScript::click(d, "nextButton");
            QCOMPARE(t->ui->tipLabel->text(), lines.at((start + k) % n));
        }
        // Previous walks back, from the first line to the last.
        for (int k = 1; k <= n; ++k) {
            ModalScript::click(d, "previousButton");
            // C++ % can give a negative result, so n is added before the second %. With start = 0,
            // k = 1 and n = 3: -1 % 3 is -1, plus 3 is 2, and 2 % 3 is 2, the last line.
            QCOMPARE(t->ui->tipLabel->text(), lines.at(((start - k) % n + n) % n));
        }
        ModalScript::click(d, "closeButton");
    });
    showTips(nullptr);
    QCOMPARE(modal.shown.size(), 1);
}

// When renameBlocked is set, an empty tips2.txt is put in place beforehand.
void TestStartWindows::tipsSwitchedOff_data()
{
    QTest::addColumn<bool>("renameBlocked");
    QTest::newRow("file renamed") << false;
    QTest::newRow("tips2.txt already there") << true;
}

// Unchecking show-on-startup switches the tips off by renaming TIPS.TXT to tips2.txt. When
// tips2.txt already exists, TIPS.TXT stays where it is.
void TestStartWindows::tipsSwitchedOff()
{
    QFETCH(bool, renameBlocked);
    auto tips = tipsFolder("Alpha\nBeta\n");
    if (renameBlocked) {
        // Opening the file for writing creates it empty; it is closed when it goes out of scope.
        QFile old(appDir + QStringLiteral("tips2.txt"));
        QVERIFY(old.open(QIODevice::WriteOnly));
    }
    // The main window is built by hand instead of by f.start(), with appDir set again right
    // before, so that the window reads the tips from this test's folder.
    useBuildProgramFolder();
    answerUnscriptedDialogs();
    appDir = withFolderSeparator(tips->path());
    f.script = std::make_unique<dialogs::Script>();
    f.w = std::make_unique<MainWindow>();
    QAction *entry = f.w->ui->actionShowTips;
    // The Show Tips menu entry starts checked while the tips are on.
    QVERIFY(entry->isChecked());
    ModalScript modal;
    modal.then([&](QDialog *d) {
        auto *t = static_cast<TipsWindow *>(d);
        // Unchecking the box unchecks the menu entry as well.
        QTest::mouseClick(t->ui->showOnStartupCheck, Qt::LeftButton);
        QVERIFY(!t->ui->showOnStartupCheck->isChecked());
        QVERIFY(!entry->isChecked());
        // The close box closes as "Close" does.
        d->close();
    });
    entry->trigger();
    QCOMPARE(modal.shown, QStringList{"TipsWindow"});
    QCOMPARE(QFile::exists(appDir + QStringLiteral("TIPS.TXT")), renameBlocked);
    QVERIFY(QFile::exists(appDir + QStringLiteral("tips2.txt")));
    QVERIFY(!tipsSwitchedOn() == renameBlocked);

    // From now on: no tips at start, and "Show Tips" only clears its mark.
    f.w.reset();
    f.programFolder = tips->path();
    f.start(true);
    // The start dialog comes right after where the tips would have come.
    QTRY_COMPARE(modal.shown, (QStringList{"TipsWindow", "startDialog"}));
    // Triggering Show Tips now shows nothing: the count stays at two and the mark stays cleared.
    f.w->ui->actionShowTips->trigger();
    QCOMPARE(modal.shown.size(), 2);
    QVERIFY(!f.w->ui->actionShowTips->isChecked());
}

// The main window, setup wizard and start dialog are built by hand so that the window is shown
// with the folder in place. One message naming TIPS.TXT is expected, and then the start dialog.
void TestStartWindows::tipsUnreadable()
{
    // A folder in place of the tips file cannot be read.
    auto tips = tipsFolder(QByteArray());
    QVERIFY(QDir().mkpath(appDir + QStringLiteral("TIPS.TXT")));
    useBuildProgramFolder();
    answerUnscriptedDialogs();
    appDir = withFolderSeparator(tips->path());
    f.script = std::make_unique<dialogs::Script>();
    f.w = std::make_unique<MainWindow>();
    f.setup = std::make_unique<SetupWizard>(f.w.get());
    f.startDialog = std::make_unique<StartDialog>(f.w.get());
    ModalScript modal;
    modal.then([](QDialog *d) { d->reject(); });
    f.w->show();
    // The error is reported, and the start dialog still comes.
    QTRY_COMPARE(modal.shown, QStringList{"startDialog"});
    QCOMPARE(f.script->messages().size(), 1);
    QVERIFY(f.script->messages().first().contains(QStringLiteral("TIPS.TXT")));
}

// urls.opened is cleared first because the catcher lives for the whole test case.
void TestStartWindows::about()
{
    f.start();
    urls.opened.clear();
    ModalScript modal;
    modal.then([&](QDialog *d) {
        auto *a = static_cast<AboutBox *>(d);
        QCOMPARE(d->windowTitle(), QStringLiteral("About"));
        QCOMPARE(d->size(), QSize(266, 238));
        QCOMPARE(a->ui->titleLabel->text(), QStringLiteral("Marrowind Rivu Vivo 4.0"));
        QVERIFY(a->ui->titleLabel->font().bold());
        QVERIFY(!a->ui->copyrightLabel->text().isEmpty());
        QVERIFY(!a->ui->addressLabel->text().isEmpty());
        QCOMPARE(a->ui->closeButton->text(), QStringLiteral("Close"));
        // Centred over the main window.
        QVERIFY((d->frameGeometry().center() - f.w->frameGeometry().center()).manhattanLength() <= 4);
        QTest::mouseClick(a->ui->homePageLink, Qt::LeftButton);
        ModalScript::click(d, "closeButton");
    });
    f.w->ui->actionAbout->trigger();
    QCOMPARE(modal.shown, QStringList{"AboutBox"});
    // The home page link goes through QDesktopServices, so the catcher records exactly that one
    // URL.
    QCOMPARE(urls.opened, QList<QUrl>{QUrl(AboutBox::homePage)});
}

QTEST_MAIN(TestStartWindows)
#include "tst_startwindows.moc"
