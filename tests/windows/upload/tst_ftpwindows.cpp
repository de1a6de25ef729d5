// The upload windows as a user meets them, without a server: the server
// manager, the server wizard, the proxy window, and the upload window's size
// texts. Real widgets offscreen, dialogs answered from a script.

#include "desktopKeychain.h"
#include "upload/trustPrompt.h"
#include "uploadFixture.h"

#include <QLocale>
#include <QScreen>

namespace {

ServerProfile profile(const QString &name, const QString &host = QStringLiteral("127.0.0.1"))
{
    ServerProfile p;
    p.name = name;
    p.host = host;
    p.user = QStringLiteral("user");
    p.password = QStringLiteral("secret");
    p.port = 21;
    p.timeout = 60;
    p.savePassword = true;
    return p;
}

// Top-level row i of the open manager's site tree. As with QTreeWidget, a row past the last gives
// null.
QTreeWidgetItem *node(int i)
{
    return UploadFixture::manager()->ui->siteTree->topLevelItem(i);
}

// Makes the node both current and selected, as a click on it would.
void select(int i)
{
    ServerManager *m = UploadFixture::manager();
    m->ui->siteTree->setCurrentItem(node(i));
    node(i)->setSelected(true);
}

// Names of the profiles in the user settings store, as its subkeys. The store is opened again on
// each call, so the result shows what has been written so far.
QStringList storedProfiles()
{
    auto settings = openUserSettings();
    return SettingsKey(*settings, profilesKeyPath).subKeys();
}

// One named value under the proxy key, as the store holds it.
QString storedProxy(const QString &value)
{
    auto settings = openUserSettings();
    return SettingsKey(*settings, proxyKeyPath).value(value);
}

} // namespace

class FtpWindowsTest : public QObject
{
    Q_OBJECT

private slots:
    // The fixture is started before and stopped after each test function, and after each data row
    // of it.
    void init() { f.start(); }
    void cleanup() { f.stop(); }

    void startUploadNeedsASavedChat();
    void wizardOpensWithoutProfiles();
    void wizardSteps();
    void wizardNameCheck_data();
    void wizardNameCheck();
    void wizardAnonymous();
    void wizardCancelHandsNothing();
    void connectionTypeSetsPort_data();
    void connectionTypeSetsPort();
    void fieldsReachTheProfile();
    void renameRules_data();
    void renameRules();
    void deleteAsks();
    void keysOfTheTree();
    void connectWithoutSelection();
    void opensOnTheSiteUsedLast();
    void opensCentredOnItsOwner();
    void closeSavesAndBrowse();
    void proxyWindowFirstShow();
    void proxyWindowTypes_data();
    void proxyWindowTypes();
    void proxyPasswordSurvives();
    void proxyStoreFailures();
    void keychainNoticeShownOnce();
    void keychainNoteSaysWherePasswordsGo();
    void trustPrompt();
    void formatSize_data();
    void formatSize();

private:
    // A manager with the given profiles, shown as startUpload shows it.
    void openManager(const QList<ServerProfile> &profiles);
    // Gives the tests the chat design, the dialog script, the home folder, and the current manager
    // and upload window.
    UploadFixture f;
};

// Profiles are saved only when some are given; an empty list leaves the store as the fixture made
// it. A failing check returns from this helper only, and the test goes on with the failure
// recorded.
void FtpWindowsTest::openManager(const QList<ServerProfile> &profiles)
{
    if (!profiles.isEmpty())
        QVERIFY(saveProfiles(profiles));
    const QStringList files = f.savedChat();
    QVERIFY(!files.isEmpty());
    startUpload(files, f.design->folder);
    QVERIFY(f.manager() && f.manager()->isVisible());
    QCOMPARE(f.manager()->profileList.size(), profiles.size());
}

void FtpWindowsTest::startUploadNeedsASavedChat()
{
    // No document, then a document never saved: no manager, and the user is told.
    startUpload({QStringLiteral("a.swf")}, QString());
    {
        ChatDesign movie;
        startUpload({QStringLiteral("a.swf")}, movie.folder);
    }
    QVERIFY(!existingServerManager());
    QVERIFY(!uploadList);
    QCOMPARE(f.script->messages(), QStringList(2, QStringLiteral("Please save the chat before uploading it.")));

    const QStringList files = f.savedChat();
    // The first five files of a saved chat, in the order the upload sends them.
    QCOMPARE(files.mid(0, 5),
             (QStringList{"mychat.swf", "mychat.html", "mychat.xml", "mychat.php", "chat_button.jpg"}));
    QVERIFY(saveProfiles({profile("Home"), profile("Work")}));
    startUpload(files, f.design->folder);
    QVERIFY(f.manager()->isVisible());
    QCOMPARE(*uploadList, files);
    QCOMPARE(f.manager()->windowTitle(), QStringLiteral("My Sites"));
    // Two profiles and none used yet: the fields wait for one to be picked.
    QVERIFY(!f.manager()->ui->hostNameEdit->isEnabled());
    QVERIFY(!f.manager()->ui->connectButton->isEnabled());
    QVERIFY(!f.manager()->ui->deleteButton->isEnabled());
    QVERIFY(!f.manager()->ui->connectionTypeCaption->isEnabled());
    QVERIFY(!f.manager()->ui->applyButton->isVisible());
    // A second publish replaces the list; the manager is the same one.
    ServerManager *first = f.manager();
    // A second startUpload call reuses the open manager and only swaps the file list it will send.
    startUpload({QStringLiteral("other.swf")}, f.design->folder);
    QCOMPARE(f.manager(), first);
    QCOMPARE(*uploadList, QStringList{QStringLiteral("other.swf")});
}

