// The chat file reader under fuzzing. Each input is opened as a chat file; when
// the program accepts it, the chat is written, the written text is opened again
// and written a second time. Both writes must be equal: whatever the reader
// takes from a file, the writer puts back so that it reads the same.
//
// Built two ways from this one file:
// - with clang's libFuzzer and the address and undefined-behaviour checks
//   (CMake option RIVU_FUZZ, target fuzz_chatfile, run by scripts/fuzz.sh);
// - with the normal build as replay_chatfile, which runs the seed corpus and
//   every input that once failed (tests/fuzz/regressions) as a test.
#include "chatDesign.h"
#include "errors.h"
#include "paths.h"
#include "programFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace {
QTemporaryDir *workDir = nullptr;

void fail(const char *what, const QString &detail)
{
    std::fprintf(stderr, "chat file round trip: %s\n%s\n", what, detail.toUtf8().constData());
    std::fflush(stderr);
    std::abort();
}

void writeBytes(const QString &path, const char *data, qsizetype size)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(data, size) != size)
        fail("cannot write the work file", path);
}

// Opens the chat file at path in a fresh design. Returns the design's
// chat file text, or nothing when the program refused the file; error gets
// the refusal's text.
std::optional<QString> openAndWrite(const QString &path, QString *error)
{
    ChatDesign design;
    std::optional<QString> written;
    try {
        design.readChatFile(path);
        written = design.chatFileText();
    } catch (const RivuError &e) {
        if (error)
            *error = e.text();
    }
    return written;
}

// The text of the first write, or "refused: " and the reason.
QString runOne(const char *data, size_t size)
{
    // Both files get the same name in the same folder, so the writes name
    // the same movie.
    const QString path = workDir->filePath(QStringLiteral("chat.xml"));
    writeBytes(path, data, qsizetype(size));
    QString error;
    const std::optional<QString> first = openAndWrite(path, &error);
    if (!first)
        return QStringLiteral("refused: ") + error;
    const QByteArray firstBytes = first->toUtf8();
    writeBytes(path, firstBytes.constData(), firstBytes.size());
    const std::optional<QString> second = openAndWrite(path, &error);
    if (!second)
        fail("the first write does not open again", error + QStringLiteral("\n--- first write:\n") + *first);
    if (*second != *first)
        fail("the second write differs from the first",
             QStringLiteral("--- first write:\n") + *first + QStringLiteral("\n--- second write:\n") + *second);
    return *first;
}

void setUp(int *argc, char **argv)
{
    // Reading and writing chat files needs no display: no GUI is started.
    static QCoreApplication *app = new QCoreApplication(*argc, argv);
    Q_UNUSED(app);
    workDir = new QTemporaryDir;
    if (!workDir->isValid())
        fail("no temporary folder", workDir->errorString());
    // Each new design reads its login from the server script of the php
    // folder; a short script of the same form keeps that quick (the reader,
    // not the script, is under test).
    const QChar sep = QDir::separator();
    appDir = withFolderSeparator(QStringLiteral(RIVU_PROGRAM_DIR));
    tempDir = workDir->path() + sep;
    swfDir = appDir + QStringLiteral("swf") + sep;
    phpDir = workDir->path() + sep;
    const QByteArray script = "<?php\n$THE_ADMIN_USER = 'admin';\n$THE_ADMIN_PASS = 'secret';\n";
    writeBytes(phpDir + QStringLiteral("chat.php"), script.constData(), script.size());
    buttonsDir = appDir + QStringLiteral("buttons") + sep;
    backgroundsDir = appDir + QStringLiteral("backgrounds") + sep;
    soundsDir = appDir + QStringLiteral("sounds") + sep;
    imagesDir = appDir + QStringLiteral("images") + sep;
}
} // namespace

#ifdef RIVU_LIBFUZZER

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    setUp(argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    runOne(reinterpret_cast<const char *>(data), size);
    return 0;
}

#else

// replay_chatfile FOLDER_OR_FILE...: every file through the round trip. A file
// NAME may have a NAME.expect beside it: each of its lines must be found in
// the first write (or in "refused: " and the reason). An input that takes
// longer than the limit counts as a hang.
int main(int argc, char **argv)
{
    setUp(&argc, argv);
    const qint64 limitMs = 5000;
    QStringList inputs;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (QFileInfo(arg).isDir()) {
            QDir dir(arg);
            for (const QString &name : dir.entryList(QDir::Files, QDir::Name))
                if (!name.endsWith(QLatin1String(".expect")) && !name.startsWith(QLatin1Char('.')))
                    inputs << dir.filePath(name);
        } else {
            inputs << arg;
        }
    }
    if (inputs.isEmpty()) {
        std::fputs("usage: replay_chatfile FOLDER_OR_FILE...\n", stderr);
        return 2;
    }
    int failures = 0;
    for (const QString &input : std::as_const(inputs)) {
        QFile f(input);
        if (!f.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "FAIL %s: cannot read\n", qPrintable(input));
            ++failures;
            continue;
        }
        const QByteArray data = f.readAll();
        std::fprintf(stderr, "%s\n", qPrintable(input));
        QElapsedTimer timer;
        timer.start();
        const QString outcome = runOne(data.constData(), size_t(data.size()));
        const qint64 ms = timer.elapsed();
        if (ms > limitMs) {
            std::fprintf(stderr, "FAIL %s: took %lld ms (hang)\n", qPrintable(input), ms);
            ++failures;
        }
        QFile expect(input + QStringLiteral(".expect"));
        if (expect.open(QIODevice::ReadOnly)) {
            const QStringList lines = QString::fromUtf8(expect.readAll()).split(QLatin1Char('\n'));
            for (QString line : lines) {
                if (line.endsWith(QLatin1Char('\r')))
                    line.chop(1);
                if (!line.isEmpty() && !outcome.contains(line)) {
                    std::fprintf(stderr, "FAIL %s: outcome lacks \"%s\"\n--- outcome:\n%s\n", qPrintable(input),
                                 qPrintable(line), qPrintable(outcome.left(4000)));
                    ++failures;
                }
            }
        }
    }
    std::printf("%lld inputs replayed, %d failed\n", qlonglong(inputs.size()), failures);
    return failures ? 1 : 0;
}

#endif
