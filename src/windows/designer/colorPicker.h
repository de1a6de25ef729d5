#pragma once

#include <QColor>
#include <QToolButton>

// A colour picker of the property panels: shows the current colour and drops
// down a palette of common colours with a "Custom..." entry that opens the
// full colour dialog. Its accessible name comes from its caption label (the
// label's buddy); the colour it shows is its accessible description, and each
// colour of the palette is named by its value.
class ColorPicker : public QToolButton
{
    Q_OBJECT
public:
    explicit ColorPicker(QWidget *parent = nullptr);

    QColor color() const { return current; }
    // Shows a colour without reporting it (the program filling a panel).
    void setColor(const QColor &c);
    // The user's choice: shows it and reports it with colorChanged.
    void choose(const QColor &c);

    // The palette's colours, row by row.
    static const QList<QColor> &paletteColors();

signals:
    void colorChanged(const QColor &color);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void pickCustom();
    void updateSwatch();
    QColor current = Qt::black;
};
