// Editing on the canvas with mouse and keys, and what the canvas draws.
#include "designerFixture.h"

#include "designHistory.h"

#include <QPainter>

using Zone = DesignItemView::HitZone;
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
    void viewsFollowTheDesign();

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
    Label *label = f.movie()->addLabel();
    ComponentView *view = f.view(label);
    QCOMPARE(view->pos(), QPoint(8, 12));
    const QPoint grip = view->rect().center();
    DesignerFixture::drag(view, grip, target - view->pos(), ctrl ? Qt::ControlModifier : Qt::NoModifier);
    QCOMPARE(view->pos(), expected);
    QCOMPARE(QPoint(label->x, label->y), expected);
    QVERIFY(label->selected);
    QCOMPARE(f.movie()->selectedComponent, label);
    QVERIFY(label->chatFileText().contains(QStringLiteral("lblx=\"%1\"").arg(expected.x())));
}

void TestCanvas::stackingFollowsListOrder()
{
    ChatDesign *m = f.movie();
    DesignCanvas *canvas = f.canvas();
    Label *label = m->addLabel();
    // Drag the label into the middle of the chat box (10,10, 280 by 250): it
    // stays in front, where the visitor sees it, and can still be clicked.
    DesignerFixture::drag(f.view(label), QPoint(2, 2), QPoint(100, 100) - f.view(label)->pos());
    QCOMPARE(f.view(label)->pos(), QPoint(100, 100));
    QCOMPARE(canvas->childAt(QPoint(102, 102)), f.view(label));
    // A picture added at 0,0 over the chat box lies in front of it and of the
    // label added before it; dragging the chat box does not bury either.
    Picture *picture = m->addPicture(QString(RIVU_TEST_DATA) + "/picture64x48.png");
    QCOMPARE(f.view(picture)->pos(), QPoint(0, 0));
    QCOMPARE(canvas->childAt(QPoint(20, 20)), f.view(picture));
    DesignerFixture::drag(f.view(picture), QPoint(5, 5), QPoint(96, 96));
    QCOMPARE(canvas->childAt(QPoint(102, 102)), f.view(picture));
    DesignerFixture::drag(f.view(m->chatBox), QPoint(150, 150), QPoint(3, 0), Qt::ControlModifier);
    QCOMPARE(canvas->childAt(QPoint(104, 130)), f.view(picture));
    DesignerFixture::click(f.view(picture));
    QCOMPARE(m->selectedComponent, picture);
    // The order on the canvas is the list order: the three fixed boxes first.
    QList<QWidget *> stacked;
    for (QObject *o : canvas->children())
        if (auto *v = qobject_cast<ComponentView *>(o))
            stacked.append(v);
    QCOMPARE(stacked.size(), m->components.size());
    for (int i = 0; i < stacked.size(); ++i)
        QCOMPARE(stacked[i], f.view(m->components[i]));
    // Dragging only moves the dragged object, also with several selected.
    const QRect chatAt = m->chatBox->geometry();
    DesignerFixture::click(f.view(m->chatBox), Qt::ControlModifier);
    DesignerFixture::drag(f.view(m->inputBox), QPoint(100, 10), QPoint(30, 0));
    QCOMPARE(m->chatBox->geometry(), chatAt);
    QCOMPARE(f.view(m->chatBox)->geometry(), chatAt);
}

void TestCanvas::labelIsTransparent()
{
    ChatDesign *m = f.movie();
    f.canvas()->setShowGrid(false);
    m->chatBox->setBackgroundColor(QColor(0, 0, 200));
    m->setFillColor(QColor(0, 200, 0));
    Label *label = m->addLabel();
    label->setText(QStringLiteral("i"));
    label->setFontSize(36);
    label->setX(100);
    label->setY(100);
    m->deselectAll();
    const QImage shot = f.canvas()->grab().toImage();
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
    ChatDesign *m = f.movie();
    Label *label = m->addLabel();
    DesignerFixture::click(f.view(label));
    QCOMPARE(m->selectedComponent, label);
    QVERIFY(!m->sendButton->selected);
    DesignerFixture::click(f.view(m->chatBox), Qt::ControlModifier);
    QVERIFY(label->selected && m->chatBox->selected);
    QCOMPARE(m->selectedComponent, m->chatBox);
    // A click on the empty canvas changes nothing.
    QTest::mouseClick(f.canvas(), Qt::LeftButton, Qt::NoModifier, QPoint(295, 150));
    QVERIFY(label->selected && m->chatBox->selected);
    QCOMPARE(m->selectedComponent, m->chatBox);
    // A right click does not select: the component menu acts on the selection.
    QTest::mouseClick(f.view(m->inputBox), Qt::RightButton, Qt::NoModifier, QPoint(100, 10));
    QVERIFY(!m->inputBox->selected);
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
    InputBox *box = f.movie()->inputBox;
    box->setWidth(100);
    box->setHeight(50);
    QCOMPARE(f.view(box)->size(), QSize(100, 50));
    QCOMPARE(f.view(box)->hitTest(pos), zone);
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
    ChatDesign *m = f.movie();
    Component *component = m->chatBox;
    if (which == QLatin1String("label"))
        component = m->addLabel();
    if (which == QLatin1String("picture")) {
        m->sendButton->setImageFile(buttonsDir + QStringLiteral("send_silver.jpg"));
        QVERIFY(!m->sendButton->resizable);
        component = m->sendButton;
    }
    ComponentView *target = f.view(component);
    const QSize before = target->size();
    m->modified = false;
    DesignerFixture::drag(target, grip, by);
    QCOMPARE(target->pos(), expected.topLeft());
    QCOMPARE(component->geometry().topLeft(), expected.topLeft());
    if (expected.width() < 0) {
        QCOMPARE(target->size(), before);
        QCOMPARE(component->geometry().size(), before);
        return;
    }
    QCOMPARE(target->size(), expected.size());
    // The resize handler has recorded the new size and place.
    QCOMPARE(QRect(m->chatBox->x, m->chatBox->y, m->chatBox->width, m->chatBox->height), expected);
    QVERIFY(m->modified);
}

