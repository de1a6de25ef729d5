// Takes pictures of the designer window for looking at by eye: every kind of
// component, a gradient background, a dashed border, a selection, each
// property panel and the Settings window. Usage: designer_shots <output folder>
#include "chatDesign.h"
#include "common/programFolders.h"
#include "common/unscriptedDialogs.h"
#include "designer/designCanvas.h"
#include "designer/mainWindow.h"
#include "dialogs.h"
#include "publish/settingsWindow.h"
#include "ui_mainWindow.h"

#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QScreen>
#include <QTabWidget>

// Pending events are processed first so that the selection and panel changes made just before are
// painted; the picture goes to NAME.png in the folder.
static void save(QWidget *w, const QString &folder, const QString &name)
{
    QCoreApplication::processEvents();
    w->grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // With no argument the pictures go to the current folder; mkpath also creates missing parent
    // folders and leaves an existing folder as it is.
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    QDir().mkpath(out);
    useBuildProgramFolder();
    answerUnscriptedDialogs();
    dialogs::Script script;
    MainWindow w;
    w.show();
    // The design exists only after newChat, so the design pointer `m` is taken from the window
    // here and not before.
    w.newChat();
    ChatDesign *m = w.design();
    // The chat is set to 420 by 360, and then the canvas is laid out again for that size.
    m->setSize(420, 360);
    w.layoutCanvas();
    m->setGradientBackground(true);
    m->setFillColor(QColor(230, 240, 255));
    m->setGradientColor(QColor(120, 160, 220));
    m->setBorderSolid(false);
    m->setBorderColor(QColor(200, 0, 0));
    m->sendButton->moveTo(240, 300);
    m->inputBox->moveTo(10, 300);
    Label *label = m->addLabel();
    label->setText(QStringLiteral("Live help is here"));
    label->setFontSize(16);
    label->setFontWeight(QStringLiteral("bold"));
    label->moveTo(300, 20);
    Picture *image = m->addPicture(imagesDir + QStringLiteral("support_logo.png"));
    image->moveTo(300, 60);
    EmoticonPalette *emo = m->addEmoticonPalette();
    emo->moveTo(300, 200);
    AcronymPalette *acr = m->addAcronymPalette();
    acr->moveTo(300, 230);
    m->chatBox->setWidth(280);
    m->chatBox->setHeight(280);
    m->selectComponent(label, true);
    {
        // As the canvas tests show, changes to controls made while the guard lives are not passed
        // back to the design, so filling the panel leaves the chat as it is; the guard ends at the
        // closing brace.
        PanelsUpdatingGuard filling;
        w.fillDesignPanel(m);
    }
    save(&w, out, QStringLiteral("1-label-selected"));
    m->selectComponent(m->chatBox, true);
    save(&w, out, QStringLiteral("2-chatbox-panel"));
    m->selectComponent(m->inputBox, true);
    save(&w, out, QStringLiteral("3-inputbox-panel"));
    m->selectComponent(m->sendButton, true);
    save(&w, out, QStringLiteral("4-button-panel"));
    m->selectComponent(emo, true);
    save(&w, out, QStringLiteral("5-palette-selected"));
    // Index 1 is the second property tab, saved as the advanced panel; index 0 is set back before
    // the next steps.
    w.ui->propertyTabs->setCurrentIndex(1);
    save(&w, out, QStringLiteral("6-advanced"));
    w.ui->propertyTabs->setCurrentIndex(0);
    m->setImageBackground(true);
    m->setBackgroundImageFile(backgroundsDir + QStringLiteral("pastel_clouds.jpg"));
    m->setBorderSolid(true);
    {
        PanelsUpdatingGuard filling;
        w.fillDesignPanel(m);
    }
    m->deselectAll();
    save(&w, out, QStringLiteral("7-image-background"));
    // The send button and a palette, four times larger, to check the small pictures.
    m->setSolidBackground(true);
    // Nothing is selected when the canvas is grabbed for the zoomed pictures.
    m->selectComponent(nullptr, false);
    QCoreApplication::processEvents();
    QImage canvas = w.designCanvas()->grab().toImage();
    // For example, the send button at 240,300 gives the area 236,296, 60 by 30, which is scaled by
    // 6 to 360 by 180; FastTransformation keeps each pixel a sharp block.
    QRect area(m->sendButton->x - 4, m->sendButton->y - 4, 60, 30);
    canvas.copy(area)
        .scaled(area.size() * 6, Qt::IgnoreAspectRatio, Qt::FastTransformation)
        .save(QDir(out).filePath(QStringLiteral("8-button-zoom.png")));
    // The palette at 300,200 gives the area 296,196, 90 by 30, which becomes 540 by 180.
    QRect pal(emo->x - 4, emo->y - 4, 90, 30);
    canvas.copy(pal)
        .scaled(pal.size() * 6, Qt::IgnoreAspectRatio, Qt::FastTransformation)
        .save(QDir(out).filePath(QStringLiteral("9-palette-zoom.png")));

    // Long texts in the panels, and the Edit menu naming the last step. The
    // whole screen is taken so the open menu shows (run it under Xvfb).
    Label *longLabel = m->addLabel();
    m->deselectAll();
    m->selectComponent(longLabel, true);
    w.ui->labelTextEdit->setFocus();
    // The whole text is selected, then replaced through the edit control, as typing would, so the
    // change goes through the panel and not through Label::setText.
    w.ui->labelTextEdit->selectAll();
    w.ui->labelTextEdit->insert(QStringLiteral("Talk to us live: we answer within a minute"));
    // The last font in the combo's list is picked.
    w.ui->labelFontCombo->setCurrentIndex(w.ui->labelFontCombo->count() - 1);
    w.designCanvas()->setFocus();
    m->deselectAll();
    m->selectComponent(m->chatBox, true);
    m->selectComponent(longLabel, true);
    save(&w, out, QStringLiteral("10-long-texts"));
    // The Edit menu opens at the bottom left of its title in the menu bar, mapped to screen
    // coordinates.
    w.ui->menuEdit->popup(w.mapToGlobal(w.ui->mainMenu->actionGeometry(w.ui->menuEdit->menuAction()).bottomLeft()));
    // Ten rounds of events let the popup appear before the screen is grabbed; grabWindow(0) takes
    // the whole screen.
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
    if (QScreen *screen = QGuiApplication::primaryScreen())
        screen->grabWindow(0).save(QDir(out).filePath(QStringLiteral("11-edit-menu.png")));
    w.ui->menuEdit->hide();
    w.ui->labelFontCombo->showPopup();
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
    if (QScreen *screen = QGuiApplication::primaryScreen())
        screen->grabWindow(0).save(QDir(out).filePath(QStringLiteral("12-font-list.png")));
    w.ui->labelFontCombo->hidePopup();
    // The example addresses fill the Settings window's fields for the picture.
    m->setChatPageUrl(QStringLiteral("http://www.example.com/chat/mychat.html"));
    m->setScriptUrl(QStringLiteral("http://www.example.com/chat/mychat.php"));
    SettingsWindow settings(m, &w);
    settings.show();
    save(&settings, out, QStringLiteral("13-settings"));
    // The flag is cleared, as the test fixture does before closing, so the chat counts as
    // unchanged when the program ends.
    m->modified = false;
    return 0;
}
