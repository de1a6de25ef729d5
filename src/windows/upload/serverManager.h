#pragma once

#include "serverProfiles.h"
#include "serverWizard.h"
#include "uploadWindow.h"

#include <QDialog>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <memory>

namespace Ui {
class ServerManager;
}
class QTreeWidgetItem;
class ServerWizard;

// Where every upload starts: when the chat is saved (chatFolder is its
// folder; empty for a chat never saved or with unsaved changes), keeps the
// files as uploadList, and the chat they belong to as uploadListChat, and
// shows the server manager, creating it on first use. Otherwise says why and
// drops the list.
void startUpload(const QStringList &files, const QString &chatFolder, const UploadChat &chat = {});

// "My Sites": the user's server profiles, kept in the settings store. The
// user picks or edits a profile and connects, which opens the upload window
// on it; profiles are added through the wizard, renamed in place (F2) and
// deleted. It opens with the profile connected with last selected (or the
// only one), centred on the window it belongs to. The manager lives from the first startUpload to the end of the
// run and holds the profiles; the store follows them on Close, Connect,
// Apply, rename and delete.
class ServerManager : public QDialog
{
    Q_OBJECT
public:
    explicit ServerManager(QWidget *parent = nullptr);
    ~ServerManager() override;

    std::unique_ptr<Ui::ServerManager> ui;
    QList<ServerProfile> profileList;
    int currentIndex = -1;
    bool loading = false;
    NewProfileValues newProfile;
    QTimer *renameTimer = nullptr; // restarts a refused rename
    QTimer *addTimer = nullptr;    // adds the wizard's profile once the wizard is gone
    // The wizard while it is open.
    QPointer<ServerWizard> wizard;

    // True when a profile has the name, letters of either case matching
    // (two such names would share one key in the store). `except` is a
    // position not to compare with.
    bool siteExists(const QString &name, int except = -1) const;
    // Position of the profile with exactly this name, or -1.
    int indexOfSite(const QString &name) const;
    void showProfile(int index);
    void enableFields();
    void disableFields();
    void addNewProfile();

    // Commands.
    void addSite();
    void deleteSite();
    // Connect; `closeAfter` for the button and Enter, not for a double click.
    void connectToSite(bool closeAfter = true);
    void storeAndHide();
    void applyChanges();
    void browseLocalFolder();
    void showProxySetup();
    void siteRenamed(QTreeWidgetItem *item);

    static const QString anonymousPassword;

protected:
    void showEvent(QShowEvent *event) override;
    void reject() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Writes the profiles to the store; says so when it cannot.
    void storeProfiles();
    void connectFields();
    QList<QWidget *> switchedControls() const;
    QTreeWidgetItem *addNode(const QString &caption);
    bool fieldsLive() const { return !loading && currentIndex >= 0 && currentIndex < profileList.size(); }
    ServerProfile &current() { return profileList[currentIndex]; }
    void startRename();
    bool renaming = false;
};

// The server manager of the run, made on first use; and the one that exists, or none.
ServerManager *serverManager();
ServerManager *existingServerManager();
