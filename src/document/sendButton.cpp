/*
 * Loads design pictures as stored, and keeps the send button's picture and sound files, with each
 * setter ending in changed(); the button writes only bare attribute lines and no element.
 */
#include "sendButton.h"

#include "designFields.h"
#include "paths.h"
#include "xmlLines.h"

#include <QFileInfo>
#include <QImageReader>

QImage loadDesignPicture(const QString &path)
{
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return QImage();
    QImageReader reader(path);
    reader.setAutoTransform(false);
    return reader.read();
}

SendButton::SendButton() : TextBox(ComponentKind::SendButton)
{
    width = 50;
    x = 240;
    y = 270;
    fontSize = 12;
    drawnSize = 12;
    text = QStringLiteral("Send");
}

void SendButton::setImageName(const QString &v)
{
    imageName = v;
    changed();
}

void SendButton::setImageFile(const QString &path)
{
    imagePath = path;
    imageName = fileNamePart(path);
    const QImage loaded = loadDesignPicture(path);
    if (!loaded.isNull()) {
        picture = loaded;
        width = loaded.width();
        height = loaded.height();
        // A loaded picture fixes the button's size; when loading fails, the mouse may resize the
        // button again, though an earlier picture stays in picture.
        resizable = false;
    } else {
        resizable = true;
    }
    changed();
}

void SendButton::setSoundName(const QString &v)
{
    soundName = v;
    // The path is dropped because the name no longer comes from a picked file.
    soundPath.clear();
    changed();
}

void SendButton::setSoundFile(const QString &path)
{
    soundPath = path;
    soundName = fileNamePart(path);
    changed();
}

QString SendButton::buildChatFileText()
{
    XmlLines x;
    writeFields(x, buttonFields, *this);
    return x.result;
}