void TestCanvas::canvasEdgeResizesChat()
{
    ChatDesign *m = f.movie();
    DesignCanvas *canvas = f.canvas();
    m->modified = false;
    const QPoint at = canvas->pos();
    DesignerFixture::drag(canvas, QPoint(150, 298), QPoint(0, 40));
    QCOMPARE(m->size(), QSize(300, 340));
    QCOMPARE(canvas->size(), QSize(300, 340));
    QCOMPARE(f.control<QSpinBox>("heightEdit")->value(), 340);
    QVERIFY(m->modified);
    // The canvas itself cannot be dragged.
    DesignerFixture::drag(canvas, QPoint(150, 150), QPoint(30, 30));
    QCOMPARE(canvas->pos(), at);
}

void TestCanvas::nudgeMovesEverySelected()
{
    ChatDesign *m = f.movie();
    DesignerFixture::click(f.view(m->inputBox));
    DesignerFixture::click(f.view(m->chatBox), Qt::ControlModifier);
    QVERIFY(m->inputBox->selected && m->chatBox->selected);
    QVERIFY(QTest::qWaitForWindowActive(f.w.get()));
    QCOMPARE(QApplication::focusWidget(), f.view(m->chatBox));
    QTest::keyClick(f.view(m->chatBox), Qt::Key_Right);
    QTest::keyClick(f.view(m->chatBox), Qt::Key_Down);
    QTest::keyClick(f.view(m->chatBox), Qt::Key_Down);
    QCOMPARE(f.view(m->inputBox)->pos(), QPoint(11, 272));
    QCOMPARE(f.view(m->chatBox)->pos(), QPoint(11, 12));
    QCOMPARE(m->inputBox->x, 11);
    QCOMPARE(m->chatBox->y, 12);
    QCOMPARE(f.view(m->sendButton)->pos(), QPoint(240, 270));
}

void TestCanvas::arrowsInPanelEditMoveNothing()
{
    ChatDesign *m = f.movie();
    DesignerFixture::click(f.view(m->sendButton));
    QVERIFY(QTest::qWaitForWindowActive(f.w.get()));
    auto *edit = f.control<QLineEdit>("buttonTextEdit");
    edit->setFocus();
    QCOMPARE(QApplication::focusWidget(), edit);
    edit->setCursorPosition(0);
    QTest::keyClick(edit, Qt::Key_Right);
    QCOMPARE(edit->cursorPosition(), 1);
    QCOMPARE(m->sendButton->geometry().topLeft(), QPoint(240, 270));
    // A click on the empty canvas or a right-click on an object leaves the focus where it was.
    QTest::mouseClick(f.canvas(), Qt::LeftButton, Qt::NoModifier, QPoint(m->width() - 5, m->height() - 5));
    QTest::mouseClick(f.view(m->chatBox), Qt::RightButton, Qt::NoModifier, QPoint(20, 20));
    QCOMPARE(QApplication::focusWidget(), edit);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    QCOMPARE(edit->cursorPosition(), 2);
    QCOMPARE(m->sendButton->geometry().topLeft(), QPoint(240, 270));
    // Delete in the edit box deletes a character, not the component.
    Label *label = m->addLabel();
    DesignerFixture::click(f.view(label));
    f.control<QLineEdit>("labelTextEdit")->setFocus();
    QTest::keyClick(f.control<QLineEdit>("labelTextEdit"), Qt::Key_Home);
    QTest::keyClick(f.control<QLineEdit>("labelTextEdit"), Qt::Key_Delete);
    QVERIFY(m->components.contains(label));
    QCOMPARE(label->text, QStringLiteral("our Text Here"));
}

