/*
 * Exercises the ChatDesign document model through Qt Test: the defaults of a new design and its
 * three fixed components, which edits mark the document as changed, how names and folders are
 * cleaned, palettes, fonts, pictures, sounds, the kept chat file text, deletion, alignment,
 * component ids and the signals the views listen to. Each test runs against a fresh ChatDesign
 * made in init and deleted in cleanup, so flags and component lists never carry over between
 * tests. The only shared state is process-wide: the program folders set once in initTestCase, and
 * phpDir, which missingTemplateReported changes and restores around one construction.
 */
#include "chatDesign.h"
#include "common/programFolders.h"

#include <QFontMetrics>
#include <QRegularExpression>
#include <QtTest>

#include <functional>
#include <optional>

using Action = std::function<void(ChatDesign *)>;
// Lets a std::function be stored in a data-table column, so QTest::addColumn<Action> and QFETCH
// can carry the per-row edit.
Q_DECLARE_METATYPE(Action)

class TestDocument : public QObject
{
    Q_OBJECT
private slots:
    // Runs once, before any ChatDesign is built, because construction reads the server script
    // template from the program folders.
    void initTestCase() { useBuildProgramFolder(); }
    // A new design per test means every test starts with modified false and only the input box,
    // chat box and send button present.
    void init() { movie = new ChatDesign; }
    void cleanup()
    {
        delete movie;
        movie = nullptr;
    }

    void newDocumentDefaults();
    void componentDefaults();
    void documentSetterMarks_data();
    void documentSetterMarks();
    void backgroundFlagsExclusive();
    void baseNameAndFolder_data();
    void baseNameAndFolder();
    void sizeChangedMarksOnlyRealChanges();
    void palettesAreUnique();
    void componentSettersMarkDocument();
    void fontStyleFollowsExactTexts();
    void sendButtonPicture();
    void sendButtonSound();
    void xmlCacheFollowsModified();
    void deleteKeepsUndeletable();
    void alignBottomOfSelection();
    void missingTemplateReported();
    void componentsKeepTheirIds();
    void viewsAreTold();

private:
    // Owned by the fixture; valid only between init and cleanup.
    ChatDesign *movie = nullptr;
};

// Besides the plain defaults, the component order (input box, chat box, send button) is fixed and
// the send button starts as the one selected component. The design is still unmodified even though
// the default login was written into the script during construction.
void TestDocument::newDocumentDefaults()
{
    QCOMPARE(movie->size(), QSize(300, 300));
    QVERIFY(movie->solidBackground && !movie->gradientBackground && !movie->imageBackground);
    QCOMPARE(movie->fillColor, QColor(255, 255, 255));
    QCOMPARE(movie->gradientColor, QColor(128, 128, 128));
    QCOMPARE(movie->fillAlpha, 100);
    QCOMPARE(movie->gradientAlpha, 100);
    QCOMPARE(movie->gradientAngle, 70);
    QVERIFY(movie->borderVisible && movie->borderSolid);
    QCOMPARE(movie->borderColor, QColor(0, 0, 0));
    QCOMPARE(movie->welcomeMessage, QString("Welcome to RivuVivo!"));
    QCOMPARE(movie->unavailableMessage, QString("RivuVivo Unavailable."));
    QVERIFY(movie->baseName.isEmpty() && movie->folder.isEmpty());
    QCOMPARE(movie->components.size(), 3);
    QCOMPARE(movie->components.at(0), movie->inputBox);
    QCOMPARE(movie->components.at(1), movie->chatBox);
    QCOMPARE(movie->components.at(2), movie->sendButton);
    QCOMPARE(movie->selectedComponent, movie->sendButton);
    QVERIFY(movie->sendButton->selected);
    QVERIFY(!movie->inputBox->selected);
    QVERIFY(!movie->modified);
    // The login: the template was read, then replaced by the default login.
    QVERIFY(movie->serverScript.contains("$THE_ADMIN_USER"));
    QCOMPARE(movie->operatorUser, QString("Administrator"));
    // The message prints the generated password when it is not exactly 12 letters or digits.
    QVERIFY2(QRegularExpression("^[A-Za-z0-9]{12}$").match(movie->operatorPassword).hasMatch(),
             qPrintable(movie->operatorPassword));
    // A second design gets its own password, so the password is generated per document rather than
    // fixed.
    ChatDesign other;
    QVERIFY(other.operatorPassword != movie->operatorPassword);
}

