/*
 * Keeps the upload site profiles and the dialog that edits them, which stands between a request to
 * upload and the upload window. startUpload records the files, folder and chat in shared upload
 * state and shows the single manager, which serverManager makes on first use. The tree's rows and
 * profileList are paired by index. Selecting a row loads that profile into the fields, and the
 * handlers in connectFields write each edit straight back into it. Profiles are stored on rename,
 * on a connect that closes, and on every close. Connecting hides the manager and passes a copy of
 * the chosen profile to the upload window.
 */
#include "serverManager.h"

#include "dialogs.h"
#include "keychainNote.h"
#include "modal.h"
#include "proxyWindow.h"
#include "serverWizard.h"
#include "ui_serverManager.h"
#include "uploadFolders.h"
#include "uploadWindow.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QTreeWidgetItem>

// Taken from the upload window, so both fill in the same anonymous password.
const QString ServerManager::anonymousPassword = UploadWindow::anonymousPassword;

namespace {
// A QPointer, so once the manager has been deleted the next serverManager call makes a new one.
QPointer<ServerManager> theServerManager;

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
    // Without a saved chat nothing is queued: the shared upload state is emptied, and a waiting
    // caller is given a default outcome at once.
    if (chatFolder.isEmpty()) {
        uploadList.reset();
        uploadListFolder.clear();
        uploadListChat = {};
        dialogs::message(QStringLiteral("Please save the chat before uploading it."));
        // done is optional, so it is called only when it is set.
        if (chat.done)
            chat.done(UploadOutcome());
        return;
    }
    ServerManager *manager = serverManager();
    // Replaces any earlier list; the latest call wins.
    uploadList = std::make_unique<QStringList>(files);
    uploadListFolder = chatFolder;
    uploadListChat = chat;
    // Usable even while a wizard waits for the upload to be done.
    modal::keepUsable(manager);
    manager->show();
    manager->raise();
    manager->activateWindow();
}

ServerManager *serverManager()
{
    // Parented to the dialogs' owner window.
    if (!theServerManager)
        theServerManager = new ServerManager(dialogs::owner());
    return theServerManager;
}

ServerManager *existingServerManager()
{
    return theServerManager;
}

