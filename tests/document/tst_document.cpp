#include "common/programFolders.h"
#include "flashDoc.h"

#include <QRegularExpression>
#include <QtTest>

#include <functional>

using Action = std::function<void(FflashMovie *)>;
Q_DECLARE_METATYPE(Action)

class TestDocument : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { useBuildProgramFolder(); }
    void init() { movie = new FflashMovie; }
    void cleanup()
    {
        if (movie)
            movie->closeDocument();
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
    void closeDocumentClearsCurrent();

private:
    FflashMovie *movie = nullptr;
};

void TestDocument::newDocumentDefaults()
{
    QCOMPARE(movie->size(), QSize(300, 300));
    QCOMPARE(movie->knownWidth, 300);
    QCOMPARE(movie->knownHeight, 300);
    QVERIFY(movie->doSolid && !movie->doGradient && !movie->doImage);
    QCOMPARE(movie->fillColor, QColor(255, 255, 255));
    QCOMPARE(movie->gradColor, QColor(128, 128, 128));
    QCOMPARE(movie->fillAlpha, 100);
    QCOMPARE(movie->gradAlpha, 100);
    QCOMPARE(movie->gradAngle, 70);
    QVERIFY(movie->doBorder && movie->borderSolid);
    QCOMPARE(movie->borderColor, QColor(0, 0, 0));
    QVERIFY(movie->showGrid);
    QVERIFY(!movie->movable);
    QVERIFY(movie->resizable);
    QCOMPARE(movie->welcomeMsg, QString("Welcome to RivuVivo!"));
    QCOMPARE(movie->unavailableMsg, QString("RivuVivo Unavailable."));
    QVERIFY(movie->baseName.isEmpty() && movie->folder.isEmpty());
    QCOMPARE(movie->components.size(), 3);
    QCOMPARE(movie->components.at(0), movie->inputBox);
    QCOMPARE(movie->components.at(1), movie->chatBox);
    QCOMPARE(movie->components.at(2), movie->sendButton);
    QCOMPARE(movie->selectedComponent, movie->sendButton);
    QVERIFY(movie->sendButton->isSelected);
    QVERIFY(!movie->inputBox->isSelected);
    QVERIFY(!movie->modified);
    // The login: the template was read, then replaced by the default login.
    QVERIFY(movie->phpTemplate.contains("$THE_ADMIN_USER"));
    QCOMPARE(movie->adminUser, QString("Administrator"));
    QVERIFY2(QRegularExpression("^[A-Za-z0-9]{12}$").match(movie->adminPass).hasMatch(), qPrintable(movie->adminPass));
    FflashMovie other;
    QVERIFY(other.adminPass != movie->adminPass);
}

void TestDocument::componentDefaults()
{
    struct Expect
    {
        FflashTextField *c;
        QRect geometry;
        QString text;
        int fontSize;
        bool deletable, resizable, childElement;
    };
    FflashLabel *label = movie->addLabel();
    FflashImage *image = movie->addImage(QString());
    Fimodicons *emoticons = movie->addEmoticons();
    Ftexticons *acronyms = movie->addAcronyms();
    const Expect boxes[] = {
        {movie->inputBox, QRect(10, 270, 225, 20), "", 10, false, true, false},
        {movie->chatBox, QRect(10, 10, 280, 250), "", 10, false, true, false},
        {movie->sendButton, QRect(240, 270, 50, 20), "Send", 12, false, true, false},
        {emoticons, QRect(20, 20, 75, 20), "", 10, true, true, true},
        {acronyms, QRect(10, 10, 75, 20), "", 10, true, true, true},
    };
    for (const Expect &e : boxes) {
        const char *name = e.c->metaObject()->className();
        QCOMPARE(e.c->geometry(), e.geometry);
        QCOMPARE(QRect(e.c->posX, e.c->posY, e.c->boxW, e.c->boxH), e.geometry);
        QCOMPARE(e.c->text, e.text);
        QCOMPARE(e.c->fontSize, e.fontSize);
        QCOMPARE(e.c->fontName, QString("Arial"));
        QCOMPARE(e.c->fontColor, QColor(0, 0, 0));
        QCOMPARE(e.c->bgColor, QColor(255, 255, 255));
        QCOMPARE(e.c->alpha, 100);
        QCOMPARE(e.c->maxChars, 0);
        QVERIFY2(e.c->deletable == e.deletable, name);
        QVERIFY2(e.c->resizable == e.resizable, name);
        QVERIFY2(e.c->childElement == e.childElement, name);
        QVERIFY2(!e.c->modified, name);
    }
    QCOMPARE(label->pos(), QPoint(8, 12));
    QCOMPARE(QPoint(label->posX, label->posY), QPoint(8, 12));
    QCOMPARE(label->text, QString("Your Text Here"));
    QCOMPARE(label->fontSize, 10);
    QVERIFY(label->deletable && !label->resizable && label->childElement);
    QVERIFY(label->modified); // its closing position update marks it
    QVERIFY(label->width() > 0 && label->height() > 0);
    QCOMPARE(image->geometry(), QRect(0, 0, 100, 100));
    QVERIFY(image->deletable && image->childElement);
}

