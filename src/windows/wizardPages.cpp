#include "wizardPages.h"

#include "chatHost.h"

#include "artwork.h"
#include "chatDesign.h"
#include "commands.h"
#include "dialogs.h"
#include "programFolder.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QStackedWidget>
#include <QStyle>

QString linkSnippet(const ChatDesign &design)
{
    return QStringLiteral("<a href=\"%1\"><img alt=\"RivuVivo\" src=\"%2chat_button.jpg\"></a>")
        .arg(design.chatPageUrl.toHtmlEscaped(), design.siteFolderUrl.toHtmlEscaped());
}

namespace wizard {

namespace {
// Runs an action when a label is clicked.
class LabelClick : public QObject
{
public:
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
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> run;
};
} // namespace

void onClick(QLabel *label, std::function<void()> run)
{
    new LabelClick(label, std::move(run));
}

void fillClosingPage(QLabel *link, QLineEdit *snippet, const ChatDesign *design)
{
    if (!design)
        return;
    link->setText(design->chatPageUrl);
    snippet->setText(linkSnippet(*design));
    snippet->setCursorPosition(0);
}

void copySnippet(QLineEdit *snippet)
{
    snippet->selectAll();
    QApplication::clipboard()->setText(snippet->text());
}

void wireClosingPage(QDialog *window, QLabel *link, QLineEdit *snippet, QAbstractButton *copyButton)
{
    link->setTextFormat(Qt::PlainText);
    onClick(link, [link] {
        if (!link->text().isEmpty())
            shellOpen(link->text());
    });
    copyButton->setIcon(window->style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    QObject::connect(copyButton, &QAbstractButton::clicked, window, [snippet] { copySnippet(snippet); });
}

void styleHeaders(QDialog *window, artwork::Drawing picture)
{
    window->setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                           Qt::WindowCloseButtonHint);
    window->setFixedSize(447, 289);
    if (QScreen *screen = QGuiApplication::primaryScreen())
        window->move(screen->availableGeometry().center() - window->rect().center());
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

void ChatWizard::setUpPages(const Form &f, artwork::Drawing picture)
{
    form = f;
    wizard::styleHeaders(this, picture);
    wizard::wireClosingPage(this, form.link, form.snippet, form.copy);
    connect(form.back2, &QAbstractButton::clicked, this, [this] { showPage(1); });
    connect(form.next2, &QAbstractButton::clicked, this, [this] { showPage(3); });
    connect(form.back3, &QAbstractButton::clicked, this, [this] { showPage(2); });
    connect(form.upload, &QAbstractButton::clicked, this, &ChatWizard::uploadAndGoOn);
}

void ChatWizard::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    QWidget *owner = dialogs::owner();
    if (owner && owner != this && owner->isVisible())
        move(owner->frameGeometry().center() - QPoint(frameGeometry().width() / 2, frameGeometry().height() / 2));
}

int ChatWizard::currentPage() const
{
    return form.pages->currentIndex() + 1;
}

void ChatWizard::showPage(int page)
{
    form.pages->setCurrentIndex(page - 1);
    QPushButton *def = form.defaults[size_t(page - 1)];
    def->setDefault(true);
    if (page == 1 && form.firstFocus)
        form.firstFocus->setFocus();
    else
        def->setFocus();
}

void ChatWizard::uploadAndGoOn()
{
    uploadChat(form.host ? form.host->design() : nullptr);
    showPage(3);
}

void ChatWizard::fillClosingPage()
{
    wizard::fillClosingPage(form.link, form.snippet, form.host ? form.host->design() : nullptr);
}

void ChatWizard::clearClosingPage()
{
    form.link->clear();
    form.snippet->clear();
}
