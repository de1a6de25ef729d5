#pragma once

#include <QColor>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>

class QWidget;

// Every message box, question and file or colour dialog of the program
// goes through here. Tests install a responder that answers from a script, so
// no test ever waits on a real modal dialog.
namespace dialogs {

enum class Kind { Message, Question, OpenFile, SaveFile, PickColor, Choice, PickFolder, AskText };
enum class Answer { Ok, Yes, No, Cancel };

struct Request
{
    Kind kind = Kind::Message;
    QString title;
    QString text;        // message or question text
    QString folder;      // start folder of a file dialog
    QString fileName;    // proposed file name of a save dialog; the text offered by AskText
    QString filter;      // "Description|*.ext|Other|*.x" as the program writes it
    QStringList buttons; // choices of a Choice request
    bool withCancel = false;
    QColor color;
};

struct Reply
{
    Answer answer = Answer::Ok; // Question: Yes/No/Cancel; file, colour, choice: Cancel = dismissed
    QString path;               // OpenFile, SaveFile, PickFolder; the text typed for AskText
    QColor color;               // PickColor
    int choice = -1;            // Choice: index into buttons
};

using Responder = std::function<Reply(const Request &)>;

// Installs a responder in place of the real dialogs; an empty one restores them.
void setResponder(Responder responder);
// The responder now installed (empty: the real dialogs).
Responder currentResponder();
// The window that owns the real dialogs (the main window, once it exists);
// the program's other windows are centred on it too.
void setOwner(QWidget *owner);
QWidget *owner();

// A message box with one OK button.
void message(const QString &text, const QString &title = QString());
// A Yes/No or Yes/No/Cancel question.
Answer question(const QString &text, bool withCancel, const QString &title = QString());
// File dialogs; an empty result means the user cancelled.
QString openFileName(const QString &title, const QString &folder, const QString &filter);
QString saveFileName(const QString &title, const QString &folder, const QString &fileName, const QString &filter);
// The colour picker; false when dismissed.
bool pickColor(QColor &color, const QString &title = QString());
// One of several buttons; -1 when dismissed.
int choose(const QString &title, const QString &text, const QStringList &buttons);
// A folder dialog in which folders can be made and removed and hidden ones
// are shown; an empty result means the user cancelled.
QString pickFolder(const QString &title, const QString &folder);
// One line of text the user types; empty text when cancelled. A test's
// Script answers it with path().
QString askText(const QString &title, const QString &label, const QString &text);

// Turns "Desc|*.a;*.b|Other|*.c" into Qt's "Desc (*.a *.b);;Other (*.c)".
QString qtFilter(const QString &filter);

// A responder for tests: answers from a queue and keeps every request it saw.
// A request with nothing queued is recorded and answered with Cancel (a
// question) or OK (a message), so a test sees it and never blocks. The
// responder installed before it comes back when it ends.
class Script
{
public:
    Script();
    ~Script();
    Script &answer(Answer a);
    Script &path(const QString &p);
    Script &color(const QColor &c);
    Script &choice(int index);
    std::vector<Request> seen;
    QStringList messages() const;
    int pending() const { return int(replies.size()); }

private:
    std::deque<Reply> replies;
    Responder previous;
};

} // namespace dialogs