void TestDocument::documentSetterMarks_data()
{
    QTest::addColumn<Action>("action");
    QTest::addColumn<bool>("marks");
    QTest::newRow("fill colour") << Action([](FflashMovie *m) { m->setFillColor(Qt::red); }) << true;
    QTest::newRow("grad colour") << Action([](FflashMovie *m) { m->setGradColor(Qt::red); }) << true;
    QTest::newRow("fill alpha") << Action([](FflashMovie *m) { m->setFillAlpha(50); }) << true;
    QTest::newRow("grad alpha") << Action([](FflashMovie *m) { m->setGradAlpha(50); }) << true;
    QTest::newRow("grad angle") << Action([](FflashMovie *m) { m->setGradAngle(10); }) << true;
    QTest::newRow("site url") << Action([](FflashMovie *m) { m->setSiteUrl("x"); }) << true;
    QTest::newRow("bg image file") << Action([](FflashMovie *m) { m->setBgImageFile("/no/such.png"); }) << true;
    QTest::newRow("bg image name") << Action([](FflashMovie *m) { m->setBgImageName("a.png"); }) << false;
    QTest::newRow("border visible") << Action([](FflashMovie *m) { m->setBorderVisible(false); }) << true;
    QTest::newRow("border solid") << Action([](FflashMovie *m) { m->setBorderSolid(false); }) << true;
    QTest::newRow("border colour") << Action([](FflashMovie *m) { m->setBorderColor(Qt::red); }) << true;
    QTest::newRow("show grid") << Action([](FflashMovie *m) { m->setShowGrid(false); }) << false;
    QTest::newRow("php path") << Action([](FflashMovie *m) { m->setPhpPath("p"); }) << true;
    QTest::newRow("chat path") << Action([](FflashMovie *m) { m->setChatPath("c"); }) << true;
    QTest::newRow("welcome") << Action([](FflashMovie *m) { m->setWelcomeMsg("w"); }) << true;
    QTest::newRow("unavailable") << Action([](FflashMovie *m) { m->setUnavailableMsg("u"); }) << true;
    QTest::newRow("base name") << Action([](FflashMovie *m) { m->setBaseName("b"); }) << false;
    QTest::newRow("folder") << Action([](FflashMovie *m) { m->setFolder("/tmp/"); }) << false;
    QTest::newRow("admin user") << Action([](FflashMovie *m) { m->setAdminUser("u"); }) << false;
    QTest::newRow("admin pass") << Action([](FflashMovie *m) { m->setAdminPass("p"); }) << false;
    QTest::newRow("add label") << Action([](FflashMovie *m) { m->addLabel(); }) << true;
    QTest::newRow("add image") << Action([](FflashMovie *m) { m->addImage(QString()); }) << true;
    QTest::newRow("add emoticons") << Action([](FflashMovie *m) { m->addEmoticons(); }) << true;
    QTest::newRow("add acronyms") << Action([](FflashMovie *m) { m->addAcronyms(); }) << true;
    QTest::newRow("solid false") << Action([](FflashMovie *m) { m->setSolidBackground(false); }) << true;
}

void TestDocument::documentSetterMarks()
{
    QFETCH(Action, action);
    QFETCH(bool, marks);
    QVERIFY(!movie->modified);
    action(movie);
    QCOMPARE(movie->modified, marks);
}

void TestDocument::backgroundFlagsExclusive()
{
    movie->setGradientBackground(true);
    QVERIFY(!movie->doSolid && movie->doGradient && !movie->doImage);
    movie->setImageBackground(true);
    QVERIFY(!movie->doSolid && !movie->doGradient && movie->doImage);
    movie->setSolidBackground(true);
    QVERIFY(movie->doSolid && !movie->doGradient && !movie->doImage);
    movie->setGradientBackground(true);
    movie->setGradientBackground(false);
    QVERIFY(!movie->doSolid && !movie->doGradient && !movie->doImage);
}