void TestDocument::componentDefaults()
{
    // One row per component, so a single loop can check geometry, text defaults and flags alike.
    struct Expect
    {
        const char *name;
        Component *c;
        QRect geometry;
        // The text and font size of a box; none for a palette.
        std::optional<std::pair<QString, int>> text;
        bool deletable, resizable, childElement;
    };
    // The label and picture are checked after the loop because their sizes come from their content
    // rather than from fixed defaults.
    Label *label = movie->addLabel();
    Picture *image = movie->addPicture(QString());
    EmoticonPalette *emoticons = movie->addEmoticonPalette();
    AcronymPalette *acronyms = movie->addAcronymPalette();
    const Expect boxes[] = {
        {"input box", movie->inputBox, QRect(10, 270, 225, 20), std::pair{QString(""), 10}, false, true, false},
        {"chat box", movie->chatBox, QRect(10, 10, 280, 250), std::pair{QString(""), 10}, false, true, false},
        {"send button", movie->sendButton, QRect(240, 270, 50, 20), std::pair{QString("Send"), 12}, false, true, false},
        {"emoticons", emoticons, QRect(20, 20, 75, 20), std::nullopt, true, true, true},
        {"acronyms", acronyms, QRect(10, 10, 75, 20), std::nullopt, true, true, true},
    };
    for (const Expect &e : boxes) {
        const char *name = e.name;
        QCOMPARE(e.c->geometry(), e.geometry);
        // geometry() must agree with the raw x, y, width and height fields, which other tests set
        // directly.
        QCOMPARE(QRect(e.c->x, e.c->y, e.c->width, e.c->height), e.geometry);
        if (e.text) {
            // The cast also proves that each of the three fixed components is a TextBox.
            auto *box = dynamic_cast<TextBox *>(e.c);
            QVERIFY2(box, name);
            QCOMPARE(box->text, e.text->first);
            QCOMPARE(box->fontSize, e.text->second);
            QCOMPARE(box->fontName, QString("Arial"));
            QCOMPARE(box->fontColor, QColor(0, 0, 0));
            QCOMPARE(box->backgroundColor, QColor(255, 255, 255));
            QCOMPARE(box->alpha, 100);
            QCOMPARE(box->maxChars, 0);
        }
        // QVERIFY2 with the row name, so a failure says which component broke.
        QVERIFY2(e.c->deletable == e.deletable, name);
        QVERIFY2(e.c->resizable == e.resizable, name);
        QVERIFY2(e.c->childElement() == e.childElement, name);
        // Fixed components and palettes start unmodified, unlike the label at the end.
        QVERIFY2(!e.c->modified, name);
    }
    QCOMPARE(QPoint(label->x, label->y), QPoint(8, 12));
    QCOMPARE(label->text, QString("Your Text Here"));
    QCOMPARE(label->fontSize, 10);
    QVERIFY(label->deletable && !label->resizable && label->childElement());
    QVERIFY(label->modified); // a new label counts as changed since the last save
    // The label's size comes from measuring its default text, so it is nonzero, but its exact
    // value depends on the font.
    QVERIFY(label->width > 0 && label->height > 0);
    // A picture made with an empty path gets a 100 by 100 box at the origin.
    QCOMPARE(image->geometry(), QRect(0, 0, 100, 100));
    QVERIFY(image->deletable && !image->resizable && image->childElement());
}

