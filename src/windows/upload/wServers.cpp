/*
 * Runs the server-profile manager: a tree of profile names mirrors profileList by position, and
 * the fields beside it edit the selected profile in place. currentIndex links the two; showProfile
 * fills the fields with loading set, and the handlers from connectFields write back through
 * current() only while fieldsLive() allows it. Profiles are loaded once when the window is built
 * and saved through storeProfiles on rename, OK, Cancel and Apply; rename and delete also call
 * eraseProfile with the old name. Add runs TwinServerWizard, whose result is added on a timer
 * tick; OK or a double-click hides the manager and hands the chosen profile to the upload window,
 * and startUpload records the files to send before bringing the manager up.
 */
#include "wServers.h"

#include "dialogs.h"
#include "modal.h"
#include "ui_wServers.h"
#include "uploadFolders.h"
#include "wFTP.h"
#include "wProxy.h"
#include "wServerWizard.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QTreeWidgetItem>


// The same fixed password the upload window uses, so both fill in the same anonymous login.
const QString TwinServers::anonymousPassword = TwinFTP::anonymousPassword;

namespace {
// Goes null when the window is deleted, so serversWindow then builds a new one.
QPointer<TwinServers> theServersWindow;

// The node picture: a small server with a globe.
QIcon siteIcon()
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QColor(60, 60, 90));
    p.setBrush(QColor(200, 205, 220));
    p.drawRoundedRect(QRectF(1.5, 2.5, 9, 12), 1.5, 1.5);
    p.setPen(QColor(0, 150, 0));
    p.drawLine(QPointF(3.5, 5.5), QPointF(8.5, 5.5));
    p.setPen(QColor(30, 90, 170));
    p.setBrush(QColor(120, 180, 240));
    p.drawEllipse(QRectF(7.5, 7.5, 8, 8));
    p.drawLine(QPointF(11.5, 7.5), QPointF(11.5, 15.5));
    p.drawLine(QPointF(7.5, 11.5), QPointF(15.5, 11.5));
    return QIcon(pixmap);
}
} // namespace

void startUpload(const QStringList &files, const QString &chatFolder, const UploadChat &chat)
{
    // With no folder the chat has not been saved; the pending upload list, folder and chat are
    // cleared rather than left from an earlier call.
    if (chatFolder.isEmpty()) {
        uploadList.reset();
        uploadListFolder.clear();
        uploadListChat = {};
        dialogs::message(QStringLiteral("Please save the chat before uploading it."));
        return;
    }
    TwinServers *manager = serversWindow();
    // Each call replaces the pending upload: files, folder and chat are kept for the connection
    // made next.
    uploadList = std::make_unique<QStringList>(files);
    uploadListFolder = chatFolder;
    uploadListChat = chat;
    // Usable even while a wizard waits for the upload to be done.
    modal::keepUsable(manager);
    manager->show();
    manager->raise();
    manager->activateWindow();
}

TwinServers *serversWindow()
{
    if (!theServersWindow)
        theServersWindow = new TwinServers(dialogs::owner());
    return theServersWindow;
}

TwinServers *existingServersWindow()
{
    // Unlike serversWindow this never creates the window; it returns null when none exists.
    return theServersWindow;
}