void TestDocument::baseNameAndFolder_data()
{
    QTest::addColumn<QString>("baseIn");
    QTest::addColumn<QString>("baseOut");
    QTest::addColumn<QString>("folderIn");
    QTest::addColumn<QString>("folderOut");
    const QString sep = QDir::separator();
    const QString long258 = "/" + QString(257, 'a');
    QTest::newRow("two dots") << "my.chat.xml" << "my" << "/srv/site" << QString("/srv/site" + sep);
    QTest::newRow("bad characters") << " my:cha?t.xml " << "mychat" << " /srv/we*b/ " << "/srv/web/";
    QTest::newRow("259 without separator stays") << "a" << "a" << QString("/" + QString(258, 'b')) << "";
    QTest::newRow("258 without separator taken") << "a" << "a" << long258 << QString(long258 + sep);
    QTest::newRow("260 with separator stays") << "a" << "a" << QString("/" + QString(258, 'c') + "/") << "";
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
    QCOMPARE(movie->getFolder(), folderOut);
}

void TestDocument::sizeChangedMarksOnlyRealChanges()
{
    movie->setMovieSize(300, 300);
    QVERIFY(!movie->modified);
    movie->setMovieSize(420, 300);
    QVERIFY(movie->modified);
    QCOMPARE(movie->knownWidth, 420);
    QCOMPARE(movie->knownHeight, 300);
}

void TestDocument::palettesAreUnique()
{
    Fimodicons *first = movie->addEmoticons();
    QCOMPARE(movie->addEmoticons(), first);
    Ftexticons *acronyms = movie->addAcronyms();
    QCOMPARE(movie->addAcronyms(), acronyms);
    QCOMPARE(movie->components.size(), 5);
    QCOMPARE(movie->components.at(3), first);
    QCOMPARE(movie->components.at(4), acronyms);
    QCOMPARE(first->parentWidget(), movie);
}

void TestDocument::componentSettersMarkDocument()
{
    using CAction = std::function<void(FflashButton *)>;
    const std::pair<const char *, CAction> setters[] = {
        {"text", [](FflashButton *b) { b->setText("Go"); }},
        {"font colour", [](FflashButton *b) { b->setFontColor(Qt::blue); }},
        {"weight", [](FflashButton *b) { b->setFontWeight("bold"); }},
        {"style", [](FflashButton *b) { b->setFontStyle("italic"); }},
        {"font name", [](FflashButton *b) { b->setFontName("Verdana"); }},
        {"font size", [](FflashButton *b) { b->setFontSize(20); }},
        {"alpha", [](FflashButton *b) { b->setAlpha(40); }},
        {"x", [](FflashButton *b) { b->setX(5); }},
        {"y", [](FflashButton *b) { b->setY(6); }},
        {"bg", [](FflashButton *b) { b->setBgColor(Qt::gray); }},
        {"w", [](FflashButton *b) { b->setW(70); }},
        {"h", [](FflashButton *b) { b->setH(30); }},
        {"max", [](FflashButton *b) { b->setMaxChars(9); }},
        {"image name", [](FflashButton *b) { b->setImageName("x.png"); }},
        {"sound name", [](FflashButton *b) { b->setSoundName("s.mp3"); }},
        {"sound file", [](FflashButton *b) { b->setSoundFile("/a/s.mp3"); }},
    };
    for (const auto &[name, set] : setters) {
        movie->modified = false;
        movie->sendButton->modified = false;
        set(movie->sendButton);
        QVERIFY2(movie->sendButton->modified, name);
        QVERIFY2(movie->modified, name);
    }
    // Position and size setters move the control itself.
    QCOMPARE(movie->sendButton->geometry(), QRect(5, 6, 70, 30));
}

void TestDocument::fontStyleFollowsExactTexts()
{
    FflashLabel *label = movie->addLabel();
    label->setFontWeight("Bold");
    QCOMPARE(label->fontWeight, QString("Bold"));
    QVERIFY(!label->font.bold());
    label->setFontWeight("bold");
    label->setFontStyle("italic");
    QVERIFY(label->font.bold() && label->font.italic());
    label->setFontStyle("ITALIC");
    QVERIFY(!label->font.italic());
    // A label measures its text at the size the canvas draws it with: the
    // chosen size in pixels.
    label->setFontSize(12);
    QCOMPARE(label->displayFont().pixelSize(), 12);
    QCOMPARE(label->width(), QFontMetrics(label->displayFont()).horizontalAdvance(label->text));
    label->setText("");
    QCOMPARE(label->width(), 0);
}

