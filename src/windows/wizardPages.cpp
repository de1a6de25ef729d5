/*
 * Holds the parts the setup and save wizards share: the chat's link snippet, clickable labels, the
 * closing page's link and copy button, and the fixed-size window look with white header bands.
 * ChatWizard::setUpPages must run before the wizard is used, because it creates the line and
 * button on the site's state that showSiteState writes to. uploadAndGoOn starts an upload and
 * moves to page 3. The upload's callback reaches uploaded, which turns the outcome into a
 * SiteState and its text through showSiteState. The state button either starts another upload or
 * opens the operators' desk.
 */
#include "wizardPages.h"

#include "chatHost.h"

#include "artwork.h"
#include "chatDesign.h"
#include "commands.h"
#include "deskLink.h"
#include "dialogs.h"
#include "programFolder.h"
#include "upload/uploadWindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QStackedWidget>
#include <QStyle>

#include <algorithm>

QString linkSnippet(const ChatDesign &design)
{
    // "chat_button.jpg" is appended directly to siteFolderUrl, so that folder address must end
    // with its separator. An address containing "&" is written as "&amp;" and reads back unchanged
    // in a browser.
    return QStringLiteral("<a href=\"%1\"><img alt=\"RivuVivo\" src=\"%2chat_button.jpg\"></a>")
        .arg(design.chatPageUrl.toHtmlEscaped(), design.siteFolderUrl.toHtmlEscaped());
}