TwinServers::TwinServers(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint),
      ui(std::make_unique<Ui::TwinServers>())
{
    ui->setupUi(this);
    setFixedSize(size().expandedTo(sizeHint()));
    // Apply stays connected to btnApplyClick but is hidden from the user.
    ui->btnApply->setVisible(false);
    ui->tvServers->setSelectionMode(QAbstractItemView::SingleSelection);
    ui->tvServers->setContextMenuPolicy(Qt::PreventContextMenu);
    ui->btnAdd->setIcon(style()->standardIcon(QStyle::SP_FileDialogNewFolder));
    ui->btnDelete->setIcon(style()->standardIcon(QStyle::SP_TrashIcon));

    // Each timer stops itself in its handler, so it fires once, 100 ms after start and outside the
    // signal that started it: Timer1 reopens the caption edit after a refused rename, Timer2 adds
    // the wizard's profile after the wizard has closed.
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(100);
    Timer2 = new QTimer(this);
    Timer2->setObjectName(QStringLiteral("Timer2"));
    Timer2->setInterval(100);
    connect(Timer1, &QTimer::timeout, this, [this] {
        Timer1->stop();
        startRename();
    });
    connect(Timer2, &QTimer::timeout, this, [this] {
        Timer2->stop();
        addNewProfile();
    });

    connect(ui->btnAdd, &QToolButton::clicked, this, &TwinServers::btnAddClick);
    connect(ui->btnDelete, &QToolButton::clicked, this, &TwinServers::btnDeleteClick);
    // OK passes true and saves the profiles before connecting; a double-click passes false and
    // connects without saving.
    connect(ui->btnOk, &QPushButton::clicked, this, [this] { btnOkClick(true); });
    connect(ui->Button2, &QPushButton::clicked, this, &TwinServers::Button2Click);
    connect(ui->btnApply, &QPushButton::clicked, this, &TwinServers::btnApplyClick);
    connect(ui->SpeedButton1, &QToolButton::clicked, this, &TwinServers::SpeedButton1Click);
    connect(ui->button12, &QPushButton::clicked, this, &TwinServers::button12Click);
    // -1 makes showProfile take the index from the tree's selection.
    connect(ui->tvServers, &QTreeWidget::itemSelectionChanged, this, [this] { showProfile(-1); });
    connect(ui->tvServers, &QTreeWidget::itemDoubleClicked, this, [this] { btnOkClick(false); });
    // Every finished caption edit counts, also one that keeps the text (the
    // tree reports no change then).
    connect(ui->tvServers->itemDelegate(), &QAbstractItemDelegate::commitData, this, [this] {
        // renaming is set only by startRename, so commits outside a rename are ignored.
        if (renaming)
            tvServersEdited(ui->tvServers->currentItem());
    });
    connect(ui->tvServers->itemDelegate(), &QAbstractItemDelegate::closeEditor, this, [this] { renaming = false; });
    connectFields();

    // Enter in a field connects; F2 and Delete act on the tree's node.
    for (QWidget *w : {static_cast<QWidget *>(ui->txtHostName), static_cast<QWidget *>(ui->txtUsername),
                       static_cast<QWidget *>(ui->txtPassword), static_cast<QWidget *>(ui->txtPort),
                       static_cast<QWidget *>(ui->txtTimeout), static_cast<QWidget *>(ui->txtHostDirName),
                       static_cast<QWidget *>(ui->txtLocalDirName), static_cast<QWidget *>(ui->txtComment),
                       static_cast<QWidget *>(ui->chkAnonymous), static_cast<QWidget *>(ui->chkPassiveMode),
                       static_cast<QWidget *>(ui->chkSavePassword), static_cast<QWidget *>(ui->tvServers)})
        w->installEventFilter(this);

    // A load failure is reported, and the window is still built from whatever profileList holds.
    if (QString why; !loadProfiles(profileList, &why))
        dialogs::message(why);
    // Nodes are added in list order, so node i always stands for profile i.
    for (const VornServerData &p : std::as_const(profileList))
        addNode(p.ItemName);
    // Nothing is selected yet, so the fields start disabled.
    disableFields();
}

TwinServers::~TwinServers()
{
    // The form goes before the widgets it describes: nothing the widgets do
    // while they are taken down may reach the handlers any more.
    for (QObject *child : findChildren<QObject *>()) {
        child->removeEventFilter(this);
        QObject::disconnect(child, nullptr, this, nullptr);
    }
}

QTreeWidgetItem *TwinServers::addNode(const QString &caption)
{
    // Editable so startRename can open the caption; one icon is built on first use and shared by
    // every node.
    auto *item = new QTreeWidgetItem(QStringList{caption});
    static const QIcon icon = siteIcon();
    item->setIcon(0, icon);
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    ui->tvServers->addTopLevelItem(item);
    return item;
}

QList<QWidget *> TwinServers::switchedControls() const
{
    // btnDelete and btnOk are in the list, so with no profile shown neither delete nor connect can
    // be used.
    return {ui->noop,           ui->txtHostName,     ui->txtUsername,     ui->txtPassword,    ui->txtPort,
            ui->txtTimeout,     ui->txtHostDirName,  ui->txtLocalDirName, ui->txtComment,     ui->SpeedButton1,
            ui->chkAnonymous,   ui->chkPassiveMode,  ui->chkSavePassword, ui->lblHostName,    ui->lblUsername,
            ui->lblPassword,    ui->lblPort,         ui->lblTimeout,      ui->lblHostDirName, ui->lblLocalDirName,
            ui->lblComment,     ui->btnDelete,       ui->btnOk,           ui->protocolDrop,   ui->lblProtocol};
}

