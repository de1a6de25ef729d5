// The chat file: writing the whole text of a design and reading one back.
#include "errors.h"
#include "flashDoc.h"
#include "lib.h"
#include "panelHost.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QStringDecoder>

#include <algorithm>
#include <cstring>

QString FflashMovie::getXML()
{
    XmlLines x;
    x.line(QStringLiteral("<?xml version=\"1.0\"?>"))
        .empty()
        .line(QStringLiteral("<marrowindchat"))
        .attr("version", QStringLiteral("4.0"))
        .plain("siteurl", siteUrl)
        .attr("mainwidth", width())
        .attr("mainheight", height() + 16)
        .attr("bkdobk", doSolid)
        .attr("bkdogradient", doGradient)
        .attr("bkfillclr", fillColor)
        .attr("bkfillalpha", fillAlpha)
        .attr("bkgradclr", gradColor)
        .attr("bkgradalpha", gradAlpha)
        .attr("bkgradangle", gradAngle)
        .attr("bkdoimg", doImage)
        .plain("bkimg", bgImageName)
        .attr("bkdobdr", doBorder)
        .attr("bkbdrsolid", borderSolid)
        .attr("bkbdrcolor", borderColor)
        .empty();
    for (FflashComponentBaseClass *c : std::as_const(components))
        if (!c->childElement)
            x.result += c->getXML();
    // The two snippets are for the reader's eyes only (it ignores them): they
    // keep their line breaks raw, as they always were.
    x.attr("htmlswf", xmlEscape(xmlCarried(embedSnippet(baseName + QStringLiteral(".swf"), false))))
        .attr("adminswf", xmlEscape(xmlCarried(getAdminObject())))
        .text("phppath", phpPath)
        .text("chatpath", chatPath)
        .text("welcomemsg", welcomeMsg)
        .text("unmessage", unavailableMsg)
        .line(QStringLiteral(">"))
        .empty();
    for (FflashComponentBaseClass *c : std::as_const(components))
        if (c->childElement)
            x.result += c->getXML();
    x.result += QLatin1String("</marrowindchat>");
    return x.result;
}

const QString FflashMovie::cannotOpenText = QStringLiteral("This file cannot be opened in Marrowind Rivu Vivo!");
const QString FflashMovie::noScriptText = QStringLiteral("Error! Cannot find PHP File!");

QStringList FflashMovie::ReadResult::notices() const
{
    QStringList texts;
    if (!holdsChat)
        texts << cannotOpenText;
    if (!scriptFound)
        texts << noScriptText;
    return texts;
}

namespace {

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

// The flag rule of the chat file: "true" in any letter case, anything else false.
bool flagOf(const QDomElement &e, const QString &name)
{
    return getAttrText(e, name).toLower() == QLatin1String("true");
}

QString unescapedText(const QDomElement &e, const QString &name)
{
    return xmlUnescape(getAttrText(e, name));
}

// A colour attribute is applied only when present; a text that is no number
// stops reading with a conversion error.
template<class Setter> void readColor(const QDomElement &e, const QString &name, Setter set)
{
    QString text = getAttrText(e, name);
    if (!text.isEmpty())
        set(hexToColor(text));
}
} // namespace

void FflashMovie::readComponents(const QDomElement &root)
{
    for (QDomNode n = root.firstChild(); !n.isNull(); n = n.nextSibling()) {
        if (!n.isElement())
            continue;
        QDomElement e = n.toElement();
        const QString name = e.tagName();
        if (name == QLatin1String("label")) {
            FflashLabel *label = addLabel();
            // Measure the text once, after the last font setter, however reading ends.
            label->holdFit = true;
            auto release = qScopeGuard([label] {
                label->holdFit = false;
                label->fitToText();
            });
            label->setX(getAttrInt(e, QStringLiteral("lblx"), 0));
            label->setY(getAttrInt(e, QStringLiteral("lbly"), 0));
            label->setAlpha(getAttrInt(e, QStringLiteral("lblalpha"), 100));
            label->setText(unescapedText(e, QStringLiteral("lbltext")));
            label->setFontWeight(unescapedText(e, QStringLiteral("lblfntweight")));
            label->setFontStyle(unescapedText(e, QStringLiteral("lblfntstyle")));
            label->setFontName(unescapedText(e, QStringLiteral("lblfntname")));
            // The label's font size must be a number: there is no default for it.
            QString size = unescapedText(e, QStringLiteral("lblfntsize"));
            bool ok;
            int value = parseInt(size, &ok);
            if (!ok)
                throw ConvertError(QStringLiteral("'%1' is not a valid integer value").arg(size));
            label->setFontSize(value);
            readColor(e, QStringLiteral("lblfontcolor"), [&](const QColor &c) { label->setFontColor(c); });
        } else if (name == QLatin1String("image")) {
            FflashImage *image = addImage(folder + unescapedText(e, QStringLiteral("path")));
            image->setX(getAttrInt(e, QStringLiteral("x"), 0));
            image->setY(getAttrInt(e, QStringLiteral("y"), 0));
        } else if (name == QLatin1String("imodicons") || name == QLatin1String("texticons")) {
            FflashTextField *palette = name == QLatin1String("imodicons") ? static_cast<FflashTextField *>(addEmoticons())
                                                                         : addAcronyms();
            palette->setW(getAttrInt(e, QStringLiteral("w"), 0));
            palette->setH(getAttrInt(e, QStringLiteral("h"), 0));
            palette->setX(getAttrInt(e, QStringLiteral("x"), 0));
            palette->setY(getAttrInt(e, QStringLiteral("y"), 0));
        }
    }
}