void TestCanvas::deleteKeepsUndeletable()
{
    ChatDesign *m = f.movie();
    Label *label = m->addLabel();
    QPointer<ComponentView> gone(f.view(label));
    DesignerFixture::click(f.view(label));
    DesignerFixture::click(f.view(m->inputBox), Qt::ControlModifier);
    QVERIFY(QTest::qWaitForWindowActive(f.w.get()));
    m->modified = false;
    QTest::keyClick(f.view(m->inputBox), Qt::Key_Delete);
    QVERIFY(gone.isNull());
    QVERIFY(!m->components.contains(label));
    QCOMPARE(m->components.size(), 3);
    QVERIFY(m->inputBox->selected);
    QCOMPARE(m->selectedComponent, m->inputBox);
    QVERIFY(m->modified);
    // The focused label itself deleted by its own key: nothing is left to receive it.
    Label *second = m->addLabel();
    QPointer<ComponentView> secondGone(f.view(second));
    DesignerFixture::click(f.view(second));
    QTest::keyClick(f.view(second), Qt::Key_Delete);
    QVERIFY(secondGone.isNull());
    QCOMPARE(m->components.size(), 3);
}

void TestCanvas::contextMenuDelete()
{
    ChatDesign *m = f.movie();
    auto *del = f.w->componentPopup->findChild<QAction *>(QStringLiteral("deleteItem"));
    QVERIFY(del);
    Label *label = m->addLabel();
    QPointer<ComponentView> gone(f.view(label));
    DesignerFixture::click(f.view(label));
    del->trigger();
    QVERIFY(gone.isNull());
    QCOMPARE(m->components.size(), 3);
    QCOMPARE(m->selectedComponent, nullptr);
    // Nothing selected: nothing happens. An undeletable selection stays.
    del->trigger();
    DesignerFixture::click(f.view(m->chatBox));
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
    ChatDesign *m = f.movie();
    Label *label = m->addLabel();
    DesignerFixture::click(f.view(label));
    DesignerFixture::click(f.view(m->inputBox), Qt::ControlModifier);
    DesignerFixture::click(f.view(m->sendButton), Qt::ControlModifier);
    auto *action = f.w->componentPopup->findChild<QAction *>(item);
    QVERIFY(action);
    action->trigger();
    const QList<Component *> moved{label, m->inputBox, m->sendButton};
    for (Component *c : moved) {
        const QRect r = f.view(c)->geometry();
        const int got = edge == 0 ? r.x() : edge == 1 ? r.x() + r.width() : edge == 2 ? r.y() : r.y() + r.height();
        QCOMPARE(got, value);
        QCOMPARE(c->geometry(), r);
    }
    // The chat box was not selected and stays.
    QCOMPARE(f.view(m->chatBox)->pos(), QPoint(10, 10));
}

void TestCanvas::gridAndBorder()
{
    ChatDesign *m = f.movie();
    DesignCanvas *canvas = f.canvas();
    // The canvas as it paints its background, border and grid.
    const auto paintBackBuffer = [canvas] {
        QImage img(canvas->size(), QImage::Format_RGB32);
        img.fill(Qt::white);
        QPainter p(&img);
        canvas->paintCanvasArea(p, canvas->rect(), false);
        return img;
    };
    QImage backBuffer;
    m->setBorderVisible(false);
    backBuffer = paintBackBuffer();
    int dots = 0;
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 300; ++x)
            if (backBuffer.pixelColor(x, y) == QColor(Qt::black)) {
                ++dots;
                QVERIFY2(x % 10 == 9 && y % 10 == 9, qPrintable(QStringLiteral("dot at %1,%2").arg(x).arg(y)));
            }
    QCOMPARE(dots, 900);
    // A dotted red border: pixels alternate along the top edge; grid off.
    canvas->setShowGrid(false);
    m->setBorderVisible(true);
    m->setBorderSolid(false);
    m->setBorderColor(QColor(255, 0, 0));
    backBuffer = paintBackBuffer();
    int red = 0;
    for (int x = 0; x < 300; ++x)
        red += backBuffer.pixelColor(x, 0) == QColor(255, 0, 0);
    QVERIFY2(red > 100 && red < 200, qPrintable(QString::number(red)));
    // Solid: the whole frame, and only the frame.
    m->setBorderSolid(true);
    backBuffer = paintBackBuffer();
    for (const QPoint p : {QPoint(0, 0), QPoint(299, 0), QPoint(299, 299), QPoint(0, 299), QPoint(150, 299)})
        QCOMPARE(backBuffer.pixelColor(p), QColor(255, 0, 0));
    QCOMPARE(backBuffer.pixelColor(1, 1), QColor(255, 255, 255));
    // A gradient runs from the fill colour at the top left to the end colour at the bottom right.
    m->setGradientBackground(true);
    m->setBorderVisible(false);
    backBuffer = paintBackBuffer();
    QVERIFY(backBuffer.pixelColor(0, 0).red() > 250);
    QVERIFY(backBuffer.pixelColor(299, 299).red() < 135);
    // The chosen angle and opacities show as they do in the chat: at 90
    // degrees the colours change from top to bottom only, and a half-opaque
    // black start lies grey on the page's white.
    m->setGradientAngle(90);
    m->setFillColor(Qt::black);
    m->setFillAlpha(50);
    backBuffer = paintBackBuffer();
    QCOMPARE(backBuffer.pixelColor(0, 150), backBuffer.pixelColor(299, 150));
    QVERIFY(qAbs(backBuffer.pixelColor(150, 0).red() - 128) <= 3);
    QVERIFY(backBuffer.pixelColor(150, 0) != backBuffer.pixelColor(150, 299));
}

