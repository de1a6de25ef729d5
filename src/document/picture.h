#pragma once

#include "component.h"

#include <QImage>

// A picture placed on the chat. It has the size of its picture (100 by 100
// while it has none), which the user does not change.
class Picture : public Component
{
public:
    Picture();

    // The picture's file name as the chat file holds it, and where it was picked.
    QString imageName;
    QString imagePath;
    // The picture loaded last; a null image until one is.
    QImage picture;

    // Loads the picture and takes its size. A missing file keeps any picture
    // loaded before.
    void setImageFile(const QString &path);
    bool showsPicture() const { return !imageName.isEmpty() && !picture.isNull(); }

protected:
    QString buildChatFileText() override;
};
