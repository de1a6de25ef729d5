#include "desktopKeychain.h"

#include <qt6keychain/keychain.h>

#include <QEventLoop>
#include <QPointer>
#include <QTimer>

#include <memory>

namespace keychain {

namespace {

// The entries of this program in the keychain.
const QString service = QStringLiteral("Marrowind Rivu Vivo");

bool missing = false; // no keychain answered in this run
bool told = false;    // the user was told so

// What a finished job left for the caller who waited for it.
struct Answer
{
    bool finished = false;
    QKeychain::Error error = QKeychain::NoError;
    QString text;
};

// Starts the job and waits for it, at most waitMs. The job deletes itself
// when it finishes, also after the wait was given up.
Result run(QKeychain::Job *job, QString *text = nullptr)
{
    if (missing) {
        delete job;
        return Result::NoKeychain;
    }
    auto answer = std::make_shared<Answer>();
    QEventLoop loop;
    QPointer<QEventLoop> waiting(&loop);
    QObject::connect(job, &QKeychain::Job::finished, job, [answer, waiting](QKeychain::Job *j) {
        answer->finished = true;
        answer->error = j->error();
        if (auto *reading = qobject_cast<QKeychain::ReadPasswordJob *>(j))
            answer->text = reading->textData();
        if (waiting)
            waiting->quit();
    });
    job->setAutoDelete(true);
    job->start();
    if (!answer->finished) {
        QTimer::singleShot(waitMs, &loop, &QEventLoop::quit);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    if (!answer->finished) {
        missing = true;
        return Result::NoKeychain;
    }
    switch (answer->error) {
    case QKeychain::NoError:
        if (text)
            *text = answer->text;
        return Result::Done;
    case QKeychain::EntryNotFound:
        return Result::NotFound;
    default:
        missing = true;
        return Result::NoKeychain;
    }
}

} // namespace

Result store(const QString &key, const QString &password)
{
    auto *job = new QKeychain::WritePasswordJob(service);
    job->setKey(key);
    job->setTextData(password);
    return run(job);
}

Result read(const QString &key, QString *password)
{
    auto *job = new QKeychain::ReadPasswordJob(service);
    job->setKey(key);
    return run(job, password);
}

Result remove(const QString &key)
{
    auto *job = new QKeychain::DeletePasswordJob(service);
    job->setKey(key);
    return run(job);
}

bool answering()
{
    return !missing;
}

QString notice()
{
    if (!missing || told)
        return QString();
    told = true;
    return QStringLiteral("The desktop's keychain did not answer: passwords are kept in the program's settings "
                          "file, enciphered as before.");
}

void forgetAnswers()
{
    missing = false;
    told = false;
}

} // namespace keychain
