// The setup wizard and the save wizard: pages, texts, enabling, the chat's
// web addresses, the link snippet, the hand-over to the upload and the
// operator view.
#include "common/readFile.h"
#include "startFixture.h"
#include "ui_saveWizard.h"
#include "ui_setupWizard.h"
#include "upload/serverManager.h"
#include "wizardPages.h"
#include "xmlText.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QStackedWidget>

class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void open(const QUrl &url) { opened << url; }
};

// init starts the fixture and makes a new chat before every test, so each test begins with one new
// unsaved chat. cleanup hides a server manager if one was made, then stops the fixture.
class TestWizards : public QObject
{
    Q_OBJECT
    QTemporaryDir home;
    QTemporaryDir work;
    StartFixture f;
    UrlCatcher urls;
    // Counts the folders made so far, so each test's folder gets a new name, f1, f2 and so on,
    // that is never reused within the run.
    int folderCount = 0;

    QString freshFolder()
    {
        // The increment comes first, so the first folder is f1.
        const QString dir = work.filePath(QStringLiteral("f%1").arg(++folderCount));
        QDir().mkpath(dir);
        return dir;
    }
    // Gathers the non-empty texts of every label and button under the page, nested ones included.
    // Tests check them only with contains, so their order does not matter.
    static QStringList texts(QWidget *page)
    {
        QStringList all;
        for (QLabel *l : page->findChildren<QLabel *>())
            if (!l->text().isEmpty())
                all << l->text();
        for (QAbstractButton *b : page->findChildren<QAbstractButton *>())
            if (!b->text().isEmpty())
                all << b->text();
        return all;
    }
    // Returns the 1-based number of the current page in the wizard's stacked widget named pages.
    static int page(QDialog *d) { return d->findChild<QStackedWidget *>("pages")->currentIndex() + 1; }

private slots:
    void initTestCase()
    {
        QVERIFY(home.isValid() && work.isValid());
        StartFixture::isolateSettings(home);
        QDesktopServices::setUrlHandler(QStringLiteral("http"), &urls, "open");
    }
    void cleanupTestCase() { QDesktopServices::unsetUrlHandler(QStringLiteral("http")); }
    void init()
    {
        f.start();
        f.w->newChat();
    }
    void cleanup()
    {
        // existingServerManager gives null when no test made a manager; only an existing one is
        // hidden.
        if (ServerManager *m = existingServerManager())
            m->hide();
        f.stop();
    }

    void setupPages();
    void setupAddresses_data();
    void setupAddresses();
    void setupRefusesAddresses_data();
    void setupRefusesAddresses();
    void pagesShowTheirWholeText();
    void opensOverTheMainWindow();
    void setupCancel_data();
    void setupCancel();
    void setupDeclinedSaveAs();
    void ftpUnsavedDeclined();
    void closingPage();
    void setupFinish();
    void setupNoteOpensEditing();
    void savePages();
    void saveDeclined();
    void saveBrowseAndCancel();
    void saveFinish();
    void operatorViewOffersSave();
};