void TestDocument::sendButtonPicture()
{
    FflashButton *b = movie->sendButton;
    const QString pic = QString(RIVU_TEST_DATA) + "/button120x40.png";
    b->setImageFile(pic);
    QCOMPARE(b->size(), QSize(120, 40));
    QCOMPARE(QSize(b->boxW, b->boxH), QSize(120, 40));
    QVERIFY(!b->resizable);
    QCOMPARE(b->imageName, QString("button120x40.png"));
    QCOMPARE(b->imagePath, pic);
    QVERIFY(b->picture && b->picture->size() == QSize(120, 40));
    // A missing file keeps the loaded picture but takes the new names.
    b->setImageFile("/no/such/other.png");
    QCOMPARE(b->imageName, QString("other.png"));
    QVERIFY(b->picture && !b->picture->isNull());
    QVERIFY(b->resizable);
    // Clearing the picture with an empty path.
    b->setImageFile(QString());
    QVERIFY(b->imageName.isEmpty());
    QVERIFY(b->resizable);

    // An image takes its picture's size but keeps its stored size.
    FflashImage *image = movie->addImage(QString(RIVU_TEST_DATA) + "/picture64x48.png");
    QCOMPARE(image->size(), QSize(64, 48));
    QCOMPARE(QSize(image->boxW, image->boxH), QSize(100, 100));
    QVERIFY(!image->resizable);
}

void TestDocument::sendButtonSound()
{
    FflashButton *b = movie->sendButton;
    b->setSoundFile("/snd/ding.mp3");
    QCOMPARE(b->soundName, QString("ding.mp3"));
    QCOMPARE(b->soundPath, QString("/snd/ding.mp3"));
    b->setSoundName("other.mp3");
    QCOMPARE(b->soundName, QString("other.mp3"));
    QVERIFY(b->soundPath.isEmpty());
}

void TestDocument::xmlCacheFollowsModified()
{
    FflashTextField *box = movie->inputBox;
    const QString before = box->getXML();
    QVERIFY(before.contains("  tfx=\"10\"\r\n"));
    box->modified = false;
    box->move(33, 44);
    QCOMPARE(box->getXML(), before);
    box->positionChanged();
    QVERIFY(box->getXML().contains("  tfx=\"33\"\r\n  tfy=\"44\"\r\n"));
}

void TestDocument::deleteKeepsUndeletable()
{
    FflashLabel *label = movie->addLabel();
    movie->selectComponent(label, true);
    movie->inputBox->setSelected(true); // as a Ctrl-click would add it
    movie->modified = false;
    movie->deleteSelected();
    QCOMPARE(movie->components.size(), 3);
    QVERIFY(!movie->components.contains(label));
    QVERIFY(movie->inputBox->isSelected);
    QVERIFY(movie->modified);

    // deleteComponent ignores components that may not be deleted.
    movie->modified = false;
    movie->deleteComponent(movie->chatBox);
    QCOMPARE(movie->components.size(), 3);
    QVERIFY(!movie->modified);
    FflashImage *image = movie->addImage(QString());
    movie->selectComponent(image, true);
    movie->deleteComponent(image);
    QCOMPARE(movie->components.size(), 3);
    QCOMPARE(movie->selectedComponent, nullptr);
}

void TestDocument::alignBottomOfSelection()
{
    FflashLabel *label = movie->addLabel();
    movie->selectComponent(movie->chatBox, true);
    movie->inputBox->setSelected(true);
    label->setSelected(true);
    movie->alignBottom(); // lowest bottom: the input box at 270 + 20
    QCOMPARE(movie->chatBox->y() + movie->chatBox->height(), 290);
    QCOMPARE(label->y() + label->height(), 290);
    QCOMPARE(movie->inputBox->y(), 270);
    QCOMPARE(movie->chatBox->posY, 40);
    movie->alignLeft(); // the label's left, 8, is the smallest
    QCOMPARE(movie->chatBox->posX, 8);
    QCOMPARE(movie->inputBox->posX, 8);
    movie->alignRight(); // the chat box's right edge, 8 + 280, is the largest
    QCOMPARE(movie->inputBox->x() + movie->inputBox->width(), 288);
    QCOMPARE(label->posX + label->width(), 288);
    movie->alignTop();
    QCOMPARE(movie->inputBox->posY, 40);
    QVERIFY(movie->chatBox->getXML().contains("  cfy=\"40\"\r\n"));
}

void TestDocument::missingTemplateReported()
{
    const QString saved = phpDir;
    phpDir = "/no/such/folder/";
    FflashMovie fresh;
    phpDir = saved;
    QVERIFY(!fresh.templateRead);
    QVERIFY(fresh.phpTemplate.isEmpty());
    QCOMPARE(fresh.adminUser, QString("Administrator"));
    QCOMPARE(fresh.adminPass.size(), 12);
}

void TestDocument::closeDocumentClearsCurrent()
{
    currentMovie = movie;
    QPointer<FflashButton> button = movie->sendButton;
    movie->closeDocument();
    movie = nullptr;
    QCOMPARE(currentMovie, nullptr);
    QVERIFY(button.isNull());
}

QTEST_MAIN(TestDocument)
#include "tst_document.moc"