void TestCanvas::boxFrameLines()
{
    InputBox *box = f.movie()->inputBox;
    box->setBackgroundColor(QColor(10, 20, 30));
    ComponentView *view = f.view(box);
    QImage img(view->size(), QImage::Format_RGB32);
    view->render(&img);
    const int W = view->width(), H = view->height();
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
    ChatDesign *m = f.movie();
    Label *label = m->addLabel();
    label->setText(text);
    label->setFontSize(size);
    QCOMPARE(label->displayFont().pixelSize(), size);
    // The label takes the measured size of its text at that pixel size.
    const QFontMetrics fm(label->displayFont());
    QCOMPARE(QSize(label->width, label->height), QSize(fm.horizontalAdvance(text), fm.height()));
    QCOMPARE(f.view(label)->size(), QSize(label->width, label->height));
    QVERIFY(label->chatFileText().contains(QStringLiteral("lblfntsize=\"%1\"").arg(size)));
    m->deselectAll();
    QImage shot(f.view(label)->size(), QImage::Format_RGB32);
    shot.fill(Qt::white);
    f.view(label)->render(&shot);
    const QRect box = inkBox(shot);
    QVERIFY2(qAbs(box.width() - ink.width()) <= 1 && qAbs(box.height() - ink.height()) <= 1,
             qPrintable(QStringLiteral("ink %1 by %2").arg(box.width()).arg(box.height())));
    label->setText(QString());
    QCOMPARE(label->width, 0);
    QCOMPARE(f.view(label)->width(), 0);
}

void TestCanvas::showGridMenu()
{
    ChatDesign *m = f.movie();
    QAction *grid = f.w->showGridItem;
    QCOMPARE(grid->text(), QStringLiteral("Show Grid"));
    QVERIFY(grid->isChecked());
    grid->trigger();
    QVERIFY(!grid->isChecked());
    QVERIFY(!f.canvas()->showGrid());
    // The grid is the canvas's: the chat does not change.
    QVERIFY(!m->modified);
    {
        PanelsUpdatingGuard filling;
        grid->trigger();
    }
    QVERIFY(grid->isChecked());
    QVERIFY(!f.canvas()->showGrid());
}

void TestCanvas::viewsFollowTheDesign()
{
    // A new chat's canvas: 300 by 300, the grid shown; the canvas resizes the
    // chat by its edges but is not dragged.
    ChatDesign *m = f.movie();
    DesignCanvas *canvas = f.canvas();
    QCOMPARE(canvas->size(), QSize(300, 300));
    QVERIFY(canvas->showGrid());
    QCOMPARE(canvas->hitTest(QPoint(150, 298)), DesignItemView::HitZone::Bottom);
    // Changes made to the design reach the canvas: place, size, new and
    // deleted components, and everything an undo puts back.
    m->chatBox->setX(33);
    QCOMPARE(f.view(m->chatBox)->pos(), QPoint(33, 10));
    m->setSize(320, 310);
    QCOMPARE(canvas->size(), QSize(320, 310));
    Label *label = m->addLabel();
    QVERIFY(f.view(label));
    QVERIFY(f.view(label)->isVisible());
    {
        DesignStep step(*m, QStringLiteral("Move"));
        m->sendButton->moveTo(100, 100);
    }
    QCOMPARE(f.view(m->sendButton)->pos(), QPoint(100, 100));
    m->history().undo();
    QCOMPARE(f.view(m->sendButton)->pos(), QPoint(240, 270));
    m->deleteComponent(label);
    QVERIFY(!f.view(label));
}

QTEST_MAIN(TestCanvas)
#include "tst_canvas.moc"
