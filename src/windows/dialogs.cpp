/*
 * Sends every dialog through one path: each public helper fills a Request, and ask gives it to the
 * installed responder or, when none is set, to realDialog. realDialog shows the matching Qt dialog
 * over the owner window and fills a Reply, which the helper turns into its plain result. A Script,
 * while it lives, is that responder: it answers from a queue and records each request.
 */
#include "dialogs.h"

#include "programFolder.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

namespace dialogs {

namespace {
// Empty by default, so ask falls through to the real dialogs until setResponder installs one.
Responder responder;
// A QPointer turns null when the owner window is destroyed, so later dialogs open without a
// parent.
QPointer<QWidget> ownerWindow;

Reply realDialog(const Request &r)
{
    Reply reply;
    // An empty title falls back to productTitle(), so callers can leave the title at its default.
    QString title = r.title.isEmpty() ? productTitle() : r.title;
    switch (r.kind) {
    case Kind::Message: {
        // A plain message: the text and one OK button.
        QMessageBox box(QMessageBox::NoIcon, title, r.text, QMessageBox::Ok, ownerWindow);
        box.exec();
        break;
    }
    case Kind::Question: {
        auto buttons = QMessageBox::Yes | QMessageBox::No;
        if (r.withCancel)
            buttons |= QMessageBox::Cancel;
        auto b = QMessageBox::question(ownerWindow, title, r.text, buttons);
        // Any result other than Yes or No counts as Cancel here.
        reply.answer = b == QMessageBox::Yes ? Answer::Yes : b == QMessageBox::No ? Answer::No : Answer::Cancel;
        // Without a Cancel button the caller expects only Yes or No, so a dismissal is reported as
        // No.
        if (!r.withCancel && reply.answer == Answer::Cancel)
            reply.answer = Answer::No;
        break;
    }
    case Kind::OpenFile:
        reply.path = QFileDialog::getOpenFileName(ownerWindow, title, r.folder, qtFilter(r.filter));
        // An empty path is the only sign of cancelling the file dialogs give.
        reply.answer = reply.path.isEmpty() ? Answer::Cancel : Answer::Ok;
        break;
    case Kind::SaveFile: {
        // Example: folder "/home/out" and fileName "chat.html" start the dialog at
        // "/home/out/chat.html"; an empty folder leaves just the name.
        QString start = r.folder.isEmpty() ? r.fileName : QDir(r.folder).filePath(r.fileName);
        reply.path = QFileDialog::getSaveFileName(ownerWindow, title, start, qtFilter(r.filter));
        reply.answer = reply.path.isEmpty() ? Answer::Cancel : Answer::Ok;
        break;
    }
    case Kind::PickColor: {
        QColor c = QColorDialog::getColor(r.color, ownerWindow, title);
        reply.answer = c.isValid() ? Answer::Ok : Answer::Cancel;
        reply.color = c;
        break;
    }
    case Kind::Choice: {
        QMessageBox box(QMessageBox::Question, title, r.text, QMessageBox::NoButton, ownerWindow);
        QList<QAbstractButton *> added;
        for (const QString &b : r.buttons)
            added << box.addButton(b, QMessageBox::ActionRole);
        // The standard Cancel button is not kept in added, so when it is the clicked button,
        // indexOf gives -1 and the reply is Cancel.
        box.addButton(QMessageBox::Cancel);
        box.exec();
        reply.choice = int(added.indexOf(box.clickedButton()));
        reply.answer = reply.choice < 0 ? Answer::Cancel : Answer::Ok;
        break;
    }
    case Kind::PickFolder: {
        QFileDialog dialog(ownerWindow, title, r.folder);
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly, true);
        dialog.setFilter(dialog.filter() | QDir::Hidden);
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            reply.path = dialog.selectedFiles().constFirst();
        reply.answer = reply.path.isEmpty() ? Answer::Cancel : Answer::Ok;
        break;
    }
    case Kind::AskText: {
        bool ok = false;
        // AskText reuses fileName for the text offered and path for the text typed, as Request and
        // Reply have no fields of their own for them.
        reply.path = QInputDialog::getText(ownerWindow, title, r.text, QLineEdit::Normal, r.fileName, &ok);
        reply.answer = ok ? Answer::Ok : Answer::Cancel;
        break;
    }
    }
    return reply;
}

Reply ask(const Request &r)
{
    if (responder)
        return responder(r);
    return realDialog(r);
}
} // namespace

void setResponder(Responder r)
{
    responder = std::move(r);
}

Responder currentResponder()
{
    return responder;
}

void setOwner(QWidget *w)
{
    ownerWindow = w;
}

QWidget *owner()
{
    return ownerWindow;
}

