// Undo and redo of design steps, as the user makes them: panels, keys, mouse
// and menus, with the Edit menu's entries and shortcuts.
#include "common/readFile.h"
#include "designHistory.h"
#include "designer/colorPicker.h"
#include "designerFixture.h"

#include <QAbstractItemView>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSpinBox>
#include <QUndoStack>

// Qt Test class whose private slots each run as one test case. The cases drive a designer window
// through its actions, panel controls, mouse drags and key clicks. They then check the chat
// design's components, the design history's QUndoStack, and the text and enabled state of the Undo
// and Redo actions. The helper chat() turns the design into UTF-8 bytes, so an undone edit can be
// proved to restore the exact earlier state. undoRestoresBytes runs once per row from its _data
// slot and hands each edit name to perform(), which makes that single user gesture.
class TestUndo : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls init before every test function and each of its data rows, and cleanup after
    // each. The counts the cases check, such as three components before any is added, assume the
    // state set up here.
    void init() { f.start(); }
    void cleanup() { f.stop(); }

    void editMenu();
    void undoRestoresBytes_data();
    void undoRestoresBytes();
    void typingIsOneStep();
    void panelFollowsUndoAndRedo();
    void fieldKeepsItsOwnUndo();
    void savePointClearsModified();
    void newAndOpenClearSteps();
    void addedComponentIsSelected_data();
    void addedComponentIsSelected();
    void pictureOverChatBoxStaysReachable();
    void longTextsShowTheirStart();

private:
    QAction *undo() const { return f.w->undoAction; }
    QAction *redo() const { return f.w->redoAction; }
    // The stack behind the design history; its count() tells the cases how many steps an edit
    // made.
    QUndoStack *stack() const { return f.movie()->history().stack(); }
    // Whole chat file text as bytes, so before and after states compare exactly and any stray
    // difference fails.
    QByteArray chat() const { return f.movie()->chatFileText().toUtf8(); }
    // Relies on the new label being appended as the last component; dynamic_cast yields null if
    // that component is not a Label.
    Label *addLabel()
    {
        f.w->ui->actionAddText->trigger();
        return dynamic_cast<Label *>(f.movie()->components.last());
    }
    void perform(const QString &edit);
    DesignerFixture f;
};

