// Editing on the canvas with mouse and keys, and what the canvas draws.
#include "designerFixture.h"

using Zone = FflashObjectBaseClass::HitZone;
Q_DECLARE_METATYPE(Zone)

class TestCanvas : public QObject
{
    Q_OBJECT
private slots:
    void init() { f.start(); }
    void cleanup() { f.stop(); }

    void dragSnapsToGrid_data();
    void dragSnapsToGrid();
    void stackingFollowsListOrder();
    void labelIsTransparent();
    void clickSelects();
    void hitZones_data();
    void hitZones();
    void mouseResize_data();
    void mouseResize();
    void canvasEdgeResizesChat();
    void nudgeMovesEverySelected();
    void arrowsInPanelEditMoveNothing();
    void deleteKeepsUndeletable();
    void contextMenuDelete();
    void aligns_data();
    void aligns();
    void gridAndBorder();
    void boxFrameLines();
    void fontSizesArePixels_data();
    void fontSizesArePixels();
    void showGridMenu();

private:
    DesignerFixture f;
};

void TestCanvas::dragSnapsToGrid_data()
{
    QTest::addColumn<QPoint>("target");
    QTest::addColumn<bool>("ctrl");
    QTest::addColumn<QPoint>("expected");
    QTest::newRow("23,47 snaps") << QPoint(23, 47) << false << QPoint(20, 50);
    QTest::newRow("23,47 with Ctrl") << QPoint(23, 47) << true << QPoint(23, 47);
    QTest::newRow("halves round up") << QPoint(25, 27) << false << QPoint(30, 30);
    QTest::newRow("negative toward zero") << QPoint(-13, -6) << false << QPoint(-10, 0);
}

void TestCanvas::dragSnapsToGrid()
{
    QFETCH(QPoint, target);
    QFETCH(bool, ctrl);
    QFETCH(QPoint, expected);
    FflashLabel *label = f.movie()->addLabel();
    QCOMPARE(label->pos(), QPoint(8, 12));
    const QPoint grip = label->rect().center();
    DesignerFixture::drag(label, grip, target - label->pos(), ctrl ? Qt::ControlModifier : Qt::NoModifier);
    QCOMPARE(label->pos(), expected);
    QCOMPARE(QPoint(label->posX, label->posY), expected);
    QVERIFY(label->isSelected);
    QCOMPARE(f.movie()->selectedComponent, label);
    QVERIFY(label->getXML().contains(QStringLiteral("lblx=\"%1\"").arg(expected.x())));
}

void TestCanvas::stackingFollowsListOrder()
{
    FflashMovie *m = f.movie();
    FflashLabel *label = m->addLabel();
    // Drag the label into the middle of the chat box (10,10, 280 by 250): it
    // stays in front, where the visitor sees it, and can still be clicked.
    DesignerFixture::drag(label, QPoint(2, 2), QPoint(100, 100) - label->pos());
    QCOMPARE(label->pos(), QPoint(100, 100));
    QCOMPARE(m->childAt(QPoint(102, 102)), label);
    // A picture added at 0,0 over the chat box lies in front of it and of the
    // label added before it; dragging the chat box does not bury either.
    FflashImage *picture = m->addImage(QString(RIVU_TEST_DATA) + "/picture64x48.png");
    QCOMPARE(picture->pos(), QPoint(0, 0));
    QCOMPARE(m->childAt(QPoint(20, 20)), picture);
    DesignerFixture::drag(picture, QPoint(5, 5), QPoint(96, 96));
    QCOMPARE(m->childAt(QPoint(102, 102)), picture);
    DesignerFixture::drag(m->chatBox, QPoint(150, 150), QPoint(3, 0), Qt::ControlModifier);
    QCOMPARE(m->childAt(QPoint(104, 130)), picture);
    DesignerFixture::click(picture);
    QCOMPARE(m->selectedComponent, picture);
    // The order on the canvas is the list order: the three fixed boxes first.
    QList<QWidget *> stacked;
    for (QObject *o : m->children())
        if (auto *c = qobject_cast<FflashComponentBaseClass *>(o))
            stacked.append(c);
    QCOMPARE(stacked.size(), m->components.size());
    for (int i = 0; i < stacked.size(); ++i)
        QCOMPARE(stacked[i], m->components[i]);
    // Dragging only moves the dragged object, also with several selected.
    const QPoint chatAt = m->chatBox->pos();
    DesignerFixture::click(m->chatBox, Qt::ControlModifier);
    DesignerFixture::drag(m->inputBox, QPoint(100, 10), QPoint(30, 0));
    QCOMPARE(m->chatBox->pos(), chatAt);
}