// Each row pairs an edit with whether it must set the document's modified flag. Background image
// name, base name, folder and the operator login leave it clear; every other setter and every add
// marks it.
void TestDocument::documentSetterMarks_data()
{
    QTest::addColumn<Action>("action");
    QTest::addColumn<bool>("marks");
    QTest::newRow("fill colour") << Action([](ChatDesign *m) { m->setFillColor(Qt::red); }) << true;
    QTest::newRow("grad colour") << Action([](ChatDesign *m) { m->setGradientColor(Qt::red); }) << true;
    QTest::newRow("fill alpha") << Action([](ChatDesign *m) { m->setFillAlpha(50); }) << true;
    QTest::newRow("grad alpha") << Action([](ChatDesign *m) { m->setGradientAlpha(50); }) << true;
    QTest::newRow("grad angle") << Action([](ChatDesign *m) { m->setGradientAngle(10); }) << true;
    QTest::newRow("site url") << Action([](ChatDesign *m) { m->setSiteUrl("x"); }) << true;
    // The flag is set even though the file does not exist.
    QTest::newRow("bg image file") << Action([](ChatDesign *m) { m->setBackgroundImageFile("/no/such.png"); }) << true;
    QTest::newRow("bg image name") << Action([](ChatDesign *m) { m->setBackgroundImageName("a.png"); }) << false;
    QTest::newRow("border visible") << Action([](ChatDesign *m) { m->setBorderVisible(false); }) << true;
    QTest::newRow("border solid") << Action([](ChatDesign *m) { m->setBorderSolid(false); }) << true;
    QTest::newRow("border colour") << Action([](ChatDesign *m) { m->setBorderColor(Qt::red); }) << true;
    QTest::newRow("php path") << Action([](ChatDesign *m) { m->setScriptUrl("p"); }) << true;
    QTest::newRow("chat path") << Action([](ChatDesign *m) { m->setChatPageUrl("c"); }) << true;
    QTest::newRow("welcome") << Action([](ChatDesign *m) { m->setWelcomeMessage("w"); }) << true;
    QTest::newRow("unavailable") << Action([](ChatDesign *m) { m->setUnavailableMessage("u"); }) << true;
    QTest::newRow("base name") << Action([](ChatDesign *m) { m->setBaseName("b"); }) << false;
    QTest::newRow("folder") << Action([](ChatDesign *m) { m->setFolder("/tmp/"); }) << false;
    QTest::newRow("admin user") << Action([](ChatDesign *m) { m->setOperatorUser("u"); }) << false;
    QTest::newRow("admin pass") << Action([](ChatDesign *m) { m->setOperatorPassword("p"); }) << false;
    QTest::newRow("add label") << Action([](ChatDesign *m) { m->addLabel(); }) << true;
    QTest::newRow("add image") << Action([](ChatDesign *m) { m->addPicture(QString()); }) << true;
    QTest::newRow("add emoticons") << Action([](ChatDesign *m) { m->addEmoticonPalette(); }) << true;
    QTest::newRow("add acronyms") << Action([](ChatDesign *m) { m->addAcronymPalette(); }) << true;
    // Turning the default solid background off counts as a change.
    QTest::newRow("solid false") << Action([](ChatDesign *m) { m->setSolidBackground(false); }) << true;
}

void TestDocument::documentSetterMarks()
{
    QFETCH(Action, action);
    QFETCH(bool, marks);
    // Guards the premise: the edit alone is what sets the flag.
    QVERIFY(!movie->modified);
    action(movie);
    QCOMPARE(movie->modified, marks);
}

// Turning one background kind on turns the other two off, but turning one off turns nothing on, so
// all three can end up false.
void TestDocument::backgroundFlagsExclusive()
{
    movie->setGradientBackground(true);
    QVERIFY(!movie->solidBackground && movie->gradientBackground && !movie->imageBackground);
    movie->setImageBackground(true);
    QVERIFY(!movie->solidBackground && !movie->gradientBackground && movie->imageBackground);
    movie->setSolidBackground(true);
    QVERIFY(movie->solidBackground && !movie->gradientBackground && !movie->imageBackground);
    movie->setGradientBackground(true);
    movie->setGradientBackground(false);
    QVERIFY(!movie->solidBackground && !movie->gradientBackground && !movie->imageBackground);
}

