/*
 * Runs the new-chat setup wizard, a three-page dialog. On page 1 the user gives the site folder's
 * address, and the chat is saved with its page and script addresses under it, which also fills the
 * closing snippet. Page 2 starts the upload of the chat's files. Page 3 hands over to the main
 * window's operator page. Both setupWin and currentMovie are globals shared with other windows,
 * and the helpers in wizard style the headers and wire the closing page's link and copy button.
 */
#include "wsetup.h"

#include "artwork.h"
#include "errors.h"
#include "flashDoc.h"
#include "lib.h"
#include "main.h"
#include "modal.h"
#include "ui_main.h"
#include "ui_wsetup.h"
#include "wNewOpen.h"
#include "wServers.h"

#include <QApplication>
#include <QClipboard>
#include <QMouseEvent>
#include <QScreen>

// The open wizard. The constructor sets it, and the destructor clears it only while it still
// points at that wizard.
TsetupWin *setupWin = nullptr;

QString linkSnippet(const FflashMovie &movie)
{
    return QStringLiteral("<a href=\"%1\"><img alt=\"RivuVivo\" src=\"%2chat_button.jpg\"></a>")
        .arg(movie.chatPath.toHtmlEscaped(), movie.siteFolderUrl.toHtmlEscaped());
}

namespace wizard {

namespace {
// Runs an action when a label is clicked.
class LabelClick : public QObject
{
public:
    // The label is the filter's parent, so the filter is deleted with the label.
    LabelClick(QLabel *label, std::function<void()> run) : QObject(label), run(std::move(run))
    {
        label->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonRelease &&
            static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
            run();
        // The event is passed on rather than consumed, so the label still gets its own click
        // handling.
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> run;
};
// Runs an action when the label is clicked.
void onClick(QLabel *label, std::function<void()> run)
{
    new LabelClick(label, std::move(run));
}
} // namespace

void fillClosingPage(QLabel *link, QLineEdit *snippet)
{
    // With no open chat, the fields keep whatever they showed.
    if (!currentMovie)
        return;
    link->setText(currentMovie->chatPath);
    snippet->setText(linkSnippet(*currentMovie));
    // Puts the cursor at the start so the line edit shows the snippet's beginning, not its end.
    snippet->setCursorPosition(0);
}

void copySnippet(QLineEdit *snippet)
{
    snippet->selectAll();
    QApplication::clipboard()->setText(snippet->text());
}

void wireClosingPage(QDialog *window, QLabel *link, QLineEdit *snippet, QAbstractButton *copyButton)
{
    // Plain text, so an address holding markup characters is shown as typed.
    link->setTextFormat(Qt::PlainText);
    onClick(link, [link] {
        if (!link->text().isEmpty())
            shellOpen(link->text());
    });
    copyButton->setIcon(window->style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    QObject::connect(copyButton, &QAbstractButton::clicked, window, [snippet] { copySnippet(snippet); });
}

void styleHeaders(QDialog *window, artwork::Picture picture)
{
    window->setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                           Qt::WindowCloseButtonHint);
    window->setFixedSize(447, 289);
    if (QScreen *screen = QGuiApplication::primaryScreen())
        window->move(screen->availableGeometry().center() - window->rect().center());
    // Headers 1 to 3, one per page; a page without a band or icon is skipped.
    for (int n = 1; n <= 3; ++n) {
        if (auto *band = window->findChild<QFrame *>(QStringLiteral("headerBand%1").arg(n))) {
            band->setAutoFillBackground(true);
            QPalette p = band->palette();
            p.setColor(QPalette::Window, Qt::white);
            band->setPalette(p);
        }
        if (auto *icon = window->findChild<QLabel *>(QStringLiteral("stepIcon%1").arg(n)))
            icon->setPixmap(artwork::toolbarIcon(picture).pixmap(48, 48));
    }
}

} // namespace wizard

TsetupWin::TsetupWin(TwMain *main) : ui(std::make_unique<Ui::TsetupWin>()), mainWindow(main)
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("setupWin"));
    wizard::styleHeaders(this, artwork::Picture::NewChat);
    wizard::wireClosingPage(this, ui->Label14, ui->RzEdit1, ui->SpeedButton1);
    wizard::onClick(ui->Label22, [this] { Label22Click(); });
    // The note shows its first two lines.
    ui->Label22->setFixedHeight(2 * ui->Label22->fontMetrics().lineSpacing());

    // textEdited fires only on the user's edits, not on the setText in execute, so Button4 stays
    // disabled until the user types.
    connect(ui->ewww, &QLineEdit::textEdited, this, &TsetupWin::ewwwChange);
    connect(ui->Button4, &QPushButton::clicked, this, &TsetupWin::Button4Click);
    connect(ui->Button13, &QPushButton::clicked, this, &TsetupWin::Button13Click);
    connect(ui->RzBitBtn1, &QPushButton::clicked, this, &TsetupWin::RzBitBtn1Click);
    connect(ui->Button3, &QPushButton::clicked, this, [this] { showPage(1); });
    connect(ui->Button5, &QPushButton::clicked, this, [this] { showPage(3); });
    // Button14 cancels exactly like Button13.
    connect(ui->Button14, &QPushButton::clicked, this, &TsetupWin::Button13Click);
    connect(ui->Button6, &QPushButton::clicked, this, [this] { showPage(2); });
    connect(ui->Button7, &QPushButton::clicked, this, &TsetupWin::Button7Click);
    setupWin = this;
}

