/*
 * Handles the user's commands that can fail. runCommand turns any exception into a message box.
 * saveAs asks for a file and checks the folder and name before saving. getFileList offers Save As
 * when needed and then lists the published files. uploadChat chains these and hands the files to
 * startUpload; when no upload starts, done still hears a default outcome.
 */
#include "commands.h"

#include "chatDesign.h"
#include "dialogs.h"
#include "errors.h"
#include "paths.h"
#include "programFolder.h"
#include "publish.h"
#include "upload/serverManager.h"

#include <QDir>
#include <QFileInfo>

bool runCommand(const std::function<void()> &command)
{
    try {
        command();
        return true;
    } catch (const RivuError &e) {
        // A RivuError's own text is shown; other standard exceptions show what(), and anything
        // else shows a fixed sentence.
        dialogs::message(e.text());
    } catch (const std::exception &e) {
        dialogs::message(QString::fromUtf8(e.what()));
    } catch (...) {
        dialogs::message(QStringLiteral("An unexpected error occurred."));
    }
    return false;
}

bool saveAs(ChatDesign &design)
{
    QString startFolder = design.folder.isEmpty() ? documentsFolder() : design.folder;
    QString name = design.baseName.isEmpty() ? QStringLiteral("chat.xml") : design.baseName + QStringLiteral(".xml");
    QString chosen =
        dialogs::saveFileName(QStringLiteral("Save As"), startFolder, name, QStringLiteral("My Chat Files|*.xml*"));
    if (chosen.isEmpty())
        return false;
    QFileInfo info(chosen);
    if (!info.absoluteDir().exists()) {
        dialogs::message(QStringLiteral("The folder \"%1\" does not exist.").arg(folderPart(chosen)));
        return false;
    }
    // The folder is kept with native separators and a trailing separator, so folder plus base name
    // plus ".xml" forms the full path.
    QString chosenFolder = withFolderSeparator(QDir::toNativeSeparators(info.absolutePath()));
    QString previousFolder = design.folder;
    design.setFolder(chosenFolder);
    // setFolder cleans the path, or refuses it. Comparing with the cleaned form shows a refusal,
    // and the previous folder is put back.
    if (design.folder != withFolderSeparator(cleanFolderPath(chosenFolder))) {
        // The folder could not be taken (its path is too long): saving now would
        // write the chat somewhere the user did not choose.
        design.folder = previousFolder;
        dialogs::message(QStringLiteral("The folder path \"%1\" is too long. Choose a folder with a shorter path.")
                             .arg(chosenFolder));
        return false;
    }
    QString previousBase = design.baseName;
    design.setBaseName(info.fileName());
    // setBaseName leaves the name empty when it cannot use it; the old name comes back so the chat
    // keeps its identity.
    if (design.baseName.isEmpty()) {
        design.baseName = previousBase;
        dialogs::message(QStringLiteral("\"%1\" is not a usable chat file name.").arg(info.fileName()));
        return false;
    }
    saveChat(design);
    return true;
}

std::optional<QStringList> getFileList(ChatDesign &design)
{
    // saveAs's result is not used; what counts is the name afterwards. A named chat whose Save As
    // was declined still goes on, with its changes unsaved.
    if (design.baseName.isEmpty() || design.modified)
        saveAs(design);
    if (design.baseName.isEmpty())
        return std::nullopt;
    return publishedNames(design);
}

void uploadChat(ChatDesign *design, std::function<void(const UploadOutcome &)> done)
{
    bool started = false;
    // The lambda runs before runCommand returns, so capturing started by reference is sound.
    runCommand([&] {
        if (!design)
            return;
        // Saves first when the chat was never saved or has unsaved changes;
        // nothing to upload when the user declines.
        if (const std::optional<QStringList> files = getFileList(*design)) {
            const ChatDesign &m = *design;
            started = true;
            // A chat still modified (Save As declined) passes an empty folder instead of its own.
            startUpload(*files, m.modified ? QString() : m.folder,
                        {m.folder + m.baseName + QStringLiteral(".xml"), m.scriptUrl, done});
        }
    });
    // The default outcome is reported when there is no chat, no name, or the command threw.
    if (!started && done)
        done(UploadOutcome());
}