// Each row gives a raw base name and folder and the cleaned values the setters must keep.
void TestDocument::baseNameAndFolder_data()
{
    QTest::addColumn<QString>("baseIn");
    QTest::addColumn<QString>("baseOut");
    QTest::addColumn<QString>("folderIn");
    QTest::addColumn<QString>("folderOut");
    const QString sep = QDir::separator();
    // 258 characters; with the separator appended the folder becomes 259.
    const QString long258 = "/" + QString(257, 'a');
    // Everything from the first dot on is dropped, and a folder without a trailing separator gets
    // one.
    QTest::newRow("two dots") << "my.chat.xml"
                              << "my"
                              << "/srv/site" << QString("/srv/site" + sep);
    // Surrounding spaces are trimmed and the characters colon, question mark and asterisk are
    // removed, in both name and folder.
    QTest::newRow("bad characters") << " my:cha?t.xml "
                                    << "mychat"
                                    << " /srv/we*b/ "
                                    << "/srv/web/";
    // "/" plus 258 letters is 259 characters; adding the separator would make 260, so the folder
    // is refused and keeps its empty value. The limit is therefore 259 characters after the
    // separator is added.
    QTest::newRow("259 without separator stays") << "a"
                                                 << "a" << QString("/" + QString(258, 'b')) << "";
    QTest::newRow("258 without separator taken") << "a"
                                                 << "a" << long258 << QString(long258 + sep);
    // Already ends in a separator but is 260 characters long, so it is refused as well.
    QTest::newRow("260 with separator stays") << "a"
                                              << "a" << QString("/" + QString(258, 'c') + "/") << "";
}

void TestDocument::baseNameAndFolder()
{
    QFETCH(QString, baseIn);
    QFETCH(QString, baseOut);
    QFETCH(QString, folderIn);
    QFETCH(QString, folderOut);
    movie->setBaseName(baseIn);
    QCOMPARE(movie->baseName, baseOut);
    movie->setFolder(folderIn);
    QCOMPARE(movie->folder, folderOut);
}

void TestDocument::sizeChangedMarksOnlyRealChanges()
{
    // Setting the size the design already has must not mark it.
    movie->setSize(300, 300);
    QVERIFY(!movie->modified);
    movie->setSize(420, 300);
    QVERIFY(movie->modified);
    QCOMPARE(movie->size(), QSize(420, 300));
}

// A second add of either palette returns the existing one and adds nothing, so the list grows from
// 3 to exactly 5.
void TestDocument::palettesAreUnique()
{
    EmoticonPalette *first = movie->addEmoticonPalette();
    QCOMPARE(movie->addEmoticonPalette(), first);
    AcronymPalette *acronyms = movie->addAcronymPalette();
    QCOMPARE(movie->addAcronymPalette(), acronyms);
    QCOMPARE(movie->components.size(), 5);
    QCOMPARE(movie->components.at(3), first);
    QCOMPARE(movie->components.at(4), acronyms);
    // The palette points back to the design that owns it.
    QCOMPARE(first->design(), movie);
}