// Walks page 1 to 2 and back, then on to 3, and back to 2 before cancelling. Each page is checked
// for its texts, its default button and, on page 3, the not-uploaded state.
void TestWizards::setupPages()
{
    ModalScript modal;
    modal.then([&](QDialog *d) {
        auto *s = static_cast<SetupWizard *>(d);
        QCOMPARE(d->windowTitle(), QStringLiteral("RivuVivo Setup"));
        QCOMPARE(d->size(), QSize(447, 289 + ChatWizard::siteLineRoom));
        QCOMPARE(page(d), 1);
        QCOMPARE(s->ui->addressEdit->text(), QStringLiteral("http://"));
        QVERIFY(!s->ui->nextButton1->isEnabled());
        QVERIFY(s->ui->nextButton1->isDefault());
        QCOMPARE(s->ui->headerBand1->height(), 69);
        const QStringList one = texts(s->ui->page1);
        for (const char *t : {"RivuVivo Setup (Step 1 of 3)", "Website URL",
                              "Enter the URL of the site you want to add chat to?", "Important!",
                              "You must upload your RivuVivo to this exact location. If you upload the files to a "
                              "different folder your RivuVivo will not function!",
                              "Next >>", "Cancel"})
            QVERIFY2(one.contains(QString::fromUtf8(t)), t);
        QVERIFY(s->ui->addressCaption->text().startsWith(QStringLiteral("Website URL: Name: (example: ")));
        QVERIFY(s->ui->addressCaption->text().endsWith(QLatin1Char(')')));
        QVERIFY(s->ui->stepTitle1->font().bold());
        QVERIFY(s->ui->addressIntro->font().bold());

        // Any change the user makes enables Next.
        QTest::keyClicks(s->ui->addressEdit, QStringLiteral("x"));
        QVERIFY(s->ui->nextButton1->isEnabled());
        // The queued Cancel answers the Save As that Next asks for; setupDeclinedSaveAs shows the
        // wizard moves on regardless.
        f.script->answer(dialogs::Answer::Cancel); // the Save As
        ModalScript::click(d, "nextButton1");
        QCOMPARE(page(d), 2);
        QVERIFY(s->ui->uploadButton->isDefault());
        const QStringList two = texts(s->ui->page2);
        for (const char *t :
             {"RivuVivo Setup (Step 2 of 3)", "FTP Setup",
              "Now select the folder on your Website where you want to store the files. Note: It has to be in the "
              "same location you specified on Step 1.",
              "You must upload your files or the administrative login will not work. We highly suggest you use the "
              "built-in FTP program.",
              "FTP and Select Folder", "<< Back", "Next >>", "Cancel"})
            QVERIFY2(two.contains(QString::fromUtf8(t)), t);
        ModalScript::click(d, "backButton2");
        QCOMPARE(page(d), 1);
        ModalScript::click(d, "nextButton1");
        // Page 2's Next goes on to page 3 without any upload.
        ModalScript::click(d, "nextButton2");
        QCOMPARE(page(d), 3);
        QVERIFY(s->ui->finishButton->isDefault());
        const QStringList three = texts(s->ui->page3);
        for (const char *t :
             {"Server Profile Wizard (Step 3 of 3)", "This is the URL that users need to go to chat with you:",
              "You should copy and paste the code below on each page of your site that you want to link to your "
              "RivuVivo.",
              "<< Back", "Finish"})
            QVERIFY2(three.contains(QString::fromUtf8(t)), t);
        // Nothing was uploaded: the page does not say "complete", and offers the upload.
        QCOMPARE(s->ui->stepSubtitle3->text(), QStringLiteral("Your chat's files are not on your site yet."));
        // Nothing was uploaded, so the site state is NotUploaded and the action button offers the
        // upload.
        QCOMPARE(s->siteState(), ChatWizard::SiteState::NotUploaded);
        QCOMPARE(s->siteActionButton()->text(), QStringLiteral("Upload now"));
        QVERIFY(
            s->ui->editChatNote->text().startsWith(QStringLiteral("When you click here it will complete the wizard")));
        QCOMPARE(s->ui->copySnippetButton->toolTip(), QStringLiteral("Copy to Clipboard"));
        ModalScript::click(d, "backButton3");
        QCOMPARE(page(d), 2);
        ModalScript::click(d, "cancelButton2");
    });
    f.setup->execute();
    QCOMPARE(modal.shown, QStringList{"setupWizard"});
    // Next >> starts disabled again at the next opening.
    ModalScript again;
    again.then([](QDialog *d) {
        auto *s = static_cast<SetupWizard *>(d);
        QCOMPARE(page(d), 1);
        QVERIFY(!s->ui->nextButton1->isEnabled());
        QCOMPARE(s->ui->addressEdit->text(), QStringLiteral("http://"));
        d->reject();
    });
    f.w->newChat();
    f.setup->execute();
    QCOMPARE(again.shown, QStringList{"setupWizard"});
}