void FtpWindowsTest::wizardOpensWithoutProfiles()
{
    openManager({});
    // The wizard opens on its own when there is no profile, but not at once, so the test waits for
    // the manager's pointer to it.
    QVERIFY(QTest::qWaitFor([] { return UploadFixture::manager()->wizard != nullptr; }));
    ServerWizard *wiz = f.manager()->wizard;
    QVERIFY(wiz->isModal());
    QCOMPARE(wiz->windowTitle(), QStringLiteral("Server Profile Wizard"));
    QCOMPARE(wiz->step(), 1);
    QCOMPARE(wiz->ui->title1->text(), QStringLiteral("Server Profile Wizard (Step 1 of 5)"));
    QCOMPARE(wiz->ui->title5->text(), QStringLiteral("Server Profile Wizard (Step 5 of 5)"));
    // The doubled space is part of the button's text and is checked as it stands.
    QCOMPARE(wiz->ui->noProxyButton->text(), QStringLiteral("No, I don't even  know what that is."));
    // Step 1's Next stays disabled until a name is typed.
    QVERIFY(!wiz->ui->nextButton1->isEnabled());
    QVERIFY(wiz->ui->savePasswordCheck->isChecked());
}

void FtpWindowsTest::wizardSteps()
{
    openManager({});
    // Fills the five steps with these values and finishes the wizard.
    f.runWizard(QStringLiteral("My Home Site"), QStringLiteral("ftp.example.net"), QStringLiteral("ann"),
                QStringLiteral("pw"), QStringLiteral("public_html"));
    ServerManager *m = f.manager();
    QVERIFY(!m->wizard); // gone once closed
    const ServerProfile &p = m->profileList.at(0);
    QCOMPARE(p.name, QStringLiteral("My Home Site"));
    QCOMPARE(p.host, QStringLiteral("ftp.example.net"));
    QCOMPARE(p.user, QStringLiteral("ann"));
    QCOMPARE(p.password, QStringLiteral("pw"));
    QCOMPARE(p.hostFolder, QStringLiteral("public_html"));
    QCOMPARE(p.port, 21);
    // The wizard gives a timeout of 120, not the 60 that profile() uses.
    QCOMPARE(p.timeout, 120);
    QVERIFY(p.passiveMode && p.savePassword && !p.anonymous && !p.secure);
    QCOMPARE(p.protocol, 0);
    // The new node is selected and shown.
    QCOMPARE(m->currentIndex, 0);
    QCOMPARE(m->ui->hostNameEdit->text(), QStringLiteral("ftp.example.net"));
    QCOMPARE(m->ui->timeoutEdit->value(), 120);
    QVERIFY(m->ui->connectButton->isEnabled());
    // It reaches the store with the next save, not before.
    QVERIFY(storedProfiles().isEmpty());
    QTest::mouseClick(m->ui->applyButton, Qt::LeftButton);
    m->applyChanges();
    QCOMPARE(storedProfiles(), QStringList{QStringLiteral("My Home Site")});

    // Back and forth; the host step's Next follows the field.
    m->addSite();
    ServerWizard *wiz = m->wizard;
    QVERIFY(wiz);
    QTest::keyClicks(wiz->ui->profileNameEdit, QStringLiteral("Work"));
    QVERIFY(wiz->ui->nextButton1->isEnabled());
    QTest::mouseClick(wiz->ui->nextButton1, Qt::LeftButton);
    QTest::mouseClick(wiz->ui->backButton2, Qt::LeftButton);
    QCOMPARE(wiz->step(), 1);
    // Enter in the name field moves on to step 2, and Return in the password field moves on to
    // step 3.
    QTest::keyClick(wiz->ui->profileNameEdit, Qt::Key_Enter);
    QTest::keyClick(wiz->ui->passwordEdit, Qt::Key_Return); // Enter in the password goes on
    QCOMPARE(wiz->step(), 3);
    QVERIFY(!wiz->ui->nextButton3->isEnabled());
    // Return with an empty host keeps the wizard on step 3, just as Next is disabled.
    QTest::keyClick(wiz->ui->hostEdit, Qt::Key_Return); // no host: stays
    QCOMPARE(wiz->step(), 3);
    QTest::keyClicks(wiz->ui->hostEdit, QStringLiteral("h"));
    QVERIFY(wiz->ui->nextButton3->isEnabled());
    QTest::keyClick(wiz->ui->hostEdit, Qt::Key_Backspace);
    QVERIFY(!wiz->ui->nextButton3->isEnabled());
    // After the backspace the field is empty, so the host becomes "h2". Return in the folder field
    // then goes on to step 4.
    QTest::keyClicks(wiz->ui->hostEdit, QStringLiteral("h2"));
    QTest::keyClick(wiz->ui->folderEdit, Qt::Key_Return);
    QCOMPARE(wiz->step(), 4);
    QTest::mouseClick(wiz->ui->backButton4, Qt::LeftButton);
    QCOMPARE(wiz->step(), 3);
    QTest::mouseClick(wiz->ui->nextButton3, Qt::LeftButton);
    QTest::mouseClick(wiz->ui->nextButton4, Qt::LeftButton);
    QCOMPARE(wiz->step(), 5);
    QTest::mouseClick(wiz->ui->backButton5, Qt::LeftButton);
    QCOMPARE(wiz->step(), 4);
    // "Yes": the proxy window opens over the wizard, which stays on step 4.
    QTest::mouseClick(wiz->ui->useProxyButton, Qt::LeftButton);
    QVERIFY(proxyWindow()->isVisible());
    QCOMPARE(wiz->step(), 4);
    proxyWindow()->ui->hostEdit->setText(QStringLiteral("proxy.example.net"));
    QTest::mouseClick(proxyWindow()->ui->okButton, Qt::LeftButton);
    QVERIFY(!proxyWindow()->isVisible());
    QTest::mouseClick(wiz->ui->nextButton4, Qt::LeftButton);
    QTest::mouseClick(wiz->ui->finishButton, Qt::LeftButton);
    // The finished profile arrives after the wizard has gone, so the test waits until the list
    // holds two.
    QVERIFY(QTest::qWaitFor([m] { return m->profileList.size() == 2; }));
    QCOMPARE(m->profileList.at(1).host, QStringLiteral("h2"));
    QCOMPARE(m->ui->siteTree->topLevelItemCount(), 2);
    QCOMPARE(m->currentIndex, 1);
    // OK in the proxy window wrote the host into the shared proxySettings.
    QCOMPARE(proxySettings.hostName, QStringLiteral("proxy.example.net"));
}