void TestCanvas::labelIsTransparent()
{
    FflashMovie *m = f.movie();
    m->setShowGrid(false);
    m->chatBox->setBgColor(QColor(0, 0, 200));
    m->setFillColor(QColor(0, 200, 0));
    FflashLabel *label = m->addLabel();
    label->setText(QStringLiteral("i"));
    label->setFontSize(36);
    label->setX(100);
    label->setY(100);
    m->deselectAll();
    const QImage shot = m->grab().toImage();
    // Over the chat box the box's colour shows around the letter, nothing of
    // the canvas background; the letter itself is drawn.
    int blue = 0, green = 0, ink = 0;
    const QRect r = label->geometry();
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QColor c = shot.pixelColor(x, y);
            blue += c == QColor(0, 0, 200);
            green += c == QColor(0, 200, 0);
            ink += c.red() + c.green() + c.blue() < 100;
        }
    QCOMPARE(green, 0);
    QVERIFY(blue > r.width() * r.height() / 2);
    QVERIFY(ink > 0);
}

void TestCanvas::clickSelects()
{
    FflashMovie *m = f.movie();
    FflashLabel *label = m->addLabel();
    DesignerFixture::click(label);
    QCOMPARE(m->selectedComponent, label);
    QVERIFY(!m->sendButton->isSelected);
    DesignerFixture::click(m->chatBox, Qt::ControlModifier);
    QVERIFY(label->isSelected && m->chatBox->isSelected);
    QCOMPARE(m->selectedComponent, m->chatBox);
    // A click on the empty canvas changes nothing.
    QTest::mouseClick(m, Qt::LeftButton, Qt::NoModifier, QPoint(295, 150));
    QVERIFY(label->isSelected && m->chatBox->isSelected);
    QCOMPARE(m->selectedComponent, m->chatBox);
    // A right click does not select: the component menu acts on the selection.
    QTest::mouseClick(m->inputBox, Qt::RightButton, Qt::NoModifier, QPoint(100, 10));
    QVERIFY(!m->inputBox->isSelected);
}

void TestCanvas::hitZones_data()
{
    QTest::addColumn<QPoint>("pos");
    QTest::addColumn<Zone>("zone");
    // A 100 by 50 object.
    QTest::newRow("top left") << QPoint(4, 4) << Zone::TopLeft;
    QTest::newRow("top right") << QPoint(96, 0) << Zone::TopRight;
    QTest::newRow("bottom right") << QPoint(99, 49) << Zone::BottomRight;
    QTest::newRow("bottom left") << QPoint(0, 46) << Zone::BottomLeft;
    QTest::newRow("left") << QPoint(2, 25) << Zone::Left;
    QTest::newRow("top") << QPoint(50, 3) << Zone::Top;
    QTest::newRow("right") << QPoint(96, 25) << Zone::Right;
    QTest::newRow("bottom") << QPoint(50, 46) << Zone::Bottom;
    QTest::newRow("inside at 5") << QPoint(5, 5) << Zone::Client;
    QTest::newRow("inside at W-5") << QPoint(95, 45) << Zone::Client;
}

void TestCanvas::hitZones()
{
    QFETCH(QPoint, pos);
    QFETCH(Zone, zone);
    FflashTextField *box = f.movie()->inputBox;
    box->resize(100, 50);
    QCOMPARE(box->hitTest(pos), zone);
}

