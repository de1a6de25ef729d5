// The upload windows as a user meets them, without a server: the server
// manager, the server wizard, the proxy window, and the upload window's size
// texts. Real widgets offscreen, dialogs answered from a script.

#include "upload/trustPrompt.h"
#include "uploadFixture.h"

#include <QLocale>
#include <QScreen>

namespace {

VornServerData profile(const QString &name, const QString &host = QStringLiteral("127.0.0.1"))
{
    VornServerData p;
    p.ItemName = name;
    p.HostName = host;
    p.Username = QStringLiteral("user");
    p.Password = QStringLiteral("secret");
    p.Port = 21;
    p.Timeout = 60;
    p.SavePassword = true;
    return p;
}

QTreeWidgetItem *node(int i)
{
    return UploadFixture::manager()->ui->tvServers->topLevelItem(i);
}

void select(int i)
{
    TwinServers *m = UploadFixture::manager();
    m->ui->tvServers->setCurrentItem(node(i));
    node(i)->setSelected(true);
}

QStringList storedProfiles()
{
    auto settings = openUserSettings();
    return SettingsKey(*settings, profilesKeyPath).subKeys();
}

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
    void trustPrompt();
    void formatSize_data();
    void formatSize();

private:
    // A manager with the given profiles, shown as startUpload shows it.
    void openManager(const QList<VornServerData> &profiles);
    UploadFixture f;
};

void FtpWindowsTest::openManager(const QList<VornServerData> &profiles)
{
    if (!profiles.isEmpty())
        QVERIFY(saveProfiles(profiles));
    const QStringList files = f.savedChat();
    QVERIFY(!files.isEmpty());
    startUpload(files, currentMovie->folder);
    QVERIFY(f.manager() && f.manager()->isVisible());
    QCOMPARE(f.manager()->profileList.size(), profiles.size());
}

void FtpWindowsTest::startUploadNeedsASavedChat()
{
    // No document, then a document never saved: no manager, and the user is told.
    startUpload({QStringLiteral("a.swf")}, QString());
    auto *movie = new FflashMovie;
    currentMovie = movie;
    startUpload({QStringLiteral("a.swf")}, movie->folder);
    QVERIFY(!existingServersWindow());
    QVERIFY(!uploadList);
    QCOMPARE(f.script->messages(), QStringList(2, QStringLiteral("Please save the chat before uploading it.")));
    movie->closeDocument();

    const QStringList files = f.savedChat();
    QCOMPARE(files.mid(0, 5), (QStringList{"mychat.swf", "mychat.html", "mychat.xml", "mychat.php", "chat_button.jpg"}));
    QVERIFY(saveProfiles({profile("Home"), profile("Work")}));
    startUpload(files, currentMovie->folder);
    QVERIFY(f.manager()->isVisible());
    QCOMPARE(*uploadList, files);
    QCOMPARE(f.manager()->windowTitle(), QStringLiteral("My Sites"));
    // Two profiles and none used yet: the fields wait for one to be picked.
    QVERIFY(!f.manager()->ui->txtHostName->isEnabled());
    QVERIFY(!f.manager()->ui->btnOk->isEnabled());
    QVERIFY(!f.manager()->ui->btnDelete->isEnabled());
    QVERIFY(!f.manager()->ui->lblProtocol->isEnabled());
    QVERIFY(!f.manager()->ui->btnApply->isVisible());
    // A second publish replaces the list; the manager is the same one.
    TwinServers *first = f.manager();
    startUpload({QStringLiteral("other.swf")}, currentMovie->folder);
    QCOMPARE(f.manager(), first);
    QCOMPARE(*uploadList, QStringList{QStringLiteral("other.swf")});
}

void FtpWindowsTest::wizardOpensWithoutProfiles()
{
    openManager({});
    QVERIFY(QTest::qWaitFor([] { return UploadFixture::manager()->wizard != nullptr; }));
    TwinServerWizard *wiz = f.manager()->wizard;
    QVERIFY(wiz->isModal());
    QCOMPARE(wiz->windowTitle(), QStringLiteral("Server Profile Wizard"));
    QCOMPARE(wiz->step(), 1);
    QCOMPARE(wiz->ui->title1->text(), QStringLiteral("Server Profile Wizard (Step 1 of 5)"));
    QCOMPARE(wiz->ui->title5->text(), QStringLiteral("Server Profile Wizard (Step 5 of 5)"));
    QCOMPARE(wiz->ui->Button8->text(), QStringLiteral("No, I don't even  know what that is."));
    QVERIFY(!wiz->ui->Button4->isEnabled());
    QVERIFY(wiz->ui->cSavePass->isChecked());
}

