/*
 * Reads a picture file's format, and for a JPEG its frame type, and re-encodes any picture Qt can
 * read as a baseline JPEG. Files starting with the JPEG start marker go through libjpeg, which
 * parses only up to the first scan; its fatal errors longjmp back into readJpegHeader. Any other
 * file is left to Qt's format detection.
 */
#include "pictureInfo.h"

#include "errors.h"

#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QSaveFile>

#include <csetjmp>
#include <cstdio>

extern "C" {
#include <jpeglib.h>
}

namespace {
// libjpeg reports fatal errors through error_exit; ours jumps back to the caller.
struct JpegErrors
{
    jpeg_error_mgr pub;
    // Set by setjmp in readJpegHeader before any libjpeg call that can fail; jumpBack returns
    // there.
    std::jmp_buf jump;
};

void jumpBack(j_common_ptr info)
{
    // The cast works because pub is the first member, so info->err, which points at pub, also
    // points at the whole JpegErrors.
    std::longjmp(reinterpret_cast<JpegErrors *>(info->err)->jump, 1);
}

// Keeps libjpeg's warnings from being printed.
void stayQuiet(j_common_ptr) {}

// Reads the JPEG markers up to the first scan. False when the data is not a
// readable JPEG; otherwise progressive tells the frame type.
bool readJpegHeader(const QByteArray &data, bool &progressive)
{
    jpeg_decompress_struct info;
    JpegErrors errors;
    info.err = jpeg_std_error(&errors.pub);
    errors.pub.error_exit = jumpBack;
    errors.pub.output_message = stayQuiet;
    // Nonzero only when jumpBack has fired; the decompressor is destroyed to free what libjpeg had
    // allocated.
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char *>(data.constData()),
                 static_cast<unsigned long>(data.size()));
    // With TRUE, a stream holding only tables returns JPEG_HEADER_TABLES_ONLY, which counts as not
    // readable.
    const int result = jpeg_read_header(&info, TRUE);
    progressive = info.progressive_mode;
    jpeg_destroy_decompress(&info);
    return result == JPEG_HEADER_OK;
}
} // namespace

PictureInfo PictureInfo::read(const QString &path)
{
    PictureInfo info;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return info;
    const QByteArray start = file.peek(2);
    if (start.size() == 2 && uchar(start[0]) == 0xFF && uchar(start[1]) == 0xD8) {
        bool progressive = false;
        // A file that starts like a JPEG but fails here returns with an empty format; Qt is not
        // asked.
        if (readJpegHeader(file.readAll(), progressive)) {
            info.format = QStringLiteral("JPEG");
            info.progressive = progressive;
        }
        return info;
    }
    file.close();
    // Qt gives lower-case names, so "png" becomes "PNG"; an unknown format stays empty.
    info.format = QString::fromLatin1(QImageReader::imageFormat(path)).toUpper();
    return info;
}

void saveAsBaselineJpeg(const QString &source, const QString &target)
{
    QImageReader reader(source);
    QImage picture = reader.read();
    if (picture.isNull())
        throw ConvertError(QStringLiteral("Cannot read the picture \"%1\". %2").arg(source, reader.errorString()));
    // JPEG has no alpha, so the picture is drawn over white first.
    if (picture.hasAlphaChannel()) {
        QImage flat(picture.size(), QImage::Format_RGB32);
        flat.fill(Qt::white);
        QPainter p(&flat);
        p.drawImage(0, 0, picture);
        p.end();
        picture = flat;
    }
    // Written whole, then put in place: a failed save leaves no broken file.
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly))
        throw IoError(QStringLiteral("Cannot create file \"%1\". %2").arg(target, file.errorString()));
    QImageWriter writer(&file, "jpeg");
    writer.setProgressiveScanWrite(false);
    writer.setQuality(90);
    if (!writer.write(picture) || !file.commit())
        throw IoError(QStringLiteral("Cannot create file \"%1\". %2").arg(target, writer.errorString()));
}
