#pragma once

#include "textBox.h"

#include <QImage>

// The send button: a caption or a picture, optionally with a sound.
class SendButton : public TextBox
{
public:
    SendButton();

    // The picture's and the sound's file names as the chat file holds them,
    // and where they were picked.
    QString imageName;
    QString imagePath;
    QString soundName;
    QString soundPath;
    // The picture loaded last; a null image until one is.
    QImage picture;

    void setImageName(const QString &v);
    // Loads the picture; the button takes its size and cannot be resized by
    // the mouse any more. A missing file keeps any picture loaded before.
    void setImageFile(const QString &path);
    void setSoundName(const QString &v);
    void setSoundFile(const QString &path);
    // Whether the button shows its picture rather than its caption.
    bool showsPicture() const { return !imageName.isEmpty() && !picture.isNull(); }

protected:
    QString buildChatFileText() override;
};

// Loads a picture of the design as the chat movie shows it: as stored,
// whatever orientation a camera noted in it. A null image when path names no
// readable picture.
QImage loadDesignPicture(const QString &path);