void TestCanvas::mouseResize_data()
{
    QTest::addColumn<QString>("which");
    QTest::addColumn<QPoint>("grip");
    QTest::addColumn<QPoint>("by");
    QTest::addColumn<QRect>("expected");
    // The chat box starts at 10,10, 280 by 250.
    QTest::newRow("bottom right") << "chat" << QPoint(278, 248) << QPoint(20, 10) << QRect(10, 10, 300, 260);
    QTest::newRow("left edge moves too") << "chat" << QPoint(1, 100) << QPoint(-5, 0) << QRect(5, 10, 285, 250);
    QTest::newRow("top edge") << "chat" << QPoint(100, 2) << QPoint(0, 7) << QRect(10, 17, 280, 243);
    QTest::newRow("inside drags instead") << "chat" << QPoint(100, 100) << QPoint(21, 0) << QRect(30, 10, 280, 250);
    // A label is never resized: its edge moves it.
    QTest::newRow("label edge") << "label" << QPoint(1, 1) << QPoint(22, 38) << QRect(30, 50, -1, -1);
    // A send button showing a picture is not resizable.
    QTest::newRow("picture button edge") << "picture" << QPoint(1, 1) << QPoint(-10, 0) << QRect(230, 270, -1, -1);
}

void TestCanvas::mouseResize()
{
    QFETCH(QString, which);
    QFETCH(QPoint, grip);
    QFETCH(QPoint, by);
    QFETCH(QRect, expected);
    FflashMovie *m = f.movie();
    FflashObjectBaseClass *target = m->chatBox;
    if (which == QLatin1String("label"))
        target = m->addLabel();
    if (which == QLatin1String("picture")) {
        m->sendButton->setImageFile(buttonsDir + QStringLiteral("send_silver.jpg"));
        QVERIFY(!m->sendButton->resizable);
        target = m->sendButton;
    }
    const QSize before = target->size();
    m->modified = false;
    DesignerFixture::drag(target, grip, by);
    QCOMPARE(target->pos(), expected.topLeft());
    if (expected.width() < 0) {
        QCOMPARE(target->size(), before);
        return;
    }
    QCOMPARE(target->size(), expected.size());
    // The resize handler has recorded the new size and place.
    QCOMPARE(QRect(m->chatBox->posX, m->chatBox->posY, m->chatBox->boxW, m->chatBox->boxH), expected);
    QVERIFY(m->modified);
}

void TestCanvas::canvasEdgeResizesChat()
{
    FflashMovie *m = f.movie();
    m->modified = false;
    const QPoint at = m->pos();
    DesignerFixture::drag(m, QPoint(150, 298), QPoint(0, 40));
    QCOMPARE(m->size(), QSize(300, 340));
    QCOMPARE(f.control<QSpinBox>("heightEdit")->value(), 340);
    QVERIFY(m->modified);
    // The canvas itself cannot be dragged.
    DesignerFixture::drag(m, QPoint(150, 150), QPoint(30, 30));
    QCOMPARE(m->pos(), at);
}

void TestCanvas::nudgeMovesEverySelected()
{
    FflashMovie *m = f.movie();
    DesignerFixture::click(m->inputBox);
    DesignerFixture::click(m->chatBox, Qt::ControlModifier);
    QVERIFY(m->inputBox->isSelected && m->chatBox->isSelected);
    QVERIFY(QTest::qWaitForWindowActive(f.w.get()));
    QCOMPARE(QApplication::focusWidget(), m->chatBox);
    QTest::keyClick(m->chatBox, Qt::Key_Right);
    QTest::keyClick(m->chatBox, Qt::Key_Down);
    QTest::keyClick(m->chatBox, Qt::Key_Down);
    QCOMPARE(m->inputBox->pos(), QPoint(11, 272));
    QCOMPARE(m->chatBox->pos(), QPoint(11, 12));
    QCOMPARE(m->inputBox->posX, 11);
    QCOMPARE(m->chatBox->posY, 12);
    QCOMPARE(m->sendButton->pos(), QPoint(240, 270));
}

