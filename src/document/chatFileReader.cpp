// The chat file's reader: a chat file read into a new design, after a look
// through it that refuses what no chat file is.
#include "chatDesign.h"
#include "designFields.h"
#include "errors.h"
#include "label.h"
#include "palette.h"
#include "paths.h"
#include "picture.h"
#include "sendButton.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QStringDecoder>

#include <algorithm>
#include <cstring>

const QString ChatDesign::cannotOpenText = QStringLiteral("This file cannot be opened in Marrowind Rivu Vivo!");
const QString ChatDesign::noScriptText = QStringLiteral("Error! Cannot find PHP File!");

QStringList ChatDesign::ReadResult::notices() const
{
    QStringList texts;
    if (!holdsChat)
        texts << cannotOpenText;
    texts += leftOut;
    if (!scriptFound)
        texts << noScriptText;
    return texts;
}

namespace {

// What the user is told about a picture or sound the chat file names with a
// folder: which one it was, by the name the file gives it.
QString refusedFileText(const RefusedFile &refused)
{
    static const QList<std::pair<QLatin1String, QLatin1String>> what{
        {QLatin1String("path"), QLatin1String("The picture")},
        {QLatin1String("bkimg"), QLatin1String("The background picture")},
        {QLatin1String("btnimage"), QLatin1String("The send button's picture")},
        {QLatin1String("sound"), QLatin1String("The send button's sound")},
    };
    QString kind = QStringLiteral("The file");
    for (const auto &[attribute, text] : what)
        if (refused.attribute == attribute)
            kind = text;
    return QStringLiteral("%1 \"%2\" was left out: a chat names its pictures and sounds by plain file names "
                          "beside the chat file, without a folder.")
        .arg(kind, refused.name);
}

void addRefused(QStringList &leftOut, const QList<RefusedFile> &refused)
{
    for (const RefusedFile &r : refused)
        leftOut << refusedFileText(r);
}

// What no chat file needs and the XML parser would choke on. A chat file is a
// root element with a flat list of children, a few kilobytes; the parser's
// time grows much faster than the file with deep nesting and with the number
// of attributes of one element, so a small file could freeze the program.
constexpr qint64 maxFileBytes = qint64(8) * 1024 * 1024;
constexpr int maxDepth = 32;
constexpr int maxAttributes = 256;

// Looks through the markup once, without building anything, and returns why
// the file is refused, or empty text. Markup it cannot make sense of is left
// to the parser, which reports it.
QString prescanReason(const QByteArray &bytes)
{
    QByteArray utf8;
    const char *p = bytes.constData();
    qsizetype n = bytes.size();
    // Files in UTF-16 or UTF-32 are looked at in UTF-8, where markup is plain ASCII.
    if (std::optional<QStringConverter::Encoding> enc = QStringConverter::encodingForData(bytes, u'<');
        enc && *enc != QStringConverter::Utf8 && *enc != QStringConverter::Latin1) {
        QStringDecoder decoder(*enc);
        const QString decoded = decoder(bytes);
        utf8 = decoded.toUtf8();
        p = utf8.constData();
        n = utf8.size();
    }
    const char *const end = p + n;
    auto startsWith = [&](const char *at, const char *prefix) {
        const qsizetype len = qsizetype(std::strlen(prefix));
        return end - at >= len && std::memcmp(at, prefix, size_t(len)) == 0;
    };
    auto find = [&](const char *from, const char *what) -> const char * {
        const qsizetype len = qsizetype(std::strlen(what));
        const QByteArrayView rest(from, end - from);
        const qsizetype at = rest.indexOf(QByteArrayView(what, len));
        return at < 0 ? nullptr : from + at;
    };
    int depth = 0;
    const char *at = p;
    while (at < end) {
        at = static_cast<const char *>(std::memchr(at, '<', size_t(end - at)));
        if (!at)
            break;
        if (startsWith(at, "<!--")) {
            const char *close = find(at + 4, "-->");
            if (!close)
                break;
            at = close + 3;
        } else if (startsWith(at, "<![CDATA[")) {
            const char *close = find(at + 9, "]]>");
            if (!close)
                break;
            at = close + 3;
        } else if (startsWith(at, "<?")) {
            const char *close = find(at + 2, "?>");
            if (!close)
                break;
            at = close + 2;
        } else if (startsWith(at, "<!")) {
            // A document type declaration: only the internal subset, which
            // declares entities and elements, is of concern.
            char quote = 0;
            const char *c = at + 2;
            for (; c < end; ++c) {
                if (quote) {
                    if (*c == quote)
                        quote = 0;
                } else if (*c == '"' || *c == '\'') {
                    quote = *c;
                } else if (*c == '[') {
                    return QStringLiteral("It declares a document type of its own, which no chat file has.");
                } else if (*c == '>') {
                    break;
                }
            }
            if (c >= end)
                break;
            at = c + 1;
        } else if (startsWith(at, "</")) {
            if (depth > 0)
                --depth;
            const char *close = static_cast<const char *>(std::memchr(at, '>', size_t(end - at)));
            if (!close)
                break;
            at = close + 1;
        } else {
            // A start tag: its attributes are counted by their equals signs
            // outside quoted values; a quoted value may hold '>'.
            char quote = 0;
            int attributes = 0;
            const char *c = at + 1;
            for (; c < end; ++c) {
                if (quote) {
                    if (*c == quote)
                        quote = 0;
                } else if (*c == '"' || *c == '\'') {
                    quote = *c;
                } else if (*c == '=') {
                    if (++attributes > maxAttributes)
                        return QStringLiteral("An element in it has more than %1 attributes.").arg(maxAttributes);
                } else if (*c == '>') {
                    break;
                }
            }
            if (c >= end)
                break;
            if (c[-1] != '/' && ++depth > maxDepth)
                return QStringLiteral("Its elements are nested more than %1 levels deep.").arg(maxDepth);
            at = c + 1;
        }
    }
    return QString();
}

// Reads the open file into bytes, never more than one byte past the size
// limit (a file may grow meanwhile, or report no size at all), and looks
// through it. Returns why it is refused, or empty text.
QString readForParsing(QFile &file, QByteArray *bytes)
{
    const QString tooLarge = QStringLiteral("It is larger than %1 MB, which no chat file is.").arg(maxFileBytes >> 20);
    if (file.size() > maxFileBytes)
        return tooLarge;
    *bytes = file.read(std::min(file.size(), maxFileBytes) + 1);
    while (bytes->size() <= maxFileBytes && !file.atEnd()) {
        const QByteArray more = file.read(std::min<qint64>(64 * 1024, maxFileBytes + 1 - bytes->size()));
        if (more.isEmpty())
            break;
        *bytes += more;
    }
    if (bytes->size() > maxFileBytes)
        return tooLarge;
    return prescanReason(*bytes);
}
} // namespace