ServerManager::ServerManager(QWidget *parent)
    : QDialog(parent,
              Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      ui(std::make_unique<Ui::ServerManager>())
{
    ui->setupUi(this);
    // Added before the size is fixed, so the note's height is counted in it.
    addKeychainNote(ui->savePasswordCheck);
    // The size is at least the designed size and at least what the layout asks for.
    setFixedSize(size().expandedTo(sizeHint()));
    ui->applyButton->setVisible(false);
    ui->siteTree->setSelectionMode(QAbstractItemView::SingleSelection);
    ui->siteTree->setContextMenuPolicy(Qt::PreventContextMenu);
    ui->addButton->setIcon(style()->standardIcon(QStyle::SP_FileDialogNewFolder));
    ui->deleteButton->setIcon(style()->standardIcon(QStyle::SP_TrashIcon));

    // Renames and additions run from 100 ms timers. Each timeout stops its timer first, so the
    // action runs once, after the event that started it (an editor closing, the wizard finishing)
    // has been fully handled.
    renameTimer = new QTimer(this);
    renameTimer->setObjectName(QStringLiteral("renameTimer"));
    renameTimer->setInterval(100);
    addTimer = new QTimer(this);
    addTimer->setObjectName(QStringLiteral("addTimer"));
    addTimer->setInterval(100);
    connect(renameTimer, &QTimer::timeout, this, [this] {
        renameTimer->stop();
        startRename();
    });
    connect(addTimer, &QTimer::timeout, this, [this] {
        addTimer->stop();
        addNewProfile();
    });

    connect(ui->addButton, &QToolButton::clicked, this, &ServerManager::addSite);
    connect(ui->deleteButton, &QToolButton::clicked, this, &ServerManager::deleteSite);
    connect(ui->connectButton, &QPushButton::clicked, this, [this] { connectToSite(true); });
    connect(ui->closeButton, &QPushButton::clicked, this, &ServerManager::storeAndHide);
    connect(ui->applyButton, &QPushButton::clicked, this, &ServerManager::applyChanges);
    connect(ui->browseLocalFolderButton, &QToolButton::clicked, this, &ServerManager::browseLocalFolder);
    connect(ui->proxySetupButton, &QPushButton::clicked, this, &ServerManager::showProxySetup);
    // -1 tells showProfile to take the row from the tree's selection.
    connect(ui->siteTree, &QTreeWidget::itemSelectionChanged, this, [this] { showProfile(-1); });
    connect(ui->siteTree, &QTreeWidget::itemDoubleClicked, this, [this] { connectToSite(false); });
    // Every finished caption edit counts, also one that keeps the text (the
    // tree reports no change then).
    connect(ui->siteTree->itemDelegate(), &QAbstractItemDelegate::commitData, this, [this] {
        if (renaming)
            siteRenamed(ui->siteTree->currentItem());
    });
    // Every closed editor, whether committed or cancelled, ends the rename state.
    connect(ui->siteTree->itemDelegate(), &QAbstractItemDelegate::closeEditor, this, [this] { renaming = false; });
    connectFields();

    // Enter in a field connects; F2 and Delete act on the tree's node.
    for (QWidget *w : {static_cast<QWidget *>(ui->hostNameEdit), static_cast<QWidget *>(ui->userNameEdit),
                       static_cast<QWidget *>(ui->passwordEdit), static_cast<QWidget *>(ui->portEdit),
                       static_cast<QWidget *>(ui->timeoutEdit), static_cast<QWidget *>(ui->hostFolderEdit),
                       static_cast<QWidget *>(ui->localFolderEdit), static_cast<QWidget *>(ui->commentEdit),
                       static_cast<QWidget *>(ui->anonymousCheck), static_cast<QWidget *>(ui->passiveModeCheck),
                       static_cast<QWidget *>(ui->savePasswordCheck), static_cast<QWidget *>(ui->siteTree)})
        w->installEventFilter(this);

    // A load failure is reported, and the dialog opens anyway.
    if (QString why; !loadProfiles(profileList, &why))
        dialogs::message(why);
    // One node per profile, in list order, so tree row i is profileList[i]; each later change to
    // one keeps the other in step.
    for (const ServerProfile &p : std::as_const(profileList))
        addNode(p.name);
    // No row is selected yet, so the fields start disabled.
    disableFields();
}

ServerManager::~ServerManager()
{
    // The form goes before the widgets it describes: nothing the widgets do
    // while they are taken down may reach the handlers any more.
    for (QObject *child : findChildren<QObject *>()) {
        child->removeEventFilter(this);
        QObject::disconnect(child, nullptr, this, nullptr);
    }
}

QTreeWidgetItem *ServerManager::addNode(const QString &caption)
{
    auto *item = new QTreeWidgetItem(QStringList{caption});
    // Drawn once and shared by every node.
    static const QIcon icon = siteIcon();
    item->setIcon(0, icon);
    // Editable so the caption editor can open; F2 reaches it through startRename, and the result
    // goes to siteRenamed.
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    ui->siteTree->addTopLevelItem(item);
    return item;
}

// These controls mean something only while a profile is shown, Delete and Connect included;
// enableFields and disableFields switch all of them together.
QList<QWidget *> ServerManager::switchedControls() const
{
    return {ui->stayConnectedCheck,
            ui->hostNameEdit,
            ui->userNameEdit,
            ui->passwordEdit,
            ui->portEdit,
            ui->timeoutEdit,
            ui->hostFolderEdit,
            ui->localFolderEdit,
            ui->commentEdit,
            ui->browseLocalFolderButton,
            ui->anonymousCheck,
            ui->passiveModeCheck,
            ui->savePasswordCheck,
            ui->hostNameCaption,
            ui->userNameCaption,
            ui->passwordCaption,
            ui->portCaption,
            ui->timeoutCaption,
            ui->hostFolderCaption,
            ui->localFolderCaption,
            ui->commentCaption,
            ui->deleteButton,
            ui->connectButton,
            ui->connectionTypeCombo,
            ui->connectionTypeCaption};
}

void ServerManager::enableFields()
{
    for (QWidget *w : switchedControls())
        w->setEnabled(true);
}

void ServerManager::disableFields()
{
    for (QWidget *w : switchedControls())
        w->setEnabled(false);
}

bool ServerManager::siteExists(const QString &name, int except) const
{
    // Case-insensitive, so "Home" and "home" clash. The row except is skipped, which lets a
    // profile be compared only with the others.
    for (int i = 0; i < profileList.size(); ++i)
        if (i != except && profileList[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

int ServerManager::indexOfSite(const QString &name) const
{
    // An exact, case-sensitive match, unlike siteExists.
    for (int i = 0; i < profileList.size(); ++i)
        if (profileList[i].name == name)
            return i;
    return -1;
}

void ServerManager::showProfile(int index)
{
    if (index == -1) {
        const QList<QTreeWidgetItem *> selected = ui->siteTree->selectedItems();
        index = selected.isEmpty() ? -1 : ui->siteTree->indexOfTopLevelItem(selected.constFirst());
    }
    // Example: with 3 profiles, an index of 3, or -1 from an empty selection, gives -1, and the
    // fields are disabled.
    currentIndex = index < profileList.size() ? index : -1;
    if (currentIndex == -1) {
        disableFields();
        return;
    }
    enableFields();
    // The setText calls below trigger the handlers in connectFields; loading marks that these
    // calls come from here and not from the user.
    loading = true;
    const ServerProfile &p = profileList[currentIndex];
    ui->hostNameEdit->setText(p.host);
    ui->userNameEdit->setText(p.user);
    ui->passwordEdit->setText(p.password);
    ui->portEdit->setText(QString::number(p.port));
    ui->timeoutEdit->setValue(p.timeout);
    ui->hostFolderEdit->setText(p.hostFolder);
    ui->localFolderEdit->setText(p.localFolder);
    ui->commentEdit->setText(p.comment);
    ui->stayConnectedCheck->setChecked(p.stayConnected);
    ui->anonymousCheck->setChecked(p.anonymous);
    ui->passiveModeCheck->setChecked(p.passiveMode);
    ui->savePasswordCheck->setChecked(p.savePassword);
    // A secure profile selects entry 1. Otherwise a protocol from 0 to 4 selects its own entry,
    // and any other value clears the selection.
    ui->connectionTypeCombo->setCurrentIndex(p.secure ? int(1) : (p.protocol >= 0 && p.protocol < 5 ? p.protocol : -1));
    loading = false;
}

void ServerManager::connectFields()
{
    // Binds a line edit to a QString member of the current profile through a pointer to member, so
    // one helper serves all six text fields.
    auto text = [this](QLineEdit *edit, QString ServerProfile::*field) {
        connect(edit, &QLineEdit::textChanged, this, [this, field](const QString &t) {
            if (fieldsLive())
                current().*field = t;
        });
    };
    text(ui->hostNameEdit, &ServerProfile::host);
    text(ui->userNameEdit, &ServerProfile::user);
    text(ui->passwordEdit, &ServerProfile::password);
    text(ui->hostFolderEdit, &ServerProfile::hostFolder);
    text(ui->localFolderEdit, &ServerProfile::localFolder);
    text(ui->commentEdit, &ServerProfile::comment);
    connect(ui->portEdit, &QLineEdit::textChanged, this, [this](const QString &t) {
        bool ok = false;
        // Text that is not a whole number leaves the stored port as it was.
        const int port = t.trimmed().toInt(&ok);
        if (fieldsLive() && ok)
            current().port = port;
    });
    connect(ui->timeoutEdit, &QSpinBox::valueChanged, this, [this](int value) {
        if (fieldsLive())
            current().timeout = value;
    });
    connect(ui->anonymousCheck, &QCheckBox::toggled, this, [this](bool on) {
        if (!fieldsLive())
            return;
        current().anonymous = on;
        // Checking the box fills in the anonymous login, and the text handlers then store it.
        // Unchecking leaves both fields as they are.
        if (on) {
            ui->userNameEdit->setText(QStringLiteral("anonymous"));
            ui->passwordEdit->setText(anonymousPassword);
        }
    });
    auto flag = [this](QCheckBox *box, bool ServerProfile::*field) {
        connect(box, &QCheckBox::toggled, this, [this, field](bool on) {
            if (fieldsLive())
                current().*field = on;
        });
    };
    flag(ui->passiveModeCheck, &ServerProfile::passiveMode);
    flag(ui->savePasswordCheck, &ServerProfile::savePassword);
    flag(ui->stayConnectedCheck, &ServerProfile::stayConnected);
    // activated fires only when the user picks an entry, so loading a profile through
    // setCurrentIndex never resets its port.
    connect(ui->connectionTypeCombo, &QComboBox::activated, this, [this](int index) {
        if (!fieldsLive())
            return;
        current().protocol = index;
        current().secure = false;
        // Picking a type clears secure and overwrites any port that was typed: entry 1 gets 22,
        // and every other entry gets 21.
        ui->portEdit->setText(index == 1 ? QStringLiteral("22") : QStringLiteral("21"));
    });
}

bool ServerManager::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyRelease) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (watched == ui->siteTree) {
            // F2 and Delete act only while a profile is shown, none is loading and no rename is
            // open; otherwise the keys pass on.
            if (!loading && currentIndex != -1 && !renaming) {
                if (key->key() == Qt::Key_F2) {
                    startRename();
                    return true;
                }
                if (key->key() == Qt::Key_Delete) {
                    deleteSite();
                    return true;
                }
            }
        } else if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // Enter in any watched field other than the tree connects and closes the manager, and
            // the key goes no further.
            connectToSite(true);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void ServerManager::startRename()
{
    QTreeWidgetItem *item = ui->siteTree->currentItem();
    const QList<QTreeWidgetItem *> selected = ui->siteTree->selectedItems();
    // The selected row takes precedence over the current item when the two differ.
    if (!selected.isEmpty())
        item = selected.constFirst();
    if (!item)
        return;
    ui->siteTree->setCurrentItem(item);
    renaming = true;
    // The edit ends either in commitData, which leads to siteRenamed, or, if cancelled, only in
    // closeEditor, which clears renaming.
    ui->siteTree->editItem(item, 0);
}

void ServerManager::siteRenamed(QTreeWidgetItem *item)
{
    renaming = false;
    // Only the row whose profile is shown may rename it; a commit from any other row is ignored.
    if (!item || !fieldsLive() || ui->siteTree->indexOfTopLevelItem(item) != currentIndex)
        return;
    const QString newName = item->text(0);
    const QString oldName = current().name;
    // The node's own name in other letters is a rename of its key; any other
    // name the profiles already use (the node's own included) is refused.
    const bool taken = newName == oldName || siteExists(newName, currentIndex);
    if (taken || newName.isEmpty()) {
        dialogs::message(newName.isEmpty()
                             ? QStringLiteral("Please enter a name for the site.")
                             : QStringLiteral("A site with that name already exists, please choose another one."));
        // A refused name reopens the editor through renameTimer, after the current edit has
        // closed.
        renameTimer->start();
        return;
    }
    // The stored entry under the old name is erased first; then the profile takes the new name and
    // the whole list is saved.
    eraseProfile(oldName);
    current().name = newName;
    storeProfiles();
}

void ServerManager::deleteSite()
{
    if (currentIndex < 0 || currentIndex >= profileList.size())
        return;
    const QString name = profileList[currentIndex].name;
    // Brought to the front so the question appears over this window.
    raise();
    activateWindow();
    const dialogs::Answer answer = dialogs::question(
        QStringLiteral("Are you sure you want to delete the site profile ") + name + QStringLiteral("?"), false,
        QStringLiteral("Confirm"));
    // Only an explicit No keeps the profile.
    if (answer == dialogs::Answer::No)
        return;
    // Copied because showProfile below changes currentIndex.
    const int index = currentIndex;
    // Erased from storage by name, then removed from the list and the tree at the same index, so
    // rows and profiles stay paired.
    eraseProfile(name);
    profileList.removeAt(index);
    loading = true;
    delete ui->siteTree->takeTopLevelItem(index);
    loading = false;
    // Loads whatever row the tree has selected after the removal, or disables the fields if none.
    showProfile(-1);
    if (profileList.isEmpty())
        disableFields();
}

void ServerManager::addSite()
{
    // While a wizard is open, another click does nothing.
    if (wizard)
        return;
    wizard = new ServerWizard(this);
    // New names follow the same case-insensitive rule as renames.
    wizard->nameTaken = [this](const QString &name) { return siteExists(name); };
    connect(wizard, &ServerWizard::finished, this, [this](const NewProfileValues &values) {
        newProfile = values;
        // The profile is added from the timer, once the wizard's finishing has been handled.
        addTimer->start();
    });
    wizard->setAttribute(Qt::WA_DeleteOnClose);
    wizard->setWindowModality(Qt::ApplicationModal);
    wizard->show();
}

void ServerManager::addNewProfile()
{
    QTreeWidgetItem *item = addNode(newProfile.name);
    ServerProfile p;
    p.name = newProfile.name;
    p.host = newProfile.host;
    p.user = newProfile.user;
    p.password = newProfile.password;
    p.anonymous = newProfile.anonymous;
    p.savePassword = newProfile.savePassword;
    p.hostFolder = newProfile.remoteFolder;
    // The port and the timeout are not taken from the wizard's values; a new profile starts at 21
    // and 120.
    p.port = 21;
    p.timeout = 120;
    // Appended just as the node was, so the new row and the last profile share an index. It is not
    // stored yet; that happens on the next close, rename or closing connect.
    profileList.append(p);
    ui->siteTree->clearSelection();
    ui->siteTree->setCurrentItem(item);
    item->setSelected(true);
    showProfile(int(profileList.size()) - 1);
}

void ServerManager::storeProfiles()
{
    if (QString why; !saveProfiles(profileList, &why))
        dialogs::message(why);
}

void ServerManager::connectToSite(bool closeAfter)
{
    // One upload at a time: a running upload must end first.
    if (UploadWindow *running = existingUploadWindow(); running && running->isUploading()) {
        dialogs::message(QStringLiteral("An upload is running. Wait until it has ended, or close the Remote Server "
                                        "window to stop it."));
        return;
    }
    // Hidden first, so with no profile shown the manager simply goes away.
    hide();
    if (currentIndex < 0 || currentIndex >= profileList.size())
        return;
    // A copy, so the connection keeps these values even if the list changes.
    const ServerProfile profile = profileList[currentIndex];
    rememberLastSite(profile.name);
    UploadWindow *upload = uploadWindow(parentWidget());
    // Like the manager, the upload window stays usable while a modal wizard waits.
    modal::keepUsable(upload);
    upload->show();
    upload->raise();
    upload->activateWindow();
    // Lets the window paint before connectSite starts. User input is held back, so no click can
    // act in between.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // Only the Connect button and Enter save here; a double-click connects without saving.
    if (closeAfter) {
        // Saved before the connection waits, so nothing typed is lost
        // whatever the connection does.
        storeProfiles();
    }
    upload->connectSite(profile.host, profile.user, profile.password, profile, profile.port);
}

void ServerManager::storeAndHide()
{
    storeProfiles();
    hide();
}

void ServerManager::reject()
{
    // The close box and Escape end here: the profiles are saved and the window is hidden, not
    // deleted. std::exchange empties the callback, so a waiting caller is told at most once.
    storeAndHide();
    // Closed without connecting: nothing went up, and whoever waits is told.
    if (!existingUploadWindow() || !existingUploadWindow()->isVisible())
        if (const auto done = std::exchange(uploadListChat.done, nullptr))
            done(UploadOutcome());
}

void ServerManager::applyChanges()
{
    storeProfiles();
}

void ServerManager::browseLocalFolder()
{
    // An empty result, which is what a cancelled pick gives, leaves the field unchanged.
    const QString folder = dialogs::pickFolder(QStringLiteral("Initial Local Folder"), ui->localFolderEdit->text());
    if (!folder.isEmpty())
        ui->localFolderEdit->setText(folder);
}

void ServerManager::showProxySetup()
{
    showProxyWindow(this);
}

void ServerManager::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // With no profiles the wizard opens from a zero timer, so the manager is on screen before it.
    if (profileList.isEmpty()) {
        QTimer::singleShot(0, this, &ServerManager::addSite);
        return;
    }
    // Ready to connect: the profile used last, or the only one there is.
    if (currentIndex == -1) {
        // Example: if the last site is at row 2, row 2 is selected. If the last site is unknown
        // and there is one profile, row 0 is selected. Otherwise topLevelItem returns null and
        // nothing is selected. A selection made here loads the profile through
        // itemSelectionChanged.
        int index = indexOfSite(lastSite());
        if (index < 0 && profileList.size() == 1)
            index = 0;
        if (QTreeWidgetItem *item = ui->siteTree->topLevelItem(index)) {
            ui->siteTree->setCurrentItem(item);
            item->setSelected(true);
        }
    }
}