void FtpWindowsTest::wizardSteps()
{
    openManager({});
    f.runWizard(QStringLiteral("My Home Site"), QStringLiteral("ftp.example.net"), QStringLiteral("ann"),
                QStringLiteral("pw"), QStringLiteral("public_html"));
    TwinServers *m = f.manager();
    QVERIFY(!m->wizard); // gone once closed
    const VornServerData &p = m->profileList.at(0);
    QCOMPARE(p.ItemName, QStringLiteral("My Home Site"));
    QCOMPARE(p.HostName, QStringLiteral("ftp.example.net"));
    QCOMPARE(p.Username, QStringLiteral("ann"));
    QCOMPARE(p.Password, QStringLiteral("pw"));
    QCOMPARE(p.HostDirName, QStringLiteral("public_html"));
    QCOMPARE(p.Port, 21);
    QCOMPARE(p.Timeout, 120);
    QVERIFY(p.PassiveMode && p.SavePassword && !p.Anonymous && !p.Secure);
    QCOMPARE(p.Protocol, 0);
    // The new node is selected and shown.
    QCOMPARE(m->currentIndex, 0);
    QCOMPARE(m->ui->txtHostName->text(), QStringLiteral("ftp.example.net"));
    QCOMPARE(m->ui->txtTimeout->value(), 120);
    QVERIFY(m->ui->btnOk->isEnabled());
    // It reaches the store with the next save, not before.
    QVERIFY(storedProfiles().isEmpty());
    QTest::mouseClick(m->ui->btnApply, Qt::LeftButton);
    m->btnApplyClick();
    QCOMPARE(storedProfiles(), QStringList{QStringLiteral("My Home Site")});

    // Back and forth; the host step's Next follows the field.
    m->btnAddClick();
    TwinServerWizard *wiz = m->wizard;
    QVERIFY(wiz);
    QTest::keyClicks(wiz->ui->eNickname, QStringLiteral("Work"));
    QVERIFY(wiz->ui->Button4->isEnabled());
    QTest::mouseClick(wiz->ui->Button4, Qt::LeftButton);
    QTest::mouseClick(wiz->ui->Button1, Qt::LeftButton);
    QCOMPARE(wiz->step(), 1);
    QTest::keyClick(wiz->ui->eNickname, Qt::Key_Enter);
    QTest::keyClick(wiz->ui->ePass, Qt::Key_Return); // Enter in the password goes on
    QCOMPARE(wiz->step(), 3);
    QVERIFY(!wiz->ui->Button5->isEnabled());
    QTest::keyClick(wiz->ui->eHost, Qt::Key_Return); // no host: stays
    QCOMPARE(wiz->step(), 3);
    QTest::keyClicks(wiz->ui->eHost, QStringLiteral("h"));
    QVERIFY(wiz->ui->Button5->isEnabled());
    QTest::keyClick(wiz->ui->eHost, Qt::Key_Backspace);
    QVERIFY(!wiz->ui->Button5->isEnabled());
    QTest::keyClicks(wiz->ui->eHost, QStringLiteral("h2"));
    QTest::keyClick(wiz->ui->eRemotePath, Qt::Key_Return);
    QCOMPARE(wiz->step(), 4);
    QTest::mouseClick(wiz->ui->Button6, Qt::LeftButton);
    QCOMPARE(wiz->step(), 3);
    QTest::mouseClick(wiz->ui->Button5, Qt::LeftButton);
    QTest::mouseClick(wiz->ui->Button7, Qt::LeftButton);
    QCOMPARE(wiz->step(), 5);
    QTest::mouseClick(wiz->ui->Button10, Qt::LeftButton);
    QCOMPARE(wiz->step(), 4);
    // "Yes": the proxy window opens over the wizard, which stays on step 4.
    QTest::mouseClick(wiz->ui->Button9, Qt::LeftButton);
    QVERIFY(proxyWindow()->isVisible());
    QCOMPARE(wiz->step(), 4);
    proxyWindow()->ui->Edit1->setText(QStringLiteral("proxy.example.net"));
    QTest::mouseClick(proxyWindow()->ui->Button1, Qt::LeftButton);
    QVERIFY(!proxyWindow()->isVisible());
    QTest::mouseClick(wiz->ui->Button7, Qt::LeftButton);
    QTest::mouseClick(wiz->ui->Button11, Qt::LeftButton);
    QVERIFY(QTest::qWaitFor([m] { return m->profileList.size() == 2; }));
    QCOMPARE(m->profileList.at(1).HostName, QStringLiteral("h2"));
    QCOMPARE(m->ui->tvServers->topLevelItemCount(), 2);
    QCOMPARE(m->currentIndex, 1);
    QCOMPARE(ProxySettings.hostName, QStringLiteral("proxy.example.net"));
}

