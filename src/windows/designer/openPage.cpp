#include "openPage.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>

namespace {
QString cannotOpen(const QString &path)
{
    return QStringLiteral("The help page could not be opened: no web browser could be started to show it.\n\n"
                          "You can open it yourself: %1")
        .arg(QDir::toNativeSeparators(path));
}
} // namespace

void openPage(const QString &path, const std::function<void(const QString &)> &failed)
{
    if (!QFileInfo(path).isFile()) {
        failed(
            QStringLiteral("The help page cannot be found. It should be here: %1").arg(QDir::toNativeSeparators(path)));
        return;
    }
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    // The desktop's opener says with its exit status whether a browser took
    // the page; Qt's own call only says whether the opener started.
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty()) {
        failed(cannotOpen(path));
        return;
    }
    // Named, so whoever waits for the opener to be done with can find it.
    auto *process = new QProcess(QCoreApplication::instance());
    process->setObjectName(QStringLiteral("pageOpener"));
    process->setProgram(opener);
    process->setArguments({QUrl::fromLocalFile(path).toString()});
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    QObject::connect(process, &QProcess::errorOccurred, process, [process, path, failed](QProcess::ProcessError e) {
        if (e == QProcess::FailedToStart) {
            failed(cannotOpen(path));
            process->deleteLater();
        }
    });
    QObject::connect(process, &QProcess::finished, process, [process, path, failed](int code, QProcess::ExitStatus st) {
        if (st != QProcess::NormalExit || code != 0)
            failed(cannotOpen(path));
        process->deleteLater();
    });
    // A browser the opener runs in the foreground keeps it open as long as it
    // shows the page; that is success, and nothing waits for it.
    QTimer::singleShot(60000, process, [process] { process->disconnect(); });
    process->start();
#else
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
        failed(cannotOpen(path));
#endif
}
