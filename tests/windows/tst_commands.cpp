// The command boundary of the windows: the command runner, Save As and the
// file list an upload sends.
#include "chatDesign.h"
#include "commands.h"
#include "common/programFolders.h"
#include "common/unscriptedDialogs.h"
#include "dialogs.h"
#include "errors.h"
#include "paths.h"
#include "programFolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class TestCommands : public QObject
{
    Q_OBJECT
private slots:
    // Runs once before the first test. The two shared helpers prepare the program folder and the
    // answering of dialogs for every test below.
    void initTestCase()
    {
        useBuildProgramFolder();
        answerUnscriptedDialogs();
    }
    void init();
    void cleanup();

    void generalErrorHandlerShowsMessage();
    void filterTranslation();
    void fileListOffersSaveAsFirst();
    void saveAsDialog();

private:
    ChatDesign *movie = nullptr;
    QTemporaryDir *dir = nullptr;
    QString out; // the chat's folder
};

// Each test gets a new temporary folder and a new ChatDesign. out is its "site" subfolder, made
// here so Save As has a folder that exists. It ends with a separator, so a file name can be
// appended directly, as in out + "web.chat.xml".
void TestCommands::init()
{
    dir = new QTemporaryDir;
    out = withFolderSeparator(dir->path()) + "site" + QDir::separator();
    QDir().mkpath(out);
    movie = new ChatDesign;
}

// Deleting dir removes the temporary folder together with whatever a test saved in it.
void TestCommands::cleanup()
{
    delete movie;
    delete dir;
}

void TestCommands::generalErrorHandlerShowsMessage()
{
    dialogs::Script script;
    // runCommand returns true when the command returns and false when it throws. The thrown
    // IoError's text becomes the only message shown.
    QVERIFY(runCommand([] {}));
    QVERIFY(script.seen.empty());
    QVERIFY(!runCommand([] { throw IoError("Cannot create file \"x\". Permission denied"); }));
    QCOMPARE(script.messages(), QStringList{"Cannot create file \"x\". Permission denied"});
}

void TestCommands::filterTranslation()
{
    // "name|patterns" pairs become Qt's form: ";" between patterns turns into a space, and "|"
    // between pairs turns into ";;".
    QCOMPARE(dialogs::qtFilter("My Chat Files|*.xml*"), QString("My Chat Files (*.xml*)"));
    QCOMPARE(dialogs::qtFilter("Pictures|*.jpg;*.png|All|*.*"), QString("Pictures (*.jpg *.png);;All (*.*)"));
}

void TestCommands::fileListOffersSaveAsFirst()
{
    {
        dialogs::Script script; // Save As dismissed
        // No path is scripted, so the one Save File dialog is dismissed and getFileList gives
        // nullopt.
        QCOMPARE(getFileList(*movie), std::nullopt);
        QCOMPARE(script.seen.size(), size_t(1));
        QCOMPARE(script.seen.at(0).kind, dialogs::Kind::SaveFile);
    }
    {
        dialogs::Script script;
        // Saving as "web.chat.xml" gives the base name "web". The files become web.xml and
        // web.swf, and web.swf heads the list.
        script.path(out + "web.chat.xml");
        std::optional<QStringList> list = getFileList(*movie);
        QVERIFY(list);
        QCOMPARE(list->first(), QString("web.swf"));
        QVERIFY(QFile::exists(out + "web.xml"));
    }
    // Saved and unchanged: no dialog.
    dialogs::Script script;
    QVERIFY(getFileList(*movie));
    QVERIFY(script.seen.empty());
}

void TestCommands::saveAsDialog()
{
    dialogs::Script script;
    // Answers are used in order: Cancel for the first dialog, then first.xml, then a path inside a
    // folder that does not exist.
    script.answer(dialogs::Answer::Cancel).path(out + "first.xml").path(out + "nofolder/x.xml");
    QVERIFY(!saveAs(*movie));
    QCOMPARE(script.seen.at(0).folder, documentsFolder());
    QCOMPARE(script.seen.at(0).fileName, QString("chat.xml"));
    QCOMPARE(script.seen.at(0).filter, QString("My Chat Files|*.xml*"));
    QVERIFY(movie->baseName.isEmpty());

    QVERIFY(saveAs(*movie));
    QCOMPARE(movie->folder, out);
    QCOMPARE(movie->baseName, QString("first"));
    QVERIFY(QFile::exists(out + "first.html"));
    // The second dialog starts in the chat's folder with its name.
    QVERIFY(!saveAs(*movie));
    // seen.at(2) is the third request, the one answered with the missing folder.
    QCOMPARE(script.seen.at(2).folder, out);
    QCOMPARE(script.seen.at(2).fileName, QString("first.xml"));
    // A folder that does not exist: said so, nothing changes.
    QCOMPARE(script.messages().size(), 1);
    QCOMPARE(movie->folder, out);
}

QTEST_MAIN(TestCommands)
#include "tst_commands.moc"
