/*
 * Runs PHP's built-in web server on a folder as a child process, on a loopback port, for a test's
 * lifetime, and fetches pages from it. freePort lets the system pick a port that is unused at that
 * moment. The constructor starts the child and then polls until a TCP connection succeeds,
 * recording the outcome in ready. request builds a one-off network manager for each call and spins
 * the test event loop until the reply finishes or a time limit passes.
 */
#pragma once

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrlQuery>
#include <QtTest>

// A port on 127.0.0.1 that nobody listens on at the moment.
inline int freePort()
{
    // Listening on port 0 makes the system choose an unused port; the server closes when the
    // function returns, leaving the number for the child to bind.
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    return s.serverPort();
}

// PHP's web server on a folder, on 127.0.0.1, for as long as the object lives:
// the user's web site in the tests.
class WebServer
{
public:
    explicit WebServer(const QString &folder, int port = freePort()) : port(port)
    {
        process.start(QStringLiteral("php"),
                      {QStringLiteral("-S"), QStringLiteral("127.0.0.1:%1").arg(port), QStringLiteral("-t"), folder});
        process.waitForStarted(10000);
        // A started process need not be listening yet, so this retries a connection, each attempt
        // waiting up to 200 ms, for up to 10 s; tests can check ready before they send a request.
        ready = QTest::qWaitFor(
            [&] {
                QTcpSocket s;
                s.connectToHost(QHostAddress::LocalHost, quint16(port));
                return s.waitForConnected(200);
            },
            10000);
    }
    ~WebServer()
    {
        // terminate asks the child to stop; if it has not exited after 3 s, kill forces it, and
        // the last wait collects the process before QProcess is destroyed.
        process.terminate();
        if (!process.waitForFinished(3000))
            process.kill();
        process.waitForFinished(3000);
    }

    // The address of a path on it.
    QString address(const QString &path) const { return QStringLiteral("http://127.0.0.1:%1/%2").arg(port).arg(path); }

    // One request; the answer's body, or "<error ...>".
    QByteArray request(const QString &path, const QList<QPair<QString, QString>> &post = {})
    {
        QNetworkAccessManager net;
        QNetworkRequest r{QUrl(address(path))};
        QNetworkReply *reply = nullptr;
        if (post.isEmpty()) {
            reply = net.get(r);
        } else {
            QUrlQuery form;
            for (const auto &field : post)
                form.addQueryItem(field.first, QString::fromUtf8(QUrl::toPercentEncoding(field.second)));
            r.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
            reply = net.post(r, form.toString(QUrl::FullyEncoded).toUtf8());
        }
        // The event loop must run for the reply to make progress; a reply still open after 20 s
        // gives "<no answer>".
        const bool finished = QTest::qWaitFor([reply] { return reply->isFinished(); }, 20000);
        const QByteArray body = !finished ? QByteArray("<no answer>")
                                : reply->error() == QNetworkReply::NoError
                                    ? reply->readAll()
                                    : "<error " + reply->errorString().toUtf8() + ">";
        delete reply;
        return body;
    }

    int port;
    bool ready = false;
    QProcess process;
};
