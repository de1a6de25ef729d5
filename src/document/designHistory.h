#pragma once

#include <QObject>
#include <QString>

#include <memory>

class ChatDesign;
class Component;
class QUndoStack;

// The steps of the design the user can take back and do again.
//
// Every edit the user makes (adding, deleting, moving, resizing, a property
// panel change, a picture or sound chosen) runs inside a DesignStep. The step
// notes the design when it begins; when it ends, the fields that differ become
// one entry on the undo stack. Undo puts back exactly those fields, so the chat
// file after an undo is byte for byte the one before the step, and redo brings
// back the one after it. Nothing of this is written into the chat file.
//
// A run of changes to one text field (typing) makes one step for as long as the
// field keeps the focus. The stack's clean point is the last save: undoing back
// to it clears the document's modified mark. New and Open clear the stack.
//
// Each design has its history (ChatDesign::history()); a new or opened chat
// starts with an empty one.
class DesignHistory : public QObject
{
    Q_OBJECT
public:
    explicit DesignHistory(ChatDesign &design);
    ~DesignHistory() override;

    QUndoStack *stack() const { return undoStack; }

    // Forgets every step: the design as it is now is the starting point.
    void clear();
    // The chat was saved: this is the clean point.
    void markSaved();
    void undo();
    void redo();

    // A mouse gesture on the canvas (drag, resize) is one step from the press
    // to the release; a gesture left open is closed by the next step.
    void beginGesture(const QString &text);
    void endGesture();

    // Ends the current typing run: the next change of that field is a step of its own.
    void closeRun();

private:
    friend class DesignStep;
    friend class DesignCommand;
    ChatDesign &design;
    // Steps that began and have not ended; only the outermost one records.
    int depth = 0;
    // The step held open by a mouse gesture, if any.
    class DesignStep *gesture = nullptr;
    bool restoringNow = false;
    // The field of the last typing step while it keeps the focus.
    QString openRun;
    QUndoStack *undoStack = nullptr;

    // Changes that reached the design outside any step (the setup windows
    // set the web paths) make the last save unreachable by undo.
    void noteOutsideChanges();
};

// One step of the user's on a design: construct it before the edit, let it go
// out of scope after. runKey names a text field whose consecutive changes
// merge into one step.
class DesignStep
{
public:
    DesignStep(ChatDesign &design, const QString &text, const QString &runKey = QString());
    ~DesignStep();
    DesignStep(const DesignStep &) = delete;
    DesignStep &operator=(const DesignStep &) = delete;

private:
    friend class DesignHistory;
    struct Snapshot;
    std::unique_ptr<Snapshot> before;
    DesignHistory &history;
    QString text;
    QString runKey;
    bool recording = false;
    void finish();
};
