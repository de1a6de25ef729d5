#include "wNewOpen.h"

#include "artwork.h"
#include "dialogs.h"
#include "commands.h"
#include "errors.h"
#include "flashDoc.h"
#include "chatHost.h"
#include "modal.h"
#include "recent.h"
#include "settingsKey.h"
#include "ui_wNewOpen.h"
#include "wsetup.h"

#include <QFileInfo>
#include <QListWidget>
#include <QPointer>
#include <QScreen>
#include <QToolButton>

TwinNewOpen *winNewOpen = nullptr;

const QString TwinNewOpen::settingsKeyPath =
    QStringLiteral("Software\\Marrowind Software\\Marrowind Quorvane\\winNewOpen");

namespace {
const QString countValue = QStringLiteral("Count");
QString itemValue(int i)
{
    return QStringLiteral("Item%1").arg(i);
}
} // namespace

TwinNewOpen::TwinNewOpen(ChatHost *main) : ui(std::make_unique<Ui::TwinNewOpen>()), mainWindow(main)
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("winNewOpen"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(475, 243);
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    ui->Image1->setStyleSheet(QStringLiteral("background: qlineargradient(x1:0, y1:0, x2:1, y2:0, "
                                             "stop:0 #1c3f7a, stop:1 #8db4e8);"));
    ui->Label1->setStyleSheet(QStringLiteral("color: white;"));
    ui->Label2->setStyleSheet(QStringLiteral("color: white;"));
    ui->Image2->setPixmap(artwork::toolbarIcon(artwork::Picture::Operators).pixmap(32, 32));
    ui->RzButton1->setIcon(artwork::toolbarIcon(artwork::Picture::NewChat));
    ui->RzButton1->setIconSize(QSize(48, 48));

    connect(ui->RzButton1, &QToolButton::clicked, this, &TwinNewOpen::RzButton1Click);
    connect(ui->BitBtn2, &QPushButton::clicked, this, &TwinNewOpen::BitBtn2Click);
    connect(ui->RzButton1jjj, &QPushButton::clicked, this, &TwinNewOpen::RzButton1jjjClick);
    connect(ui->RzListBox1, &QListWidget::itemDoubleClicked, this, &TwinNewOpen::RzButton1jjjClick);

    restoreList();
    // Chats whose file has gone since the last run leave the list.
    QStringList entries = recentEntries();
    pruneRecent(entries);
    setEntries(entries);

    winNewOpen = this;
    setRecentListener([this](const QString &entry) { addRecent(entry); });
}

TwinNewOpen::~TwinNewOpen()
{
    storeList();
    if (winNewOpen == this) {
        winNewOpen = nullptr;
        setRecentListener(nullptr);
    }
}

void TwinNewOpen::execute()
{
    modal::exec(this);
}

void TwinNewOpen::hideEvent(QHideEvent *event)
{
    QDialog::hideEvent(event);
    storeList();
}

QStringList TwinNewOpen::recentEntries() const
{
    QStringList entries;
    for (int i = 0; i < ui->RzListBox1->count(); ++i)
        entries << ui->RzListBox1->item(i)->text();
    return entries;
}

void TwinNewOpen::setEntries(const QStringList &entries)
{
    const QString selected = ui->RzListBox1->currentItem() ? ui->RzListBox1->currentItem()->text() : QString();
    ui->RzListBox1->clear();
    ui->RzListBox1->addItems(entries);
    const QList<QListWidgetItem *> again = ui->RzListBox1->findItems(selected, Qt::MatchExactly);
    if (!selected.isEmpty() && !again.isEmpty())
        ui->RzListBox1->setCurrentItem(again.first());
}

void TwinNewOpen::addRecent(const QString &entry)
{
    QStringList entries = recentEntries();
    addRecentTo(entries, entry);
    setEntries(entries);
}

void TwinNewOpen::restoreList()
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

void TwinNewOpen::storeList()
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

void TwinNewOpen::RzButton1Click()
{
    // The dialog stays on the screen behind the setup wizard and closes when
    // the wizard is done.
    bool made = false;
    runCommand([&] {
        QPointer<FflashMovie> before(currentMovie);
        mainWindow->actionNewExecute();
        // Cancel to the save question keeps the open chat: the wizard, whose
        // Cancel throws its chat away, must not run on that one.
        made = currentMovie && !(before && before == currentMovie);
    });
    if (!made)
        return;
    if (setupWin)
        setupWin->execute();
    // Done with the wizard, whichever way it ended.
    close();
}

void TwinNewOpen::BitBtn2Click()
{
    mainWindow->actionOpenExecute();
    if (currentMovie)
        close();
}

void TwinNewOpen::RzButton1jjjClick()
{
    QListWidgetItem *item = ui->RzListBox1->currentItem();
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
        if (currentMovie && currentMovie->modified && !mainWindow->confirmSave())
            return; // Cancel to the save question: the dialog stays open
        // Only a file that reads replaces the open chat; a refused one is
        // reported and the dialog stays open.
        FflashMovie *before = currentMovie;
        mainWindow->openChat(path);
        if (!currentMovie || currentMovie == before)
            return;
        close();
        mainWindow->showAdminPage();
    });
}
