#pragma once

#include <QString>

#include <exception>

// An error the program does not expect while it carries out a command: a file
// that cannot be created, a number that cannot be read. It ends the command;
// the command runner of the windows (runCommand) shows its text in a message box.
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

// A file the program will not take or write for the user's safety: a picture
// of a received chat named with a folder, which would reach outside its own.
class RefusedFileError : public RivuError
{
public:
    using RivuError::RivuError;
};
