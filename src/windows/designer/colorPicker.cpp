/*
 * A tool button that shows the current colour as an icon filling most of its face. Its pop-up menu
 * holds a palette grid, built the first time the menu opens, and a Custom entry below it. Palette
 * cells and the colour dialog both go through choose, which shows the colour and emits
 * colorChanged. setColor only shows a colour. updateSwatch repaints the icon and tooltip after
 * each colour change and resize.
 */
#include "colorPicker.h"

#include "dialogs.h"

#include <QGridLayout>
#include <QMenu>
#include <QPainter>
#include <QWidgetAction>

namespace {
QIcon swatch(const QColor &c, const QSize &size)
{
    // An invalid or empty size falls back to 16 by 12.
    QPixmap pm(size.isValid() && !size.isEmpty() ? size : QSize(16, 12));
    pm.fill(c);
    QPainter p(&pm);
    p.setPen(QColor(96, 96, 96));
    // Shrinking by 1 keeps the grey outline's right and bottom edges inside the pixmap.
    p.drawRect(pm.rect().adjusted(0, 0, -1, -1));
    return QIcon(pm);
}
} // namespace

const QList<QColor> &ColorPicker::paletteColors()
{
    // 24 colours, laid out in three rows of eight.
    static const QList<QColor> colors = {
        QColor(0, 0, 0),       QColor(128, 0, 0),     QColor(0, 128, 0),     QColor(128, 128, 0),
        QColor(0, 0, 128),     QColor(128, 0, 128),   QColor(0, 128, 128),   QColor(128, 128, 128),
        QColor(192, 192, 192), QColor(255, 0, 0),     QColor(0, 255, 0),     QColor(255, 255, 0),
        QColor(0, 0, 255),     QColor(255, 0, 255),   QColor(0, 255, 255),   QColor(255, 255, 255),
        QColor(192, 220, 192), QColor(166, 202, 240), QColor(255, 251, 240), QColor(160, 160, 164),
        QColor(255, 128, 0),   QColor(128, 64, 0),    QColor(0, 64, 128),    QColor(64, 0, 128),
    };
    return colors;
}

ColorPicker::ColorPicker(QWidget *parent) : QToolButton(parent)
{
    setPopupMode(QToolButton::InstantPopup);
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    auto *menu = new QMenu(this);
    // The separator is kept so the palette can be inserted above it, ahead of Custom.
    QAction *separator = menu->addSeparator();
    QAction *custom = menu->addAction(tr("Custom..."));
    custom->setObjectName(QStringLiteral("customColor"));
    connect(custom, &QAction::triggered, this, &ColorPicker::pickCustom);
    // The palette's cells are made when the menu first drops down: the
    // panels hold many pickers, and most are never opened.
    connect(menu, &QMenu::aboutToShow, this, [this, menu, separator] {
        // The palette's object name marks it as built, so later openings add nothing.
        if (menu->findChild<QWidget *>(QStringLiteral("palette")))
            return;
        auto *grid = new QWidget(menu);
        grid->setObjectName(QStringLiteral("palette"));
        auto *layout = new QGridLayout(grid);
        layout->setContentsMargins(4, 4, 4, 4);
        layout->setSpacing(2);
        const auto &colors = paletteColors();
        for (int i = 0; i < colors.size(); ++i) {
            auto *cell = new QToolButton(grid);
            cell->setObjectName(QStringLiteral("paletteColor%1").arg(i));
            cell->setIcon(swatch(colors.at(i), QSize(14, 14)));
            cell->setIconSize(QSize(14, 14));
            cell->setAutoRaise(true);
            cell->setToolTip(colors.at(i).name().toUpper());
            cell->setAccessibleName(cell->toolTip());
            // Each cell's lambda captures its own copy of the colour.
            const QColor c = colors.at(i);
            connect(cell, &QToolButton::clicked, this, [this, menu, c] {
                // The menu is hidden first, before the choice is reported.
                menu->hide();
                choose(c);
            });
            // Row i / 8, column i % 8: colour 17 goes to row 2, column 1.
            layout->addWidget(cell, i / 8, i % 8);
        }
        auto *gridAction = new QWidgetAction(menu);
        gridAction->setDefaultWidget(grid);
        menu->insertAction(separator, gridAction);
    });
    setMenu(menu);
    // The first swatch shows the default black.
    updateSwatch();
}

void ColorPicker::setColor(const QColor &c)
{
    current = c;
    updateSwatch();
}

void ColorPicker::choose(const QColor &c)
{
    setColor(c);
    emit colorChanged(c);
}

void ColorPicker::pickCustom()
{
    // The dialog starts at the current colour; only an accepted dialog leads to choose.
    QColor c = current;
    if (dialogs::pickColor(c))
        choose(c);
}

void ColorPicker::resizeEvent(QResizeEvent *event)
{
    // The base class runs first; the swatch then uses the new width and height.
    QToolButton::resizeEvent(event);
    updateSwatch();
}

void ColorPicker::updateSwatch()
{
    // The swatch fills the button except for the drop-down arrow.
    QSize s(std::max(8, width() - 22), std::max(6, height() - 8));
    setIconSize(s);
    setIcon(swatch(current, s));
    setToolTip(current.name().toUpper());
    // The colour shown, for a screen reader (its name comes from its caption).
    setAccessibleDescription(toolTip());
}
