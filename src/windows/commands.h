#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class ChatDesign;

// The command boundary of the windows: every command a user starts runs
// through runCommand, the one place where an error becomes a message.

// Runs a command, and when it throws, shows the error's text in a message
// box. Returns false when the command failed. No exception ever leaves this
// function, so none crosses the event loop.
bool runCommand(const std::function<void()> &command);

// "Save As": asks for the chat file's name and folder (the chat's own, or the
// documents folder for a chat never saved) and saves the chat there. False
// when the user cancelled or the choice cannot be used (said in a message).
bool saveAs(ChatDesign &design);

// The files of the chat to upload, relative to its folder. A chat never saved
// or with unsaved changes is offered Save As first; none when it has no name.
std::optional<QStringList> getFileList(ChatDesign &design);

// "Upload": the chat's files (saved first when needed) go to the server
// manager. Nothing happens without a chat. done, when set, hears what became
// of the upload (see UploadChat), also when none was started.
void uploadChat(ChatDesign *design, std::function<void(const struct UploadOutcome &)> done = {});