void FtpWindowsTest::wizardNameCheck_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("same name") << "Home" << false;
    // Two names in different letters would share one key of the store.
    QTest::newRow("other letter case") << "HOME" << false;
    QTest::newRow("blanks only") << "   " << true;
    QTest::newRow("new name") << "Home 2" << true;
}

void FtpWindowsTest::wizardNameCheck()
{
    QFETCH(QString, name);
    QFETCH(bool, accepted);
    openManager({profile("Home")});
    f.manager()->btnAddClick();
    TwinServerWizard *wiz = f.manager()->wizard;
    QTest::keyClicks(wiz->ui->eNickname, name);
    QTest::mouseClick(wiz->ui->Button4, Qt::LeftButton);
    QCOMPARE(wiz->step(), accepted ? 2 : 1);
    QCOMPARE(f.script->messages().size(), accepted ? 0 : 1);
    if (!accepted) {
        QCOMPARE(f.script->messages().constFirst(),
                 QStringLiteral("A site with that name already exists, please choose another one."));
        return;
    }
    // Back, a taken name: the check runs again.
    QTest::mouseClick(wiz->ui->Button1, Qt::LeftButton);
    wiz->ui->eNickname->setText(QStringLiteral("home"));
    QTest::mouseClick(wiz->ui->Button4, Qt::LeftButton);
    QCOMPARE(wiz->step(), 1);
    QCOMPARE(f.script->messages().size(), 1);
    // Blanks are kept as typed.
    wiz->ui->eNickname->setText(name);
    QTest::mouseClick(wiz->ui->Button4, Qt::LeftButton);
    QTest::mouseClick(wiz->ui->Button2, Qt::LeftButton);
    wiz->ui->eHost->setText(QStringLiteral("host"));
    QTest::mouseClick(wiz->ui->Button5, Qt::LeftButton);
    QTest::mouseClick(wiz->ui->Button7, Qt::LeftButton);
    QTest::mouseClick(wiz->ui->Button11, Qt::LeftButton);
    QVERIFY(QTest::qWaitFor([this, name] { return f.manager()->getserver(name) == 1; }));
    // Empty user name and password are accepted.
    QCOMPARE(f.manager()->profileList.at(1).Username, QString());
    QCOMPARE(f.manager()->profileList.at(1).Password, QString());
}

