/*
 * Builds the note shown under a save-password check box and keeps it current. addKeychainNote
 * creates a word-wrapped label in the box's parent widget, finds the layout that holds the box,
 * and places the label after it. A FollowsShowing object, owned by the label, resets the text and
 * the visibility each time the top-level window shows and each time the box toggles. The text
 * therefore tracks whether the keychain answers at that moment.
 */
#include "keychainNote.h"

#include "desktopKeychain.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>

#include <functional>

namespace {
// Shows the note, with the text of the moment, when the window shows.
class FollowsShowing : public QObject
{
public:
    // Owned by the note, so it is deleted with the label, and Qt then drops it from the window's
    // event filters.
    FollowsShowing(QLabel *note, QCheckBox *box) : QObject(note), note(note), box(box) {}
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Show)
            refresh();
        // The event is never consumed, so the window still shows normally.
        return false;
    }
    void refresh()
    {
        note->setText(keychainNoteText());
        note->setVisible(box->isChecked());
    }

private:
    QLabel *note;
    QCheckBox *box;
};
} // namespace

QString keychainNoteText()
{
    if (keychain::answering())
        return QStringLiteral("A saved password goes to your desktop's keychain. Your desktop may ask you to "
                              "unlock it, or to make one, the first time.");
    return QStringLiteral("No keychain answers on this desktop: a saved password is kept enciphered in this "
                          "program's settings file.");
}

QLabel *addKeychainNote(QCheckBox *savePassword)
{
    auto *note = new QLabel(savePassword->parentWidget());
    note->setObjectName(QStringLiteral("keychainNote"));
    note->setWordWrap(true);
    note->setStyleSheet(QStringLiteral("color: #505050;"));
    QLayout *layout = savePassword->parentWidget()->layout();
    // The layout that holds the box, however deep in the window's layouts.
    std::function<QLayout *(QLayout *)> holder = [&](QLayout *l) -> QLayout * {
        if (!l)
            return nullptr;
        // indexOf sees only direct items, so the layout returned holds the box itself rather than
        // merely containing it somewhere deeper.
        if (l->indexOf(savePassword) >= 0)
            return l;
        for (int i = 0; i < l->count(); ++i)
            if (QLayout *found = holder(l->itemAt(i)->layout()))
                return found;
        return nullptr;
    };
    QLayout *box = holder(layout);
    if (auto *grid = qobject_cast<QGridLayout *>(box)) {
        int row = 0, column = 0, rows = 0, columns = 0;
        grid->getItemPosition(grid->indexOf(savePassword), &row, &column, &rows, &columns);
        // Adds a new bottom row that starts in the box's column and spans to the last column. This
        // is the grid's last row, which is not always the row just below the box.
        grid->addWidget(note, grid->rowCount(), column, 1, grid->columnCount() - column);
    } else if (auto *line = qobject_cast<QBoxLayout *>(box)) {
        // In a box layout the note goes directly after the check box.
        line->insertWidget(line->indexOf(savePassword) + 1, note);
    }
    auto *follow = new FollowsShowing(note, savePassword);
    savePassword->window()->installEventFilter(follow);
    QObject::connect(savePassword, &QCheckBox::toggled, note, [follow] { follow->refresh(); });
    // Sets the first state at once instead of waiting for a show or a toggle.
    follow->refresh();
    return note;
}