void FtpWindowsTest::wizardNameCheck_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("same name") << "Home" << false;
    // Two names in different letters would share one key of the store.
    QTest::newRow("other letter case") << "HOME" << false;
    // A name of blanks only clashes with nothing and is taken as a new name.
    QTest::newRow("blanks only") << "   " << true;
    QTest::newRow("new name") << "Home 2" << true;
}

void FtpWindowsTest::wizardNameCheck()
{
    QFETCH(QString, name);
    QFETCH(bool, accepted);
    openManager({profile("Home")});
    f.manager()->addSite();
    ServerWizard *wiz = f.manager()->wizard;
    QTest::keyClicks(wiz->ui->profileNameEdit, name);
    QTest::mouseClick(wiz->ui->nextButton1, Qt::LeftButton);
    // An accepted name reaches step 2 with no message. A refused one stays on step 1 with exactly
    // one message.
    QCOMPARE(wiz->step(), accepted ? 2 : 1);
    QCOMPARE(f.script->messages().size(), accepted ? 0 : 1);
    if (!accepted) {
        QCOMPARE(f.script->messages().constFirst(),
                 QStringLiteral("A site with that name already exists, please choose another one."));
        return;
    }
    // Back, a taken name: the check runs again.
    QTest::mouseClick(wiz->ui->backButton2, Qt::LeftButton);
    // "home" differs from the existing "Home" only in letter case, so it is refused; the message
    // count goes from 0 to 1.
    wiz->ui->profileNameEdit->setText(QStringLiteral("home"));
    QTest::mouseClick(wiz->ui->nextButton1, Qt::LeftButton);
    QCOMPARE(wiz->step(), 1);
    QCOMPARE(f.script->messages().size(), 1);
    // Blanks are kept as typed.
    wiz->ui->profileNameEdit->setText(name);
    QTest::mouseClick(wiz->ui->nextButton1, Qt::LeftButton);
    QTest::mouseClick(wiz->ui->nextButton2, Qt::LeftButton);
    wiz->ui->hostEdit->setText(QStringLiteral("host"));
    QTest::mouseClick(wiz->ui->nextButton3, Qt::LeftButton);
    QTest::mouseClick(wiz->ui->nextButton4, Qt::LeftButton);
    QTest::mouseClick(wiz->ui->finishButton, Qt::LeftButton);
    // The name is found as typed at index 1, after "Home". For the blanks row that is "   ", not a
    // trimmed name.
    QVERIFY(QTest::qWaitFor([this, name] { return f.manager()->indexOfSite(name) == 1; }));
    // Empty user name and password are accepted.
    QCOMPARE(f.manager()->profileList.at(1).user, QString());
    QCOMPARE(f.manager()->profileList.at(1).password, QString());
}

void FtpWindowsTest::wizardAnonymous()
{
    openManager({profile("Home")});
    f.manager()->addSite();
    ServerWizard *wiz = f.manager()->wizard;
    wiz->ui->profileNameEdit->setText(QStringLiteral("Anon"));
    QTest::mouseClick(wiz->ui->nextButton1, Qt::LeftButton);
    // Checking Anonymous fills the user "anonymous" and a 13-character password ending in "@".
    // Unchecking clears both.
    QTest::mouseClick(wiz->ui->anonymousCheck, Qt::LeftButton);
    QCOMPARE(wiz->ui->userEdit->text(), QStringLiteral("anonymous"));
    QCOMPARE(wiz->ui->passwordEdit->text().size(), 13);
    QVERIFY(wiz->ui->passwordEdit->text().endsWith(QLatin1Char('@')));
    QTest::mouseClick(wiz->ui->anonymousCheck, Qt::LeftButton);
    QCOMPARE(wiz->ui->userEdit->text(), QString());
    QCOMPARE(wiz->ui->passwordEdit->text(), QString());
    // Anonymous is checked again and Save Password unchecked. Return on the checkbox then moves on
    // to step 3.
    QTest::mouseClick(wiz->ui->anonymousCheck, Qt::LeftButton);
    QTest::mouseClick(wiz->ui->savePasswordCheck, Qt::LeftButton);
    QTest::keyClick(wiz->ui->savePasswordCheck, Qt::Key_Return);
    QCOMPARE(wiz->step(), 3);
    wiz->ui->hostEdit->setText(QStringLiteral("host"));
    QTest::mouseClick(wiz->ui->nextButton3, Qt::LeftButton);
    QTest::mouseClick(wiz->ui->noProxyButton, Qt::LeftButton);
    QTest::mouseClick(wiz->ui->finishButton, Qt::LeftButton);
    QVERIFY(QTest::qWaitFor([this] { return f.manager()->profileList.size() == 2; }));
    ServerProfile p = f.manager()->profileList.at(1);
    QVERIFY(p.anonymous);
    QVERIFY(!p.savePassword);
    // Saved and loaded again, the profile keeps its anonymous flag.
    QVERIFY(saveProfiles(f.manager()->profileList));
    QList<ServerProfile> again;
    loadProfiles(again);
    bool found = false;
    for (const ServerProfile &q : again) {
        if (q.name == QLatin1String("Anon")) {
            found = true;
            QVERIFY(q.anonymous);
            QCOMPARE(q.password, QString()); // not stored
        }
    }
    QVERIFY(found);
}