TsetupWin::~TsetupWin()
{
    if (setupWin == this)
        setupWin = nullptr;
}

void TsetupWin::execute()
{
    showPage(1);
    ui->Label14->clear();
    ui->RzEdit1->clear();
    ui->ewww->setText(QStringLiteral("http://"));
    ui->Button4->setEnabled(false);
    modal::exec(this);
}

int TsetupWin::currentPage() const
{
    // The page control counts from 0 and the wizard from 1.
    return ui->PageControl1->currentIndex() + 1;
}

void TsetupWin::showPage(int page)
{
    ui->PageControl1->setCurrentIndex(page - 1);
    // Page 1's default is Button4, page 2's is RzBitBtn1, and any later page's is Button7.
    QPushButton *def = page == 1 ? ui->Button4 : page == 2 ? ui->RzBitBtn1 : ui->Button7;
    def->setDefault(true);
    if (page == 1)
        ui->ewww->setFocus();
    else
        def->setFocus();
}

void TsetupWin::ewwwChange()
{
    ui->Button4->setEnabled(true);
}

void TsetupWin::Button4Click()
{
    runCommand([this] {
        if (currentMovie && currentMovie->saveAs()) {
            const QString U = addSlash(ui->ewww->text());
            currentMovie->setChatPath(U + currentMovie->baseName + QStringLiteral(".html"));
            currentMovie->setPhpPath(U + currentMovie->baseName + QStringLiteral(".php"));
            currentMovie->siteFolderUrl = U;
            wizard::fillClosingPage(ui->Label14, ui->RzEdit1);
            // The chat file, the page and the script carry the new addresses.
            currentMovie->saveChat();
        }
    });
    // The wizard moves to page 2 whether or not the save went through.
    showPage(2);
}

void TsetupWin::RzBitBtn1Click()
{
    runCommand([] {
        if (!currentMovie)
            return;
        // Saves first when the chat was never saved or has unsaved changes;
        // nothing to upload when the user declines.
        if (const std::optional<QStringList> files = currentMovie->getFileList())
            startUpload(*files);
    });
    showPage(3);
}

void TsetupWin::Button7Click()
{
    if (winNewOpen)
        winNewOpen->close();
    // The dialog is accepted before the operator page is shown.
    accept();
    runCommand([this] { mainWindow->showAdminPage(); });
}

void TsetupWin::Label22Click()
{
    // As its text says: the wizard is complete and the chat opens for editing.
    if (winNewOpen)
        winNewOpen->close();
    accept();
    mainWindow->xddgfdfdgClick();
}

void TsetupWin::Button13Click()
{
    // Cancel closes the open chat as well as the wizard.
    if (currentMovie)
        currentMovie->closeDocument();
    QDialog::reject();
}

void TsetupWin::reject()
{
    // The close box and Escape cancel like "Cancel" while there is one; on the
    // last page the chat is saved and set up, so they only close.
    if (currentPage() < 3)
        Button13Click();
    else
        QDialog::reject();
}