void TestUndo::editMenu()
{
    auto *menu = f.control<QMenu>("menuEdit");
    QVERIFY(menu);
    QCOMPARE(menu->title(), QStringLiteral("&Edit"));
    // QList::value gives a null pointer for a missing index, so a menu with fewer entries fails
    // the comparison instead of indexing out of range.
    QCOMPARE(menu->actions().value(0), undo());
    QCOMPARE(menu->actions().value(1), redo());
    QCOMPARE(undo()->shortcut(), QKeySequence(QKeySequence::Undo));
    // Redo carries two shortcuts; contains() checks each, so their order in the list does not
    // matter.
    QVERIFY(redo()->shortcuts().contains(QKeySequence(QStringLiteral("Ctrl+Y"))));
    QVERIFY(redo()->shortcuts().contains(QKeySequence(QStringLiteral("Ctrl+Shift+Z"))));
    // Nothing to undo in a new chat.
    QCOMPARE(undo()->text(), QStringLiteral("&Undo"));
    QVERIFY(!undo()->isEnabled());
    QVERIFY(!redo()->isEnabled());
    // Each entry names its step.
    Label *label = addLabel();
    QCOMPARE(undo()->text(), QStringLiteral("&Undo Add Text"));
    // Position before the drag, so the undo below can be checked to return exactly here.
    const QPoint at = DesignerFixture::viewOf(label)->pos();
    DesignerFixture::drag(label, QPoint(2, 2), QPoint(40, 40));
    const QPoint moved = DesignerFixture::viewOf(label)->pos();
    // Guards against a drag that moved nothing, which would let the undo check pass trivially.
    QVERIFY(moved != at);
    QCOMPARE(undo()->text(), QStringLiteral("&Undo Move"));
    undo()->trigger();
    QCOMPARE(DesignerFixture::viewOf(label)->pos(), at);
    // After one undo, Undo names the earlier step and Redo names the step just undone.
    QCOMPARE(undo()->text(), QStringLiteral("&Undo Add Text"));
    QCOMPARE(redo()->text(), QStringLiteral("&Redo Move"));
    // The keys reach the commands from the canvas.
    QVERIFY(QTest::qWaitForWindowActive(f.w.get()));
    DesignerFixture::click(label);
    // Ctrl+Y redoes, Ctrl+Z undoes, then Ctrl+Shift+Z redoes again, so each shortcut is proved by
    // a position change.
    QTest::keyClick(DesignerFixture::viewOf(label), Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(DesignerFixture::viewOf(label)->pos(), moved);
    QTest::keyClick(DesignerFixture::viewOf(label), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(DesignerFixture::viewOf(label)->pos(), at);
    QTest::keyClick(DesignerFixture::viewOf(label), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(DesignerFixture::viewOf(label)->pos(), moved);
}

void TestUndo::undoRestoresBytes_data()
{
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("step");
    // Each row pairs an edit name, dispatched by perform, with the step name expected after "&Undo
    // ". Different gestures can share one step name: drag and nudge both give Move, and both
    // delete routes give Delete.
    const char *rows[][2] = {
        {"add text", "Add Text"},
        {"add image", "Add Image"},
        {"add emoticons", "Add Emoticons"},
        {"add acronyms", "Add Text Acronyms"},
        {"delete key", "Delete"},
        {"delete menu", "Delete"},
        {"drag", "Move"},
        {"nudge", "Move"},
        {"align", "Align to Left"},
        {"resize box", "Resize"},
        {"resize canvas", "Resize"},
        {"width", "Width"},
        {"label text", "Label"},
        {"font face", "Font Face"},
        {"font size", "Font Size"},
        {"font style", "Font Style"},
        {"font color", "Font Color"},
        {"box background", "Background"},
        {"gradient", "Style"},
        {"fill color", "Background Color"},
        {"border", "Show Border"},
        {"dashed", "Dashed"},
        {"welcome", "Welcome Message"},
        {"background image", "Background Image"},
        {"button image", "Button Image"},
        {"clear image", "Clear Image"},
        {"button sound", "Button Sound"},
    };
    // The row is named by its edit, so a failing row reports the gesture that failed.
    for (const auto &r : rows)
        QTest::newRow(r[0]) << QString::fromLatin1(r[0]) << QString::fromLatin1(r[1]);
}

// Each edit is made on a chat that already holds a label, a picture and a
// sound, so deleting, aligning and clearing have something to act on.
void TestUndo::perform(const QString &edit)
{
    ChatDesign *m = f.movie();
    MainWindow *w = f.w.get();
    // Index 3 is the label and 4 the picture added by undoRestoresBytes. A failed QVERIFY returns
    // only from perform, so the caller checks currentTestFailed.
    auto *label = dynamic_cast<Label *>(m->components.at(3));
    auto *image = dynamic_cast<Picture *>(m->components.at(4));
    QVERIFY(label && image);
    if (edit == "add text") {
        w->ui->actionAddText->trigger();
    } else if (edit == "add image") {
        // The path is set before the trigger so it is in place while the action runs.
        f.script->path(buttonsDir + QStringLiteral("send_silver.jpg"));
        w->ui->actionAddImage->trigger();
    } else if (edit == "add emoticons") {
        w->ui->actionAddEmoticons->trigger();
    } else if (edit == "add acronyms") {
        w->ui->actionAddAcronyms->trigger();
    } else if (edit == "delete key") {
        // The Delete key must reach the canvas view, which needs the window active.
        QVERIFY(QTest::qWaitForWindowActive(w));
        DesignerFixture::click(label);
        QTest::keyClick(DesignerFixture::viewOf(label), Qt::Key_Delete);
    } else if (edit == "delete menu") {
        DesignerFixture::click(image);
        // The delete entry is taken by object name from the component popup: the menu route, as
        // opposed to the key above.
        w->componentPopup->findChild<QAction *>(QStringLiteral("deleteItem"))->trigger();
    } else if (edit == "drag") {
        DesignerFixture::drag(label, QPoint(2, 2), QPoint(63, 47));
    } else if (edit == "nudge") {
        QVERIFY(QTest::qWaitForWindowActive(w));
        DesignerFixture::click(m->chatBox);
        // One Right-arrow press on the selected chat box is the nudge; the row expects it to make
        // exactly one Move step.
        QTest::keyClick(DesignerFixture::viewOf(m->chatBox), Qt::Key_Right);
    } else if (edit == "align") {
        // Two components are selected, the second with Control held, so align has more than one to
        // line up.
        DesignerFixture::click(m->inputBox);
        DesignerFixture::click(label, Qt::ControlModifier);
        w->componentPopup->findChild<QAction *>(QStringLiteral("alignLeftItem"))->trigger();
    } else if (edit == "resize box") {
        DesignerFixture::drag(m->chatBox, QPoint(278, 248), QPoint(-30, -20));
    } else if (edit == "resize canvas") {
        // The drag starts 2 pixels inside the canvas's bottom-right corner; for a 600 by 400
        // canvas that is 598,398.
        DesignerFixture::drag(f.canvas(), QPoint(m->width() - 2, m->height() - 2), QPoint(40, 25));
    } else if (edit == "width") {
        // A spin box signals only on a real change, so 420 must differ from the starting width;
        // the after != before check confirms it.
        f.control<QSpinBox>("widthEdit")->setValue(420);
    } else if (edit == "label text") {
        DesignerFixture::click(label);
        auto *field = f.control<QLineEdit>("labelTextEdit");
        field->setFocus();
        // Seven keystrokes go in here, yet the caller expects one step on the stack: a typing run
        // in the field counts as one Label step.
        QTest::keyClicks(field, QStringLiteral(" & more"));
    } else if (edit == "font face") {
        DesignerFixture::click(label);
        auto *faces = f.control<QFontComboBox>("labelFontCombo");
        QVERIFY(faces->count() > 1);
        // Picks whichever of the first two faces is not current, so the face always changes; that
        // needs at least two faces, hence the check above.
        faces->setCurrentIndex(faces->currentIndex() == 0 ? 1 : 0);
    } else if (edit == "font size") {
        DesignerFixture::click(label);
        // If index 12 were already current nothing would change, and the caller's after != before
        // check would fail the row.
        f.control<QComboBox>("labelSizeCombo")->setCurrentIndex(12);
    } else if (edit == "font style") {
        DesignerFixture::click(m->inputBox);
        f.control<QComboBox>("inputStyleCombo")->setCurrentIndex(3);
    } else if (edit == "font color") {
        DesignerFixture::click(m->sendButton);
        f.control<ColorPicker>("buttonFontColorPicker")->choose(QColor(10, 120, 30));
    } else if (edit == "box background") {
        DesignerFixture::click(m->chatBox);
        f.control<ColorPicker>("chatBackgroundPicker")->choose(QColor(250, 240, 200));
    } else if (edit == "gradient") {
        f.control<QComboBox>("backgroundStyleCombo")->setCurrentIndex(1);
    } else if (edit == "fill color") {
        f.control<ColorPicker>("backgroundColorPicker")->choose(QColor(1, 2, 3));
    } else if (edit == "border") {
        // click() toggles the box, so the state flips whichever way it started.
        f.control<QCheckBox>("showBorderCheck")->click();
    } else if (edit == "dashed") {
        f.control<QCheckBox>("dashedCheck")->click();
    } else if (edit == "welcome") {
        auto *welcomeMessageEdit = f.control<QPlainTextEdit>("welcomeMessageEdit");
        welcomeMessageEdit->setFocus();
        QTest::keyClicks(welcomeMessageEdit, QStringLiteral("Hi"));
        // Return goes into the message text as well; the typed letters and the Return are checked
        // as one Welcome Message step.
        QTest::keyClick(welcomeMessageEdit, Qt::Key_Return);
    } else if (edit == "background image") {
        f.script->path(backgroundsDir + QStringLiteral("soft_blue.jpg"));
        f.control<QPushButton>("backgroundImageButton")->click();
    } else if (edit == "button image") {
        f.script->path(buttonsDir + QStringLiteral("send_silver.jpg"));
        f.control<QPushButton>("buttonImageButton")->click();
    } else if (edit == "clear image") {
        // The Yes answer is queued before the click, so it is ready for any question the click
        // asks.
        f.script->answer(dialogs::Answer::Yes);
        f.control<QToolButton>("clearImageButton")->click();
    } else if (edit == "button sound") {
        f.script->path(soundsDir + QStringLiteral("pop.mp3"));
        f.control<QPushButton>("buttonSoundButton")->click();
    } else {
        // An edit name with no branch fails the row and names the edit.
        QFAIL(qPrintable("unknown edit " + edit));
    }
}

void TestUndo::undoRestoresBytes()
{
    QFETCH(QString, edit);
    QFETCH(QString, step);
    ChatDesign *m = f.movie();
    // The starting chat: a label, a picture, a button picture and sound.
    addLabel()->setText(QStringLiteral("Your Text Here, and then some"));
    f.script->path(buttonsDir + QStringLiteral("send_silver.jpg"));
    f.w->ui->actionAddImage->trigger();
    // Three starting components plus the label and picture make five, matching the indices perform
    // uses.
    QCOMPARE(m->components.size(), 5);
    // Direct calls set up the picture's place and the send button's image and sound. Any steps
    // they leave are cleared just below.
    m->components.at(4)->moveTo(120, 90);
    m->sendButton->setImageFile(buttonsDir + QStringLiteral("send_blue.png"));
    m->sendButton->setSoundFile(soundsDir + QStringLiteral("ding.mp3"));
    // Only the edit under test may be on the stack. The count of one and the disabled Undo after
    // one undo both rely on this.
    f.movie()->history().clear();

    const QByteArray before = chat();
    perform(edit);
    // perform's failures return only from perform; this stops the row before the checks below run
    // on a half-made edit.
    if (QTest::currentTestFailed())
        return;
    const QByteArray after = chat();
    QVERIFY2(after != before, "the edit changed nothing");
    QCOMPARE(stack()->count(), 1);
    QCOMPARE(undo()->text(), QStringLiteral("&Undo ") + step);

    undo()->trigger();
    // Byte-for-byte equality: the undo must restore every attribute, not just the one the edit
    // touched.
    QCOMPARE(chat(), before);
    // Undo is disabled here because the edit made exactly one step.
    QVERIFY(!undo()->isEnabled());
    redo()->trigger();
    QCOMPARE(chat(), after);
    // Back and forth once more: a step undone twice still finds its components.
    undo()->trigger();
    QCOMPARE(chat(), before);
    redo()->trigger();
    QCOMPARE(chat(), after);
}

void TestUndo::typingIsOneStep()
{
    Label *label = addLabel();
    DesignerFixture::click(label);
    auto *field = f.control<QLineEdit>("labelTextEdit");
    field->setFocus();
    // Baseline after the Add Text step, so the check below counts only the typing.
    const int steps = stack()->count();
    // Selecting all makes the typed text replace "Your Text Here" instead of adding to it.
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("Hello there"));
    QCOMPARE(label->text, QStringLiteral("Hello there"));
    // Eleven keystrokes, yet only one new step on the stack.
    QCOMPARE(stack()->count(), steps + 1);
    QCOMPARE(undo()->text(), QStringLiteral("&Undo Label"));
    // The field loses the focus: typing there again is a step of its own.
    f.control<QSpinBox>("widthEdit")->setFocus();
    field->setFocus();
    // end(false) moves the cursor to the end without selecting, so "!!" is appended.
    field->end(false);
    QTest::keyClicks(field, QStringLiteral("!!"));
    QCOMPARE(stack()->count(), steps + 2);
    undo()->trigger();
    QCOMPARE(label->text, QStringLiteral("Hello there"));
    QCOMPARE(field->text(), QStringLiteral("Hello there"));
    undo()->trigger();
    // The second undo goes back past the first run to the text the label had when added.
    QCOMPARE(label->text, QStringLiteral("Your Text Here"));
    QCOMPARE(field->text(), QStringLiteral("Your Text Here"));
}

// After undo and redo the panel shows the selected component as it now is;
// a component undone away leaves no panel behind that takes typing for nothing.
void TestUndo::panelFollowsUndoAndRedo()
{
    // The window is shown because isVisible() is false for any widget whose window is hidden.
    f.w->show();
    Label *label = addLabel();
    auto *field = f.control<QLineEdit>("labelTextEdit");
    auto *labelPanel = f.control<QWidget>("labelPanel");
    QVERIFY(labelPanel->isVisible());
    QCOMPARE(field->text(), QStringLiteral("Your Text Here"));
    // QPointer becomes null when the view is deleted, so the check after undo proves the view was
    // destroyed.
    QPointer<ComponentView> added(DesignerFixture::viewOf(label));
    undo()->trigger(); // "Undo Add Text"
    QVERIFY(!added);
    QVERIFY(!f.movie()->components.contains(label));
    QVERIFY(!labelPanel->isVisible());
    // Back on the canvas, but not selected: still no label panel.
    redo()->trigger();
    QVERIFY(!labelPanel->isVisible());
    // A component that stays: its panel shows the value undo put back.
    Label *second = addLabel();
    DesignerFixture::click(second);
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("Changed"));
    // The focus leaves the field so the typing run is closed before undo.
    f.control<QSpinBox>("widthEdit")->setFocus();
    QCOMPARE(second->text, QStringLiteral("Changed"));
    undo()->trigger();
    // Undo keeps the panel of the still-selected label and reloads the field from the restored
    // value.
    QVERIFY(labelPanel->isVisible());
    QCOMPARE(field->text(), QStringLiteral("Your Text Here"));
    redo()->trigger();
    QCOMPARE(field->text(), QStringLiteral("Changed"));
    // Typing after redo changes the label.
    field->setFocus();
    field->end(false);
    QTest::keyClicks(field, QStringLiteral("!"));
    // The field edits the label again after redo: "Changed" plus "!".
    QCOMPARE(second->text, QStringLiteral("Changed!"));
}

void TestUndo::fieldKeepsItsOwnUndo()
{
    // The Ctrl+Z clicks below need the window active.
    QVERIFY(QTest::qWaitForWindowActive(f.w.get()));
    Label *label = addLabel();
    DesignerFixture::drag(label, QPoint(2, 2), QPoint(40, 30));
    const QPoint moved = DesignerFixture::viewOf(label)->pos();
    auto *field = f.control<QLineEdit>("labelTextEdit");
    field->setFocus();
    field->end(false);
    QTest::keyClicks(field, QStringLiteral("xyz"));
    // The cursor was at the end, so "xyz" follows the default text directly.
    QCOMPARE(label->text, QStringLiteral("Your Text Herexyz"));
    // Ctrl+Z in the field undoes the typing there, not the move.
    QTest::keyClick(field, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(field->text(), QStringLiteral("Your Text Here"));
    QCOMPARE(label->text, QStringLiteral("Your Text Here"));
    QCOMPARE(DesignerFixture::viewOf(label)->pos(), moved);
    // The same key on the canvas undoes design steps: the typing run (now
    // back where it began), then the move.
    DesignerFixture::click(label);
    QTest::keyClick(DesignerFixture::viewOf(label), Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(DesignerFixture::viewOf(label), Qt::Key_Z, Qt::ControlModifier);
    QVERIFY(DesignerFixture::viewOf(label)->pos() != moved);
}

void TestUndo::savePointClearsModified()
{
    ChatDesign *m = f.movie();
    // QTemporaryDir removes itself and the saved file when the test ends.
    QTemporaryDir dir;
    Label *label = addLabel();
    QVERIFY(m->modified);
    f.script->path(dir.filePath(QStringLiteral("saved.xml")));
    f.w->ui->actionSave->trigger();
    QVERIFY(!m->modified);
    const QByteArray saved = chat();
    DesignerFixture::drag(label, QPoint(2, 2), QPoint(40, 30));
    QVERIFY(m->modified);
    undo()->trigger();
    // Undo back to the state saved on disk clears modified, and the bytes match what was saved.
    QVERIFY(!m->modified);
    QCOMPARE(chat(), saved);
    // Before the save point the chat differs from the file again.
    undo()->trigger();
    QVERIFY(m->modified);
    redo()->trigger();
    QVERIFY(!m->modified);
    redo()->trigger();
    QVERIFY(m->modified);
    // A change made outside any step (the setup windows set the web paths)
    // keeps the chat modified even back at the save point.
    undo()->trigger();
    QVERIFY(!m->modified);
    // This change goes through no step, so the design stays modified even back at the save point.
    m->setScriptUrl(QStringLiteral("http://example.test/chat.php"));
    redo()->trigger();
    undo()->trigger();
    QVERIFY(m->modified);
    // Saving writes no trace of the steps into the chat file.
    f.script->path(dir.filePath(QStringLiteral("saved.xml")));
    f.w->ui->actionSave->trigger();
    // The saved file holds exactly the chat text, with nothing about the steps added.
    QCOMPARE(readFile(dir.filePath(QStringLiteral("saved.xml"))), chat());
}

void TestUndo::newAndOpenClearSteps()
{
    QTemporaryDir dir;
    addLabel();
    f.script->path(dir.filePath(QStringLiteral("one.xml")));
    f.w->ui->actionSave->trigger();
    addLabel();
    QVERIFY(stack()->count() > 0);
    // answer() and path() are chained on one call, queuing both before Open runs.
    f.script->answer(dialogs::Answer::No).path(dir.filePath(QStringLiteral("one.xml")));
    f.w->ui->actionOpen->trigger();
    // Three starting components plus the one saved label; the unsaved second label is gone, and so
    // are its steps.
    QCOMPARE(f.movie()->components.size(), 4);
    QCOMPARE(stack()->count(), 0);
    QVERIFY(!undo()->isEnabled());
    // An opened chat shows its chat desk; the design is one click away.
    f.w->ui->editingViewAction->trigger();
    addLabel();
    QVERIFY(stack()->count() > 0);
    f.script->answer(dialogs::Answer::No);
    f.w->ui->actionNew->trigger();
    QCOMPARE(stack()->count(), 0);
    // After New, Undo has no step to name and shows its bare text.
    QCOMPARE(undo()->text(), QStringLiteral("&Undo"));
}

void TestUndo::addedComponentIsSelected_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("panel");
    QTest::newRow("label") << "actionAddText"
                           << "labelPanel";
    QTest::newRow("picture") << "actionAddImage"
                             << "buttonPanel";
}

void TestUndo::addedComponentIsSelected()
{
    QFETCH(QString, action);
    QFETCH(QString, panel);
    ChatDesign *m = f.movie();
    // Another component selected first: the new one is selected alone.
    DesignerFixture::click(m->chatBox);
    QVERIFY(f.control<QWidget>("chatBoxPanel")->isVisible());
    // Set in both rows so the picture row has a file to add.
    f.script->path(buttonsDir + QStringLiteral("send_silver.jpg"));
    f.w->findChild<QAction *>(action)->trigger();
    Component *added = m->components.last();
    // Three starting components plus the new one.
    QCOMPARE(m->components.size(), 4);
    QCOMPARE(m->selectedComponent, added);
    QVERIFY(added->selected);
    QVERIFY(!m->chatBox->selected);
    QVERIFY(f.control<QWidget>(panel.toLatin1())->isVisible());
}

// A picture added at 0,0 that covers the chat box lies in front of it and
// stays there through a drag and through undo and redo of both steps.
void TestUndo::pictureOverChatBoxStaysReachable()
{
    ChatDesign *m = f.movie();
    DesignCanvas *canvas = f.canvas();
    f.script->path(backgroundsDir + QStringLiteral("soft_blue.jpg"));
    f.w->ui->actionAddImage->trigger();
    auto *picture = dynamic_cast<Picture *>(m->components.last());
    QVERIFY(picture);
    // The picture fully covers the chat box, so the box's center lies under both.
    QVERIFY(picture->geometry().contains(m->chatBox->geometry()));
    const QPoint inside = m->chatBox->geometry().center();
    // childAt returns the topmost child at the point, so this shows the picture is in front.
    QCOMPARE(canvas->childAt(inside), f.view(picture));
    // The picture stays in front through a drag and its undo.
    DesignerFixture::drag(picture, QPoint(50, 50), QPoint(30, 20));
    // The picture was added at 0,0; after the drag its view sits at 30,20.
    QCOMPARE(f.view(picture)->pos(), QPoint(30, 20));
    QCOMPARE(canvas->childAt(inside), f.view(picture));
    undo()->trigger();
    QVERIFY(m->components.contains(picture));
    QCOMPARE(f.view(picture)->pos(), QPoint(0, 0));
    QCOMPARE(canvas->childAt(inside), f.view(picture));
    undo()->trigger();
    // With the add undone the picture is gone, and the chat box is again topmost at that point.
    QCOMPARE(canvas->childAt(inside), f.view(m->chatBox));
    redo()->trigger();
    // After redo the view at the point is looked up afresh, and compared by the component it
    // shows, not by the earlier pointer.
    auto *back = qobject_cast<ComponentView *>(canvas->childAt(inside));
    QVERIFY(back);
    QCOMPARE(&back->component(), m->components.last());
    // A click there reaches the picture.
    DesignerFixture::click(m->chatBox);
    // mapFrom turns the canvas point into the view's own coordinates for the click.
    QTest::mouseClick(back, Qt::LeftButton, Qt::NoModifier, back->mapFrom(canvas, inside));
    QCOMPARE(m->selectedComponent, &back->component());
}

void TestUndo::longTextsShowTheirStart()
{
    Label *label = addLabel();
    label->setText(QStringLiteral("Talk to us live, we answer within a minute during office hours"));
    label->setFontName(QStringLiteral("A font name far too long for the list to show whole"));
    f.movie()->sendButton->setText(QStringLiteral("Send your message to our team now"));
    DesignerFixture::click(f.movie()->chatBox);
    // Selecting another component and then the label makes the label panel load these texts anew.
    DesignerFixture::click(label);
    auto *text = f.control<QLineEdit>("labelTextEdit");
    // The text must be wider than the field, so a cursor at 0 really means its start is in view.
    QVERIFY(text->fontMetrics().horizontalAdvance(text->text()) > text->width());
    QCOMPARE(text->cursorPosition(), 0);
    auto *faces = f.control<QFontComboBox>("labelFontCombo");
    QCOMPARE(faces->lineEdit()->text(), label->fontName);
    QCOMPARE(faces->lineEdit()->cursorPosition(), 0);
    DesignerFixture::click(f.movie()->sendButton);
    QCOMPARE(f.control<QLineEdit>("buttonTextEdit")->cursorPosition(), 0);
    // A face chosen from the list shows its start too.
    faces = f.control<QFontComboBox>("buttonFontCombo");
    // The last face in the list, so the panel shows a chosen face, not one set from code.
    faces->setCurrentIndex(faces->count() - 1);
    QCOMPARE(faces->lineEdit()->cursorPosition(), 0);
    // The drop-down list is as wide as its widest name needs.
    faces->showPopup();
    // The popup may appear after showPopup returns, so QTRY_VERIFY polls until it is visible.
    QTRY_VERIFY(faces->view()->isVisible());
    // sizeHintForColumn(0) is the width the widest name needs; the message shows the real width if
    // the check fails.
    QVERIFY2(faces->view()->viewport()->width() >= faces->view()->sizeHintForColumn(0),
             qPrintable(QString::number(faces->view()->viewport()->width())));
    faces->hidePopup();
    // Typed in and then left, the field shows its start again when the label is shown.
    DesignerFixture::click(label);
    text->setFocus();
    text->end(false);
    QTest::keyClicks(text, QStringLiteral(" and more"));
    QVERIFY(text->cursorPosition() > 0);
    // Typing left the cursor after the text; showing another component and then the label must
    // bring it back to 0.
    DesignerFixture::click(f.movie()->chatBox);
    DesignerFixture::click(label);
    QCOMPARE(text->cursorPosition(), 0);
}

// QTEST_MAIN supplies main(), creating the application and running every slot. The moc include is
// needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestUndo)
#include "tst_undo.moc"