void TestWizards::setupAddresses_data()
{
    QTest::addColumn<QString>("typed"); // keys typed after selecting the whole address
    QTest::addColumn<QString>("folderUrl");
    QTest::addColumn<bool>("told"); // the user is shown the address with http:// put in front
    QTest::newRow("no trailing slash") << "http://www.example.org/chat"
                                       << "http://www.example.org/chat/" << false;
    QTest::newRow("trailing slash") << "http://www.example.org/chat/"
                                    << "http://www.example.org/chat/" << false;
    // The & and " stay raw in the addresses; the snippet escapes them with toHtmlEscaped and the
    // chat file with xmlEscape.
    QTest::newRow("needs escaping") << "http://example.org/a&b\"c"
                                    << "http://example.org/a&b\"c/" << false;
    QTest::newRow("https") << "https://www.example.org/chat"
                           << "https://www.example.org/chat/" << false;
    QTest::newRow("without http://") << "127.0.0.1:18091/chat2/"
                                     << "http://127.0.0.1:18091/chat2/" << true;
}

void TestWizards::setupAddresses()
{
    QFETCH(QString, typed);
    QFETCH(QString, folderUrl);
    QFETCH(bool, told);
    const QString dir = freshFolder();
    ModalScript modal;
    modal.then([&](QDialog *d) {
        auto *s = static_cast<SetupWizard *>(d);
        s->ui->addressEdit->selectAll();
        QTest::keyClicks(s->ui->addressEdit, typed);
        f.script->path(dir + QStringLiteral("/mychat.xml"));
        ModalScript::click(d, "nextButton1");
        QCOMPARE(page(d), 2);
        // The chat page is the folder URL plus the saved file's base name, mychat, with .html.
        QCOMPARE(s->ui->chatAddressLink->text(), folderUrl + QStringLiteral("mychat.html"));
        // The address as it is taken, before the chat is saved with it.
        QCOMPARE(s->ui->addressEdit->text() + (typed.endsWith('/') ? "" : "/"), folderUrl);
        QCOMPARE(f.script->seen.front().kind, told ? dialogs::Kind::Message : dialogs::Kind::SaveFile);
        QCOMPARE(f.script->messages(),
                 told ? QStringList{"Web addresses begin with http:// or https://, so http:// was put in front:\n" +
                                    s->ui->addressEdit->text()}
                      : QStringList());
        // Hiding ends the modal run without going through Cancel, which would throw the chat away.
        d->hide(); // leaves the chat as it is
    });
    f.setup->execute();
    ChatDesign *m = f.w->design();
    QVERIFY(m);
    QCOMPARE(m->chatPageUrl, folderUrl + QStringLiteral("mychat.html"));
    QCOMPARE(m->scriptUrl, folderUrl + QStringLiteral("mychat.php"));
    QCOMPARE(m->siteFolderUrl, folderUrl);
    const QString snippet =
        QStringLiteral("<a href=\"%1mychat.html\"><img alt=\"RivuVivo\" src=\"%1chat_button.jpg\"></a>")
            .arg(folderUrl.toHtmlEscaped());
    QCOMPARE(f.setup->ui->snippetEdit->text(), snippet);
    QCOMPARE(linkSnippet(*m), snippet);
    // Saved again with the addresses: nothing left unsaved, the chat file carries them.
    QVERIFY(!m->modified);
    const QString xml = QString::fromUtf8(readFile(dir + QStringLiteral("/mychat.xml")));
    QVERIFY(xml.contains(xmlEscape(folderUrl + QStringLiteral("mychat.html"))));
    QVERIFY(xml.contains(xmlEscape(folderUrl + QStringLiteral("mychat.php"))));
}

