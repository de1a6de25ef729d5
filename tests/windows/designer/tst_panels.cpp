// The property panels: which one shows, what they are filled with, and what
// each control writes back.
#include "designer/colorPicker.h"
#include "designerFixture.h"

#include <QAbstractItemView>
#include <QFontComboBox>
#include <QMenu>
#include <QPlainTextEdit>
#include <QToolButton>

// Qt Test case that drives the designer's property panels through a DesignerFixture and checks
// which panel shows for each selected component, what each panel is filled with, and what each
// control writes back into the ChatDesign model. Each slot gets a fresh fixture, because init
// starts it and cleanup stops it. The tests select components with DesignerFixture::click, then
// find controls by object name through f.control and either read them or set them and compare the
// model's fields. Before any action that opens a dialog, f.script is given the colour, path or
// answer to return, and its seen list records each dialog that was asked for. Several tests are
// data-driven: a _data slot supplies the rows, and the test reads them with QFETCH.
class TestPanels : public QObject
{
    Q_OBJECT
private slots:
    void init() { f.start(); }
    void cleanup() { f.stop(); }

    void listItems();
    void panelForEachClass_data();
    void panelForEachClass();
    void emptySelectionKeepsPanelInert();
    void labelSizeOutsideList();
    void styleListWritesWords_data();
    void styleListWritesWords();
    void styleListShowsFont_data();
    void styleListShowsFont();
    void gradientPickersShareFill();
    void documentControls();
    void colourAndFontHandlers();
    void imageSelectedUsesButtonPanel();
    void clearSound_data();
    void clearSound();
    void clearImage();
    void backgroundBrowse();

private:
    // Picks a colour the way the user does: the custom entry and the colour dialog.
    void pickCustom(const char *picker, const QColor &c)
    {
        // The colour has to be primed before the trigger, because the custom entry opens the
        // colour dialog, and that dialog returns whatever the script holds.
        f.script->color(c);
        auto *p = f.control<ColorPicker>(picker);
        QVERIFY(p);
        p->findChild<QAction *>(QStringLiteral("customColor"))->trigger();
    }
    // Short helper for the many combo lookups; it returns the control cast to QComboBox by its
    // object name.
    QComboBox *combo(const char *name) { return f.control<QComboBox>(name); }
    DesignerFixture f;
};

void TestPanels::listItems()
{
    // The expected size items in order. Both size lists must match exactly, including the jump
    // from 18 to 24.
    const QStringList sizes{"8", "9", "10", "11", "12", "13", "14", "15", "16", "17", "18", "24", "36", "48", "72"};
    const QStringList styles{"Regular", "Bold ", "Italic", "Bold and Italic"};
    // Collects every item text in index order so that whole lists can be compared with one
    // QCOMPARE.
    auto items = [](QComboBox *c) {
        QStringList out;
        for (int i = 0; i < c->count(); ++i)
            out << c->itemText(i);
        return out;
    };
    for (const char *name : {"labelSizeCombo", "buttonSizeCombo"})
        QCOMPARE(items(combo(name)), sizes);
    for (const char *name : {"labelStyleCombo", "inputStyleCombo", "buttonStyleCombo", "chatStyleCombo"})
        QCOMPARE(items(combo(name)), styles);
    QCOMPARE(items(combo("backgroundStyleCombo")), (QStringList{"Solid", "Gradient", "Image"}));
    // The spin box maximums limit how large the document can be made: 1000 wide, 5000 high.
    QCOMPARE(f.control<QSpinBox>("widthEdit")->maximum(), 1000);
    QCOMPARE(f.control<QSpinBox>("heightEdit")->maximum(), 5000);
    // The label's style list is hidden with its caption.
    QVERIFY(combo("labelStyleCombo")->isHidden());
    QVERIFY(f.control("labelStyleCaption")->isHidden());
    QCOMPARE(f.control<QToolButton>("clearImageButton")->toolTip(), QStringLiteral("Clear Image"));
    QCOMPARE(f.control<QToolButton>("clearSoundButton")->toolTip(), QStringLiteral("Clear Sound"));
    // Font lists offer installed text fonts, no symbol fonts, from the first
    // time they show a face (a label selected).
    DesignerFixture::click(f.movie()->addLabel());
    // The font list is looked at only after a label is selected, because the test's claim covers
    // the list from the first time it shows a face.
    auto *fonts = f.control<QFontComboBox>("labelFontCombo");
    QVERIFY(fonts->isVisible());
    QVERIFY(fonts->count() > 0);
    // Filtering by the Latin writing system leaves the list with text fonts only.
    QCOMPARE(fonts->writingSystem(), QFontDatabase::Latin);
}

