#include "programFolder.h"

#include "errors.h"
#include "paths.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>

QString appDir;
QString tempDir;
QString swfDir;
QString phpDir;
QString buttonsDir;
QString backgroundsDir;
QString soundsDir;
QString imagesDir;

QString productTitle()
{
    return QStringLiteral("Marrowind Rivu Vivo 4.0");
}

QString programFolderPath()
{
    return withFolderSeparator(QDir::toNativeSeparators(QCoreApplication::applicationDirPath()));
}

QString ensureFolder(const QString &path, bool emptyIt)
{
    QFileInfo info(path);
    if (!info.isDir()) {
        // QFileInfo of "a/b/" names "a/b" itself; its parent is "a".
        QString name = path;
        while (name.size() > 1 && (name.endsWith(QLatin1Char('/')) || name.endsWith(QLatin1Char('\\'))))
            name.chop(1);
        QFileInfo folderInfo(name);
        if (!QDir().mkdir(name)) {
            QString reason = folderInfo.absoluteDir().exists() ? QStringLiteral("File access denied.")
                                                               : QStringLiteral("Invalid filename.");
            throw IoError(QStringLiteral("Cannot create folder \"%1\". %2").arg(path, reason));
        }
    }
    if (emptyIt)
        deleteFiles(path, QStringLiteral("*.*"));
    return path;
}

void deleteFiles(const QString &folder, const QString &mask)
{
    // "*.*" is the everything-mask; as a Qt name filter it would skip names without a dot.
    QString filter = mask == QLatin1String("*.*") ? QStringLiteral("*") : mask;
    QDir dir(folder);
    const QStringList names = dir.entryList({filter}, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &name : names)
        QFile::remove(dir.filePath(name));
}

QString documentsFolder()
{
    QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // A file dialog told to start in a folder that does not exist starts in
    // the last folder any dialog showed (often a picture folder inside the
    // program folder): the documents folder is made when missing, and the
    // home folder stands in when it cannot be.
    if (!docs.isEmpty() && !QDir().mkpath(docs))
        docs = QDir::homePath();
    if (docs.isEmpty())
        return QString();
    return withFolderSeparator(QDir::toNativeSeparators(docs));
}

void shellOpen(const QString &target)
{
    QUrl url;
    if (QFileInfo::exists(target))
        url = QUrl::fromLocalFile(target);
    else
        url = QUrl::fromUserInput(target);
    QDesktopServices::openUrl(url);
}