void TestCanvas::arrowsInPanelEditMoveNothing()
{
    FflashMovie *m = f.movie();
    DesignerFixture::click(m->sendButton);
    QVERIFY(QTest::qWaitForWindowActive(f.w.get()));
    auto *edit = f.control<QLineEdit>("buttonTextEdit");
    edit->setFocus();
    QCOMPARE(QApplication::focusWidget(), edit);
    edit->setCursorPosition(0);
    QTest::keyClick(edit, Qt::Key_Right);
    QCOMPARE(edit->cursorPosition(), 1);
    QCOMPARE(m->sendButton->pos(), QPoint(240, 270));
    // A click on the empty canvas or a right-click on an object leaves the focus where it was.
    QTest::mouseClick(m, Qt::LeftButton, Qt::NoModifier, QPoint(m->width() - 5, m->height() - 5));
    QTest::mouseClick(m->chatBox, Qt::RightButton, Qt::NoModifier, QPoint(20, 20));
    QCOMPARE(QApplication::focusWidget(), edit);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    QCOMPARE(edit->cursorPosition(), 2);
    QCOMPARE(m->sendButton->pos(), QPoint(240, 270));
    // Delete in the edit box deletes a character, not the component.
    FflashLabel *label = m->addLabel();
    DesignerFixture::click(label);
    f.control<QLineEdit>("labelTextEdit")->setFocus();
    QTest::keyClick(f.control<QLineEdit>("labelTextEdit"), Qt::Key_Home);
    QTest::keyClick(f.control<QLineEdit>("labelTextEdit"), Qt::Key_Delete);
    QVERIFY(m->components.contains(label));
    QCOMPARE(label->text, QStringLiteral("our Text Here"));
}

void TestCanvas::deleteKeepsUndeletable()
{
    FflashMovie *m = f.movie();
    FflashLabel *label = m->addLabel();
    QPointer<FflashLabel> gone(label);
    DesignerFixture::click(label);
    DesignerFixture::click(m->inputBox, Qt::ControlModifier);
    QVERIFY(QTest::qWaitForWindowActive(f.w.get()));
    m->modified = false;
    QTest::keyClick(m->inputBox, Qt::Key_Delete);
    QVERIFY(gone.isNull());
    QCOMPARE(m->components.size(), 3);
    QVERIFY(m->inputBox->isSelected);
    QCOMPARE(m->selectedComponent, m->inputBox);
    QVERIFY(m->modified);
    // The focused label itself deleted by its own key: nothing is left to receive it.
    FflashLabel *second = m->addLabel();
    QPointer<FflashLabel> secondGone(second);
    DesignerFixture::click(second);
    QTest::keyClick(second, Qt::Key_Delete);
    QVERIFY(secondGone.isNull());
}

void TestCanvas::contextMenuDelete()
{
    FflashMovie *m = f.movie();
    auto *del = f.w->componentPopup->findChild<QAction *>(QStringLiteral("deleteItem"));
    QVERIFY(del);
    FflashLabel *label = m->addLabel();
    QPointer<FflashLabel> gone(label);
    DesignerFixture::click(label);
    del->trigger();
    QVERIFY(gone.isNull());
    QCOMPARE(m->selectedComponent, nullptr);
    // Nothing selected: nothing happens. An undeletable selection stays.
    del->trigger();
    DesignerFixture::click(m->chatBox);
    del->trigger();
    QVERIFY(m->components.contains(m->chatBox));
    QCOMPARE(m->selectedComponent, m->chatBox);
}