void TestPanels::panelForEachClass_data()
{
    QTest::addColumn<QString>("kind");
    // An empty "shown" value means all four panels must be hidden, as for the two palette rows.
    QTest::addColumn<QString>("shown"); // empty: none of the four
    QTest::newRow("label") << "label"
                           << "labelPanel";
    QTest::newRow("input box") << "input"
                               << "inputBoxPanel";
    QTest::newRow("chat box") << "chat"
                              << "chatBoxPanel";
    QTest::newRow("send button") << "button"
                                 << "buttonPanel";
    // A picture has no panel of its own; selecting it shows the send button's panel.
    QTest::newRow("image") << "image"
                           << "buttonPanel";
    QTest::newRow("emoticons") << "emoticons"
                               << "";
    QTest::newRow("acronyms") << "acronyms"
                              << "";
}

void TestPanels::panelForEachClass()
{
    QFETCH(QString, kind);
    QFETCH(QString, shown);
    ChatDesign *m = f.movie();
    Component *c = nullptr;
    // Maps the row's kind to a component. Labels, pictures and palettes are added fresh, while the
    // input box, chat box and send button already belong to the design.
    if (kind == QLatin1String("label"))
        c = m->addLabel();
    else if (kind == QLatin1String("input"))
        c = m->inputBox;
    else if (kind == QLatin1String("chat"))
        c = m->chatBox;
    else if (kind == QLatin1String("button"))
        c = m->sendButton;
    else if (kind == QLatin1String("image"))
        c = m->addPicture(imagesDir + QStringLiteral("online_banner.jpg"));
    else if (kind == QLatin1String("emoticons"))
        c = m->addEmoticonPalette();
    else
        c = m->addAcronymPalette();
    // Start from another panel, so a wrong "unchanged" shows.
    DesignerFixture::click(kind == QLatin1String("chat") ? static_cast<Component *>(m->inputBox) : m->chatBox);
    // The target is clicked after a different component, so a panel left over from the earlier
    // selection would fail the visibility check.
    DesignerFixture::click(c);
    // Each panel must be visible exactly when its name equals "shown". With "label", only
    // labelPanel may be visible; with an empty "shown", none of the four may be.
    for (const char *panel : {"labelPanel", "inputBoxPanel", "chatBoxPanel", "buttonPanel"})
        QCOMPARE(f.control(panel)->isVisible(), shown == QLatin1String(panel));
    // The background panel stays visible whatever kind is selected.
    QVERIFY(f.control("backgroundPanel")->isVisible());
    if (kind == QLatin1String("emoticons")) {
        // A palette fills the (hidden) input box panel from itself.
        auto *palette = static_cast<EmoticonPalette *>(c);
        // The colour is changed on the palette itself, and the palette is then selected again
        // through the chat box, so the panel is refilled rather than left with stale values.
        palette->setBackgroundColor(QColor(1, 2, 3));
        DesignerFixture::click(m->chatBox);
        DesignerFixture::click(c);
        // The value is read from the input box panel's picker even though that panel is hidden for
        // a palette.
        QCOMPARE(f.control<ColorPicker>("inputBackgroundPicker")->color(), QColor(1, 2, 3));
    }
}