void FtpWindowsTest::wizardAnonymous()
{
    openManager({profile("Home")});
    f.manager()->btnAddClick();
    TwinServerWizard *wiz = f.manager()->wizard;
    wiz->ui->eNickname->setText(QStringLiteral("Anon"));
    QTest::mouseClick(wiz->ui->Button4, Qt::LeftButton);
    QTest::mouseClick(wiz->ui->cAnon, Qt::LeftButton);
    QCOMPARE(wiz->ui->eUser->text(), QStringLiteral("anonymous"));
    QCOMPARE(wiz->ui->ePass->text().size(), 13);
    QVERIFY(wiz->ui->ePass->text().endsWith(QLatin1Char('@')));
    QTest::mouseClick(wiz->ui->cAnon, Qt::LeftButton);
    QCOMPARE(wiz->ui->eUser->text(), QString());
    QCOMPARE(wiz->ui->ePass->text(), QString());
    QTest::mouseClick(wiz->ui->cAnon, Qt::LeftButton);
    QTest::mouseClick(wiz->ui->cSavePass, Qt::LeftButton);
    QTest::keyClick(wiz->ui->cSavePass, Qt::Key_Return);
    QCOMPARE(wiz->step(), 3);
    wiz->ui->eHost->setText(QStringLiteral("host"));
    QTest::mouseClick(wiz->ui->Button5, Qt::LeftButton);
    QTest::mouseClick(wiz->ui->Button8, Qt::LeftButton);
    QTest::mouseClick(wiz->ui->Button11, Qt::LeftButton);
    QVERIFY(QTest::qWaitFor([this] { return f.manager()->profileList.size() == 2; }));
    VornServerData p = f.manager()->profileList.at(1);
    QVERIFY(p.Anonymous);
    QVERIFY(!p.SavePassword);
    QVERIFY(saveProfiles(f.manager()->profileList));
    QList<VornServerData> again;
    loadProfiles(again);
    bool found = false;
    for (const VornServerData &q : again) {
        if (q.ItemName == QLatin1String("Anon")) {
            found = true;
            QVERIFY(q.Anonymous);
            QCOMPARE(q.Password, QString()); // not stored
        }
    }
    QVERIFY(found);
}

void FtpWindowsTest::wizardCancelHandsNothing()
{
    openManager({profile("Home")});
    for (int step : {1, 2, 3, 4}) {
        f.manager()->btnAddClick();
        TwinServerWizard *wiz = f.manager()->wizard;
        wiz->ui->eNickname->setText(QStringLiteral("X"));
        wiz->ui->eHost->setText(QStringLiteral("x"));
        wiz->goToStep(step);
        QPushButton *cancel = step == 1 ? wiz->ui->Button13
                            : step == 2 ? wiz->ui->Button12
                            : step == 3 ? wiz->ui->Button14
                                        : wiz->ui->Button15;
        QTest::mouseClick(cancel, Qt::LeftButton);
        QVERIFY(QTest::qWaitFor([this] { return !f.manager()->wizard; }));
    }
    // The close box too. A finished wizard's profile is added on Timer2 once
    // the wizard is gone: with the timer not running none is on its way.
    f.manager()->btnAddClick();
    f.manager()->wizard->close();
    QVERIFY(QTest::qWaitFor([this] { return !f.manager()->wizard; }));
    QCOMPARE(f.manager()->profileList.size(), 1);
    QVERIFY(!f.manager()->Timer2->isActive());
}

void FtpWindowsTest::connectionTypeSetsPort_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("port");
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
    VornServerData secure = profile("Secure");
    secure.Secure = true;
    secure.Protocol = 3;
    openManager({secure});
    select(0);
    TwinServers *m = f.manager();
    // Shown as SFTP whatever its protocol.
    QCOMPARE(m->ui->protocolDrop->currentText(), QStringLiteral("SFTP"));
    QTest::keyClicks(m->ui->txtPort, QStringLiteral("99"));
    m->ui->protocolDrop->setCurrentIndex(type);
    emit m->ui->protocolDrop->activated(type);
    QCOMPARE(m->ui->txtPort->text(), port);
    QCOMPARE(m->profileList[0].Port, port.toInt());
    QCOMPARE(m->profileList[0].Protocol, type);
    QVERIFY(!m->profileList[0].Secure);
}

void FtpWindowsTest::fieldsReachTheProfile()
{
    openManager({profile("Home"), profile("Work", "work.example.net")});
    TwinServers *m = f.manager();
    select(1);
    QCOMPARE(m->ui->txtHostName->text(), QStringLiteral("work.example.net"));
    m->ui->txtHostName->setText(QStringLiteral("new.example.net"));
    m->ui->txtComment->setText(QStringLiteral("note"));
    m->ui->txtTimeout->setValue(30);
    m->ui->chkPassiveMode->click();
    m->ui->noop->click();
    VornServerData &p = m->profileList[1];
    QCOMPARE(p.HostName, QStringLiteral("new.example.net"));
    QCOMPARE(p.Comment, QStringLiteral("note"));
    QCOMPARE(p.Timeout, 30);
    QVERIFY(!p.PassiveMode);
    QVERIFY(p.UseNoop);
    // A port that is not a whole number leaves the profile's port alone.
    m->ui->txtPort->setText(QStringLiteral("2121"));
    m->ui->txtPort->setText(QStringLiteral("21x"));
    QCOMPARE(p.Port, 2121);
    QCOMPARE(m->ui->txtPort->text(), QStringLiteral("21x"));
    // Anonymous fills the login; clearing it keeps what it filled in.
    m->ui->chkAnonymous->click();
    QCOMPARE(p.Username, QStringLiteral("anonymous"));
    QCOMPARE(p.Password, TwinServers::anonymousPassword);
    QVERIFY(p.Anonymous);
    m->ui->chkAnonymous->click();
    QVERIFY(!p.Anonymous);
    QCOMPARE(p.Username, QStringLiteral("anonymous"));
    // Showing the other profile leaves this one as it is.
    select(0);
    QCOMPARE(m->ui->txtPort->text(), QStringLiteral("21"));
    QCOMPARE(m->profileList[1].Port, 2121);
    QCOMPARE(m->profileList[0].HostName, QStringLiteral("127.0.0.1"));
}

