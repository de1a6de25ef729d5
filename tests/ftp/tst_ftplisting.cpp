// The listing parser and the remote path routines, on text alone: the
// listing styles servers send, and the paths files are named by.

#include "ftpListing.h"

#include <QtTest>

// Data-driven cases that call the free functions parseListing, resolvePath and encodePath
// directly, on text alone. Each _data slot supplies the rows that its matching slot checks.
class FtpListingTest : public QObject
{
    Q_OBJECT

private slots:
    void parseListing_data();
    void parseListing();
    void resolvePath_data();
    void resolvePath();
    void encodePath_data();
    void encodePath();
};

// Each expected entry is written "name|size|folder or file".
void FtpListingTest::parseListing_data()
{
    QTest::addColumn<QByteArray>("listing");
    QTest::addColumn<QStringList>("entries");
    // The Unix style has permissions, link count, owner, group, size, date and name; the expected
    // size 1234 is the fifth field.
    QTest::newRow("Unix file") << QByteArray("-rw-r--r--    1 user     group        1234 Dec 11 15:23 chat.xml\r\n")
                               << QStringList{"chat.xml|1234|file"};
    QTest::newRow("Unix folder") << QByteArray("drwxr-xr-x 2 user group 4096 Dec 11 15:23 images\r\n")
                                 << QStringList{"images|4096|folder"};
    // The two blanks inside the name must survive, so the name is the rest of the line after the
    // date; this date has a year in place of a time.
    QTest::newRow("blanks in the name") << QByteArray("-rw-r--r-- 1 user group 10 Dec 11  2024 my  chat file.txt\n")
                                        << QStringList{"my  chat file.txt|10|file"};
    // Owner, group and size all look like the name "15", so the name must be found by its position
    // and not by its text.
    QTest::newRow("name like a field") << QByteArray("-rw-r--r-- 1 1 1 15 Dec 11 15:23 15\n")
                                       << QStringList{"15|15|file"};
    // The "-> public_html" part is dropped, the link counts as a file, and 11 is its size.
    QTest::newRow("link: the link's own name")
        << QByteArray("lrwxrwxrwx 1 user group 11 Dec 11 15:23 www -> public_html\n") << QStringList{"www|11|file"};
    // The "total" line and the . and .. entries give no items.
    QTest::newRow("total, . and .. left out") << QByteArray("total 8\r\n"
                                                            "drwxr-xr-x 3 user group 4096 Dec 11 15:23 .\r\n"
                                                            "drwxr-xr-x 9 user group 4096 Dec 11 15:23 ..\r\n"
                                                            "-rw-r--r-- 1 user group 3 Dec 11 15:23 a.txt\r\n"
                                                            "drwxr-xr-x 2 user group 4096 Dec 11 15:23 b\r\n")
                                              << QStringList{"a.txt|3|file", "b|4096|folder"};
    // The listing bytes are UTF-8, and the name must decode back to the same characters.
    QTest::newRow("UTF-8 name") << QStringLiteral(u"-rw-r--r-- 1 user group 5 Dec 11 15:23 Grüße.txt\n").toUtf8()
                                << QStringList{QStringLiteral(u"Grüße.txt|5|file")};
    // The MS-DOS style is date, time, then <DIR> or a size; a folder gets size 0.
    QTest::newRow("MS-DOS folder") << QByteArray("12-11-26  03:24PM       <DIR>          site\r\n")
                                   << QStringList{"site|0|folder"};
    QTest::newRow("MS-DOS file") << QByteArray("12-11-26  03:24PM                 2048 chat file.xml\r\n")
                                 << QStringList{"chat file.xml|2048|file"};
    // A line of neither style becomes a file named by the trimmed line, with size 0; the second
    // line ends with LF alone.
    QTest::newRow("neither style: the whole line")
        << QByteArray("  chat.xml  \r\nimages\n") << QStringList{"chat.xml|0|file", "images|0|file"};
    // Lines of nothing but blanks or line breaks give no entries.
    QTest::newRow("blank lines") << QByteArray("\r\n   \n\n") << QStringList{};
}