void TestWizards::setupRefusesAddresses_data()
{
    // The message column holds only a part of the text; the check uses contains.
    QTest::addColumn<QString>("typed"); // empty: "http://" typed at and taken back
    QTest::addColumn<QString>("message");
    QTest::newRow("http:// touched") << ""
                                     << "\"http://\" is not a web address. Type it as your visitors would, for "
                                        "example http://www.example.com/chat/";
    QTest::newRow("another scheme") << "ftp://ftp.example.org/chat/"
                                    << "The address \"ftp://ftp.example.org/chat/\" cannot be used: it must begin "
                                       "with http:// or https://.";
    QTest::newRow("a blank inside") << "www.example.org/my chat/"
                                    << "is not a web address.";
    QTest::newRow("no host") << "http:///chat/"
                             << "is not a web address.";
}

// An address that cannot work is refused before anything is saved: the
// wizard stays on its first page with the address for correcting.
void TestWizards::setupRefusesAddresses()
{
    QFETCH(QString, typed);
    QFETCH(QString, message);
    ModalScript modal;
    modal.then([&](QDialog *d) {
        auto *s = static_cast<SetupWizard *>(d);
        if (typed.isEmpty()) {
            s->ui->addressEdit->setFocus();
            // end(false) puts the cursor at the end without selecting.
            s->ui->addressEdit->end(false);
            QTest::keyClick(s->ui->addressEdit, Qt::Key_A);
            QTest::keyClick(s->ui->addressEdit, Qt::Key_Backspace);
            QCOMPARE(s->ui->addressEdit->text(), QStringLiteral("http://"));
        } else {
            s->ui->addressEdit->selectAll();
            QTest::keyClicks(s->ui->addressEdit, typed);
        }
        ModalScript::click(d, "nextButton1");
        QCOMPARE(page(d), 1);
        // The only dialog recorded is the refusal message; no Save As came.
        QCOMPARE(f.script->seen.size(), size_t(1)); // no Save As
        QVERIFY2(f.script->messages().constFirst().contains(message), qPrintable(f.script->messages().constFirst()));
        // The whole address is left selected so the user can type over it.
        QCOMPARE(s->ui->addressEdit->selectedText(), s->ui->addressEdit->text());
        d->hide();
    });
    f.setup->execute();
    QVERIFY(f.w->design());
    // The chat was never saved or given an address.
    QVERIFY(f.w->design()->baseName.isEmpty());
    QVERIFY(f.w->design()->chatPageUrl.isEmpty());
}

// Every text of every page of both wizards shows whole at the windows' fixed
// size: wrapped texts have the height their lines need, one-line texts the
// width, and none reaches into the buttons at the bottom.
void TestWizards::pagesShowTheirWholeText()
{
    // Both wizards are checked at their fixed sizes without being shown.
    for (QDialog *wizard : {static_cast<QDialog *>(f.setup.get()), static_cast<QDialog *>(f.save.get())}) {
        const auto *pages = wizard->findChild<QStackedWidget *>(QStringLiteral("pages"));
        for (int i = 0; i < pages->count(); ++i) {
            QWidget *page = pages->widget(i);
            // buttonsTop is the top of the highest push button in the page's lowest quarter.
            // Buttons higher up are not counted. Example: on a page 300 high, only buttons at y
            // 225 or lower down count.
            int buttonsTop = page->height();
            for (QPushButton *b : page->findChildren<QPushButton *>())
                if (b->y() >= page->height() * 3 / 4)
                    buttonsTop = std::min(buttonsTop, b->y());
            for (QLabel *l : page->findChildren<QLabel *>()) {
                if (l->text().isEmpty())
                    continue;
                const QString where = wizard->objectName() + QLatin1Char('/') + l->objectName();
                // Wrapping labels need the height heightForWidth gives at their current width;
                // other labels need their sizeHint.
                const QSize need = l->wordWrap() ? QSize(l->width(), l->heightForWidth(l->width())) : l->sizeHint();
                QVERIFY2(need.width() <= l->width() && need.height() <= l->height(),
                         qPrintable(QStringLiteral("%1 needs %2x%3, has %4x%5")
                                        .arg(where)
                                        .arg(need.width())
                                        .arg(need.height())
                                        .arg(l->width())
                                        .arg(l->height())));
                // The label's rectangle is taken in page coordinates. QRect::bottom() is top plus
                // height minus 1, so the strict < means no pixel overlaps the buttons.
                const QRect at(l->mapTo(page, QPoint()), l->size());
                QVERIFY2(at.bottom() < buttonsTop, qPrintable(where));
            }
        }
    }
}