void FtpWindowsTest::renameRules_data()
{
    QTest::addColumn<QString>("newName");
    QTest::addColumn<QString>("message");
    QTest::newRow("own name") << "Home" << "A site with that name already exists, please choose another one.";
    QTest::newRow("other's name, other letters") << "work" << "A site with that name already exists, please choose another one.";
    QTest::newRow("empty") << "" << "Please enter a name for the site.";
    QTest::newRow("new name") << "Cottage" << "";
    QTest::newRow("own name, other letters") << "HOME" << "";
}

void FtpWindowsTest::renameRules()
{
    QFETCH(QString, newName);
    QFETCH(QString, message);
    openManager({profile("Home"), profile("Work")});
    TwinServers *m = f.manager();
    select(0);
    QTest::keyClick(m->ui->tvServers, Qt::Key_F2);
    QVERIFY(m->ui->tvServers->isPersistentEditorOpen(node(0)) || m->ui->tvServers->findChild<QLineEdit *>());
    auto *editor = m->ui->tvServers->findChild<QLineEdit *>();
    QVERIFY(editor);
    editor->selectAll();
    if (newName.isEmpty())
        QTest::keyClick(editor, Qt::Key_Delete);
    else
        QTest::keyClicks(editor, newName);
    QTest::keyClick(editor, Qt::Key_Return);
    // The tree takes the edit once the key has been handled.
    QVERIFY(QTest::qWaitFor([m] { return !m->ui->tvServers->findChild<QLineEdit *>(); }));
    if (message.isEmpty()) {
        QVERIFY(f.script->messages().isEmpty());
        QCOMPARE(m->profileList[0].ItemName, newName);
        const QStringList stored = storedProfiles();
        QVERIFY2(stored.contains(newName) && !stored.contains(QStringLiteral("Home")), qPrintable(stored.join(',')));
        return;
    }
    QCOMPARE(f.script->messages(), QStringList{message});
    QCOMPARE(m->profileList[0].ItemName, QStringLiteral("Home"));
    QCOMPARE(node(0)->text(0), newName); // the node keeps what was typed
    // The timer starts the edit again.
    QVERIFY(m->Timer1->isActive());
    QVERIFY(QTest::qWaitFor([m] { return m->ui->tvServers->findChild<QLineEdit *>() != nullptr; }));
    QVERIFY(!m->Timer1->isActive());
}

void FtpWindowsTest::deleteAsks()
{
    openManager({profile("Home"), profile("Work")});
    TwinServers *m = f.manager();
    QVERIFY(saveProfiles(m->profileList));
    select(1);
    f.script->answer(dialogs::Answer::No);
    QTest::mouseClick(m->ui->btnDelete, Qt::LeftButton);
    QCOMPARE(f.script->seen.back().kind, dialogs::Kind::Question);
    QCOMPARE(f.script->seen.back().title, QStringLiteral("Confirm"));
    QCOMPARE(f.script->seen.back().text, QStringLiteral("Are you sure you want to delete the site profile Work?"));
    QCOMPARE(m->profileList.size(), 2);
    f.script->answer(dialogs::Answer::Yes);
    QTest::mouseClick(m->ui->btnDelete, Qt::LeftButton);
    QCOMPARE(m->profileList.size(), 1);
    QCOMPARE(m->ui->tvServers->topLevelItemCount(), 1);
    QCOMPARE(storedProfiles(), QStringList{QStringLiteral("Home")});
    // The last one: every field ends disabled.
    select(0);
    f.script->answer(dialogs::Answer::Yes);
    QTest::mouseClick(m->ui->btnDelete, Qt::LeftButton);
    QVERIFY(m->profileList.isEmpty());
    QVERIFY(storedProfiles().isEmpty());
    QVERIFY(!m->ui->txtHostName->isEnabled());
    QVERIFY(!m->ui->btnDelete->isEnabled());
    QVERIFY(!m->ui->btnOk->isEnabled());
    QCOMPARE(m->currentIndex, -1);
}