void TestPanels::emptySelectionKeepsPanelInert()
{
    ChatDesign *m = f.movie();
    Label *label = m->addLabel();
    DesignerFixture::click(label);
    QVERIFY(f.control("labelPanel")->isVisible());
    // Deletes the selected label through the component popup's action, which leaves no component
    // selected.
    f.w->componentPopup->findChild<QAction *>(QStringLiteral("deleteItem"))->trigger();
    QCOMPARE(m->selectedComponent, nullptr);
    // The label panel stays visible after the delete, with nothing behind it.
    QVERIFY(f.control("labelPanel")->isVisible());
    // Resetting the flag here means that only the edits below can set it.
    m->modified = false;
    f.control<QLineEdit>("labelTextEdit")->setText(QStringLiteral("nobody"));
    combo("labelSizeCombo")->setCurrentIndex(0);
    // With no selection, neither the text edit nor the size list marks the design modified.
    QVERIFY(!m->modified);
    // While the program fills panels, the handlers do nothing either.
    DesignerFixture::click(m->sendButton);
    {
        // Handlers ignore control changes for as long as the guard lives. The braces end its scope
        // before the check, so the send button's text must still be the default "Send".
        PanelsUpdatingGuard filling;
        f.control<QLineEdit>("buttonTextEdit")->setText(QStringLiteral("Go"));
    }
    QCOMPARE(m->sendButton->text, QStringLiteral("Send"));
}

void TestPanels::labelSizeOutsideList()
{
    Label *label = f.movie()->addLabel();
    label->setFontSize(20);
    DesignerFixture::click(label);
    // 20 is not one of the listed sizes, so the size list shows no current item (index -1) instead
    // of a nearby size.
    QCOMPARE(combo("labelSizeCombo")->currentIndex(), -1);
    // Picking "24" from the list writes 24 into the label's font size.
    combo("labelSizeCombo")->setCurrentIndex(combo("labelSizeCombo")->findText(QStringLiteral("24")));
    QCOMPARE(label->fontSize, 24);
    // And back to a listed size from the label itself.
    label->setFontSize(9);
    // Selecting another component and then the label again makes the panel refill from the label's
    // new size, 9.
    DesignerFixture::click(f.movie()->chatBox);
    DesignerFixture::click(label);
    QCOMPARE(combo("labelSizeCombo")->currentText(), QStringLiteral("9"));
}

void TestPanels::styleListWritesWords_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("weight");
    QTest::addColumn<QString>("style");
    // Each row gives the list index to pick and the weight and style words it must write, e.g.
    // index 3 writes "bold" and "italic".
    QTest::newRow("Regular") << 0 << "normal"
                             << "normal";
    QTest::newRow("Bold ") << 1 << "bold"
                           << "normal";
    QTest::newRow("Italic") << 2 << "normal"
                            << "italic";
    QTest::newRow("Bold and Italic") << 3 << "bold"
                                     << "italic";
}

void TestPanels::styleListWritesWords()
{
    QFETCH(int, index);
    QFETCH(QString, weight);
    QFETCH(QString, style);
    ChatDesign *m = f.movie();
    // Start from the opposite style so every word has to change.
    m->inputBox->setFontWeight(weight == QLatin1String("bold") ? "normal" : "bold");
    m->inputBox->setFontStyle(style == QLatin1String("italic") ? "normal" : "italic");
    DesignerFixture::click(m->inputBox);
    combo("inputStyleCombo")->setCurrentIndex(index);
    QCOMPARE(m->inputBox->fontWeight, weight);
    QCOMPARE(m->inputBox->fontStyle, style);
    // The display font has to follow the words as well, not just the stored strings.
    QCOMPARE(m->inputBox->displayFont().bold(), weight == QLatin1String("bold"));
    QCOMPARE(m->inputBox->displayFont().italic(), style == QLatin1String("italic"));
}