void FtpWindowsTest::wizardCancelHandsNothing()
{
    openManager({profile("Home")});
    // For each step from 1 to 4, the wizard is filled so that the step could go on. goToStep jumps
    // straight there and that step's Cancel is pressed.
    for (int step : {1, 2, 3, 4}) {
        f.manager()->addSite();
        ServerWizard *wiz = f.manager()->wizard;
        wiz->ui->profileNameEdit->setText(QStringLiteral("X"));
        wiz->ui->hostEdit->setText(QStringLiteral("x"));
        wiz->goToStep(step);
        QPushButton *cancel = step == 1   ? wiz->ui->cancelButton1
                              : step == 2 ? wiz->ui->cancelButton2
                              : step == 3 ? wiz->ui->cancelButton3
                                          : wiz->ui->cancelButton4;
        QTest::mouseClick(cancel, Qt::LeftButton);
        // The manager's pointer to the wizard is cleared once the wizard has closed.
        QVERIFY(QTest::qWaitFor([this] { return !f.manager()->wizard; }));
    }
    // The close box too. A finished wizard's profile is added on addTimer once
    // the wizard is gone: with the timer not running none is on its way.
    f.manager()->addSite();
    f.manager()->wizard->close();
    QVERIFY(QTest::qWaitFor([this] { return !f.manager()->wizard; }));
    // No cancelled wizard added a profile: only "Home" is left.
    QCOMPARE(f.manager()->profileList.size(), 1);
    QVERIFY(!f.manager()->addTimer->isActive());
}

void FtpWindowsTest::connectionTypeSetsPort_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("port");
    // Only SFTP, type 1, sets port 22. Every other type sets 21.
    QTest::newRow("FTP") << 0 << "21";
    QTest::newRow("SFTP") << 1 << "22";
    QTest::newRow("FTP + SSL") << 2 << "21";
    QTest::newRow("FTP + SSL + Data") << 3 << "21";
    QTest::newRow("FTP + SSL Implicit") << 4 << "21";
}

void FtpWindowsTest::connectionTypeSetsPort()
{
    QFETCH(int, type);
    QFETCH(QString, port);
    // A secure profile stored with protocol 3.
    ServerProfile secure = profile("Secure");
    secure.secure = true;
    secure.protocol = 3;
    openManager({secure});
    select(0);
    ServerManager *m = f.manager();
    // Shown as SFTP whatever its protocol.
    QCOMPARE(m->ui->connectionTypeCombo->currentText(), QStringLiteral("SFTP"));
    // A port is typed in first, so the chosen type has to overwrite it.
    QTest::keyClicks(m->ui->portEdit, QStringLiteral("99"));
    m->ui->connectionTypeCombo->setCurrentIndex(type);
    // setCurrentIndex does not emit activated, so the signal is emitted by hand, as a user's pick
    // would emit it.
    emit m->ui->connectionTypeCombo->activated(type);
    QCOMPARE(m->ui->portEdit->text(), port);
    QCOMPARE(m->profileList[0].port, port.toInt());
    QCOMPARE(m->profileList[0].protocol, type);
    // Picking a type clears the profile's secure flag.
    QVERIFY(!m->profileList[0].secure);
}

void FtpWindowsTest::fieldsReachTheProfile()
{
    openManager({profile("Home"), profile("Work", "work.example.net")});
    ServerManager *m = f.manager();
    select(1);
    QCOMPARE(m->ui->hostNameEdit->text(), QStringLiteral("work.example.net"));
    // Each edit reaches profileList[1] at once, without Apply.
    m->ui->hostNameEdit->setText(QStringLiteral("new.example.net"));
    m->ui->commentEdit->setText(QStringLiteral("note"));
    m->ui->timeoutEdit->setValue(30);
    // Each click flips one flag: passive mode ends off and Stay Connected ends on.
    m->ui->passiveModeCheck->click();
    m->ui->stayConnectedCheck->click();
    ServerProfile &p = m->profileList[1];
    QCOMPARE(p.host, QStringLiteral("new.example.net"));
    QCOMPARE(p.comment, QStringLiteral("note"));
    QCOMPARE(p.timeout, 30);
    QVERIFY(!p.passiveMode);
    QVERIFY(p.stayConnected);
    // A port that is not a whole number leaves the profile's port alone.
    m->ui->portEdit->setText(QStringLiteral("2121"));
    // "21x" is not a whole number, so the 2121 set just before stays in the profile.
    m->ui->portEdit->setText(QStringLiteral("21x"));
    QCOMPARE(p.port, 2121);
    QCOMPARE(m->ui->portEdit->text(), QStringLiteral("21x"));
    // Anonymous fills the login; clearing it keeps what it filled in.
    m->ui->anonymousCheck->click();
    QCOMPARE(p.user, QStringLiteral("anonymous"));
    QCOMPARE(p.password, ServerManager::anonymousPassword);
    QVERIFY(p.anonymous);
    m->ui->anonymousCheck->click();
    QVERIFY(!p.anonymous);
    QCOMPARE(p.user, QStringLiteral("anonymous"));
    // Showing the other profile leaves this one as it is.
    select(0);
    QCOMPARE(m->ui->portEdit->text(), QStringLiteral("21"));
    QCOMPARE(m->profileList[1].port, 2121);
    QCOMPARE(m->profileList[0].host, QStringLiteral("127.0.0.1"));
}

void FtpWindowsTest::renameRules_data()
{
    QTest::addColumn<QString>("newName");
    QTest::addColumn<QString>("message");
    QTest::newRow("own name") << "Home"
                              << "A site with that name already exists, please choose another one.";
    // A rename that only changes letter case clashes with another profile's name. "Work" and
    // "work" would share one key of the store.
    QTest::newRow("other's name, other letters") << "work"
                                                 << "A site with that name already exists, please choose another one.";
    QTest::newRow("empty") << ""
                           << "Please enter a name for the site.";
    QTest::newRow("new name") << "Cottage"
                              << "";
    // Changing only the letter case of the profile's own name is allowed.
    QTest::newRow("own name, other letters") << "HOME"
                                             << "";
}

