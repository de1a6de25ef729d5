#pragma once

#include <QString>

#include <exception>
#include <functional>

// An error the program does not expect while it carries out a command: a file
// that cannot be created, a number that cannot be read. It ends the command;
// the command boundary shows its text in a message box.
class RivuError : public std::exception
{
public:
    explicit RivuError(QString text) : text_(std::move(text)), utf8_(text_.toUtf8()) {}
    const QString &text() const { return text_; }
    const char *what() const noexcept override { return utf8_.constData(); }

private:
    QString text_;
    QByteArray utf8_;
};

// A file or folder that cannot be created, read or written.
class IoError : public RivuError
{
public:
    using RivuError::RivuError;
};

// A text that should be a number and is not.
class ConvertError : public RivuError
{
public:
    using RivuError::RivuError;
};

// The general error handler: runs a command, and when it throws, shows the
// error's text in a message box. Returns false when the command failed.
// No exception ever leaves this function, so none crosses the event loop.
bool runCommand(const std::function<void()> &command);