void FtpWindowsTest::keysOfTheTree()
{
    openManager({profile("Home"), profile("Work")});
    TwinServers *m = f.manager();
    select(0);
    f.script->answer(dialogs::Answer::Yes);
    QTest::keyClick(m->ui->tvServers, Qt::Key_Delete);
    QCOMPARE(m->profileList.size(), 1);
    QCOMPARE(m->profileList[0].ItemName, QStringLiteral("Work"));
    // Enter in a field connects: the manager hides, the upload window
    // tries the profile's server (a port nobody listens on here).
    select(0);
    m->ui->txtPort->setText(QStringLiteral("1"));
    QTest::keyClick(m->ui->txtHostName, Qt::Key_Return);
    QVERIFY(!m->isVisible());
    QVERIFY(f.upload() && f.upload()->isVisible());
    QCOMPARE(f.upload()->ui->Label2->text(), QStringLiteral("Error Connecting"));
    QVERIFY(f.upload()->ui->loglistview->toPlainText().contains(QStringLiteral("Could not connect to the server.")));
    // Connect saved the profiles first.
    QCOMPARE(storedProfiles(), QStringList{QStringLiteral("Work")});
}

void FtpWindowsTest::connectWithoutSelection()
{
    openManager({profile("Home"), profile("Work")});
    TwinServers *m = f.manager();
    m->btnOkClick(false); // as a double click in an empty spot
    QVERIFY(!m->isVisible());
    QVERIFY(!f.upload());
}

// A user with one site, or coming back to the one used last, can connect at once.
void FtpWindowsTest::opensOnTheSiteUsedLast()
{
    openManager({profile("Home")});
    TwinServers *m = f.manager();
    QCOMPARE(m->currentIndex, 0);
    QVERIFY(m->ui->btnOk->isEnabled());
    QCOMPARE(m->ui->txtHostName->text(), QStringLiteral("127.0.0.1"));
    m->hide();
    delete m;
    uploadList.reset();

    // Connecting with Work makes it the one offered next time, in this run
    // and in the next (a new manager reads the profiles again).
    QVERIFY(saveProfiles({profile("Home"), profile("Work", "work.example.net")}));
    startUpload({QStringLiteral("a.swf")}, currentMovie->folder);
    m = f.manager();
    QCOMPARE(m->currentIndex, -1);
    select(1);
    m->ui->txtPort->setText(QStringLiteral("1")); // nobody listens there
    QTest::mouseClick(m->ui->btnOk, Qt::LeftButton);
    QVERIFY(f.upload());
    delete f.upload();
    delete m;
    startUpload({QStringLiteral("a.swf")}, currentMovie->folder);
    QCOMPARE(f.manager()->currentIndex, 1);
    QCOMPARE(f.manager()->ui->txtHostName->text(), QStringLiteral("work.example.net"));
    QVERIFY(f.manager()->ui->btnOk->isEnabled());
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
    QTimer::singleShot(0, &owner, [&] {
        startUpload(files, currentMovie->folder);
        QVERIFY(QTest::qWaitForWindowExposed(f.manager()));
        managerCentre = f.manager()->frameGeometry().center();
        f.manager()->ui->txtPort->setText(QStringLiteral("1"));
        QTest::mouseClick(f.manager()->ui->btnOk, Qt::LeftButton);
        QVERIFY(QTest::qWaitForWindowExposed(f.upload()));
        uploadCentre = f.upload()->frameGeometry().center();
        f.upload()->hide();
        owner.reject();
    });
    owner.exec();
    const QPoint centre = owner.frameGeometry().center();
    QVERIFY2((managerCentre - centre).manhattanLength() <= 2, qPrintable(QStringLiteral("%1,%2 vs %3,%4")
        .arg(managerCentre.x()).arg(managerCentre.y()).arg(centre.x()).arg(centre.y())));
    QVERIFY2((uploadCentre - centre).manhattanLength() <= 2, qPrintable(QStringLiteral("%1,%2 vs %3,%4")
        .arg(uploadCentre.x()).arg(uploadCentre.y()).arg(centre.x()).arg(centre.y())));
    // They go with the window they belong to.
    delete f.upload();
    delete f.manager();
}

