// The published file set: every save writes all the files the web site needs
// into the chat's folder, under the chat's base name.
#include "publish.h"

#include "chatDesign.h"
#include "designHistory.h"
#include "embed.h"
#include "errors.h"
#include "lightChat.h"
#include "paths.h"
#include "picture.h"
#include "programFolder.h"
#include "recent.h"
#include "sendButton.h"
#include "textfile.h"

#include <QDir>
#include <QFile>

#include <algorithm>

namespace {
std::function<void(const ChatDesign &)> savedListener;

// Copies a file unless the target already exists; a failure is silent, since
// a missing picture must not stop a save.
void copyWithoutOverwrite(const QString &from, const QString &to)
{
    if (from.isEmpty() || to.isEmpty() || QFile::exists(to))
        return;
    QFile::copy(from, to);
}

// A picture or sound of the design is published under its own name beside
// the chat; a name with a folder in it would reach outside the chat's folder,
// here and on the server. Throws RefusedFileError naming the first one.
void checkDesignNames(const QList<PublishedFile> &files)
{
    for (const PublishedFile &f : files)
        if (f.kind == PublishedFile::Kind::DesignFile && !isPlainFileName(f.name))
            throw RefusedFileError(QStringLiteral("The picture or sound \"%1\" is not published: its name is not a "
                                                  "plain file name beside the chat.")
                                       .arg(f.name));
}

// The order files are written in: the chat file first, so a chat whose paths
// are too long is refused before anything else is written.
int writeRank(PublishedFile::Kind kind)
{
    switch (kind) {
    case PublishedFile::Kind::ChatFile:
        return 0;
    case PublishedFile::Kind::Page:
        return 1;
    case PublishedFile::Kind::Movie:
        return 2;
    case PublishedFile::Kind::ChatButton:
        return 3;
    case PublishedFile::Kind::LightChat:
        return 4;
    case PublishedFile::Kind::Script:
        return 5;
    case PublishedFile::Kind::DesignFile:
        break;
    }
    return 6;
}
} // namespace

QList<PublishedFile> publishedFiles(const ChatDesign &design, const QString &B)
{
    using Kind = PublishedFile::Kind;
    QList<PublishedFile> files{
        {Kind::Movie, B + QStringLiteral(".swf"), swfDir + QStringLiteral("chat.swf")},
        {Kind::Page, B + QStringLiteral(".html"), QString()},
        {Kind::ChatFile, B + QStringLiteral(".xml"), QString()},
        {Kind::Script, B + QStringLiteral(".php"), QString()},
        {Kind::ChatButton, QStringLiteral("chat_button.jpg"), appDir + QStringLiteral("chat_button.jpg")},
    };
    if (lightChatPublished()) {
        const QString folder = QLatin1String(lightChatFolder) + QLatin1Char('/');
        for (const QString &script : lightChatScriptNames())
            files.append({Kind::LightChat, folder + script, appDir + folder + script});
    }
    auto designFile = [&](const QString &name, const QString &source) {
        if (!name.isEmpty())
            files.append({Kind::DesignFile, name, source});
    };
    if (design.imageBackground)
        designFile(design.backgroundImageName, design.backgroundImagePath);
    designFile(design.sendButton->imageName, design.sendButton->imagePath);
    designFile(design.sendButton->soundName, design.sendButton->soundPath);
    for (const Component *c : std::as_const(design.components))
        if (auto *image = dynamic_cast<const Picture *>(c))
            designFile(image->imageName, image->imagePath);
    return files;
}

QStringList publishedNames(const ChatDesign &design)
{
    QStringList names;
    const QList<PublishedFile> files = publishedFiles(design, design.baseName);
    checkDesignNames(files);
    for (const PublishedFile &f : files)
        names << f.name;
    return names;
}

QString makeOutputPath(const QString &outFolder, const QString &outBaseName, const QString &extension)
{
    QString path = outFolder + outBaseName + extension;
    return path.size() > maxPathLength ? QString() : path;
}

void publishFiles(ChatDesign &design, const QString &F, const QString &B, bool preview)
{
    QList<PublishedFile> files = publishedFiles(design, B);
    checkDesignNames(files);
    std::stable_sort(files.begin(), files.end(), [](const PublishedFile &a, const PublishedFile &b) {
        return writeRank(a.kind) < writeRank(b.kind);
    });
    // A path over the length limit cannot be created; say which one it was.
    auto checked = [&](const QString &name) {
        const QString path = F + name;
        if (path.size() > maxPathLength)
            throw IoError(QStringLiteral("Cannot create file \"%1\". The path is longer than %2 characters.")
                              .arg(path)
                              .arg(maxPathLength));
        return path;
    };
    const QString movieRef = B + QStringLiteral(".swf");
    // A page that works in every current browser: the light chat takes the
    // movie's place wherever its scripts were published beside the page.
    auto page = [&] {
        if (preview)
            return getPreviewHTML(design, movieRef);
        const QString html = getHTML(design, movieRef);
        const bool light = std::any_of(files.cbegin(), files.cend(),
                                       [](const PublishedFile &f) { return f.kind == PublishedFile::Kind::LightChat; });
        return light ? withLightChat(html, publishedLightChatAddress()) : html;
    };
    for (const PublishedFile &f : std::as_const(files)) {
        switch (f.kind) {
        case PublishedFile::Kind::ChatFile:
            writeTextFile(checked(f.name), design.chatFileText());
            break;
        case PublishedFile::Kind::Page:
            writeTextFile(checked(f.name), page());
            break;
        case PublishedFile::Kind::Movie:
            // The movie is always the program's own: an older copy is replaced.
            if (const QString path = F + f.name; path.size() <= maxPathLength) {
                QFile::remove(path);
                copyWithoutOverwrite(f.source, path);
            }
            break;
        case PublishedFile::Kind::LightChat:
            // The program's own scripts, like the movie: an older copy is replaced.
            if (const QString path = F + f.name; path.size() <= maxPathLength) {
                QDir().mkpath(F + QLatin1String(lightChatFolder));
                QFile::remove(path);
                copyWithoutOverwrite(f.source, path);
            }
            break;
        case PublishedFile::Kind::Script: {
            const QString path = checked(f.name);
            // Worked out first: when it fails, the old script stays.
            const QString script = design.scriptWithLogin();
            QFile::remove(path);
            writeTextFile(path, script);
            break;
        }
        case PublishedFile::Kind::ChatButton:
        case PublishedFile::Kind::DesignFile:
            copyWithoutOverwrite(f.source, F + f.name);
            break;
        }
    }
}

void saveChat(ChatDesign &design)
{
    publishFiles(design, design.folder, design.baseName, false);
    design.clearModifiedMarks();
    // Undoing back to this point leaves the chat unmodified.
    design.history().markSaved();
    addRecent(design.baseName + QStringLiteral(" : ") + design.folder + design.baseName + QStringLiteral(".xml"));
    if (savedListener)
        savedListener(design);
}

void setChatSavedListener(std::function<void(const ChatDesign &)> listener)
{
    savedListener = std::move(listener);
}

void writePhpFile(const ChatDesign &design, const QString &path)
{
    writeTextFile(path, design.scriptWithLogin());
}
