#pragma once

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

// A chat someone sent, unpacked into a user's home: the chat file
// (tests/data/hostile/received.xml) names as its pictures and sound files two
// folders up from it, and the script that came with it carries planted code.
// The files it reaches for are there, so that a reader or a publisher that
// follows the names would find them.
struct ReceivedChat
{
    QString home;   // ends with a separator
    QString folder; // the chat's folder, two levels below home; ends with a separator
    QString chat;   // the chat file
    // The user's private files the chat names, relative to home.
    static QStringList privateFiles()
    {
        return {QStringLiteral(".ssh/id_rsa"), QStringLiteral("notes.txt"), QStringLiteral(".bash_history")};
    }

    // Lays it out below root; false when a file could not be made.
    bool layOut(const QString &root)
    {
        home = QDir(root).filePath(QStringLiteral("home")) + QLatin1Char('/');
        folder = home + QStringLiteral("site/chat/");
        chat = folder + QStringLiteral("received.xml");
        const QString data = QStringLiteral(RIVU_TEST_DATA);
        if (!QDir().mkpath(folder) || !QDir().mkpath(home + QStringLiteral(".ssh")))
            return false;
        for (const QString &name : privateFiles()) {
            QFile f(home + name);
            if (!f.open(QIODevice::WriteOnly) || f.write("private: " + name.toUtf8()) < 0)
                return false;
        }
        return QFile::copy(data + QStringLiteral("/hostile/received.xml"), chat) &&
               QFile::copy(data + QStringLiteral("/hostile/received.php"), folder + QStringLiteral("received.php")) &&
               QFile::copy(data + QStringLiteral("/picture64x48.png"), folder + QStringLiteral("picture64x48.png"));
    }

    // What the reader tells the user about it, in the order it reads it: the
    // pictures, the background, the send button; then the script's values.
    static QStringList notices()
    {
        const QString file = QStringLiteral(
            "%1 \"%2\" was left out: a chat names its pictures and sounds by plain file names beside the chat "
            "file, without a folder.");
        const QString setting = QStringLiteral(
            "The setting $%1 of the script beside the chat is not carried over into the published script: %2.");
        const QString notPlain = QStringLiteral("its value is not a number or a plain text in single quotes");
        return {
            file.arg(QStringLiteral("The picture"), QStringLiteral("../../.ssh/id_rsa")),
            file.arg(QStringLiteral("The background picture"), QStringLiteral("C:\\Users\\me\\Documents\\notes.txt")),
            file.arg(QStringLiteral("The send button's picture"), QStringLiteral("../../.bash_history")),
            file.arg(QStringLiteral("The send button's sound"), QStringLiteral("../../notes.txt")),
            setting.arg(QStringLiteral("RIVU_DATA_FOLDER"), notPlain),
            setting.arg(QStringLiteral("RIVU_TRUSTED_PROXIES"),
                        QStringLiteral("it holds \"?>\" or \"<?\", which end or start the script's code")),
            setting.arg(QStringLiteral("RIVU_DATABASE"), notPlain),
            setting.arg(QStringLiteral("RIVU_SEND_BURST"), notPlain),
            setting.arg(QStringLiteral("RIVU_DATABASE_USER"),
                        QStringLiteral("it ends with a backslash, which would take in the closing quote")),
            setting.arg(QStringLiteral("RIVU_DATABASE_PASSWORD"), notPlain),
        };
    }
};