// Wherever the main window stands, a wizard opens in the middle of it.
void TestWizards::opensOverTheMainWindow()
{
    // showNormal comes first so the geometry set next takes effect on a normal window. The centres
    // may differ by 2 pixels at most.
    f.w->showNormal();
    f.w->setGeometry(20, 30, 600, 450);
    QPoint centre;
    ModalScript modal;
    modal.then([&](QDialog *d) {
        centre = d->frameGeometry().center();
        d->hide();
    });
    f.setup->execute();
    QVERIFY2((centre - f.w->frameGeometry().center()).manhattanLength() <= 2,
             qPrintable(QStringLiteral("%1,%2").arg(centre.x()).arg(centre.y())));
}

// Each row gives the page where the wizard is cancelled and whether the close box is used instead
// of Cancel.
void TestWizards::setupCancel_data()
{
    QTest::addColumn<int>("onPage");
    QTest::addColumn<bool>("closeBox");
    QTest::newRow("page 1") << 1 << false;
    QTest::newRow("page 2") << 2 << false;
    QTest::newRow("page 1, close box") << 1 << true;
}

// In every row the cancelled wizard throws the new chat away, while the main window stays shown.
void TestWizards::setupCancel()
{
    QFETCH(int, onPage);
    QFETCH(bool, closeBox);
    ModalScript modal;
    modal.then([&](QDialog *d) {
        if (onPage == 2) {
            // The Cancel answer is queued before the first click, but that click does nothing
            // while Next is disabled. The answer is used only by the Save As of the second click,
            // after the typed a.
            f.script->answer(dialogs::Answer::Cancel);
            ModalScript::click(d, "nextButton1"); // Next is enabled only after a change
            QCOMPARE(page(d), 1);
            QTest::keyClicks(static_cast<SetupWizard *>(d)->ui->addressEdit, QStringLiteral("a"));
            ModalScript::click(d, "nextButton1");
            QCOMPARE(page(d), 2);
        }
        if (closeBox)
            d->close();
        else
            ModalScript::click(d, onPage == 1 ? "cancelButton1" : "cancelButton2");
    });
    f.setup->execute();
    QVERIFY(!f.w->design());
    QVERIFY(f.w->isVisible());
}

void TestWizards::setupDeclinedSaveAs()
{
    // An address is set and the modified mark cleared first, so the checks prove that the declined
    // Save As left the earlier address alone and set no web folder or name.
    f.w->design()->setChatPageUrl(QStringLiteral("http://before/x.html"));
    f.w->design()->modified = false;
    ModalScript modal;
    modal.then([&](QDialog *d) {
        QTest::keyClicks(static_cast<SetupWizard *>(d)->ui->addressEdit, QStringLiteral("site.example/"));
        f.script->answer(dialogs::Answer::Cancel);
        ModalScript::click(d, "nextButton1");
        // The wizard still goes on.
        QCOMPARE(page(d), 2);
        QVERIFY(static_cast<SetupWizard *>(d)->ui->chatAddressLink->text().isEmpty());
        d->hide();
    });
    f.setup->execute();
    QCOMPARE(f.w->design()->chatPageUrl, QStringLiteral("http://before/x.html"));
    QVERIFY(f.w->design()->siteFolderUrl.isEmpty());
    QVERIFY(f.w->design()->baseName.isEmpty());
}