void FtpWindowsTest::closeSavesAndBrowse()
{
    openManager({profile("Home")});
    TwinServers *m = f.manager();
    select(0);
    f.script->path(f.home->path());
    QTest::mouseClick(m->ui->SpeedButton1, Qt::LeftButton);
    QCOMPARE(f.script->seen.back().kind, dialogs::Kind::PickFolder);
    QCOMPARE(m->ui->txtLocalDirName->text(), f.home->path());
    QTest::mouseClick(m->ui->Button2, Qt::LeftButton);
    QVERIFY(!m->isVisible());
    QList<VornServerData> stored;
    loadProfiles(stored);
    QCOMPARE(stored.size(), 1);
    QCOMPARE(stored[0].LocalDirName, f.home->path());
    // Esc closes as Close does.
    startUpload({QStringLiteral("a.swf")}, currentMovie->folder);
    QTest::keyClick(m, Qt::Key_Escape);
    QVERIFY(!m->isVisible());
}

void FtpWindowsTest::proxyWindowFirstShow()
{
    openManager({profile("Home")});
    QTest::mouseClick(f.manager()->ui->button12, Qt::LeftButton);
    TwindowProxy *p = proxyWindow();
    QVERIFY(p->isVisible());
    QVERIFY(p->isModal());
    QCOMPARE(p->windowTitle(), QStringLiteral("Proxy Server"));
    QCOMPARE(p->ui->Edit1->text(), QString());
    QCOMPARE(p->ui->SpinEdit1->value(), 0);
    QCOMPARE(p->ui->ComboBox1->currentIndex(), -1);
    QCOMPARE(p->ui->ComboBox1->count(), 5);
    // Every port a proxy can have.
    p->ui->SpinEdit1->setValue(65535);
    QCOMPARE(p->ui->SpinEdit1->value(), 65535);
    // Ok with no type: stored empty.
    p->ui->Edit1->setText(QStringLiteral("proxy.example.net"));
    QTest::keyClick(p->ui->Edit1, Qt::Key_Return);
    QVERIFY(!p->isVisible());
    QCOMPARE(storedProxy(QStringLiteral("proxyhostname")), QStringLiteral("proxy.example.net"));
    QCOMPARE(storedProxy(QStringLiteral("proxyport")), QStringLiteral("65535"));
    QCOMPARE(storedProxy(QStringLiteral("proxytype")), QString());
    // Cancel keeps the settings; the next showing fills the fields from them.
    showProxyWindow(f.manager());
    p->ui->Edit1->setText(QStringLiteral("typed but cancelled"));
    QTest::mouseClick(p->ui->Button2, Qt::LeftButton);
    QCOMPARE(ProxySettings.hostName, QStringLiteral("proxy.example.net"));
    showProxyWindow(f.manager());
    QCOMPARE(p->ui->Edit1->text(), QStringLiteral("proxy.example.net"));
    QVERIFY(p->ui->Edit1->hasFocus() || !QApplication::focusWidget());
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
    QTest::newRow("lower case") << "socks5" << -1;
    QTest::newRow("unknown") << "HTTP" << -1;
}

void FtpWindowsTest::proxyWindowTypes()
{
    QFETCH(QString, stored);
    QFETCH(int, selected);
    {
        auto settings = openUserSettings();
        SettingsKey key(*settings, proxyKeyPath);
        key.setValue(QStringLiteral("proxytype"), stored);
        key.setValue(QStringLiteral("proxyport"), QStringLiteral("1080"));
    }
    openManager({profile("Home")});
    showProxyWindow(f.manager());
    TwindowProxy *p = proxyWindow();
    QCOMPARE(p->ui->ComboBox1->currentIndex(), selected);
    QCOMPARE(p->ui->SpinEdit1->value(), 1080);
    // A type that matches nothing leaves the selection as it was.
    p->ui->ComboBox1->setCurrentIndex(2);
    p->hide();
    showProxyWindow(f.manager());
    QCOMPARE(p->ui->ComboBox1->currentIndex(), selected >= 0 ? selected : 2);
    QTest::mouseClick(p->ui->Button1, Qt::LeftButton);
    QCOMPARE(storedProxy(QStringLiteral("proxytype")), p->ui->ComboBox1->currentText());
}