void TestPanels::styleListShowsFont_data()
{
    QTest::addColumn<QString>("weight");
    QTest::addColumn<QString>("style");
    QTest::addColumn<int>("index");
    QTest::newRow("normal") << "normal"
                            << "normal" << 0;
    QTest::newRow("bold") << "bold"
                          << "normal" << 1;
    QTest::newRow("italic") << "normal"
                            << "italic" << 2;
    QTest::newRow("bold italic") << "bold"
                                 << "italic" << 3;
    // Only the exact word makes the font bold.
    QTest::newRow("Bold in capitals") << "Bold"
                                      << "italic" << 2;
}

void TestPanels::styleListShowsFont()
{
    QFETCH(QString, weight);
    QFETCH(QString, style);
    QFETCH(int, index);
    ChatDesign *m = f.movie();
    Label *label = m->addLabel();
    // Each text component is paired with its own style list, so the same expectation is checked
    // across all four panels.
    const QList<std::pair<TextComponent *, const char *>> lists{{label, "labelStyleCombo"},
                                                                {m->inputBox, "inputStyleCombo"},
                                                                {m->chatBox, "chatStyleCombo"},
                                                                {m->sendButton, "buttonStyleCombo"}};
    for (const auto &[component, list] : lists) {
        component->setFontWeight(weight);
        component->setFontStyle(style);
        DesignerFixture::click(component);
        QCOMPARE(combo(list)->currentIndex(), index);
        // Filling the list wrote nothing back.
        QCOMPARE(component->fontWeight, weight);
    }
}

void TestPanels::gradientPickersShareFill()
{
    ChatDesign *m = f.movie();
    QVERIFY(f.control("solidPanel")->isVisible());
    // Index 1 is Gradient. It sets the gradient flag, clears the solid one and swaps the solid
    // panel for the gradient panel.
    combo("backgroundStyleCombo")->setCurrentIndex(1);
    QVERIFY(m->gradientBackground && !m->solidBackground);
    QVERIFY(f.control("gradientPanel")->isVisible());
    QVERIFY(!f.control("solidPanel")->isVisible());
    // The gradient's first colour is the same field as the solid fill; the second starts at mid
    // grey, 128,128,128.
    QCOMPARE(f.control<ColorPicker>("gradientFirstPicker")->color(), m->fillColor);
    QCOMPARE(f.control<ColorPicker>("gradientSecondPicker")->color(), QColor(128, 128, 128));
    pickCustom("gradientFirstPicker", QColor(10, 200, 30));
    QCOMPARE(m->fillColor, QColor(10, 200, 30));
    pickCustom("gradientSecondPicker", QColor(1, 2, 3));
    QCOMPARE(m->gradientColor, QColor(1, 2, 3));
    combo("backgroundStyleCombo")->setCurrentIndex(0);
    QVERIFY(m->solidBackground && !m->gradientBackground);
    // Switching back to Solid shows the colour picked for the gradient's start, because both
    // pickers write to fillColor.
    QCOMPARE(f.control<ColorPicker>("backgroundColorPicker")->color(), QColor(10, 200, 30));
    // A palette cell on the solid picker (made when its menu first drops down)
    // changes the gradient's start as well.
    auto *solid = f.control<ColorPicker>("backgroundColorPicker");
    // The palette cells do not exist until the menu first drops down.
    QVERIFY(!solid->menu()->findChild<QToolButton *>(QStringLiteral("paletteColor13")));
    // Pops the menu up just below the picker, as a click on it would.
    solid->menu()->popup(solid->mapToGlobal(QPoint(0, solid->height())));
    auto *cell = solid->menu()->findChild<QToolButton *>(QStringLiteral("paletteColor13"));
    QVERIFY(cell);
    cell->click();
    // Clicking a cell closes the menu and writes the cell's colour into fillColor.
    QVERIFY(!solid->menu()->isVisible());
    QCOMPARE(m->fillColor, QColor(255, 0, 255));
    combo("backgroundStyleCombo")->setCurrentIndex(1);
    // The gradient's first picker now shows the colour chosen on the solid picker.
    QCOMPARE(f.control<ColorPicker>("gradientFirstPicker")->color(), QColor(255, 0, 255));
    // Image style shows only the Browse button.
    combo("backgroundStyleCombo")->setCurrentIndex(2);
    // Index 2 is Image: the image panel shows and the gradient panel hides.
    QVERIFY(m->imageBackground && f.control("imagePanel")->isVisible() && !f.control("gradientPanel")->isVisible());
    // A dismissed colour dialog changes nothing.
    combo("backgroundStyleCombo")->setCurrentIndex(0);
    // No colour is primed for this dialog, so it ends without a choice, and fillColor keeps
    // 255,0,255.
    f.control<ColorPicker>("backgroundColorPicker")->findChild<QAction *>(QStringLiteral("customColor"))->trigger();
    QCOMPARE(m->fillColor, QColor(255, 0, 255));
}