void ChatDesign::readComponents(const QDomElement &root, QStringList &leftOut)
{
    for (QDomNode n = root.firstChild(); !n.isNull(); n = n.nextSibling()) {
        if (!n.isElement())
            continue;
        QDomElement e = n.toElement();
        const QString name = e.tagName();
        if (name == QLatin1String("label")) {
            Label *label = addLabel();
            // Measure the text once, after the last font setter, however reading ends.
            label->holdFit = true;
            auto release = qScopeGuard([label] {
                label->holdFit = false;
                label->fitToText();
            });
            readFields(e, labelFields, *label, folder);
        } else if (name == QLatin1String("image")) {
            // A picture named with a folder is left out whole.
            QList<RefusedFile> refused;
            const std::optional<QString> file = fileToMakeFrom(e, pictureFields, folder, &refused);
            addRefused(leftOut, refused);
            if (!file)
                continue;
            Picture *image = addPicture(*file);
            readFields(e, pictureFields, *image, folder);
        } else if (name == QLatin1String("imodicons") || name == QLatin1String("texticons")) {
            Palette *palette =
                name == QLatin1String("imodicons") ? static_cast<Palette *>(addEmoticonPalette()) : addAcronymPalette();
            readFields(e, paletteFields, *palette, folder);
        }
    }
}

// The root's own attributes, then those of the two boxes and the send button.
void ChatDesign::readRootAttributes(const QDomElement &e, QStringList &leftOut)
{
    QList<RefusedFile> refused;
    readFields(e, designFields, *this, folder, QString(), &refused);
    readFields(e, boxFields, *inputBox, folder, QStringLiteral("tf"));
    readFields(e, boxFields, *chatBox, folder, QStringLiteral("cf"));
    readFields(e, buttonFields, *sendButton, folder, QString(), &refused);
    addRefused(leftOut, refused);
}

QString ChatDesign::refusalReason(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QByteArray bytes;
    return readForParsing(file, &bytes);
}

ChatDesign::ReadResult ChatDesign::readChatFile(const QString &path)
{
    ReadResult result;
    if (!QFileInfo(path).isFile())
        return result;
    // The file is read and looked through before anything of the document
    // changes: a refused file leaves it exactly as it was, with one message.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw IoError(QStringLiteral("Cannot open file \"%1\". %2").arg(path, file.errorString()));
    QByteArray bytes;
    if (const QString reason = readForParsing(file, &bytes); !reason.isEmpty())
        throw RivuError(cannotOpenText + QLatin1Char('\n') + reason);
    file.close();

    setBaseName(fileBaseName(path));
    setFolder(folderPart(path));

    QDomDocument doc;
    QString error;
    int line = 0, column = 0;
    if (!doc.setContent(bytes, &error, &line, &column))
        throw RivuError(QStringLiteral("%1\n%2 (line %3, column %4)").arg(cannotOpenText, error).arg(line).arg(column));
    result.holdsChat = false;
    for (QDomNode n = doc.firstChild(); !n.isNull(); n = n.nextSibling()) {
        if (!n.isElement() || n.nodeName() != QLatin1String("marrowindchat"))
            continue;
        result.holdsChat = true;
        QDomElement root = n.toElement();
        readComponents(root, result.leftOut);
        readRootAttributes(root, result.leftOut);
    }

    // The login is taken from the script beside the chat only where it can go
    // into the program's script as it is; the rest of that script is never
    // published, and its settings only as far as each is a plain value.
    const QString user = operatorUser;
    const QString pass = operatorPassword;
    result.scriptFound = readOperatorLogin(folder + baseName + QStringLiteral(".php"));
    if (result.scriptFound) {
        if (!scriptTextProblem(operatorUser).isEmpty())
            operatorUser = user;
        if (!scriptTextProblem(operatorPassword).isEmpty())
            operatorPassword = pass;
        result.leftOut += uncarriedScriptValues();
    }
    sendButton->modified = false;
    inputBox->modified = false;
    modified = false;
    return result;
}