// Every send button setter must mark both the component and the design.
void TestDocument::componentSettersMarkDocument()
{
    using CAction = std::function<void(SendButton *)>;
    const std::pair<const char *, CAction> setters[] = {
        {"text", [](SendButton *b) { b->setText("Go"); }},
        {"font colour", [](SendButton *b) { b->setFontColor(Qt::blue); }},
        {"weight", [](SendButton *b) { b->setFontWeight("bold"); }},
        {"style", [](SendButton *b) { b->setFontStyle("italic"); }},
        {"font name", [](SendButton *b) { b->setFontName("Verdana"); }},
        {"font size", [](SendButton *b) { b->setFontSize(20); }},
        {"alpha", [](SendButton *b) { b->setAlpha(40); }},
        {"x", [](SendButton *b) { b->setX(5); }},
        {"y", [](SendButton *b) { b->setY(6); }},
        {"bg", [](SendButton *b) { b->setBackgroundColor(Qt::gray); }},
        {"w", [](SendButton *b) { b->setWidth(70); }},
        {"h", [](SendButton *b) { b->setHeight(30); }},
        {"max", [](SendButton *b) { b->setMaxChars(9); }},
        {"image name", [](SendButton *b) { b->setImageName("x.png"); }},
        {"sound name", [](SendButton *b) { b->setSoundName("s.mp3"); }},
        {"sound file", [](SendButton *b) { b->setSoundFile("/a/s.mp3"); }},
    };
    for (const auto &[name, set] : setters) {
        // Both flags are cleared before each setter so each one proves on its own that it marks
        // them.
        movie->modified = false;
        movie->sendButton->modified = false;
        set(movie->sendButton);
        QVERIFY2(movie->sendButton->modified, name);
        QVERIFY2(movie->modified, name);
    }
    // Position and size setters place the component itself.
    QCOMPARE(movie->sendButton->geometry(), QRect(5, 6, 70, 30));
}

// Weight and style are compared case-sensitively: "Bold" is stored as given but does not make the
// font bold; only "bold" and "italic" take effect.
void TestDocument::fontStyleFollowsExactTexts()
{
    Label *label = movie->addLabel();
    label->setFontWeight("Bold");
    QCOMPARE(label->fontWeight, QString("Bold"));
    QVERIFY(!label->displayFont().bold());
    label->setFontWeight("bold");
    label->setFontStyle("italic");
    QVERIFY(label->displayFont().bold() && label->displayFont().italic());
    label->setFontStyle("ITALIC");
    QVERIFY(!label->displayFont().italic());
    // A label measures its text at the size the canvas draws it with: the
    // chosen size in pixels.
    label->setFontSize(12);
    // The size is a pixel size, not a point size.
    QCOMPARE(label->displayFont().pixelSize(), 12);
    // Width and height are remeasured whenever the font or text changes.
    QCOMPARE(label->width, QFontMetrics(label->displayFont()).horizontalAdvance(label->text));
    QCOMPARE(label->height, QFontMetrics(label->displayFont()).height());
    label->setText("");
    // Empty text measures zero wide.
    QCOMPARE(label->width, 0);
}

// A loaded image sets the button's size to the image's, 120 by 40, and fixes it; imageName is the
// file name and imagePath the full path.
void TestDocument::sendButtonPicture()
{
    SendButton *b = movie->sendButton;
    const QString pic = QString(RIVU_TEST_DATA) + "/button120x40.png";
    b->setImageFile(pic);
    QCOMPARE(QSize(b->width, b->height), QSize(120, 40));
    QVERIFY(!b->resizable);
    QCOMPARE(b->imageName, QString("button120x40.png"));
    QCOMPARE(b->imagePath, pic);
    QCOMPARE(b->picture.size(), QSize(120, 40));
    // A missing file keeps the loaded picture but takes the new names.
    b->setImageFile("/no/such/other.png");
    // The name follows the new path and the button becomes resizable again, while the old picture
    // stays loaded.
    QCOMPARE(b->imageName, QString("other.png"));
    QVERIFY(!b->picture.isNull());
    QVERIFY(b->resizable);
    // Clearing the picture with an empty path.
    b->setImageFile(QString());
    // An empty path clears the name and leaves the button resizable.
    QVERIFY(b->imageName.isEmpty());
    QVERIFY(b->resizable);

    // A picture takes its picture's size, which the mouse does not change.
    Picture *image = movie->addPicture(QString(RIVU_TEST_DATA) + "/picture64x48.png");
    // The picture's box takes the image's 64 by 48 and cannot be resized.
    QCOMPARE(QSize(image->width, image->height), QSize(64, 48));
    QVERIFY(!image->resizable);
    // A missing file keeps the picture and its size.
    image->setImageFile("/no/such/other.png");
    QCOMPARE(QSize(image->width, image->height), QSize(64, 48));
    QVERIFY(!image->resizable);
}