void TestPanels::documentControls()
{
    ChatDesign *m = f.movie();
    auto *width = f.control<QSpinBox>("widthEdit");
    auto *height = f.control<QSpinBox>("heightEdit");
    QCOMPARE(width->value(), 300);
    // Setting the value the box already holds writes nothing, so the design stays unmodified.
    width->setValue(300);
    QVERIFY(!m->modified);
    width->setValue(420);
    height->setValue(333);
    // Width and height go straight into the design's size.
    QCOMPARE(m->size(), QSize(420, 333));
    QVERIFY(m->modified);
    f.control<QCheckBox>("dashedCheck")->setChecked(true);
    QVERIFY(!m->borderSolid);
    f.control<QCheckBox>("showBorderCheck")->setChecked(false);
    QVERIFY(!m->borderVisible);
    pickCustom("borderColorPicker", QColor(9, 8, 7));
    QCOMPARE(m->borderColor, QColor(9, 8, 7));
    // The two messages: lines joined by CR LF.
    auto *unavailableMessageEdit = f.control<QPlainTextEdit>("unavailableMessageEdit");
    QCOMPARE(unavailableMessageEdit->toPlainText(), QStringLiteral("RivuVivo Unavailable."));
    // The edit uses "\n" between lines, but the model stores each break as "\r\n".
    unavailableMessageEdit->setPlainText(QStringLiteral("Back soon\nTry later"));
    QCOMPARE(m->unavailableMessage, QStringLiteral("Back soon\r\nTry later"));
    f.control<QPlainTextEdit>("welcomeMessageEdit")->setPlainText(QStringLiteral("Hi"));
    QCOMPARE(m->welcomeMessage, QStringLiteral("Hi"));
    // Filling shows CR LF texts as lines again.
    {
        PanelsUpdatingGuard filling;
        // The panel is filled under the guard so that setting the edits does not write them back.
        f.w->fillDesignPanel(m);
    }
    QCOMPARE(unavailableMessageEdit->toPlainText(), QStringLiteral("Back soon\nTry later"));
    // After filling, the edit shows plain line breaks again while the model keeps CR LF.
    QCOMPARE(m->unavailableMessage, QStringLiteral("Back soon\r\nTry later"));
}

