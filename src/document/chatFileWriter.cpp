// The chat file's writer: the whole text of a design.
#include "chatDesign.h"
#include "designFields.h"
#include "xmlLines.h"

QString ChatDesign::chatFileText()
{
    XmlLines x;
    x.line(QStringLiteral("<?xml version=\"1.0\"?>")).empty().line(QStringLiteral("<marrowindchat"));
    writeFields(x, designFields, *this);
    x.line(QStringLiteral(">")).empty();
    for (Component *c : std::as_const(components))
        if (c->childElement())
            x.result += c->chatFileText();
    x.result += QLatin1String("</marrowindchat>");
    return x.result;
}