void FtpWindowsTest::renameRules()
{
    QFETCH(QString, newName);
    QFETCH(QString, message);
    openManager({profile("Home"), profile("Work")});
    ServerManager *m = f.manager();
    select(0);
    // F2 opens the tree's inline editor, a QLineEdit child of the tree.
    QTest::keyClick(m->ui->siteTree, Qt::Key_F2);
    QVERIFY(m->ui->siteTree->isPersistentEditorOpen(node(0)) || m->ui->siteTree->findChild<QLineEdit *>());
    auto *editor = m->ui->siteTree->findChild<QLineEdit *>();
    QVERIFY(editor);
    // Selecting everything first makes the typing replace the old name. Delete alone gives the
    // empty name.
    editor->selectAll();
    if (newName.isEmpty())
        QTest::keyClick(editor, Qt::Key_Delete);
    else
        QTest::keyClicks(editor, newName);
    QTest::keyClick(editor, Qt::Key_Return);
    // The tree takes the edit once the key has been handled.
    QVERIFY(QTest::qWaitFor([m] { return !m->ui->siteTree->findChild<QLineEdit *>(); }));
    if (message.isEmpty()) {
        QVERIFY(f.script->messages().isEmpty());
        QCOMPARE(m->profileList[0].name, newName);
        const QStringList stored = storedProfiles();
        // An accepted rename is stored at once: the new key is there and "Home" is gone.
        QVERIFY2(stored.contains(newName) && !stored.contains(QStringLiteral("Home")), qPrintable(stored.join(',')));
        return;
    }
    QCOMPARE(f.script->messages(), QStringList{message});
    QCOMPARE(m->profileList[0].name, QStringLiteral("Home"));
    QCOMPARE(node(0)->text(0), newName); // the node keeps what was typed
    // The timer starts the edit again.
    QVERIFY(m->renameTimer->isActive());
    QVERIFY(QTest::qWaitFor([m] { return m->ui->siteTree->findChild<QLineEdit *>() != nullptr; }));
    QVERIFY(!m->renameTimer->isActive());
}

void FtpWindowsTest::deleteAsks()
{
    openManager({profile("Home"), profile("Work")});
    ServerManager *m = f.manager();
    // The store holds both profiles first, so a deletion shows up there.
    QVERIFY(saveProfiles(m->profileList));
    select(1);
    // "No" to the question leaves both profiles in place.
    f.script->answer(dialogs::Answer::No);
    QTest::mouseClick(m->ui->deleteButton, Qt::LeftButton);
    QCOMPARE(f.script->seen.back().kind, dialogs::Kind::Question);
    QCOMPARE(f.script->seen.back().title, QStringLiteral("Confirm"));
    QCOMPARE(f.script->seen.back().text, QStringLiteral("Are you sure you want to delete the site profile Work?"));
    QCOMPARE(m->profileList.size(), 2);
    f.script->answer(dialogs::Answer::Yes);
    QTest::mouseClick(m->ui->deleteButton, Qt::LeftButton);
    QCOMPARE(m->profileList.size(), 1);
    QCOMPARE(m->ui->siteTree->topLevelItemCount(), 1);
    // A confirmed deletion writes the store at once.
    QCOMPARE(storedProfiles(), QStringList{QStringLiteral("Home")});
    // The last one: every field ends disabled.
    select(0);
    f.script->answer(dialogs::Answer::Yes);
    QTest::mouseClick(m->ui->deleteButton, Qt::LeftButton);
    QVERIFY(m->profileList.isEmpty());
    QVERIFY(storedProfiles().isEmpty());
    QVERIFY(!m->ui->hostNameEdit->isEnabled());
    QVERIFY(!m->ui->deleteButton->isEnabled());
    QVERIFY(!m->ui->connectButton->isEnabled());
    // With no profile left, nothing is current.
    QCOMPARE(m->currentIndex, -1);
}

void FtpWindowsTest::keysOfTheTree()
{
    openManager({profile("Home"), profile("Work")});
    ServerManager *m = f.manager();
    select(0);
    f.script->answer(dialogs::Answer::Yes);
    // The Delete key asks the same question as the button, and "Yes" is already queued.
    QTest::keyClick(m->ui->siteTree, Qt::Key_Delete);
    QCOMPARE(m->profileList.size(), 1);
    QCOMPARE(m->profileList[0].name, QStringLiteral("Work"));
    // Enter in a field connects: the manager hides, the upload window
    // tries the profile's server (a port nobody listens on here).
    select(0);
    m->ui->portEdit->setText(QStringLiteral("1"));
    QTest::keyClick(m->ui->hostNameEdit, Qt::Key_Return);
    QVERIFY(!m->isVisible());
    QVERIFY(f.upload() && f.upload()->isVisible());
    QCOMPARE(f.upload()->ui->statusLabel->text(), QStringLiteral("Error Connecting"));
    QVERIFY(f.upload()->ui->logView->toPlainText().contains(QStringLiteral("Could not connect to the server.")));
    // Connect saved the profiles first.
    QCOMPARE(storedProfiles(), QStringList{QStringLiteral("Work")});
}

void FtpWindowsTest::connectWithoutSelection()
{
    openManager({profile("Home"), profile("Work")});
    ServerManager *m = f.manager();
    // There is no current profile: the manager hides and no upload window is made.
    m->connectToSite(false); // as a double click in an empty spot
    QVERIFY(!m->isVisible());
    QVERIFY(!f.upload());
}

// A user with one site, or coming back to the one used last, can connect at once.
void FtpWindowsTest::opensOnTheSiteUsedLast()
{
    openManager({profile("Home")});
    ServerManager *m = f.manager();
    QCOMPARE(m->currentIndex, 0);
    QVERIFY(m->ui->connectButton->isEnabled());
    QCOMPARE(m->ui->hostNameEdit->text(), QStringLiteral("127.0.0.1"));
    // The manager and the list are dropped, so the next startUpload builds a new manager that
    // reads the store again.
    m->hide();
    delete m;
    uploadList.reset();

    // Connecting with Work makes it the one offered next time, in this run
    // and in the next (a new manager reads the profiles again).
    QVERIFY(saveProfiles({profile("Home"), profile("Work", "work.example.net")}));
    startUpload({QStringLiteral("a.swf")}, f.design->folder);
    m = f.manager();
    // Two profiles and none used before: nothing is current.
    QCOMPARE(m->currentIndex, -1);
    select(1);
    m->ui->portEdit->setText(QStringLiteral("1")); // nobody listens there
    QTest::mouseClick(m->ui->connectButton, Qt::LeftButton);
    QVERIFY(f.upload());
    // Both windows are deleted so that the next manager is new and has to find the site used last
    // from the store.
    delete f.upload();
    delete m;
    startUpload({QStringLiteral("a.swf")}, f.design->folder);
    QCOMPARE(f.manager()->currentIndex, 1);
    QCOMPARE(f.manager()->ui->hostNameEdit->text(), QStringLiteral("work.example.net"));
    QVERIFY(f.manager()->ui->connectButton->isEnabled());
}