// The chat is saved at Next, then changed with a label. Upload asks for a Save As, which is
// declined, so the upload does not start and the chat stays modified.
void TestWizards::ftpUnsavedDeclined()
{
    const QString dir = freshFolder();
    ModalScript modal;
    modal.then([&](QDialog *d) {
        auto *s = static_cast<SetupWizard *>(d);
        QTest::keyClicks(s->ui->addressEdit, QStringLiteral("www.example.org"));
        f.script->path(dir + QStringLiteral("/later.xml"));
        ModalScript::click(d, "nextButton1");
        // A change after the save, then Save As declined: no manager.
        f.w->design()->addLabel();
        f.script->answer(dialogs::Answer::Cancel);
        ModalScript::click(d, "uploadButton");
        QCOMPARE(page(d), 3);
        d->hide();
    });
    f.setup->execute();
    QCOMPARE(f.script->seen.at(1).kind, dialogs::Kind::SaveFile);
    // The upload says why it does not start; the manager stays closed.
    // (The address typed got its http:// first, as the user was told.)
    QCOMPARE(f.script->messages(),
             (QStringList{"Web addresses begin with http:// or https://, so http:// was put in front:\n"
                          "http://www.example.org",
                          "Please save the chat before uploading it."}));
    // Either no manager was ever made, or it is not shown.
    QVERIFY(!existingServerManager() || !existingServerManager()->isVisible());
    QVERIFY(f.w->design()->modified);
}

void TestWizards::closingPage()
{
    const QString dir = freshFolder();
    urls.opened.clear();
    ModalScript modal;
    modal.then([&](QDialog *d) {
        auto *s = static_cast<SetupWizard *>(d);
        QTest::keyClicks(s->ui->addressEdit, QStringLiteral("www.example.org/live"));
        f.script->path(dir + QStringLiteral("/desk.xml"));
        ModalScript::click(d, "nextButton1");
        ModalScript::click(d, "nextButton2");
        QCOMPARE(page(d), 3);
        // The clipboard is cleared first so the comparison proves that the button wrote it.
        QApplication::clipboard()->clear();
        ModalScript::click(d, "copySnippetButton");
        QCOMPARE(QApplication::clipboard()->text(), s->ui->snippetEdit->text());
        QCOMPARE(s->ui->snippetEdit->selectedText(), s->ui->snippetEdit->text());
        QTest::mouseClick(s->ui->chatAddressLink, Qt::LeftButton);
        d->hide();
    });
    f.setup->execute();
    QCOMPARE(urls.opened, QList<QUrl>{QUrl(QStringLiteral("http://www.example.org/live/desk.html"))});
}

void TestWizards::setupFinish()
{
    const QString dir = freshFolder();
    f.w->showEditingView();
    ModalScript modal;
    modal.then([&](QDialog *d) {
        QTest::keyClicks(static_cast<SetupWizard *>(d)->ui->addressEdit, QStringLiteral("www.example.org"));
        f.script->path(dir + QStringLiteral("/done.xml"));
        ModalScript::click(d, "nextButton1");
        ModalScript::click(d, "nextButton2");
        ModalScript::click(d, "finishButton");
    });
    f.setup->execute();
    QVERIFY(!f.setup->isVisible());
    QVERIFY(f.w->design());
    QVERIFY(f.w->operatorView());
    // The operator page was written, and the desk handed this chat's script.
    const QString page = MainWindow::operatorPageFolder(QFileInfo(swfDir).isWritable()) + QStringLiteral("admin.html");
    QVERIFY(QString::fromUtf8(readFile(page)).contains(QStringLiteral("rivudesk.js")));
    QVERIFY(f.w->design()->scriptUrl.endsWith(QLatin1String("www.example.org/done.php")));
    QCOMPARE(f.w->deskScript(), f.w->design()->scriptUrl);
}

