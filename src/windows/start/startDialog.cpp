#include "startDialog.h"

#include "artwork.h"
#include "chatDesign.h"
#include "chatHost.h"
#include "commands.h"
#include "dialogs.h"
#include "errors.h"
#include "modal.h"
#include "recent.h"
#include "settingsKey.h"
#include "setupWizard.h"
#include "ui_startDialog.h"

#include <QFileInfo>
#include <QListWidget>
#include <QPointer>
#include <QScreen>
#include <QToolButton>

StartDialog *theStartDialog = nullptr;

const QString StartDialog::settingsKeyPath =
    QStringLiteral("Software\\Marrowind Software\\Marrowind Quorvane\\winNewOpen");

namespace {
const QString countValue = QStringLiteral("Count");
QString itemValue(int i)
{
    return QStringLiteral("Item%1").arg(i);
}
} // namespace

StartDialog::StartDialog(ChatHost *main) : ui(std::make_unique<Ui::StartDialog>()), mainWindow(main)
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("startDialog"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(475, 243);
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    ui->banner->setStyleSheet(QStringLiteral("background: qlineargradient(x1:0, y1:0, x2:1, y2:0, "
                                             "stop:0 #1c3f7a, stop:1 #8db4e8);"));
    ui->titleLabel->setStyleSheet(QStringLiteral("color: white;"));
    ui->questionLabel->setStyleSheet(QStringLiteral("color: white;"));
    ui->bannerIcon->setPixmap(artwork::toolbarIcon(artwork::Drawing::Operators).pixmap(32, 32));
    ui->newChatButton->setIcon(artwork::toolbarIcon(artwork::Drawing::NewChat));
    ui->newChatButton->setIconSize(QSize(48, 48));

    connect(ui->newChatButton, &QToolButton::clicked, this, &StartDialog::startNewChat);
    connect(ui->browseButton, &QPushButton::clicked, this, &StartDialog::browseForChat);
    connect(ui->openButton, &QPushButton::clicked, this, &StartDialog::openSelected);
    connect(ui->recentList, &QListWidget::itemDoubleClicked, this, &StartDialog::openSelected);

    restoreList();
    // Chats whose file has gone since the last run leave the list.
    QStringList entries = recentEntries();
    pruneRecent(entries);
    setEntries(entries);

    theStartDialog = this;
    setRecentListener([this](const QString &entry) { addRecent(entry); });
}

StartDialog::~StartDialog()
{
    storeList();
    if (theStartDialog == this) {
        theStartDialog = nullptr;
        setRecentListener(nullptr);
    }
}

void StartDialog::execute()
{
    modal::exec(this);
}

void StartDialog::hideEvent(QHideEvent *event)
{
    QDialog::hideEvent(event);
    storeList();
}

QStringList StartDialog::recentEntries() const
{
    QStringList entries;
    for (int i = 0; i < ui->recentList->count(); ++i)
        entries << ui->recentList->item(i)->text();
    return entries;
}

void StartDialog::setEntries(const QStringList &entries)
{
    const QString selected = ui->recentList->currentItem() ? ui->recentList->currentItem()->text() : QString();
    ui->recentList->clear();
    ui->recentList->addItems(entries);
    const QList<QListWidgetItem *> again = ui->recentList->findItems(selected, Qt::MatchExactly);
    if (!selected.isEmpty() && !again.isEmpty())
        ui->recentList->setCurrentItem(again.first());
}

void StartDialog::addRecent(const QString &entry)
{
    QStringList entries = recentEntries();
    addRecentTo(entries, entry);
    setEntries(entries);
}

void StartDialog::restoreList()
{
    const std::unique_ptr<QSettings> settings = openUserSettings();
    const SettingsKey key(*settings, settingsKeyPath);
    const int count = key.value(countValue).toInt();
    QStringList entries;
    for (int i = 0; i < count; ++i)
        if (key.hasValue(itemValue(i)))
            entries << key.value(itemValue(i));
    setEntries(entries);
}

void StartDialog::storeList()
{
    const std::unique_ptr<QSettings> settings = openUserSettings();
    SettingsKey key(*settings, settingsKeyPath);
    const QStringList entries = recentEntries();
    const int before = key.value(countValue).toInt();
    key.setValue(countValue, QString::number(entries.size()));
    for (int i = 0; i < entries.size(); ++i)
        key.setValue(itemValue(i), entries.at(i));
    for (int i = int(entries.size()); i < before; ++i)
        key.deleteValue(itemValue(i));
    settings->sync();
}

void StartDialog::startNewChat()
{
    // The dialog stays on the screen behind the setup wizard and closes when
    // the wizard is done.
    bool made = false;
    runCommand([&] {
        QPointer<ChatDesign> before(mainWindow->design());
        mainWindow->newChat();
        // Cancel to the save question keeps the open chat: the wizard, whose
        // Cancel throws its chat away, must not run on that one.
        made = mainWindow->design() && !(before && before == mainWindow->design());
    });
    if (!made)
        return;
    if (theSetupWizard)
        theSetupWizard->execute();
    // Done with the wizard, whichever way it ended.
    close();
}

void StartDialog::browseForChat()
{
    mainWindow->browseForChat();
    if (mainWindow->design())
        close();
}

void StartDialog::openSelected()
{
    QListWidgetItem *item = ui->recentList->currentItem();
    if (!item || item->text().isEmpty())
        return;
    const QString entry = item->text();
    const QString path = recentEntryPath(entry);
    if (!QFileInfo(path).isFile()) {
        // Gone since the start: say so and drop it, rather than open an
        // empty chat as if it were the one asked for.
        dialogs::message(QStringLiteral("The chat file %1 no longer exists.").arg(path));
        QStringList entries = recentEntries();
        entries.removeAll(entry);
        setEntries(entries);
        return;
    }
    runCommand([&] {
        const ChatDesign *before = mainWindow->design();
        if (before && before->modified && !mainWindow->confirmSave())
            return; // Cancel to the save question: the dialog stays open
        // Only a file that reads replaces the open chat; a refused one is
        // reported and the dialog stays open.
        mainWindow->openChat(path);
        if (!mainWindow->design() || mainWindow->design() == before)
            return;
        close();
        mainWindow->showOperatorPage();
    });
}