namespace wizard {

namespace {
// Runs an action when a label is clicked.
class LabelClick : public QObject
{
public:
    // Parented to the label, the filter is deleted along with it.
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
        // The event is still passed on, so the label handles the click as usual.
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> run;
};
} // namespace

void onClick(QLabel *label, std::function<void()> run)
{
    // Ownership passes to the label through the filter's parent.
    new LabelClick(label, std::move(run));
}

void fillClosingPage(QLabel *link, QLineEdit *snippet, const ChatDesign *design)
{
    // Without a design, the fields keep whatever they held before.
    if (!design)
        return;
    link->setText(design->chatPageUrl);
    snippet->setText(linkSnippet(*design));
    // Shows the start of a snippet too long for the field.
    snippet->setCursorPosition(0);
}

void copySnippet(QLineEdit *snippet)
{
    // Selecting the text shows the user what went to the clipboard.
    snippet->selectAll();
    QApplication::clipboard()->setText(snippet->text());
}

void wireClosingPage(QDialog *window, QLabel *link, QLineEdit *snippet, QAbstractButton *copyButton)
{
    // The address is shown literally, never read as rich text.
    link->setTextFormat(Qt::PlainText);
    onClick(link, [link] {
        // A cleared closing page opens nothing.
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
    // setUpPages later grows the height by siteLineRoom: 289 + 56 = 345.
    window->setFixedSize(447, 289);
    if (QScreen *screen = QGuiApplication::primaryScreen())
        window->move(screen->availableGeometry().center() - window->rect().center());
    for (int n = 1; n <= 3; ++n) {
        // Pages 1 to 3 use headerBand1..3 and stepIcon1..3; a name the form lacks is skipped.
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

    // Room for the last page's line about the site: the wizard grows by it,
    // and every page's buttons at the bottom move down with it.
    setFixedSize(width(), height() + siteLineRoom);
    for (int i = 0; i < form.pages->count(); ++i)
        for (QWidget *w : form.pages->widget(i)->findChildren<QPushButton *>(Qt::FindDirectChildrenOnly))
            if (w->y() >= bottomButtonsFrom)
                w->move(w->x(), w->y() + siteLineRoom);
    form.pages->resize(form.pages->width(), form.pages->height() + siteLineRoom);
    // Index 2 is page 3, the closing page.
    QWidget *last = form.pages->widget(2);
    // May be null; showSiteState checks for that.
    subtitle = last->findChild<QLabel *>(QStringLiteral("stepSubtitle3"));
    stateLine = new QLabel(last);
    stateLine->setObjectName(QStringLiteral("siteStateLabel"));
    stateLine->setWordWrap(true);
    stateLine->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    stateLine->setTextInteractionFlags(Qt::TextSelectableByMouse);
    stateButton = new QPushButton(last);
    stateButton->setObjectName(QStringLiteral("siteActionButton"));
    connect(stateButton, &QPushButton::clicked, this, [this] {
        // Once complete, the button opens the desk; in every other state it uploads again.
        if (state == SiteState::Complete)
            shellOpen(deskAddress());
        else
            uploadAndGoOn();
    });
    placeSiteLine();
    showSiteState(
        SiteState::NotUploaded,
        QStringLiteral("Upload them to the folder your address points to: until then visitors and the desk find "
                       "nothing there."));
}

QString ChatWizard::deskAddress() const
{
    const ChatDesign *design = form.host ? form.host->design() : nullptr;
    // Empty when there is no host or no open design; otherwise it is the script's address followed
    // by "?desk".
    return design ? scriptAddress(*design) + QStringLiteral("?desk") : QString();
}

void ChatWizard::showSiteState(SiteState now, const QString &text)
{
    state = now;
    if (subtitle) {
        switch (now) {
        case SiteState::Complete:
            subtitle->setText(QStringLiteral("Your RivuVivo setup is now complete. "));
            break;
        case SiteState::Uploading:
            subtitle->setText(QStringLiteral("Waiting for your files to go up to your site."));
            break;
        case SiteState::NotUploaded:
        case SiteState::Incomplete:
            subtitle->setText(QStringLiteral("Your chat's files are not on your site yet."));
            break;
        case SiteState::NoAnswer:
            subtitle->setText(QStringLiteral("Your chat does not answer on your site yet."));
            break;
        }
    }
    stateLine->setText(text);
    stateButton->setText(now == SiteState::Complete ? QStringLiteral("Open in my browser")
                                                    : QStringLiteral("Upload now"));
    // Disabled while uploading, so the button cannot start a second upload before the first
    // reports.
    stateButton->setEnabled(now != SiteState::Uploading);
}

void ChatWizard::uploaded(const UploadOutcome &outcome)
{
    // The cases are checked in order. After complete(), nothing sent gives NotUploaded, some sent
    // gives Incomplete ("3 of 5 files…"), and every file sent while complete() is still false
    // gives NoAnswer.
    if (outcome.complete()) {
        showSiteState(SiteState::Complete, QStringLiteral("Operators answer visitors at %1").arg(deskAddress()));
    } else if (outcome.total == 0 || outcome.sent == 0) {
        showSiteState(SiteState::NotUploaded,
                      QStringLiteral("Nothing was uploaded. Upload the files to the folder your address points to."));
    } else if (outcome.sent < outcome.total) {
        showSiteState(SiteState::Incomplete, QStringLiteral("%1 of %2 files went to the folder %3 on %4.")
                                                 .arg(outcome.sent)
                                                 .arg(outcome.total)
                                                 .arg(outcome.folder, outcome.host));
    } else {
        showSiteState(SiteState::NoAnswer,
                      QStringLiteral("The files went to the folder %1 on %2, but nothing answers at %3: it may not "
                                     "be the folder your address points to.")
                          .arg(outcome.folder, outcome.host, outcome.scriptAddress));
    }
    // Back in front once the upload's windows are done.
    raise();
    // The upload's own windows may have taken the focus.
    activateWindow();
}

void ChatWizard::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    QWidget *owner = dialogs::owner();
    // With no visible owner, the wizard stays where styleHeaders placed it, in the middle of the
    // primary screen.
    if (owner && owner != this && owner->isVisible())
        move(owner->frameGeometry().center() - QPoint(frameGeometry().width() / 2, frameGeometry().height() / 2));
}

int ChatWizard::currentPage() const
{
    // The stack counts from 0, but pages are numbered from 1.
    return form.pages->currentIndex() + 1;
}

void ChatWizard::placeSiteLine()
{
    // Below the lowest of the page's own lines (a note may have grown since the form was made).
    QWidget *last = form.pages->widget(2);
    int bottom = 0;
    // Push buttons and hidden widgets do not count, so the line starts below the lowest visible
    // text or field.
    for (QWidget *w : last->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (w != stateLine && w != stateButton && !qobject_cast<QPushButton *>(w) && !w->isHidden())
            bottom = std::max(bottom, w->geometry().bottom());
    // The button stands at the left of the page's bottom row, the line above it.
    int buttonsTop = last->height();
    for (QPushButton *b : last->findChildren<QPushButton *>(Qt::FindDirectChildrenOnly))
        if (b != stateButton)
            buttonsTop = std::min(buttonsTop, b->y());
    stateButton->setGeometry(16, buttonsTop, 125, 25);
    // For a lowest line ending at y 200 and buttons at y 296, the line runs from y 208 and is 296
    // − 6 − 208 = 82 high. It is never less than 16 high.
    stateLine->setGeometry(16, bottom + 8, 415, std::max(16, buttonsTop - 6 - (bottom + 8)));
}

void ChatWizard::showPage(int page)
{
    if (page == 3)
        placeSiteLine();
    form.pages->setCurrentIndex(page - 1);
    // page must be 1 to 3 to index defaults.
    QPushButton *def = form.defaults[size_t(page - 1)];
    def->setDefault(true);
    if (page == 1 && form.firstFocus)
        form.firstFocus->setFocus();
    else
        def->setFocus();
}

void ChatWizard::uploadAndGoOn()
{
    showSiteState(SiteState::Uploading,
                  QStringLiteral("Choose the folder in the Remote Server window, then click Upload Files Here."));
    // The upload may report after the wizard is gone; the QPointer then makes the callback do
    // nothing.
    QPointer<ChatWizard> self(this);
    uploadChat(form.host ? form.host->design() : nullptr, [self](const UploadOutcome &outcome) {
        if (self)
            self->uploaded(outcome);
    });
    // Page 3 is shown after the state is set, so its line already says the upload is under way.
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
    // Returns the page to the state setUpPages leaves it in.
    showSiteState(
        SiteState::NotUploaded,
        QStringLiteral("Upload them to the folder your address points to: until then visitors and the desk find "
                       "nothing there."));
}
