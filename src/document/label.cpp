#include "label.h"

#include "designFields.h"
#include "xmlLines.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QGuiApplication>

#include <optional>

Label::Label() : TextComponent(ComponentKind::Label)
{
    x = 8;
    y = 12;
    deletable = true;
    resizable = false;
    fitToText();
    // It was not there at the last save.
    modified = true;
}

bool Label::canMeasure()
{
    return qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr;
}

void Label::fitToText()
{
    if (!canMeasure())
        return;
    // Looking a font up is the costly part of measuring; labels mostly share
    // a few fonts, so the metrics of the last one are kept.
    static std::optional<QFont> lastFont;
    static std::optional<QFontMetrics> lastMetrics;
    static const bool released = [] {
        // Fonts must not outlive the application object.
        qAddPostRoutine([] {
            lastMetrics.reset();
            lastFont.reset();
        });
        return true;
    }();
    Q_UNUSED(released);
    const QFont f = displayFont();
    if (!lastMetrics || !lastFont || !(f == *lastFont)) {
        lastFont = f;
        lastMetrics.emplace(f);
    }
    const QFontMetrics &fm = *lastMetrics;
    width = text.isEmpty() ? 0 : fm.horizontalAdvance(text);
    height = fm.height();
}

QString Label::buildChatFileText()
{
    XmlLines x;
    x.line(QStringLiteral("<label "));
    writeFields(x, labelFields, *this);
    x.line(QStringLiteral("></label>")).empty();
    return x.result;
}
