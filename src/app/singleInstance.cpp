#include "singleInstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

namespace {
const QByteArray bringToFront = "show\n";
}

QString SingleInstance::guardFolder()
{
    // The user's runtime folder belongs to the user's session alone; the
    // shared temporary folder would let one user's copy stop every other
    // user's start.
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty() || !QDir().mkpath(folder))
        folder = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    if (folder.isEmpty() || !QDir().mkpath(folder))
        folder = QDir::homePath();
    return folder;
}

SingleInstance::SingleInstance(const QString &name, QObject *parent) : QObject(parent)
{
    const QString lockPath = QDir(guardFolder()).filePath(name + QStringLiteral(".lock"));
    lock = std::make_unique<QLockFile>(lockPath);
    // The server name carries the lock's place, so each user (and each test
    // with its own temporary folder) has a guard of its own.
    const QByteArray hash = QCryptographicHash::hash(lockPath.toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
    serverName = name + QLatin1Char('-') + QString::fromLatin1(hash);
}

SingleInstance::~SingleInstance()
{
    if (server)
        server->close();
}

bool SingleInstance::acquire()
{
    if (lock->tryLock(0)) {
        server = new QLocalServer(this);
        // Only this user may ask the running copy to come to the front.
        server->setSocketOptions(QLocalServer::UserAccessOption);
        QLocalServer::removeServer(serverName);
        connect(server, &QLocalServer::newConnection, this, [this] {
            while (QLocalSocket *peer = server->nextPendingConnection()) {
                connect(peer, &QLocalSocket::readyRead, this, [this, peer] {
                    if (peer->readAll().contains(bringToFront.trimmed()))
                        emit activationRequested();
                    peer->disconnectFromServer();
                });
                connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
            }
        });
        server->listen(serverName);
        return true;
    }
    // Another copy holds the lock: ask it to come to the front.
    QLocalSocket socket;
    socket.connectToServer(serverName);
    if (socket.waitForConnected(1000)) {
        socket.write(bringToFront);
        socket.waitForBytesWritten(1000);
        socket.disconnectFromServer();
    }
    return false;
}
