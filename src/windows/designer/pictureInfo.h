#pragma once

#include <QString>

// What the program needs to know about a picture file before it accepts it:
// its format and, for a JPEG, whether it is progressive. Only the file's
// header is read; the picture is not decoded.
struct PictureInfo
{
    // Upper-case format name ("JPEG", "PNG", "GIF", ...); empty when unknown.
    QString format;
    // A JPEG whose frame is progressive (the chat movie shows baseline only).
    bool progressive = false;

    static PictureInfo read(const QString &path);
};

// Loads any picture the program reads and saves it as a baseline JPEG file;
// transparent parts become white. Throws ConvertError when the picture cannot
// be read and IoError when the JPEG file cannot be written.
void saveAsBaselineJpeg(const QString &source, const QString &target);
