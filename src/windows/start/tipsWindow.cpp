/*
 * Reads the tips file from the program folder into a list of lines and shows them one at a time in
 * a fixed-size, always-on-top dialog that frees itself when it closes. showTips decides whether to
 * open at all: a missing file or a stored "0" under ShowTips keeps the window shut and unchecks
 * the given menu entry. Previous and Next step through the list with wrap-around, starting from a
 * random line. Closing with the startup box unchecked switches tips off, by renaming the file or
 * else through the settings store, and those are the two things showTips checks next time.
 */
#include "tipsWindow.h"

#include "errors.h"
#include "modal.h"
#include "programFolder.h"
#include "settingsKey.h"
#include "ui_tipsWindow.h"

#include <QAction>
#include <QFile>
#include <QRandomGenerator>
#include <QScreen>

const QString TipsWindow::settingsKeyPath = QStringLiteral("Software\\Marrowind Software\\Marrowind Quorvane\\winTips");

namespace {
const QString showValue = QStringLiteral("ShowTips");

QString tipsFile()
{
    // No separator is added here, so appDir is taken to end with one.
    return appDir + QStringLiteral("TIPS.TXT");
}

// One tip per line, empty lines included; a final line break ends the last
// line rather than starting an empty one.
QStringList readTips(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw IoError(QStringLiteral("Cannot read the tips file \"%1\": %2").arg(path, file.errorString()));
    QStringList lines;
    while (!file.atEnd()) {
        QByteArray line = file.readLine();
        // readLine keeps the line break; stripping "\n" and then "\r" handles both kinds of
        // ending, so "Tip\r\n" becomes "Tip".
        if (line.endsWith('\n'))
            line.chop(1);
        if (line.endsWith('\r'))
            line.chop(1);
        lines << QString::fromUtf8(line);
    }
    // A read that fails part way through is reported like a failed open, so a partial list is
    // never shown.
    if (file.error() != QFile::NoError)
        throw IoError(QStringLiteral("Cannot read the tips file \"%1\": %2").arg(path, file.errorString()));
    return lines;
}
} // namespace

bool tipsSwitchedOn()
{
    const std::unique_ptr<QSettings> settings = openUserSettings();
    // Only the exact text "0" switches tips off; any other stored value counts as on.
    return SettingsKey(*settings, TipsWindow::settingsKeyPath).value(showValue) != QLatin1String("0");
}

void showTips(QAction *menuEntry)
{
    const QString path = tipsFile();
    if (!QFile::exists(path) || !tipsSwitchedOn()) {
        // The menu entry shows the off state whenever no window will open.
        if (menuEntry)
            menuEntry->setChecked(false);
        return;
    }
    QStringList tips = readTips(path);
    // A file with no lines opens no window and leaves the menu entry as it was.
    if (tips.isEmpty())
        return;
    // With WA_DeleteOnClose the window deletes itself, so nothing needs to keep this pointer.
    auto *window = new TipsWindow(menuEntry, std::move(tips), path);
    modal::exec(window);
}

TipsWindow::TipsWindow(QAction *entry, QStringList lines, const QString &file)
    : ui(std::make_unique<Ui::TipsWindow>()), menuEntry(entry), tips(std::move(lines)), path(file)
{
    ui->setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::WindowStaysOnTopHint);
    setFixedSize(479, 236);
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    ui->tipPanel->setStyleSheet(
        QStringLiteral("QFrame#tipPanel { border: 1px solid #7aa7c7; border-radius: 10px;"
                       " background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #87ceeb, stop:1 #ffffff); }"
                       "QLabel#tipLabel { background: transparent; }"));
    // Plain text, so a tip line is never read as markup.
    ui->tipLabel->setTextFormat(Qt::PlainText);
    ui->closeButton->setFocus();

    connect(ui->nextButton, &QPushButton::clicked, this, &TipsWindow::nextTip);
    connect(ui->previousButton, &QPushButton::clicked, this, &TipsWindow::previousTip);
    connect(ui->closeButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->showOnStartupCheck, &QCheckBox::clicked, this, &TipsWindow::showOnStartupClicked);

    // Any line may come first.
    index = tips.isEmpty() ? 0 : int(QRandomGenerator::global()->bounded(qsizetype(tips.size())));
    showTip(index);
}

TipsWindow::~TipsWindow() = default;

void TipsWindow::showTip(int i)
{
    // An index out of range shows nothing and leaves the last text in place.
    if (i >= 0 && i < tips.size())
        ui->tipLabel->setText(tips.at(i));
}

void TipsWindow::nextTip()
{
    // Wraps past the end: with 5 tips, index 4 goes to 0.
    index = tips.isEmpty() ? 0 : (index + 1) % int(tips.size());
    showTip(index);
}

void TipsWindow::previousTip()
{
    index = index - 1;
    // Wraps past the start: with 5 tips, index 0 goes to 4.
    if (index < 0)
        index = int(tips.size()) - 1;
    showTip(index);
}

void TipsWindow::showOnStartupClicked(bool checked)
{
    // menuEntry is a QPointer, so an entry deleted in the meantime is skipped.
    if (menuEntry)
        menuEntry->setChecked(checked);
}

void TipsWindow::done(int result)
{
    // Every way of closing (Close, the close box, Escape) ends here.
    if (!ui->showOnStartupCheck->isChecked()) {
        const QString off = appDir + QStringLiteral("tips2.txt");
        // Once the file has been renamed, the QFile::exists check in showTips fails on later runs.
        // The settings value is written only when the rename fails.
        if (!QFile::rename(path, off)) {
            // A program folder the user cannot write, or "tips2.txt" already
            // there: the choice still holds, kept with the user's settings.
            const std::unique_ptr<QSettings> settings = openUserSettings();
            SettingsKey(*settings, settingsKeyPath).setValue(showValue, QStringLiteral("0"));
            settings->sync();
        }
    }
    // The base done runs last, so the choice is stored before the dialog hides and is deleted.
    QDialog::done(result);
}