void TestCanvas::aligns_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<int>("edge"); // 0 left, 1 right, 2 top, 3 bottom
    QTest::addColumn<int>("value");
    // Label at 8,12; input box 10,270 225x20; send button 240,270 50x20.
    QTest::newRow("left") << "alignLeftItem" << 0 << 8;
    QTest::newRow("right") << "alignRightItem" << 1 << 290;
    QTest::newRow("top") << "alignTopItem" << 2 << 12;
    QTest::newRow("bottom") << "alignBottomItem" << 3 << 290;
}

void TestCanvas::aligns()
{
    QFETCH(QString, item);
    QFETCH(int, edge);
    QFETCH(int, value);
    FflashMovie *m = f.movie();
    FflashLabel *label = m->addLabel();
    DesignerFixture::click(label);
    DesignerFixture::click(m->inputBox, Qt::ControlModifier);
    DesignerFixture::click(m->sendButton, Qt::ControlModifier);
    auto *action = f.w->componentPopup->findChild<QAction *>(item);
    QVERIFY(action);
    action->trigger();
    const QList<FflashLabelBase *> moved{label, m->inputBox, m->sendButton};
    for (FflashLabelBase *c : moved) {
        const int got = edge == 0   ? c->x()
                        : edge == 1 ? c->x() + c->width()
                        : edge == 2 ? c->y()
                                    : c->y() + c->height();
        QCOMPARE(got, value);
        QCOMPARE(QPoint(c->posX, c->posY), c->pos());
    }
    // The chat box was not selected and stays.
    QCOMPARE(m->chatBox->pos(), QPoint(10, 10));
}

void TestCanvas::gridAndBorder()
{
    FflashMovie *m = f.movie();
    m->setBorderVisible(false);
    m->paintBackBuffer();
    int dots = 0;
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 300; ++x)
            if (m->backBuffer.pixelColor(x, y) == QColor(Qt::black)) {
                ++dots;
                QVERIFY2(x % 10 == 9 && y % 10 == 9, qPrintable(QStringLiteral("dot at %1,%2").arg(x).arg(y)));
            }
    QCOMPARE(dots, 900);
    // A dotted red border: pixels alternate along the top edge; grid off.
    m->setShowGrid(false);
    m->setBorderVisible(true);
    m->setBorderSolid(false);
    m->setBorderColor(QColor(255, 0, 0));
    m->paintBackBuffer();
    int red = 0;
    for (int x = 0; x < 300; ++x)
        red += m->backBuffer.pixelColor(x, 0) == QColor(255, 0, 0);
    QVERIFY2(red > 100 && red < 200, qPrintable(QString::number(red)));
    // Solid: the whole frame, and only the frame.
    m->setBorderSolid(true);
    m->paintBackBuffer();
    for (const QPoint p : {QPoint(0, 0), QPoint(299, 0), QPoint(299, 299), QPoint(0, 299), QPoint(150, 299)})
        QCOMPARE(m->backBuffer.pixelColor(p), QColor(255, 0, 0));
    QCOMPARE(m->backBuffer.pixelColor(1, 1), QColor(255, 255, 255));
    // A gradient runs from the fill colour at the top left to the end colour at the bottom right.
    m->setGradientBackground(true);
    m->setBorderVisible(false);
    m->paintBackBuffer();
    QVERIFY(m->backBuffer.pixelColor(0, 0).red() > 250);
    QVERIFY(m->backBuffer.pixelColor(299, 299).red() < 135);
    // The chosen angle and opacities show as they do in the chat: at 90
    // degrees the colours change from top to bottom only, and a half-opaque
    // black start lies grey on the page's white.
    m->setGradAngle(90);
    m->setFillColor(Qt::black);
    m->setFillAlpha(50);
    m->paintBackBuffer();
    QCOMPARE(m->backBuffer.pixelColor(0, 150), m->backBuffer.pixelColor(299, 150));
    QVERIFY(qAbs(m->backBuffer.pixelColor(150, 0).red() - 128) <= 3);
    QVERIFY(m->backBuffer.pixelColor(150, 0) != m->backBuffer.pixelColor(150, 299));
}

