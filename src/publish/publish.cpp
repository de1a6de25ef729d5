// The published file set: every save writes all the files the web site needs
// into the chat's folder, under the chat's base name.
#include "designHistory.h"
#include "errors.h"
#include "flashDoc.h"
#include "lib.h"
#include "recent.h"
#include "textfile.h"

#include <QFile>

namespace {
// Copies a file unless the target already exists; a failure is silent, since
// a missing picture must not stop a save.
void copyWithoutOverwrite(const QString &from, const QString &to)
{
    if (from.isEmpty() || to.isEmpty() || QFile::exists(to))
        return;
    QFile::copy(from, to);
}
} // namespace

QString FflashMovie::makeOutputPath(const QString &outFolder, const QString &outBaseName, const QString &extension)
{
    QString path = outFolder + outBaseName + extension;
    return path.size() > 260 ? QString() : path;
}

void FflashMovie::publishFiles(const QString &F, const QString &B, bool preview)
{
    const QString page = makeOutputPath(F, B, QStringLiteral(".html"));
    const QString movie = makeOutputPath(F, B, QStringLiteral(".swf"));
    const QString chatFile = makeOutputPath(F, B, QStringLiteral(".xml"));
    const QString script = makeOutputPath(F, B, QStringLiteral(".php"));
    // A path over the length limit cannot be created; say which one it was.
    auto checked = [&](const QString &path, const char *extension) {
        if (path.isEmpty())
            throw IoError(QStringLiteral("Cannot create file \"%1\". The path is longer than 260 characters.")
                              .arg(F + B + QLatin1String(extension)));
        return path;
    };

    writeTextFile(checked(chatFile, ".xml"), getXML());
    const QString movieRef = B + QStringLiteral(".swf");
    writeTextFile(checked(page, ".html"), preview ? getPreviewHTML(movieRef) : getHTML(movieRef));
    if (!movie.isEmpty()) {
        QFile::remove(movie);
        copyWithoutOverwrite(swfDir + QStringLiteral("chat.swf"), movie);
    }
    copyWithoutOverwrite(appDir + QStringLiteral("chat_button.jpg"), F + QStringLiteral("chat_button.jpg"));
    if (!script.isEmpty())
        QFile::remove(script);
    writePhpFile(checked(script, ".php"));
    if (doImage && !bgImageName.isEmpty())
        copyWithoutOverwrite(bgImagePath, F + bgImageName);
    if (!sendButton->soundName.isEmpty())
        copyWithoutOverwrite(sendButton->soundPath, F + sendButton->soundName);
    if (!sendButton->imagePath.isEmpty())
        copyWithoutOverwrite(sendButton->imagePath, F + sendButton->imageName);
    for (FflashComponentBaseClass *c : std::as_const(components))
        if (auto *image = qobject_cast<FflashImage *>(c); image && !image->imageName.isEmpty())
            copyWithoutOverwrite(image->imagePath, F + image->imageName);
}

void FflashMovie::clearModifiedMarks()
{
    modified = false;
    for (FflashComponentBaseClass *c : std::as_const(components))
        c->modified = false;
}

void FflashMovie::saveChat()
{
    publishFiles(folder, baseName, false);
    clearModifiedMarks();
    // Undoing back to this point leaves the chat unmodified.
    if (designHistory && currentMovie == this)
        designHistory->markSaved();
    addRecent(baseName + QStringLiteral(" : ") + folder + baseName + QStringLiteral(".xml"));
}

std::optional<QStringList> FflashMovie::getFileList()
{
    if (baseName.isEmpty() || modified)
        saveAs();
    if (baseName.isEmpty())
        return std::nullopt;
    const QString &B = baseName;
    QStringList list{B + QStringLiteral(".swf"), B + QStringLiteral(".html"), B + QStringLiteral(".xml"),
                     B + QStringLiteral(".php"), QStringLiteral("chat_button.jpg")};
    if (doImage && !bgImageName.isEmpty())
        list << bgImageName;
    if (!sendButton->imageName.isEmpty())
        list << sendButton->imageName;
    if (!sendButton->soundName.isEmpty())
        list << sendButton->soundName;
    for (FflashComponentBaseClass *c : std::as_const(components))
        if (auto *image = qobject_cast<FflashImage *>(c); image && !image->imageName.isEmpty())
            list << image->imageName;
    return list;
}