// Opened while a wizard waits below, as a first-time user meets them, both
// upload windows come up in the middle of the window they belong to.
void FtpWindowsTest::opensCentredOnItsOwner()
{
    QVERIFY(saveProfiles({profile("Home")}));
    const QStringList files = f.savedChat();
    QDialog owner;
    owner.resize(447, 289);
    // In the screen's middle, where both windows have room around it.
    owner.move(QGuiApplication::primaryScreen()->availableGeometry().center() - owner.rect().center());
    QPoint managerCentre, uploadCentre;
    // The zero timer runs inside owner.exec()'s event loop, so the owner is shown and modal while
    // the upload windows open. reject() then ends exec().
    QTimer::singleShot(0, &owner, [&] {
        startUpload(files, f.design->folder);
        QVERIFY(QTest::qWaitForWindowExposed(f.manager()));
        managerCentre = f.manager()->frameGeometry().center();
        f.manager()->ui->portEdit->setText(QStringLiteral("1"));
        QTest::mouseClick(f.manager()->ui->connectButton, Qt::LeftButton);
        QVERIFY(QTest::qWaitForWindowExposed(f.upload()));
        uploadCentre = f.upload()->frameGeometry().center();
        f.upload()->hide();
        owner.reject();
    });
    owner.exec();
    const QPoint centre = owner.frameGeometry().center();
    // Within 2 pixels in Manhattan distance: one pixel off on each axis passes, while (2,1) off
    // fails.
    QVERIFY2((managerCentre - centre).manhattanLength() <= 2, qPrintable(QStringLiteral("%1,%2 vs %3,%4")
                                                                             .arg(managerCentre.x())
                                                                             .arg(managerCentre.y())
                                                                             .arg(centre.x())
                                                                             .arg(centre.y())));
    QVERIFY2((uploadCentre - centre).manhattanLength() <= 2, qPrintable(QStringLiteral("%1,%2 vs %3,%4")
                                                                            .arg(uploadCentre.x())
                                                                            .arg(uploadCentre.y())
                                                                            .arg(centre.x())
                                                                            .arg(centre.y())));
    // They go with the window they belong to.
    delete f.upload();
    delete f.manager();
}

void FtpWindowsTest::closeSavesAndBrowse()
{
    openManager({profile("Home")});
    ServerManager *m = f.manager();
    select(0);
    // The folder dialog is answered with the home folder.
    f.script->path(f.home->path());
    QTest::mouseClick(m->ui->browseLocalFolderButton, Qt::LeftButton);
    QCOMPARE(f.script->seen.back().kind, dialogs::Kind::PickFolder);
    QCOMPARE(m->ui->localFolderEdit->text(), f.home->path());
    // Close hides the manager and saves the profiles, with the local folder just picked.
    QTest::mouseClick(m->ui->closeButton, Qt::LeftButton);
    QVERIFY(!m->isVisible());
    QList<ServerProfile> stored;
    loadProfiles(stored);
    QCOMPARE(stored.size(), 1);
    QCOMPARE(stored[0].localFolder, f.home->path());
    // Esc closes as Close does.
    startUpload({QStringLiteral("a.swf")}, f.design->folder);
    QTest::keyClick(m, Qt::Key_Escape);
    QVERIFY(!m->isVisible());
}

void FtpWindowsTest::proxyWindowFirstShow()
{
    openManager({profile("Home")});
    QTest::mouseClick(f.manager()->ui->proxySetupButton, Qt::LeftButton);
    ProxyWindow *p = proxyWindow();
    QVERIFY(p->isVisible());
    QVERIFY(p->isModal());
    QCOMPARE(p->windowTitle(), QStringLiteral("Proxy Server"));
    QCOMPARE(p->ui->hostEdit->text(), QString());
    // On its first showing with nothing stored: an empty host, port 0 and no type chosen.
    QCOMPARE(p->ui->portEdit->value(), 0);
    QCOMPARE(p->ui->typeCombo->currentIndex(), -1);
    QCOMPARE(p->ui->typeCombo->count(), 5);
    // Every port a proxy can have.
    p->ui->portEdit->setValue(65535);
    QCOMPARE(p->ui->portEdit->value(), 65535);
    // Ok with no type: stored empty.
    p->ui->hostEdit->setText(QStringLiteral("proxy.example.net"));
    // Return in the host field accepts the window as OK does.
    QTest::keyClick(p->ui->hostEdit, Qt::Key_Return);
    QVERIFY(!p->isVisible());
    QCOMPARE(storedProxy(QStringLiteral("proxyhostname")), QStringLiteral("proxy.example.net"));
    QCOMPARE(storedProxy(QStringLiteral("proxyport")), QStringLiteral("65535"));
    // With no type chosen, the type is stored as an empty value.
    QCOMPARE(storedProxy(QStringLiteral("proxytype")), QString());
    // Cancel keeps the settings; the next showing fills the fields from them.
    showProxyWindow(f.manager());
    p->ui->hostEdit->setText(QStringLiteral("typed but cancelled"));
    QTest::mouseClick(p->ui->cancelButton, Qt::LeftButton);
    QCOMPARE(proxySettings.hostName, QStringLiteral("proxy.example.net"));
    showProxyWindow(f.manager());
    QCOMPARE(p->ui->hostEdit->text(), QStringLiteral("proxy.example.net"));
    // The check also passes when no widget in the application has focus.
    QVERIFY(p->ui->hostEdit->hasFocus() || !QApplication::focusWidget());
}