void TestCanvas::boxFrameLines()
{
    FflashTextField *box = f.movie()->inputBox;
    box->setBgColor(QColor(10, 20, 30));
    QImage img(box->size(), QImage::Format_RGB32);
    box->render(&img);
    const int W = box->width(), H = box->height();
    const QColor frameGrey(153, 153, 145), light(221, 221, 213), bottom(238, 238, 238), topShade(204, 204, 196),
        topLine(119, 119, 111);
    QCOMPARE(img.pixelColor(0, 0), frameGrey);
    QCOMPARE(img.pixelColor(0, H - 1), frameGrey);
    QCOMPARE(img.pixelColor(W - 1, 0), frameGrey);
    QCOMPARE(img.pixelColor(W - 1, H - 1), frameGrey);
    QCOMPARE(img.pixelColor(1, 0), topLine);
    QCOMPARE(img.pixelColor(W - 2, 0), topLine);
    QCOMPARE(img.pixelColor(1, 1), topShade);
    QCOMPARE(img.pixelColor(W - 2, 1), light);
    QCOMPARE(img.pixelColor(1, 2), light);
    QCOMPARE(img.pixelColor(1, H - 1), light);
    QCOMPARE(img.pixelColor(2, H - 2), bottom);
    QCOMPARE(img.pixelColor(W - 2, H - 2), light);
    QCOMPARE(img.pixelColor(W / 2, H / 2), QColor(10, 20, 30));
}

// The box of the dark pixels of a picture.
static QRect inkBox(const QImage &img)
{
    QRect box;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qGray(img.pixel(x, y)) < 128)
                box |= QRect(x, y, 1, 1);
    return box;
}

void TestCanvas::fontSizesArePixels_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("size");
    QTest::addColumn<QSize>("ink");
    // What the visitor's browser shows for these texts in Arial (Liberation
    // Sans): at size 12, "Send" is 26 by 9 pixels of ink, not the 33 by 11 of
    // 12 points.
    QTest::newRow("Send 12") << QStringLiteral("Send") << 12 << QSize(26, 9);
    QTest::newRow("H 36") << QStringLiteral("H") << 36 << QSize(21, 26);
}

void TestCanvas::fontSizesArePixels()
{
    QFETCH(QString, text);
    QFETCH(int, size);
    QFETCH(QSize, ink);
    FflashMovie *m = f.movie();
    FflashLabel *label = m->addLabel();
    label->setText(text);
    label->setFontSize(size);
    QCOMPARE(label->font.pixelSize(), size);
    // The label takes the measured size of its text at that pixel size.
    const QFontMetrics fm(label->font);
    QCOMPARE(label->size(), QSize(fm.horizontalAdvance(text), fm.height()));
    QVERIFY(label->getXML().contains(QStringLiteral("lblfntsize=\"%1\"").arg(size)));
    m->deselectAll();
    QImage shot(label->size(), QImage::Format_RGB32);
    shot.fill(Qt::white);
    label->render(&shot);
    const QRect box = inkBox(shot);
    QVERIFY2(qAbs(box.width() - ink.width()) <= 1 && qAbs(box.height() - ink.height()) <= 1,
             qPrintable(QStringLiteral("ink %1 by %2").arg(box.width()).arg(box.height())));
    label->setText(QString());
    QCOMPARE(label->width(), 0);
}

void TestCanvas::showGridMenu()
{
    FflashMovie *m = f.movie();
    QAction *grid = f.w->showGridItem;
    QCOMPARE(grid->text(), QStringLiteral("Show Grid"));
    QVERIFY(grid->isChecked());
    grid->trigger();
    QVERIFY(!grid->isChecked());
    QVERIFY(!m->showGrid);
    {
        PanelsUpdatingGuard filling;
        grid->trigger();
    }
    QVERIFY(grid->isChecked());
    QVERIFY(!m->showGrid);
}

QTEST_MAIN(TestCanvas)
#include "tst_canvas.moc"