// setSoundFile splits a path into name and full path; setSoundName alone clears the path, so the
// two never point at different files.
void TestDocument::sendButtonSound()
{
    SendButton *b = movie->sendButton;
    b->setSoundFile("/snd/ding.mp3");
    QCOMPARE(b->soundName, QString("ding.mp3"));
    QCOMPARE(b->soundPath, QString("/snd/ding.mp3"));
    b->setSoundName("other.mp3");
    QCOMPARE(b->soundName, QString("other.mp3"));
    QVERIFY(b->soundPath.isEmpty());
}

// chatFileText keeps its generated text, in two-space-indented lines ending in CRLF, until the
// component is marked modified.
void TestDocument::xmlCacheFollowsModified()
{
    InputBox *box = movie->inputBox;
    const QString before = box->chatFileText();
    QVERIFY(before.contains("  tfx=\"10\"\r\n"));
    // A field set without its setter (as undo does) leaves the kept text
    // until the component is marked; a setter marks it.
    box->modified = false;
    box->x = 33;
    box->y = 44;
    QCOMPARE(box->chatFileText(), before);
    // x already holds 33, yet the setter still regenerates the text, which also picks up the y
    // written directly above.
    box->setX(33);
    QVERIFY(box->chatFileText().contains("  tfx=\"33\"\r\n  tfy=\"44\"\r\n"));
}

// With a deletable label and the undeletable input box both selected, deleteSelected removes only
// the label; the input box stays in the list and stays selected.
void TestDocument::deleteKeepsUndeletable()
{
    Label *label = movie->addLabel();
    movie->selectComponent(label, true);
    // The third argument adds to the selection instead of replacing it.
    movie->selectComponent(movie->inputBox, true, true); // as a Ctrl-click adds it
    movie->modified = false;
    movie->deleteSelected();
    QCOMPARE(movie->components.size(), 3);
    QVERIFY(!movie->components.contains(label));
    QVERIFY(movie->inputBox->selected);
    QVERIFY(movie->modified);

    // deleteComponent ignores components that may not be deleted.
    movie->modified = false;
    // The chat box cannot be deleted, so neither the list nor the modified flag changes.
    movie->deleteComponent(movie->chatBox);
    QCOMPARE(movie->components.size(), 3);
    QVERIFY(!movie->modified);
    Picture *image = movie->addPicture(QString());
    movie->selectComponent(image, true);
    movie->deleteComponent(image);
    QCOMPARE(movie->components.size(), 3);
    // Deleting the selected component leaves nothing selected.
    QCOMPARE(movie->selectedComponent, nullptr);
}

// Trace: chat box (10,10,280x250), input box (10,270,225x20) and the label at (8,12) are selected.
// Aligning bottoms moves each bottom to 290, putting the chat box at y = 290 - 250 = 40.
void TestDocument::alignBottomOfSelection()
{
    Label *label = movie->addLabel();
    movie->selectComponent(movie->chatBox, true);
    movie->selectComponent(movie->inputBox, true, true);
    movie->selectComponent(label, true, true);
    movie->alignBottom(); // lowest bottom: the input box at 270 + 20
    QCOMPARE(movie->chatBox->y + movie->chatBox->height, 290);
    QCOMPARE(label->y + label->height, 290);
    QCOMPARE(movie->inputBox->y, 270);
    // The input box, already lowest, does not move.
    QCOMPARE(movie->chatBox->y, 40);
    movie->alignLeft(); // the label's left, 8, is the smallest
    QCOMPARE(movie->chatBox->x, 8);
    QCOMPARE(movie->inputBox->x, 8);
    movie->alignRight(); // the chat box's right edge, 8 + 280, is the largest
    QCOMPARE(movie->inputBox->x + movie->inputBox->width, 288);
    QCOMPARE(label->x + label->width, 288);
    // The chat box's top, 40, is now the smallest, so every top moves to 40.
    movie->alignTop();
    QCOMPARE(movie->inputBox->y, 40);
    // Alignment goes through the setters, so the chat box's kept text shows the new position.
    QVERIFY(movie->chatBox->chatFileText().contains("  cfy=\"40\"\r\n"));
}

