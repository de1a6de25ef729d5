#include "previewWindow.h"

#include "chatDesign.h"
#include "deskLink.h"
#include "paths.h"
#include "programFolder.h"
#include "publish.h"
#include "ui_previewWindow.h"
#include "webView.h"

#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QShortcut>
#include <QShowEvent>

namespace {
QPointer<PreviewWindow> thePreview;

// A copy for the preview replaces an older one of the same name, so the
// preview always shows the pictures and sound the design uses now. Only the
// temporary folder is treated so (a name with a folder in it is left to the
// publishing, which refuses it); the user's folders keep their files.
void clearOldCopy(const QString &source, const QString &name)
{
    if (source.isEmpty() || !isPlainFileName(name))
        return;
    const QString target = tempDir + name;
    const QFileInfo t(target);
    if (!t.exists())
        return;
    const QFileInfo s(source);
    if (s.exists() && s.canonicalFilePath() == t.canonicalFilePath())
        return;
    QFile::remove(target);
}
} // namespace

PreviewWindow::PreviewWindow(QWidget *owner) : QWidget(owner, Qt::Window), ui(std::make_unique<Ui::PreviewWindow>())
{
    ui->setupUi(this);
    browser = ui->browser;
    browser->usePreviewProfile();
    setMinimumSize(minimumWidth, minimumHeight);
    // Esc and Ctrl+W close it, also while the page has the keyboard.
    for (const QKeySequence &keys : {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)})
        new QShortcut(keys, this, this, &QWidget::close, Qt::WindowShortcut);
    connect(&DeskLink::program(), &DeskLink::signedIn, this, [this](const QString &key) {
        if (script.isEmpty() || DeskLink::program().script() != script)
            return;
        browser->setSession(script, key);
        if (isVisible() && !shown.isEmpty())
            browser->openFile(shown);
    });
}

PreviewWindow::~PreviewWindow() = default;

void PreviewWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The minimum counts the frame; the client area may be that much smaller.
    const QSize frame = frameGeometry().size() - geometry().size();
    setMinimumSize(std::max(0, minimumWidth - frame.width()), std::max(0, minimumHeight - frame.height()));
    if (!centred) {
        centred = true;
        if (QWidget *main = parentWidget())
            move(main->frameGeometry().center() - QPoint(frameGeometry().width() / 2, frameGeometry().height() / 2));
    }
}

PreviewWindow *previewWindow()
{
    return thePreview;
}

void showPreview(const QString &path, int width, int height)
{
    if (!thePreview)
        thePreview = new PreviewWindow(nullptr);
    thePreview->browser->openFile(path);
    thePreview->resize(width + previewWindowMargin.width(), height + previewWindowMargin.height());
    thePreview->show();
    thePreview->raise();
    thePreview->activateWindow();
}

void previewChat(ChatDesign &design, QWidget *owner)
{
    const QString base = QStringLiteral("temp");
    for (const PublishedFile &f : publishedFiles(design, base))
        if (f.kind == PublishedFile::Kind::DesignFile)
            clearOldCopy(f.source, f.name);
    publishFiles(design, tempDir, base, true);
    if (!thePreview)
        thePreview = new PreviewWindow(owner);
    const QString page = makeOutputPath(tempDir, base, QStringLiteral(".html"));
    thePreview->useScript(scriptAddress(design), page, design.operatorUser, design.operatorPassword);
    showPreview(page, design.width() + previewMargin.width(), design.height() + previewMargin.height());
}

void PreviewWindow::useScript(const QString &address, const QString &page, const QString &user, const QString &pass)
{
    script = address;
    shown = page;
    if (!address.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) &&
        !address.startsWith(QLatin1String("https://"), Qt::CaseInsensitive))
        return;
    DeskLink &link = DeskLink::program();
    if (link.script() == address && link.isSignedIn()) {
        browser->setSession(address, link.key());
        return;
    }
    // Signed in a moment later, the page is shown again with the session.
    if (link.script() != address || !link.busy())
        link.signIn(address, user, pass);
}