void FtpWindowsTest::proxyWindowTypes_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("selected");
    QTest::newRow("Socks4") << "Socks4" << 0;
    QTest::newRow("Socks5") << "Socks5" << 1;
    QTest::newRow("Web Standard") << "Web Standard" << 2;
    QTest::newRow("Relay") << "Relay" << 3;
    QTest::newRow("Socks4a") << "Socks4a" << 4;
    // Stored types must match the combo's texts exactly: "socks5" differs from "Socks5" in case
    // and selects nothing.
    QTest::newRow("lower case") << "socks5" << -1;
    QTest::newRow("unknown") << "HTTP" << -1;
}

void FtpWindowsTest::proxyWindowTypes()
{
    QFETCH(QString, stored);
    QFETCH(int, selected);
    {
        // The block ends the settings object's life before the manager reads the store.
        auto settings = openUserSettings();
        SettingsKey key(*settings, proxyKeyPath);
        key.setValue(QStringLiteral("proxytype"), stored);
        key.setValue(QStringLiteral("proxyport"), QStringLiteral("1080"));
    }
    openManager({profile("Home")});
    showProxyWindow(f.manager());
    ProxyWindow *p = proxyWindow();
    QCOMPARE(p->ui->typeCombo->currentIndex(), selected);
    QCOMPARE(p->ui->portEdit->value(), 1080);
    // A type that matches nothing leaves the selection as it was.
    p->ui->typeCombo->setCurrentIndex(2);
    p->hide();
    showProxyWindow(f.manager());
    // A matching stored type is selected again on each showing. An unmatched one leaves index 2,
    // set before the window was hidden.
    QCOMPARE(p->ui->typeCombo->currentIndex(), selected >= 0 ? selected : 2);
    QTest::mouseClick(p->ui->okButton, Qt::LeftButton);
    // OK stores the combo's current text as the type.
    QCOMPARE(storedProxy(QStringLiteral("proxytype")), p->ui->typeCombo->currentText());
}

void FtpWindowsTest::proxyPasswordSurvives()
{
    openManager({profile("Home")});
    showProxyWindow(f.manager());
    ProxyWindow *p = proxyWindow();
    // A password with non-ASCII letters, dollar signs and a space.
    p->ui->passwordEdit->setText(QStringLiteral("pä$$ wörd"));
    QTest::mouseClick(p->ui->okButton, Qt::LeftButton);
    const QString first = storedProxy(QStringLiteral("proxypassword"));
    QVERIFY(!first.isEmpty());
    // The stored form does not contain the typed text.
    QVERIFY(!first.contains(QStringLiteral("pä$$")));
    // Three more rounds of showing and OK. The field shows the typed text each time, and a single
    // decryptText still gives it back afterwards, so saving again never enciphers the stored form
    // a second time.
    for (int i = 0; i < 3; ++i) {
        showProxyWindow(f.manager());
        QCOMPARE(p->ui->passwordEdit->text(), QStringLiteral("pä$$ wörd"));
        QTest::mouseClick(p->ui->okButton, Qt::LeftButton);
    }
    QCOMPARE(decryptText(storedProxy(QStringLiteral("proxypassword"))), QStringLiteral("pä$$ wörd"));
    // A new run reads it back.
    proxySettings = ProxyValues();
    QVERIFY(loadProxy());
    QCOMPARE(proxySettings.password, QStringLiteral("pä$$ wörd"));
}

// A folder where the settings file should be: the store can be neither read nor written.
void FtpWindowsTest::proxyStoreFailures()
{
    const QString file = openUserSettings()->fileName();
    // mkpath makes a folder at the very path of the settings file.
    QVERIFY(QDir().mkpath(file));
    QString whyLoad, whySave;
    QVERIFY(!loadProxy(&whyLoad));
    proxySettings.hostName = QStringLiteral("kept");
    QVERIFY(!saveProxy(&whySave));
    // Loading fails with error 4 and saving with error 2. The value in memory outlives the failed
    // save.
    QCOMPARE((QStringList{whyLoad, whySave}), (QStringList{QStringLiteral("Error 4: Could not open the proxy data."),
                                                           QStringLiteral("Error 2: Could not save the proxy data.")}));
    QCOMPARE(proxySettings.hostName, QStringLiteral("kept"));
}

// Where no keychain answers, the password is kept the old way and the
// upload window says so in its log, the first time it connects in a run.
void FtpWindowsTest::keychainNoticeShownOnce()
{
    ServerProfile p = profile(QStringLiteral("Home"));
    p.port = 1; // nothing listens there: the connection is refused at once
    QVERIFY(saveProfiles({p}));
    // The upload window is used directly, without a manager.
    UploadWindow *w = uploadWindow();
    const QString notice = QStringLiteral("The desktop's keychain did not answer: passwords are kept in the program's "
                                          "settings file, enciphered as before.");
    QVERIFY(!w->connectSite(p.host, p.user, p.password, p, p.port));
    // The first connect logs the notice once.
    QCOMPARE(f.logText().count(notice), 1);
    QVERIFY(!w->connectSite(p.host, p.user, p.password, p, p.port));
    // The log holds only the second attempt's lines: they begin with the connecting line and lack
    // the notice.
    QVERIFY2(f.logText().startsWith(QStringLiteral("Connecting to 127.0.0.1")), qPrintable(f.logText()));
    QVERIFY(!f.logText().contains(notice));
}

