#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class ChatDesign;

// The published file set: every save writes all the files the web site needs
// into the chat's folder, under the chat's base name. This list is the one
// place that knows which files those are; publishing, the upload and the
// preview all go by it.
struct PublishedFile
{
    enum class Kind {
        ChatFile,   // B.xml, written from the document
        Page,       // B.html, written from the document
        Movie,      // B.swf, a copy of the program's chat movie
        Script,     // B.php, the server script with the operator login
        ChatButton, // chat_button.jpg, the program's picture for links to the chat
        LightChat,  // lightchat/rivuchat.js and rivudesk.js, the program's light chat and desk
        DesignFile, // a picture or the sound the design uses, copied from where the user took it
    };
    Kind kind;
    // The file's name in the chat's folder (the light chat's in its sub-folder).
    QString name;
    // Where a copied file comes from; empty for files written from the document.
    QString source;
};

// The files of the chat published under baseName, in the order they are
// uploaded: B.swf, B.html, B.xml, B.php, chat_button.jpg, the light chat's
// scripts in lightchat/ (while pages carry the light chat), then the
// background picture, the send button's picture and sound, and the pictures.
QList<PublishedFile> publishedFiles(const ChatDesign &design, const QString &baseName);
// Their names, relative to the chat's folder: what an upload sends. Throws
// RefusedFileError when a picture or sound is named with a folder.
QStringList publishedNames(const ChatDesign &design);

// The path of one output file, or empty text when it would be longer than
// maxPathLength characters.
QString makeOutputPath(const QString &outFolder, const QString &outBaseName, const QString &extension);

// Writes the file set into outFolder under outBaseName (the preview's set
// carries the preview's page; the published page carries the light chat's
// script tag while pages carry the light chat). Files the design takes from elsewhere are
// copied without overwriting; a copy that fails is silent, since a missing
// picture must not stop a save. The script is always the program's own (see
// ChatDesign::scriptWithLogin). Throws IoError when a file cannot be written,
// and RefusedFileError, before anything is written, when a picture or sound
// is named with a folder.
void publishFiles(ChatDesign &design, const QString &outFolder, const QString &outBaseName, bool preview);
// Publishes into the chat's own folder, clears the modified marks (the undo
// history's clean point follows) and records the chat in the recent list.
void saveChat(ChatDesign &design);
// Called after every save of a chat (the operator's desk follows a changed
// address or login); an empty one calls nothing.
void setChatSavedListener(std::function<void(const ChatDesign &)> listener);

// Writes the server script with the operator login put in.
void writePhpFile(const ChatDesign &design, const QString &path);