void TestWizards::setupNoteOpensEditing()
{
    // The note on the last page completes the wizard and opens the chat for editing.
    const QString dir = freshFolder();
    // The test starts in the operator view so that the checks show the note switching to editing.
    f.w->showOperatorView();
    ModalScript modal;
    modal.then([&](QDialog *d) {
        auto *s = static_cast<SetupWizard *>(d);
        QTest::keyClicks(s->ui->addressEdit, QStringLiteral("www.example.org"));
        f.script->path(dir + QStringLiteral("/edit.xml"));
        ModalScript::click(d, "nextButton1");
        ModalScript::click(d, "nextButton2");
        QTest::mouseClick(s->ui->editChatNote, Qt::LeftButton);
    });
    f.setup->execute();
    QCOMPARE(modal.shown, QStringList{"setupWizard"});
    QVERIFY(!f.setup->isVisible());
    QVERIFY(f.w->design());
    QCOMPARE(f.w->design()->baseName, QStringLiteral("edit"));
    QVERIFY(!f.w->operatorView());
    QVERIFY(f.w->ui->canvasArea->isVisible());
}

// The Save As is answered before Save is triggered, so the chat is saved before the window shows,
// and the window opens on page 2. Page 1 then has Next enabled, and page 3 has no editing note.
void TestWizards::savePages()
{
    const QString dir = freshFolder();
    f.script->path(dir + QStringLiteral("/saved.xml"));
    ModalScript modal;
    modal.then([&](QDialog *d) {
        auto *s = static_cast<SaveWizard *>(d);
        QCOMPARE(d->windowTitle(), QStringLiteral("Save"));
        QCOMPARE(d->size(), QSize(447, 289 + ChatWizard::siteLineRoom));
        // Saved already: the window opens on page 2.
        QCOMPARE(page(d), 2);
        QVERIFY(QFile::exists(dir + QStringLiteral("/saved.xml")));
        const QStringList two = texts(s->ui->page2);
        for (const char *t : {"RivuVivo Save (Step 2 of 3)", "FTP Setup",
                              "Now FTP into your wesite, and select the folder that you want to store the files "
                              "required for RivuVivo",
                              "FTP and Select Folder", "<< Back", "Next >>", "Cancel"})
            QVERIFY2(two.contains(QString::fromUtf8(t)), t);
        ModalScript::click(d, "backButton2");
        QCOMPARE(page(d), 1);
        QVERIFY(s->ui->nextButton1->isEnabled());
        const QStringList one = texts(s->ui->page1);
        for (const char *t : {"RivuVivo Save (Step 1 of 3)", "Save",
                              "Choose where you want to save your Doruzezo files:", "Browse", "Next >>", "Cancel"})
            QVERIFY2(one.contains(QString::fromUtf8(t)), t);
        ModalScript::click(d, "nextButton1");
        ModalScript::click(d, "nextButton2");
        QCOMPARE(page(d), 3);
        const QStringList three = texts(s->ui->page3);
        for (const char *t :
             {"RivuVivo Save (Step 3 of 3)", "Your chat's files are not on your site yet.",
              "This is the URL that users need to go to chat with you:", "Upload now", "<< Back", "Finish"})
            QVERIFY2(three.contains(QString::fromUtf8(t)), t);
        QVERIFY(!d->findChild<QLabel *>(QStringLiteral("editChatNote")));
        // A chat never set up has no web folder: the picture by its bare name.
        QCOMPARE(s->ui->snippetEdit->text(),
                 QStringLiteral("<a href=\"\"><img alt=\"RivuVivo\" src=\"chat_button.jpg\"></a>"));
        ModalScript::click(d, "backButton3");
        QCOMPARE(page(d), 2);
        ModalScript::click(d, "cancelButton2");
    });
    // The File menu's "&Save" opens the save wizard.
    f.w->ui->actionSave->trigger();
    QCOMPARE(modal.shown, QStringList{"saveWizard"});
}