void TestPanels::colourAndFontHandlers()
{
    ChatDesign *m = f.movie();
    DesignerFixture::click(m->chatBox);
    pickCustom("chatBackgroundPicker", QColor(20, 30, 40));
    pickCustom("chatFontColorPicker", QColor(50, 60, 70));
    QCOMPARE(m->chatBox->backgroundColor, QColor(20, 30, 40));
    QCOMPARE(m->chatBox->fontColor, QColor(50, 60, 70));
    // Picking the chat box's colours leaves the input box at its default white background.
    QCOMPARE(m->inputBox->backgroundColor, QColor(Qt::white));
    auto *faces = f.control<QFontComboBox>("chatFontCombo");
    // Picks an index different from the current one (1 if the current is 0, otherwise 0) so that
    // the change fires.
    const int other = faces->currentIndex() == 0 ? 1 : 0;
    faces->setCurrentIndex(other);
    QCOMPARE(m->chatBox->fontName, faces->itemText(other));
    // A font this machine does not have keeps its name in the list and in the chat.
    m->chatBox->setFontName(QStringLiteral("No Such Face"));
    DesignerFixture::click(m->sendButton);
    DesignerFixture::click(m->chatBox);
    QCOMPARE(faces->currentText(), QStringLiteral("No Such Face"));
    QCOMPARE(m->chatBox->fontName, QStringLiteral("No Such Face"));
    // Its text cannot be typed over; a click on it opens the list.
    QTest::keyClicks(faces->lineEdit(), QStringLiteral("xyz"));
    QCOMPARE(faces->currentText(), QStringLiteral("No Such Face"));
    QTest::mouseClick(faces->lineEdit(), Qt::LeftButton);
    // QTRY_VERIFY waits, because the popup may not be visible the moment the click returns.
    QTRY_VERIFY(faces->view()->isVisible());
    faces->hidePopup();
    QCOMPARE(m->chatBox->fontName, QStringLiteral("No Such Face"));
    // The input box panel takes any input-box kind, the chat box panel only chat boxes.
    DesignerFixture::click(m->sendButton);
    // With the send button selected, the chat box picker does not apply, so the button's
    // background stays white.
    pickCustom("chatBackgroundPicker", QColor(1, 1, 1));
    QCOMPARE(m->sendButton->backgroundColor, QColor(Qt::white));
    // The input box picker does apply to the send button.
    pickCustom("inputBackgroundPicker", QColor(2, 2, 2));
    QCOMPARE(m->sendButton->backgroundColor, QColor(2, 2, 2));
    combo("buttonSizeCombo")->setCurrentIndex(combo("buttonSizeCombo")->findText(QStringLiteral("36")));
    QCOMPARE(m->sendButton->fontSize, 36);
}

void TestPanels::imageSelectedUsesButtonPanel()
{
    ChatDesign *m = f.movie();
    Picture *image = m->addPicture(imagesDir + QStringLiteral("online_banner.jpg"));
    DesignerFixture::click(image);
    QVERIFY(f.control("buttonPanel")->isVisible());
    // The panel stays in sight, but nothing in it is a picture's: typing there
    // changes neither the picture nor the send button.
    m->modified = false;
    // The picture's text is captured first so that any write into the picture through the button
    // panel would show.
    const QString pictureText = image->chatFileText();
    f.control<QLineEdit>("buttonTextEdit")->setText(QStringLiteral("Pic"));
    QCOMPARE(m->sendButton->text, QStringLiteral("Send"));
    QCOMPARE(image->chatFileText(), pictureText);
    QVERIFY(!m->modified);
    // Browse next to "Button Image:" changes the send button, not the image.
    f.script->path(buttonsDir + QStringLiteral("send_silver.jpg"));
    QTest::mouseClick(f.control("buttonImageButton"), Qt::LeftButton);
    // seen.front() is the first dialog recorded, and the file dialog opened in the buttons folder.
    QCOMPARE(f.script->seen.front().folder, buttonsDir);
    QCOMPARE(m->sendButton->imageName, QStringLiteral("send_silver.jpg"));
    QCOMPARE(image->imageName, QStringLiteral("online_banner.jpg"));
    // A button with an image is not resizable.
    QVERIFY(!m->sendButton->resizable);
    // A picture that needs converting, conversion cancelled: the button shows its caption again.
    f.script->path(imagesDir + QStringLiteral("smile_progressive.jpg"));
    QTest::mouseClick(f.control("buttonImageButton"), Qt::LeftButton);
    // Cancelling the conversion leaves no image name and makes the button resizable again.
    QCOMPARE(m->sendButton->imageName, QString());
    QVERIFY(m->sendButton->resizable);
    // The sound Browse: MP3 only, from the sounds folder, no check.
    f.script->path(soundsDir + QStringLiteral("ding.mp3"));
    QTest::mouseClick(f.control("buttonSoundButton"), Qt::LeftButton);
    // The sound dialog is the last one recorded. Its filter offers MP3 files only.
    QCOMPARE(f.script->seen.back().filter, QStringLiteral("MP3|*.mp3"));
    QCOMPARE(f.script->seen.back().folder, soundsDir);
    QCOMPARE(m->sendButton->soundName, QStringLiteral("ding.mp3"));
}

