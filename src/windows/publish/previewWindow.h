#pragma once

#include <QSize>
#include <QWidget>

#include <memory>

namespace Ui {
class PreviewWindow;
}
class ChatDesign;
class WebView;

// The preview: the chat as a visitor's browser shows it, played from a
// throw-away copy of the published files in the program's temporary folder.
// One window, made at the first preview and reused by every later one; it is
// centred over the main window the first time it shows. Esc and Ctrl+W close it.
// Its page is a local file, which the chat's script answers only with an
// operator's session: the program signs in (publish/deskLink.h) and its
// browser puts the session on the page's requests; a page shown before the
// session came is shown again with it.
class PreviewWindow : public QWidget
{
    Q_OBJECT
public:
    explicit PreviewWindow(QWidget *owner = nullptr);
    ~PreviewWindow() override;

    std::unique_ptr<Ui::PreviewWindow> ui;
    WebView *browser = nullptr;

    // The smallest window, frame included.
    static constexpr int minimumWidth = 400;
    static constexpr int minimumHeight = 200;

    // The chat's script at address (signed in as user with pass when the
    // program is not yet) for page, the preview's page of that chat.
    void useScript(const QString &address, const QString &page, const QString &user, const QString &pass);

protected:
    void showEvent(QShowEvent *event) override;

private:
    bool centred = false;
    QString script; // the chat's script the page shown talks to
    QString shown;  // the page shown
};

// Opens the page at path in the preview window (made on first use) with a
// client area of width + 80 by height + 55 pixels (the page's own margins
// and the browser's), and brings it to the front.
void showPreview(const QString &path, int width, int height);
inline constexpr QSize previewWindowMargin{80, 55};
// The room the preview page gives the chat around it (its margins and the
// chat movie's status strip).
inline constexpr QSize previewMargin{20, 35};
// Publishes the chat into the temporary folder under "temp" and shows that
// page in the preview window.
void previewChat(ChatDesign &design, QWidget *owner);
// The preview window, or none before the first preview.
PreviewWindow *previewWindow();