void TwinServers::enableFields()
{
    for (QWidget *w : switchedControls())
        w->setEnabled(true);
}

void TwinServers::disableFields()
{
    for (QWidget *w : switchedControls())
        w->setEnabled(false);
}

bool TwinServers::siteExists(const QString &name, int except) const
{
    // Case-insensitive: "Alpha" matches "ALPHA". except skips that position, so a profile being
    // renamed is not compared with itself.
    for (int i = 0; i < profileList.size(); ++i)
        if (i != except && profileList[i].ItemName.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

int TwinServers::getserver(const QString &name) const
{
    // Unlike siteExists this needs an exact match of case; -1 when no profile has the name.
    for (int i = 0; i < profileList.size(); ++i)
        if (profileList[i].ItemName == name)
            return i;
    return -1;
}

void TwinServers::showProfile(int index)
{
    // -1 means: use the first selected node, or stay -1 when nothing is selected.
    if (index == -1) {
        const QList<QTreeWidgetItem *> selected = ui->tvServers->selectedItems();
        index = selected.isEmpty() ? -1 : ui->tvServers->indexOfTopLevelItem(selected.constFirst());
    }
    // A position past the list's end counts as no selection: with 3 profiles, index 3 gives -1 and
    // disables the fields.
    currentIndex = index < profileList.size() ? index : -1;
    if (currentIndex == -1) {
        disableFields();
        return;
    }
    enableFields();
    // loading keeps the field handlers from writing the values back while they are set.
    loading = true;
    const VornServerData &p = profileList[currentIndex];
    ui->txtHostName->setText(p.HostName);
    ui->txtUsername->setText(p.Username);
    ui->txtPassword->setText(p.Password);
    ui->txtPort->setText(QString::number(p.Port));
    ui->txtTimeout->setValue(p.Timeout);
    ui->txtHostDirName->setText(p.HostDirName);
    ui->txtLocalDirName->setText(p.LocalDirName);
    ui->txtComment->setText(p.Comment);
    ui->noop->setChecked(p.UseNoop);
    ui->chkAnonymous->setChecked(p.Anonymous);
    ui->chkPassiveMode->setChecked(p.PassiveMode);
    ui->chkSavePassword->setChecked(p.SavePassword);
    // A secure profile shows entry 1; otherwise Protocol is shown if it is 0 to 4, else no entry.
    // Secure with Protocol 0 shows 1; Protocol 7 shows none.
    ui->protocolDrop->setCurrentIndex(p.Secure ? int(1) : (p.Protocol >= 0 && p.Protocol < 5 ? p.Protocol : -1));
    loading = false;
}

void TwinServers::connectFields()
{
    // One lambda serves six edits by binding each to a QString member of the current profile
    // through a pointer to member.
    auto text = [this](QLineEdit *edit, QString VornServerData::*field) {
        connect(edit, &QLineEdit::textChanged, this, [this, field](const QString &t) {
            if (fieldsLive())
                current().*field = t;
        });
    };
    text(ui->txtHostName, &VornServerData::HostName);
    text(ui->txtUsername, &VornServerData::Username);
    text(ui->txtPassword, &VornServerData::Password);
    text(ui->txtHostDirName, &VornServerData::HostDirName);
    text(ui->txtLocalDirName, &VornServerData::LocalDirName);
    text(ui->txtComment, &VornServerData::Comment);
    connect(ui->txtPort, &QLineEdit::textChanged, this, [this](const QString &t) {
        bool ok = false;
        // The port is stored only when the text parses: " 22 " stores 22, while "21a" leaves the
        // stored port unchanged.
        const int port = t.trimmed().toInt(&ok);
        if (fieldsLive() && ok)
            current().Port = port;
    });
    connect(ui->txtTimeout, &QSpinBox::valueChanged, this, [this](int value) {
        if (fieldsLive())
            current().Timeout = value;
    });
    connect(ui->chkAnonymous, &QCheckBox::toggled, this, [this](bool on) {
        if (!fieldsLive())
            return;
        current().Anonymous = on;
        // setText goes through the text handlers, so the anonymous login is also stored in the
        // profile; unticking leaves both fields as they are.
        if (on) {
            ui->txtUsername->setText(QStringLiteral("anonymous"));
            ui->txtPassword->setText(anonymousPassword);
        }
    });
    auto flag = [this](QCheckBox *box, bool VornServerData::*field) {
        connect(box, &QCheckBox::toggled, this, [this, field](bool on) {
            if (fieldsLive())
                current().*field = on;
        });
    };
    flag(ui->chkPassiveMode, &VornServerData::PassiveMode);
    flag(ui->chkSavePassword, &VornServerData::SavePassword);
    flag(ui->noop, &VornServerData::UseNoop);
    // activated fires only on the user's choice, not on setCurrentIndex in showProfile. Entry 1
    // sets port 22, any other 21; setText passes through the port handler, so the port is stored
    // too.
    connect(ui->protocolDrop, &QComboBox::activated, this, [this](int index) {
        if (!fieldsLive())
            return;
        current().Protocol = index;
        current().Secure = false;
        ui->txtPort->setText(index == 1 ? QStringLiteral("22") : QStringLiteral("21"));
    });
}

bool TwinServers::eventFilter(QObject *watched, QEvent *event)
{
    // On the tree, F2 and Delete act only with a profile shown, nothing loading and no rename
    // open; Return or Enter in any other watched widget connects and saves.
    if (event->type() == QEvent::KeyRelease) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (watched == ui->tvServers) {
            if (!loading && currentIndex != -1 && !renaming) {
                if (key->key() == Qt::Key_F2) {
                    startRename();
                    return true;
                }
                if (key->key() == Qt::Key_Delete) {
                    btnDeleteClick();
                    return true;
                }
            }
        } else if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            btnOkClick(true);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TwinServers::startRename()
{
    QTreeWidgetItem *item = ui->tvServers->currentItem();
    // A selected node wins over the current item when the two differ.
    const QList<QTreeWidgetItem *> selected = ui->tvServers->selectedItems();
    if (!selected.isEmpty())
        item = selected.constFirst();
    if (!item)
        return;
    ui->tvServers->setCurrentItem(item);
    // Set before editItem, so the delegate's commitData is taken as a rename.
    renaming = true;
    ui->tvServers->editItem(item, 0);
}

void TwinServers::tvServersEdited(QTreeWidgetItem *item)
{
    renaming = false;
    // An edit of a node that is no longer the shown profile is dropped.
    if (!item || !fieldsLive() || ui->tvServers->indexOfTopLevelItem(item) != currentIndex)
        return;
    const QString newName = item->text(0);
    const QString oldName = current().ItemName;
    // The node's own name in other letters is a rename of its key; any other
    // name the profiles already use (the node's own included) is refused.
    const bool taken = newName == oldName || siteExists(newName, currentIndex);
    if (taken || newName.isEmpty()) {
        dialogs::message(newName.isEmpty() ? QStringLiteral("Please enter a name for the site.")
                                           : QStringLiteral("A site with that name already exists, please choose another one."));
        // The caption edit is reopened on the same node 100 ms later, through Timer1.
        Timer1->start();
        return;
    }
    // The entry stored under the old name is erased first; the whole list is then saved with the
    // new name.
    eraseProfile(oldName);
    current().ItemName = newName;
    storeProfiles();
}

void TwinServers::btnDeleteClick()
{
    if (currentIndex < 0 || currentIndex >= profileList.size())
        return;
    const QString name = profileList[currentIndex].ItemName;
    // Raised first so the question appears over this window.
    raise();
    activateWindow();
    const dialogs::Answer answer =
        dialogs::question(QStringLiteral("Are you sure you want to delete the site profile ") + name +
                              QStringLiteral("?"),
                          false, QStringLiteral("Confirm"));
    // Only No keeps the profile; any other answer deletes it.
    if (answer == dialogs::Answer::No)
        return;
    // Copied because removing the node changes the selection, which runs showProfile and can
    // change currentIndex.
    const int index = currentIndex;
    eraseProfile(name);
    profileList.removeAt(index);
    loading = true;
    // loading is set while the node goes, so no field handler writes while the selection moves.
    delete ui->tvServers->takeTopLevelItem(index);
    loading = false;
    showProfile(-1);
    if (profileList.isEmpty())
        disableFields();
}

void TwinServers::btnAddClick()
{
    if (wizard)
        return;
    wizard = new TwinServerWizard(this);
    // The wizard checks names case-insensitively against every profile.
    wizard->nameTaken = [this](const QString &name) { return siteExists(name); };
    connect(wizard, &TwinServerWizard::finished, this, [this](const NewProfileValues &values) {
        newProfile = values;
        // The profile is added on Timer2's tick, after the wizard's Finish handler has returned.
        Timer2->start();
    });
    // The wizard deletes itself when closed by Cancel, Finish or the close button.
    wizard->setAttribute(Qt::WA_DeleteOnClose);
    wizard->setWindowModality(Qt::ApplicationModal);
    wizard->show();
}

void TwinServers::addNewProfile()
{
    // Appended at the end like the list entry, so node and profile keep the same position. The new
    // profile is saved with the rest at the next storeProfiles.
    QTreeWidgetItem *item = addNode(newProfile.name);
    VornServerData p;
    p.ItemName = newProfile.name;
    p.HostName = newProfile.host;
    p.Username = newProfile.user;
    p.Password = newProfile.password;
    p.Anonymous = newProfile.anonymous;
    p.SavePassword = newProfile.savePassword;
    p.HostDirName = newProfile.remoteFolder;
    // Port 21 and timeout 120 seconds are the defaults; Protocol and other fields keep
    // VornServerData's defaults.
    p.Port = 21;
    p.Timeout = 120;
    profileList.append(p);
    ui->tvServers->clearSelection();
    ui->tvServers->setCurrentItem(item);
    item->setSelected(true);
    // Shows the new profile, last in the list: with 4 profiles, index 3.
    showProfile(int(profileList.size()) - 1);
}

void TwinServers::storeProfiles()
{
    if (QString why; !saveProfiles(profileList, &why))
        dialogs::message(why);
}

void TwinServers::btnOkClick(bool closeAfter)
{
    // While an upload runs no new connection starts, and the manager stays as it is.
    if (TwinFTP *running = existingFtpWindow(); running && running->isUploading()) {
        dialogs::message(QStringLiteral("An upload is running. Wait until it has ended, or close the Remote Server "
                                        "window to stop it."));
        return;
    }
    // Hidden before the index check, so with no profile chosen the window just goes away.
    hide();
    if (currentIndex < 0 || currentIndex >= profileList.size())
        return;
    // A copy, so the connection uses the values as they are now even if profileList changes later.
    const VornServerData profile = profileList[currentIndex];
    rememberLastSite(profile.ItemName);
    TwinFTP *upload = ftpWindow(parentWidget());
    modal::keepUsable(upload);
    upload->show();
    upload->raise();
    upload->activateWindow();
    // Lets the upload window paint before connectSite runs, leaving out user input so no clicks
    // arrive in between.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    if (closeAfter) {
        // Saved before the connection waits, so nothing typed is lost
        // whatever the connection does.
        storeProfiles();
    }
    upload->connectSite(profile.HostName, profile.Username, profile.Password, profile, profile.Port);
}

void TwinServers::Button2Click()
{
    storeProfiles();
    hide();
}

// Escape and the close button go through Cancel's handler: profiles are saved and the window is
// hidden, not closed.
void TwinServers::reject()
{
    Button2Click();
}

void TwinServers::btnApplyClick()
{
    storeProfiles();
}

void TwinServers::SpeedButton1Click()
{
    // An empty answer, such as a cancelled folder dialog, keeps the folder already there.
    const QString folder = dialogs::pickFolder(QStringLiteral("Initial Local Folder"), ui->txtLocalDirName->text());
    if (!folder.isEmpty())
        ui->txtLocalDirName->setText(folder);
}

void TwinServers::button12Click()
{
    showProxyWindow(this);
}

void TwinServers::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (profileList.isEmpty()) {
        // With no profiles the wizard opens right after the show has finished, through a
        // zero-delay timer.
        QTimer::singleShot(0, this, &TwinServers::btnAddClick);
        return;
    }
    // Ready to connect: the profile used last, or the only one there is.
    if (currentIndex == -1) {
        // The last-used site is found by exact name; failing that, a single profile is chosen. An
        // index of -1 gives no item, so nothing is selected; a selection runs showProfile through
        // itemSelectionChanged.
        int index = getserver(lastSite());
        if (index < 0 && profileList.size() == 1)
            index = 0;
        if (QTreeWidgetItem *item = ui->tvServers->topLevelItem(index)) {
            ui->tvServers->setCurrentItem(item);
            item->setSelected(true);
        }
    }
}
