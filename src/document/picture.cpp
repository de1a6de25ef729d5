/*
 * Loads a placed picture's image and takes its size, and writes the picture as an image element
 * with the picture fields as attributes.
 */
#include "picture.h"

#include "designFields.h"
#include "paths.h"
#include "sendButton.h"
#include "xmlLines.h"

Picture::Picture() : Component(ComponentKind::Picture)
{
    resizable = false;
    deletable = true;
    width = 100;
    height = 100;
}

void Picture::setImageFile(const QString &path)
{
    imagePath = path;
    imageName = fileNamePart(path);
    // The name and path change even when loading fails; the old image and size then stay.
    const QImage loaded = loadDesignPicture(path);
    if (!loaded.isNull()) {
        picture = loaded;
        width = loaded.width();
        height = loaded.height();
    }
    changed();
}

QString Picture::buildChatFileText()
{
    XmlLines x;
    x.line(QStringLiteral("<image "));
    writeFields(x, pictureFields, *this);
    x.line(QStringLiteral("></image>")).empty();
    return x.result;
}