// With the Save As declined, the save wizard never shows, nothing is written to the folder, and
// the chat stays modified and unnamed. The ModalScript without steps only records what was shown.
void TestWizards::saveDeclined()
{
    const QString dir = freshFolder();
    f.w->design()->addLabel();
    f.script->answer(dialogs::Answer::Cancel);
    ModalScript modal;
    f.w->ui->actionSave->trigger();
    QVERIFY(modal.shown.isEmpty());
    QCOMPARE(f.script->seen.size(), size_t(1));
    QCOMPARE(f.script->seen.front().kind, dialogs::Kind::SaveFile);
    QVERIFY(f.w->design()->modified);
    QVERIFY(f.w->design()->baseName.isEmpty());
    QVERIFY(QDir(dir).isEmpty());
}

// On page 1, Browse saves again under the newly chosen name, writes second.html beside it and goes
// to page 2. A declined Browse stays on page 1. In the end the chat is named second and is
// unmodified.
void TestWizards::saveBrowseAndCancel()
{
    const QString dir = freshFolder();
    f.script->path(dir + QStringLiteral("/first.xml"));
    ModalScript modal;
    modal.then([&](QDialog *d) {
        auto *s = static_cast<SaveWizard *>(d);
        ModalScript::click(d, "backButton2");
        // Browse saves again, under a name of the user's choice.
        f.script->path(dir + QStringLiteral("/second.xml"));
        ModalScript::click(d, "saveAsButton");
        QCOMPARE(page(d), 2);
        QVERIFY(QFile::exists(dir + QStringLiteral("/second.html")));
        QCOMPARE(s->ui->chatAddressLink->text(), f.w->design()->chatPageUrl);
        // Browse declined: stays on page 1.
        ModalScript::click(d, "backButton2");
        f.script->answer(dialogs::Answer::Cancel);
        ModalScript::click(d, "saveAsButton");
        QCOMPARE(page(d), 1);
        ModalScript::click(d, "cancelButton1");
    });
    f.w->ui->actionSave->trigger();
    QCOMPARE(modal.shown, QStringList{"saveWizard"});
    QCOMPARE(f.w->design()->baseName, QStringLiteral("second"));
    QVERIFY(!f.w->design()->modified);
}

// The Save As answer saves the chat before the wizard shows, so it opens on page 2; Finish then
// switches to the operator view.
void TestWizards::saveFinish()
{
    const QString dir = freshFolder();
    f.w->showEditingView();
    QVERIFY(!f.w->operatorView());
    f.script->path(dir + QStringLiteral("/fin.xml"));
    ModalScript modal;
    modal.then([](QDialog *d) {
        ModalScript::click(d, "nextButton2");
        ModalScript::click(d, "finishButton");
    });
    f.w->ui->actionSave->trigger();
    QCOMPARE(modal.shown, QStringList{"saveWizard"});
    QVERIFY(f.w->operatorView());
}

void TestWizards::operatorViewOffersSave()
{
    // "RivuVivo with Users" with unsaved changes opens the save wizard first;
    // cancelling it still switches the view.
    f.w->showEditingView();
    f.w->design()->addLabel();
    const QString dir = freshFolder();
    f.script->path(dir + QStringLiteral("/users.xml"));
    ModalScript modal;
    // The save wizard opens on page 2 after the Save As, so it is cancelled there.
    modal.then([](QDialog *d) { ModalScript::click(d, "cancelButton2"); });
    auto *button = f.w->findChild<QToolButton *>(QStringLiteral("operatorViewButton"));
    QVERIFY(button);
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(modal.shown, QStringList{"saveWizard"});
    QVERIFY(f.w->operatorView());
}

QTEST_MAIN(TestWizards)
#include "tst_wizards.moc"