void FflashMovie::readRootAttributes(const QDomElement &e)
{
    setSiteUrl(getAttrText(e, QStringLiteral("siteurl")));
    // The canvas is between 0 and the largest widget size. The file holds the
    // height plus 16; the subtraction is done in 64 bits, so that a value near
    // the end of the integer range cannot wrap around into a huge canvas.
    const qint64 w = getAttrInt(e, QStringLiteral("mainwidth"), 400);
    setMovieSize(int(std::clamp<qint64>(w, 0, QWIDGETSIZE_MAX)), height());
    const qint64 h = qint64(getAttrInt(e, QStringLiteral("mainheight"), 300)) - 16;
    setMovieSize(width(), int(std::clamp<qint64>(h, 0, QWIDGETSIZE_MAX)));
    setSolidBackground(flagOf(e, QStringLiteral("bkdobk")));
    setImageBackground(flagOf(e, QStringLiteral("bkdoimg")));
    setBorderVisible(flagOf(e, QStringLiteral("bkdobdr")));
    setBorderSolid(flagOf(e, QStringLiteral("bkbdrsolid")));
    readColor(e, QStringLiteral("bkbdrcolor"), [this](const QColor &c) { setBorderColor(c); });
    QString image = getAttrText(e, QStringLiteral("bkimg"));
    if (!image.isEmpty())
        setBgImageFile(folder + image);
    setGradientBackground(flagOf(e, QStringLiteral("bkdogradient")));
    readColor(e, QStringLiteral("bkfillclr"), [this](const QColor &c) { setFillColor(c); });
    readColor(e, QStringLiteral("bkgradclr"), [this](const QColor &c) { setGradColor(c); });
    setFillAlpha(getAttrInt(e, QStringLiteral("bkfillalpha"), 100));
    setGradAlpha(getAttrInt(e, QStringLiteral("bkgradalpha"), 100));
    setGradAngle(getAttrInt(e, QStringLiteral("bkgradangle"), 70));
    setPhpPath(unescapedText(e, QStringLiteral("phppath")));
    setChatPath(unescapedText(e, QStringLiteral("chatpath")));
    setWelcomeMsg(unescapedText(e, QStringLiteral("welcomemsg")));
    setUnavailableMsg(unescapedText(e, QStringLiteral("unmessage")));
    readBox(e, inputBox, QStringLiteral("tf"));
    readBox(e, chatBox, QStringLiteral("cf"));
    readButton(e);
}

void FflashMovie::readBox(const QDomElement &e, FflashTextField *box, const QString &p)
{
    box->setX(getAttrInt(e, p + QStringLiteral("x"), 0));
    box->setY(getAttrInt(e, p + QStringLiteral("y"), 0));
    box->setW(getAttrInt(e, p + QStringLiteral("w"), 0));
    box->setH(getAttrInt(e, p + QStringLiteral("h"), 0));
    box->setAlpha(getAttrInt(e, p + QStringLiteral("alpha"), 100));
    // No writer puts this attribute at the root, so the boxes read back size 10.
    box->setFontSize(getAttrInt(e, QStringLiteral("lblfntSize"), 10));
    box->setText(unescapedText(e, p + QStringLiteral("inittext")));
    box->setFontWeight(unescapedText(e, p + QStringLiteral("fntweight")));
    box->setFontStyle(unescapedText(e, p + QStringLiteral("fntstyle")));
    box->setFontName(unescapedText(e, p + QStringLiteral("fntname")));
    readColor(e, p + QStringLiteral("fontcolor"), [box](const QColor &c) { box->setFontColor(c); });
    readColor(e, p + QStringLiteral("bkcolor"), [box](const QColor &c) { box->setBgColor(c); });
    box->setMaxChars(getAttrInt(e, p + QStringLiteral("maxchar"), 255));
}

void FflashMovie::readButton(const QDomElement &e)
{
    FflashButton *b = sendButton;
    b->setFontSize(getAttrInt(e, QStringLiteral("btnfntsize"), 10));
    b->setX(getAttrInt(e, QStringLiteral("btnx"), 0));
    b->setY(getAttrInt(e, QStringLiteral("btny"), 0));
    b->setW(getAttrInt(e, QStringLiteral("btnw"), 0));
    b->setH(getAttrInt(e, QStringLiteral("btnh"), 0));
    b->setAlpha(getAttrInt(e, QStringLiteral("btnalpha"), 100));
    b->setText(unescapedText(e, QStringLiteral("btninittext")));
    // Unlike the boxes, the button reads its colours before the font words.
    readColor(e, QStringLiteral("btnbkcolor"), [b](const QColor &c) { b->setBgColor(c); });
    readColor(e, QStringLiteral("btnfontcolor"), [b](const QColor &c) { b->setFontColor(c); });
    b->setFontWeight(unescapedText(e, QStringLiteral("btnfntweight")));
    b->setFontStyle(unescapedText(e, QStringLiteral("btnfntstyle")));
    b->setFontName(unescapedText(e, QStringLiteral("btnfntname")));
    QString image = getAttrText(e, QStringLiteral("btnimage"));
    if (!image.isEmpty())
        b->setImageFile(folder + image);
    QString sound = getAttrText(e, QStringLiteral("sound"));
    if (!sound.isEmpty())
        b->setSoundFile(folder + sound);
}

QString FflashMovie::refusalReason(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QByteArray bytes;
    return readForParsing(file, &bytes);
}

FflashMovie::ReadResult FflashMovie::loadFromFile(const QString &path)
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

    PanelsUpdatingGuard reading;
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
        readComponents(root);
        readRootAttributes(root);
    }

    result.scriptFound = readAdminLogin(folder + baseName + QStringLiteral(".php"));
    updateProperties();
    showComponentPanel();
    sendButton->modified = false;
    inputBox->modified = false;
    modified = false;
    update();
    return result;
}