void FtpListingTest::parseListing()
{
    QFETCH(QByteArray, listing);
    QFETCH(QStringList, entries);
    const QList<FtpItem> items = ::parseListing(listing);
    QStringList got;
    for (const FtpItem &item : items)
        got << QStringLiteral("%1|%2|%3").arg(item.name).arg(item.size).arg(item.isFolder ? "folder" : "file");
    QCOMPARE(got, entries);
    // Each entry keeps its line as the server sent it, without the line break.
    for (const FtpItem &item : items) {
        QVERIFY(!item.line.contains(QLatin1Char('\r')) && !item.line.contains(QLatin1Char('\n')));
        // item.line must occur in the raw listing, so the line is kept unaltered; for example
        // "-rw-r--r-- 1 user group 3 Dec 11 15:23 a.txt" comes from the CRLF listing.
        QVERIFY2(listing.contains(item.line.toUtf8()), qPrintable(item.line));
    }
}

void FtpListingTest::resolvePath_data()
{
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("resolved");
    // A relative path is joined to the current folder, while an absolute path replaces it.
    QTest::newRow("relative") << "/site"
                              << "images"
                              << "/site/images";
    QTest::newRow("absolute") << "/site"
                              << "/other/place"
                              << "/other/place";
    QTest::newRow("empty: the current folder") << "/site"
                                               << ""
                                               << "/site";
    QTest::newRow("root") << "/"
                          << ""
                          << "/";
    QTest::newRow("up one") << "/site/chat"
                            << ".."
                            << "/site";
    // Each ".." at the root is ignored, so going up three levels from /site stops at "/".
    QTest::newRow("never above the root") << "/site"
                                          << "../../.."
                                          << "/";
    // The "." segments, empty segments and the trailing slash all vanish.
    QTest::newRow("dots and a trailing slash") << "/site"
                                               << "./a/./b/"
                                               << "/site/a/b";
    // A backslash is taken as a separator.
    QTest::newRow("backslashes") << "/site"
                                 << "chat\\images"
                                 << "/site/chat/images";
    // Doubled slashes are collapsed in the current folder as well as in the path.
    QTest::newRow("doubled slashes") << "/a//b"
                                     << "c//d"
                                     << "/a/b/c/d";
    QTest::newRow("blanks kept") << "/my site"
                                 << "new folder"
                                 << "/my site/new folder";
}

void FtpListingTest::resolvePath()
{
    QFETCH(QString, current);
    QFETCH(QString, path);
    QFETCH(QString, resolved);
    QCOMPARE(::resolvePath(current, path), resolved);
}

void FtpListingTest::encodePath_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("encoded");
    // encodePath percent-encodes every character except slashes and the unreserved ones; a blank
    // becomes %20.
    QTest::newRow("blank") << "/site/chat file.xml"
                           << "/site/chat%20file.xml";
    // '#', '?' and ';' are encoded, and so is '%' itself, so "%c" becomes "%25c".
    QTest::newRow("characters of an address") << "a#b/%c?d;e"
                                              << "a%23b/%25c%3Fd%3Be";
    QTest::newRow("unreserved kept") << "~user/file-name_1.txt"
                                     << "~user/file-name_1.txt";
    // The UTF-8 bytes of each character are encoded one by one: ü is C3 BC and ß is C3 9F.
    QTest::newRow("non-ASCII as UTF-8") << QStringLiteral(u"/Grüße") << "/Gr%C3%BC%C3%9Fe";
    QTest::newRow("root") << "/"
                          << "/";
}

void FtpListingTest::encodePath()
{
    QFETCH(QString, path);
    QFETCH(QString, encoded);
    QCOMPARE(::encodePath(path), encoded);
}

// QTEST_MAIN supplies main(), and the moc include is needed because the Q_OBJECT class is declared
// in this .cpp file.
QTEST_MAIN(FtpListingTest)
#include "tst_ftplisting.moc"
