#pragma once

#include <QDialog>
#include <QString>

#include <array>
#include <functional>

class ChatHost;
class ChatDesign;
class QAbstractButton;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
namespace artwork {
enum class Drawing;
}

// What the two wizards that lead a chat onto the site (setup and save) have
// in common: their look and their closing page.

// The link that site pages carry to open the chat: the chat's page address
// around the chat button picture in the chat's web folder. Values are
// HTML-escaped, so plain addresses come out exactly as typed.
QString linkSnippet(const ChatDesign &design);

namespace wizard {
// Runs an action when the label is clicked.
void onClick(QLabel *label, std::function<void()> run);
// The closing page shared by both wizards: the chat address as a link and
// the link snippet with its copy button.
void fillClosingPage(QLabel *link, QLineEdit *snippet, const ChatDesign *design);
void wireClosingPage(QDialog *window, QLabel *link, QLineEdit *snippet, QAbstractButton *copyButton);
void copySnippet(QLineEdit *snippet);
// The look both wizards share: fixed size, centred, a white header band with
// the step's picture on each page.
void styleHeaders(QDialog *window, artwork::Drawing picture);
} // namespace wizard

// The three pages both wizards walk through: page 1 is the wizard's own, page
// 2 offers the upload ("FTP and Select Folder"), page 3 ends with the chat's
// address as a link and the link snippet with its copy button. Pages are
// numbered from 1; each has a default button that takes the focus. The
// wizard opens centred over the main window.
//
// The last page says what is true of the site: "complete" only once the
// upload put every file up and the chat's script answered at its address
// (then it names the operators' desk there, with "Open in my browser");
// before that, what is left, with "Upload now" to do it.
class ChatWizard : public QDialog
{
    Q_OBJECT
public:
    using QDialog::QDialog;

    void showPage(int page);
    int currentPage() const;
    // "FTP and Select Folder": the chat's files to the server manager, then the last page.
    void uploadAndGoOn();

    // Where the chat stands on the site, as the last page says it.
    enum class SiteState { NotUploaded, Uploading, Incomplete, NoAnswer, Complete };
    SiteState siteState() const { return state; }
    // The last page's line about it and its button ("Upload now" or "Open in my browser").
    QLabel *siteStateLabel() const { return stateLine; }
    QPushButton *siteActionButton() const { return stateButton; }
    // What the wizard grows by, beyond its form, for that line.
    static constexpr int siteLineRoom = 56;

protected:
    // Each opening comes up over the main window (or mid-screen without one).
    void showEvent(QShowEvent *event) override;
    // The controls both wizards' forms have.
    struct Form
    {
        QStackedWidget *pages = nullptr;
        std::array<QPushButton *, 3> defaults{}; // the default button of each page
        QWidget *firstFocus = nullptr;           // takes the focus on page 1 instead of its default button
        QAbstractButton *back2 = nullptr, *next2 = nullptr, *back3 = nullptr, *upload = nullptr;
        QLabel *link = nullptr;
        QLineEdit *snippet = nullptr;
        QAbstractButton *copy = nullptr;
        // The main window with the open chat.
        ChatHost *host = nullptr;
    };
    // Gives the window the wizards' look and wires the buttons they share.
    void setUpPages(const Form &form, artwork::Drawing picture);
    // The chat's address and link snippet on the last page.
    void fillClosingPage();
    void clearClosingPage();

private:
    Form form;
    SiteState state = SiteState::NotUploaded;
    QLabel *subtitle = nullptr; // the last page's header line
    QLabel *stateLine = nullptr;
    QPushButton *stateButton = nullptr;
    // The wizard's upload ends; what is true of the site is shown.
    void uploaded(const struct UploadOutcome &outcome);
    void showSiteState(SiteState now, const QString &text);
    // The operators' desk of the open chat: its script's address with "?desk".
    QString deskAddress() const;
    // Puts the line about the site below the last page's own lines.
    void placeSiteLine();
    // Where the form's bottom buttons begin.
    static constexpr int bottomButtonsFrom = 240;
};