// Before the desktop asks anything about its keychain, the profile windows say
// where a saved password goes; where no keychain answered, where it is kept instead.
void FtpWindowsTest::keychainNoteSaysWherePasswordsGo()
{
    // Forgets what the keychain answered before, so the note starts with its first text.
    keychain::forgetAnswers();
    openManager({});
    QVERIFY(QTest::qWaitFor([] { return UploadFixture::manager()->wizard != nullptr; }));
    ServerWizard *wiz = f.manager()->wizard;
    auto *note = wiz->findChild<QLabel *>(QStringLiteral("keychainNote"));
    QVERIFY(note);
    QVERIFY(wiz->ui->savePasswordCheck->isChecked());
    QVERIFY(!note->isHidden());
    QVERIFY2(note->text().startsWith(QStringLiteral("A saved password goes to your desktop's keychain.")),
             qPrintable(note->text()));
    wiz->ui->savePasswordCheck->setChecked(false);
    // Unchecking Save Password hides the note.
    QVERIFY(note->isHidden());
    wiz->ui->savePasswordCheck->setChecked(true);
    // This test's desktop has no keychain: once that is known, the note says
    // where the password is kept instead.
    QCOMPARE(keychain::store(QStringLiteral("rivu-test"), QStringLiteral("x")), keychain::Result::NoKeychain);
    // Unchecking and checking again makes the note take the new text.
    wiz->ui->savePasswordCheck->setChecked(false);
    wiz->ui->savePasswordCheck->setChecked(true);
    QCOMPARE(note->text(), QStringLiteral("No keychain answers on this desktop: a saved password is kept "
                                          "enciphered in this program's settings file."));
    // The manager's own "Save Password" has the same note.
    auto *managerNote = f.manager()->findChild<QLabel *>(QStringLiteral("keychainNote"));
    QVERIFY(managerNote);
    QCOMPARE(managerNote->text().isEmpty(), false);
}

// The upload window's answer to a trust question: the user sees host,
// fingerprint and details and picks "Trust once" or "Trust always"; a changed
// identity is only reported, with both fingerprints, and stays refused.
void FtpWindowsTest::trustPrompt()
{
    // A certificate met for the first time: the last field, remembered, is empty.
    TrustQuestion q{QStringLiteral("certificate"), QStringLiteral("127.0.0.1:2121"), QStringLiteral("AB:CD:EF"),
                    QStringLiteral("Subject: CN=site\nIssuer: CN=site\nProblem: self-signed certificate"), QString()};
    // Two choices are queued, 0 and then 1. The third question finds none queued and counts as
    // dismissed, which is a refusal.
    f.script->choice(0).choice(1);
    QCOMPARE(askUserToTrust(q), TrustAnswer::Once);
    QCOMPARE(askUserToTrust(q), TrustAnswer::Always);
    QCOMPARE(askUserToTrust(q), TrustAnswer::Refuse); // dismissed
    QCOMPARE(f.script->seen.size(), size_t(3));
    const dialogs::Request &asked = f.script->seen.front();
    QCOMPARE(asked.kind, dialogs::Kind::Choice);
    // The kind "certificate" appears in the title.
    QCOMPARE(asked.title, QStringLiteral("Unknown certificate"));
    QCOMPARE(asked.buttons, QStringList({QStringLiteral("Trust once"), QStringLiteral("Trust always")}));
    for (const char *part : {"127.0.0.1:2121", "AB:CD:EF", "Problem: self-signed certificate"})
        QVERIFY2(asked.text.contains(QLatin1String(part)), qPrintable(asked.text));

    q.kind = QStringLiteral("host key");
    q.remembered = QStringLiteral("ssh-ed25519 SHA256:old");
    q.fingerprint = QStringLiteral("ssh-ed25519 SHA256:new");
    f.script->choice(1); // would trust, if it were asked
    QCOMPARE(askUserToTrust(q), TrustAnswer::Refuse);
    QCOMPARE(f.script->seen.back().kind, dialogs::Kind::Message);
    const QString told = f.script->seen.back().text;
    QVERIFY2(told.contains(QLatin1String("has changed")), qPrintable(told));
    QVERIFY(told.contains(q.remembered) && told.contains(q.fingerprint));
    // Only a message was shown, so the queued choice is still waiting.
    QCOMPARE(f.script->pending(), 1);
}

void FtpWindowsTest::formatSize_data()
{
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("units");
    // units is bytes divided by 1000, truncated: 1023 gives 1, 999 gives 0 and 1572864 gives 1572.
    // A negative size counts as 0.
    QTest::newRow("zero") << qint64(0) << "0" << 0;
    QTest::newRow("negative") << qint64(-5) << "0" << 0;
    QTest::newRow("one byte") << qint64(1) << "1 Bytes" << 0;
    // Below 1024 the size is given in whole bytes. Below 1048576 it is given in whole KB,
    // truncated: 1048575 / 1024 = 1023.99… shows as 1023 KB.
    QTest::newRow("1023") << qint64(1023) << "1023 Bytes" << 1;
    QTest::newRow("1024") << qint64(1024) << "1 KB" << 1;
    QTest::newRow("1048575") << qint64(1048575) << "1023 KB" << 1048;
    // From 1048576 the size is given in MB with two decimals and thousands separators, up to
    // 1,024.00 MB. At 1073741824 it switches to GB.
    QTest::newRow("1048576") << qint64(1048576) << "1.00 MB" << 1048;
    QTest::newRow("1.5 MB") << qint64(1572864) << "1.50 MB" << 1572;
    QTest::newRow("1073741823") << qint64(1073741823) << "1,024.00 MB" << 1073741;
    QTest::newRow("1073741824") << qint64(1073741824) << "1.00 GB" << 1073741;
    QTest::newRow("999") << qint64(999) << "999 Bytes" << 0;
}

void FtpWindowsTest::formatSize()
{
    QFETCH(qint64, bytes);
    QFETCH(QString, text);
    QFETCH(int, units);
    const QLocale before;
    // The US English locale fixes the comma and the point in "1,024.00". The locale in use before
    // is restored afterwards.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QCOMPARE(::formatSize(bytes), text);
    QLocale::setDefault(before);
    QCOMPARE(progressUnits(bytes), units);
}

QTEST_MAIN(FtpWindowsTest)
#include "tst_ftpwindows.moc"