void TestDocument::missingTemplateReported()
{
    // phpDir is changed only for the one construction and restored right away, so later designs
    // still find the template.
    const QString saved = phpDir;
    phpDir = "/no/such/folder/";
    ChatDesign fresh;
    phpDir = saved;
    // A missing template leaves the script empty and unread, but the default login is still made.
    QVERIFY(!fresh.serverScriptRead);
    QVERIFY(fresh.serverScript.isEmpty());
    QCOMPARE(fresh.operatorUser, QString("Administrator"));
    QCOMPARE(fresh.operatorPassword.size(), 12);
}

// Three fixed components plus the label give four distinct ids.
void TestDocument::componentsKeepTheirIds()
{
    // Every component has an id of its own; one put back under its id (as
    // undo does) is found by it, and later ones get new ids.
    Label *label = movie->addLabel();
    QSet<quint64> ids;
    for (Component *c : std::as_const(movie->components))
        ids.insert(c->id());
    QCOMPARE(ids.size(), 4);
    QCOMPARE(movie->componentById(label->id()), label);
    const quint64 id = label->id();
    movie->removeComponent(label);
    QCOMPARE(movie->componentById(id), nullptr);
    // makeComponent creates a detached label; insertComponent gives it the old id, so lookups by
    // that id find it again.
    Component *back = movie->insertComponent(ChatDesign::makeComponent(ComponentKind::Label), id);
    QCOMPARE(back->id(), id);
    QCOMPARE(movie->componentById(id), back);
    // A later add is not given the freed id.
    QVERIFY(movie->addLabel()->id() != id);
}

// Each kind of edit raises its own signal, once.
void TestDocument::viewsAreTold()
{
    // What the canvas and the panels go by: a signal for each kind of change.
    QSignalSpy changed(movie, &ChatDesign::changed);
    QSignalSpy resized(movie, &ChatDesign::resized);
    QSignalSpy componentChanged(movie, &ChatDesign::componentChanged);
    QSignalSpy added(movie, &ChatDesign::componentAdded);
    QSignalSpy removed(movie, &ChatDesign::componentRemoved);
    QSignalSpy selection(movie, &ChatDesign::selectionChanged);
    movie->setFillColor(Qt::red);
    QCOMPARE(changed.count(), 1);
    movie->setSize(310, 300);
    // Repeating the same size raises no second resized signal.
    movie->setSize(310, 300);
    QCOMPARE(resized.count(), 1);
    movie->inputBox->setText("hi");
    QCOMPARE(componentChanged.count(), 1);
    // The signal's first argument is the component that changed.
    QCOMPARE(componentChanged.at(0).at(0).value<Component *>(), movie->inputBox);
    Label *label = movie->addLabel();
    QCOMPARE(added.count(), 1);
    movie->selectComponent(label, true);
    QCOMPARE(selection.count(), 1);
    movie->deleteSelected();
    QCOMPARE(removed.count(), 1);
    // deleteSelected reports the removed component.
    QCOMPARE(removed.at(0).at(0).value<Component *>(), label);
}

// A Q_OBJECT class defined in a .cpp file needs its moc output included here.
QTEST_MAIN(TestDocument)
#include "tst_document.moc"
