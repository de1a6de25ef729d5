#pragma once

#include "component.h"

#include <QColor>
#include <QFont>

// What labels, the two boxes and the send button share: a text with its font
// and colour, and how opaque the component is.
class TextComponent : public Component
{
public:
    // How opaque, 0 to 100.
    int alpha = 100;
    QString text;
    QString fontName;
    // "bold" or "normal".
    QString fontWeight;
    // "italic" or "normal".
    QString fontStyle;
    QColor fontColor;
    // Font size in pixels (the visitor's browser draws it that many pixels high).
    int fontSize = 0;
    // The size the text is drawn at: the last size above zero the font was given.
    int drawnSize = 10;

    void setText(const QString &v);
    void setFontColor(const QColor &v);
    void setFontWeight(const QString &v);
    void setFontStyle(const QString &v);
    void setFontName(const QString &v);
    void setFontSize(int v);
    void setAlpha(int v);

    bool bold() const { return fontWeight == QLatin1String("bold"); }
    bool italic() const { return fontStyle == QLatin1String("italic"); }
    // The font the canvas draws the text with: the design's face, style and
    // pixel size. Needs Qt's GUI (a QGuiApplication).
    QFont displayFont() const;

protected:
    explicit TextComponent(ComponentKind kind);
    // Called after the text or the font changed.
    virtual void textOrFontChanged() {}
};