void message(const QString &text, const QString &title)
{
    Request r;
    r.kind = Kind::Message;
    r.text = text;
    r.title = title;
    ask(r);
}

Answer question(const QString &text, bool withCancel, const QString &title)
{
    Request r;
    r.kind = Kind::Question;
    r.text = text;
    r.title = title;
    r.withCancel = withCancel;
    return ask(r).answer;
}

QString openFileName(const QString &title, const QString &folder, const QString &filter)
{
    Request r;
    r.kind = Kind::OpenFile;
    r.title = title;
    r.folder = folder;
    r.filter = filter;
    Reply reply = ask(r);
    // Only Cancel empties the result; a scripted Ok, Yes or No passes the path through.
    return reply.answer == Answer::Cancel ? QString() : reply.path;
}

QString saveFileName(const QString &title, const QString &folder, const QString &fileName, const QString &filter)
{
    Request r;
    r.kind = Kind::SaveFile;
    r.title = title;
    r.folder = folder;
    r.fileName = fileName;
    r.filter = filter;
    Reply reply = ask(r);
    return reply.answer == Answer::Cancel ? QString() : reply.path;
}

bool pickColor(QColor &color, const QString &title)
{
    Request r;
    r.kind = Kind::PickColor;
    r.title = title;
    r.color = color;
    Reply reply = ask(r);
    // On dismissal color keeps its old value; a reply marked Ok with an invalid colour also counts
    // as dismissed.
    if (reply.answer == Answer::Cancel || !reply.color.isValid())
        return false;
    color = reply.color;
    return true;
}

int choose(const QString &title, const QString &text, const QStringList &buttons)
{
    Request r;
    r.kind = Kind::Choice;
    r.title = title;
    r.text = text;
    r.buttons = buttons;
    Reply reply = ask(r);
    return reply.answer == Answer::Cancel ? -1 : reply.choice;
}

QString pickFolder(const QString &title, const QString &folder)
{
    Request r;
    r.kind = Kind::PickFolder;
    r.title = title;
    r.folder = folder;
    const Reply reply = ask(r);
    // Unlike the file helpers, only Ok keeps the path, so a scripted Yes or No gives an empty
    // result.
    return reply.answer == Answer::Ok ? reply.path : QString();
}

QString askText(const QString &title, const QString &label, const QString &text)
{
    Request r;
    r.kind = Kind::AskText;
    r.title = title;
    r.text = label;
    r.fileName = text;
    const Reply reply = ask(r);
    return reply.answer == Answer::Ok ? reply.path : QString();
}

QString qtFilter(const QString &filter)
{
    // Parts alternate description and patterns. Example: "Pictures|*.png;*.jpg|All|*.*" gives
    // "Pictures (*.png *.jpg);;All (*.*)".
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    // The test i + 1 < size drops a trailing description with no patterns; an empty filter splits
    // into one part and yields an empty string.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts.at(i + 1);
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        out << QStringLiteral("%1 (%2)").arg(parts.at(i), patterns);
    }
    return out.join(QLatin1String(";;"));
}

// previous is taken before setResponder replaces it, so the destructor puts back whatever was
// installed, another Script's responder included.
Script::Script() : previous(currentResponder())
{
    // The lambda captures this, so it is valid only while the Script lives; the destructor removes
    // it.
    setResponder([this](const Request &r) {
        seen.push_back(r);
        // Messages never use up a queued reply, so a script queues replies only for the other
        // requests; with the queue empty, these get Cancel.
        if (replies.empty() || r.kind == Kind::Message) {
            Reply none;
            none.answer = r.kind == Kind::Message ? Answer::Ok : Answer::Cancel;
            return none;
        }
        Reply reply = replies.front();
        replies.pop_front();
        return reply;
    });
}

Script::~Script()
{
    setResponder(previous);
}

Script &Script::answer(Answer a)
{
    Reply r;
    r.answer = a;
    replies.push_back(r);
    return *this;
}

Script &Script::path(const QString &p)
{
    Reply r;
    r.answer = Answer::Ok;
    r.path = p;
    replies.push_back(r);
    return *this;
}

Script &Script::color(const QColor &c)
{
    Reply r;
    r.answer = Answer::Ok;
    r.color = c;
    replies.push_back(r);
    return *this;
}

Script &Script::choice(int index)
{
    Reply r;
    r.answer = Answer::Ok;
    r.choice = index;
    replies.push_back(r);
    return *this;
}

QStringList Script::messages() const
{
    QStringList out;
    for (const Request &r : seen)
        if (r.kind == Kind::Message)
            out << r.text;
    return out;
}

} // namespace dialogs
