#pragma once

#include <QLockFile>
#include <QObject>
#include <QString>

#include <memory>

class QLocalServer;

// Keeps the program to one running copy per user. The first copy holds a lock
// file and listens for later starts; a later copy asks it to come to the front
// and then ends.
class SingleInstance : public QObject
{
    Q_OBJECT
public:
    // name: derived from the executable's file name; the lock lives in the
    // user's runtime folder (guardFolder).
    explicit SingleInstance(const QString &name, QObject *parent = nullptr);
    ~SingleInstance() override;

    // True when this is the only copy (it now holds the lock and listens).
    // False when another copy runs: that copy has been asked to come to the front.
    bool acquire();

    // Where the guard's lock lies: the user's runtime folder.
    static QString guardFolder();

signals:
    // A later start asked this copy to show itself.
    void activationRequested();

private:
    QString serverName;
    std::unique_ptr<QLockFile> lock;
    QLocalServer *server = nullptr;
};