void TestPanels::clearSound_data()
{
    QTest::addColumn<bool>("hasSound");
    QTest::addColumn<dialogs::Answer>("answer");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<QString>("after");
    // The row with no sound expects no question at all, whatever answer is primed.
    QTest::newRow("no sound") << false << dialogs::Answer::Yes << false << "";
    // Answering No keeps the sound that was set, "pop.mp3".
    QTest::newRow("sound, No") << true << dialogs::Answer::No << true << "pop.mp3";
    QTest::newRow("sound, Yes") << true << dialogs::Answer::Yes << true << "";
}

void TestPanels::clearSound()
{
    QFETCH(bool, hasSound);
    QFETCH(dialogs::Answer, answer);
    QFETCH(bool, asked);
    QFETCH(QString, after);
    SendButton *b = f.movie()->sendButton;
    if (hasSound)
        b->setSoundFile(soundsDir + QStringLiteral("pop.mp3"));
    f.script->answer(answer);
    QTest::mouseClick(f.control("clearSoundButton"), Qt::LeftButton);
    // One dialog is recorded when a question is expected, none otherwise.
    QCOMPARE(f.script->seen.size(), size_t(asked ? 1 : 0));
    if (asked) {
        QCOMPARE(f.script->seen.front().text,
                 QStringLiteral("Are you sure you want to remove this sound from your search?"));
        QCOMPARE(f.script->seen.front().title, QStringLiteral("Sound"));
        // The question offers no Cancel button.
        QVERIFY(!f.script->seen.front().withCancel);
    }
    QCOMPARE(b->soundName, after);
    // The stored path is empty exactly when the name is empty.
    QCOMPARE(b->soundPath.isEmpty(), after.isEmpty());
}

void TestPanels::clearImage()
{
    SendButton *b = f.movie()->sendButton;
    b->setImageFile(buttonsDir + QStringLiteral("send_silver.jpg"));
    f.script->answer(dialogs::Answer::Yes);
    QTest::mouseClick(f.control("clearImageButton"), Qt::LeftButton);
    QCOMPARE(f.script->seen.size(), size_t(1));
    QCOMPARE(f.script->seen.front().text,
             QStringLiteral("Are you sure you want to remove the image from your button?"));
    QCOMPARE(f.script->seen.front().title, QStringLiteral("Image"));
    QCOMPARE(b->imageName, QString());
    // Removing the image makes the button resizable again.
    QVERIFY(b->resizable);
}

void TestPanels::backgroundBrowse()
{
    ChatDesign *m = f.movie();
    // Index 2 selects the Image style before Browse is used.
    combo("backgroundStyleCombo")->setCurrentIndex(2);
    // A PNG needs converting; cancelling still switches to the image style, without a picture.
    f.script->path(backgroundsDir + QStringLiteral("checks.png"));
    // PNG needs converting; with the conversion cancelled, the style stays Image and no path is
    // stored.
    QTest::mouseClick(f.control("backgroundImageButton"), Qt::LeftButton);
    QCOMPARE(f.script->seen.front().folder, backgroundsDir);
    QVERIFY(m->imageBackground);
    QCOMPARE(m->backgroundImagePath, QString());
    // A baseline JPEG is taken as it is.
    f.script->path(backgroundsDir + QStringLiteral("soft_blue.jpg"));
    QTest::mouseClick(f.control("backgroundImageButton"), Qt::LeftButton);
    QCOMPARE(m->backgroundImageName, QStringLiteral("soft_blue.jpg"));
    // The baseline JPEG is loaded into backgroundPicture directly.
    QVERIFY(!m->backgroundPicture.isNull());
}

// QTEST_MAIN supplies main and runs every private slot. The moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestPanels)
#include "tst_panels.moc"