void FtpWindowsTest::proxyPasswordSurvives()
{
    openManager({profile("Home")});
    showProxyWindow(f.manager());
    TwindowProxy *p = proxyWindow();
    p->ui->Edit3->setText(QStringLiteral("pä$$ wörd"));
    QTest::mouseClick(p->ui->Button1, Qt::LeftButton);
    const QString first = storedProxy(QStringLiteral("proxypassword"));
    QVERIFY(!first.isEmpty());
    QVERIFY(!first.contains(QStringLiteral("pä$$")));
    for (int i = 0; i < 3; ++i) {
        showProxyWindow(f.manager());
        QCOMPARE(p->ui->Edit3->text(), QStringLiteral("pä$$ wörd"));
        QTest::mouseClick(p->ui->Button1, Qt::LeftButton);
    }
    QCOMPARE(decryptText(storedProxy(QStringLiteral("proxypassword"))), QStringLiteral("pä$$ wörd"));
    // A new run reads it back.
    ProxySettings = ProxyValues();
    QVERIFY(loadProxy());
    QCOMPARE(ProxySettings.password, QStringLiteral("pä$$ wörd"));
}

// A folder where the settings file should be: the store can be neither read nor written.
void FtpWindowsTest::proxyStoreFailures()
{
    const QString file = openUserSettings()->fileName();
    QVERIFY(QDir().mkpath(file));
    QString whyLoad, whySave;
    QVERIFY(!loadProxy(&whyLoad));
    ProxySettings.hostName = QStringLiteral("kept");
    QVERIFY(!saveProxy(&whySave));
    QCOMPARE((QStringList{whyLoad, whySave}), (QStringList{QStringLiteral("Error 4: Could not open the proxy data."),
                                                          QStringLiteral("Error 2: Could not save the proxy data.")}));
    QCOMPARE(ProxySettings.hostName, QStringLiteral("kept"));
}

// The upload window's answer to a trust question: the user sees host,
// fingerprint and details and picks "Trust once" or "Trust always"; a changed
// identity is only reported, with both fingerprints, and stays refused.
void FtpWindowsTest::trustPrompt()
{
    TrustQuestion q{QStringLiteral("certificate"), QStringLiteral("127.0.0.1:2121"), QStringLiteral("AB:CD:EF"),
                    QStringLiteral("Subject: CN=site\nIssuer: CN=site\nProblem: self-signed certificate"), QString()};
    f.script->choice(0).choice(1);
    QCOMPARE(askUserToTrust(q), TrustAnswer::Once);
    QCOMPARE(askUserToTrust(q), TrustAnswer::Always);
    QCOMPARE(askUserToTrust(q), TrustAnswer::Refuse); // dismissed
    QCOMPARE(f.script->seen.size(), size_t(3));
    const dialogs::Request &asked = f.script->seen.front();
    QCOMPARE(asked.kind, dialogs::Kind::Choice);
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
    QCOMPARE(f.script->pending(), 1);
}

void FtpWindowsTest::formatSize_data()
{
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("units");
    QTest::newRow("zero") << qint64(0) << "0" << 0;
    QTest::newRow("negative") << qint64(-5) << "0" << 0;
    QTest::newRow("one byte") << qint64(1) << "1 Bytes" << 0;
    QTest::newRow("1023") << qint64(1023) << "1023 Bytes" << 1;
    QTest::newRow("1024") << qint64(1024) << "1 KB" << 1;
    QTest::newRow("1048575") << qint64(1048575) << "1023 KB" << 1048;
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
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QCOMPARE(::formatSize(bytes), text);
    QLocale::setDefault(before);
    QCOMPARE(progressUnits(bytes), units);
}

QTEST_MAIN(FtpWindowsTest)
#include "tst_ftpwindows.moc"
