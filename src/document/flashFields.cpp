// The tables of a design's fields, and how the chat file's writer and reader
// and undo go through them.
#include "flashFields.h"

#include "errors.h"
#include "lib.h"

#include <QDomElement>

#include <algorithm>

using enum Form;
using enum ReadRule;

namespace {

// Values of the chat file's root that are worked out when written.

QString fileVersion(FflashMovie &)
{
    return QStringLiteral("4.0");
}

int chatWidth(FflashMovie &m)
{
    return m.width();
}

// The file holds the height plus the movie's status strip.
int storedHeight(FflashMovie &m)
{
    return m.height() + FflashMovie::statusStripHeight;
}

// The canvas is between 0 and the largest widget size. The subtraction of 16
// is done in 64 bits, so that a value near the end of the integer range cannot
// wrap around into a huge canvas.
void readChatWidth(FflashMovie &m, int width)
{
    m.setMovieSize(int(std::clamp<qint64>(width, 0, QWIDGETSIZE_MAX)), m.height());
}

void readStoredHeight(FflashMovie &m, int stored)
{
    const qint64 h = qint64(stored) - FflashMovie::statusStripHeight;
    m.setMovieSize(m.width(), int(std::clamp<qint64>(h, 0, QWIDGETSIZE_MAX)));
}

// After a blank line, the attributes of the components that are not child
// elements: the two boxes and the send button.
QString boxAndButtonAttributes(FflashMovie &m)
{
    XmlLines x;
    x.empty();
    for (FflashComponentBaseClass *c : std::as_const(m.components))
        if (!c->childElement)
            x.result += c->getXML();
    return x.result;
}

// The two snippets are for the reader's eyes only (it ignores them): they
// keep their line breaks raw, as they always were.
QString embedObject(FflashMovie &m)
{
    return xmlEscape(xmlCarried(m.embedSnippet(m.baseName + QStringLiteral(".swf"), false)));
}

QString consoleObject(FflashMovie &m)
{
    return xmlEscape(xmlCarried(m.getAdminObject()));
}

// A label's measured size, written for the reader's eyes only.
int labelWidth(FflashLabel &l)
{
    return l.width();
}

int labelHeight(FflashLabel &l)
{
    return l.height();
}

} // namespace

// A new field is one row in its kind's table, at the place the writer puts it:
//     {"btnx", &FflashButton::posX, Number, 0, &FflashButton::setX, 1},
// is written as btnx="12" after the attribute of the row above, read as a
// number (0 when absent) and given to setX as the reader's second step, and
// undo keeps posX. A field the file does not hold needs only its member:
//     {nullptr, &FflashButton::soundPath},
// Rows of equal read step are read in table order.

// clang-format off

// The chat document: the attributes of the chat file's root element. The
// reader applies the background flags in the order solid, image, border, and
// gradient after the picture, so gradient wins over image and image over solid.
const Field<FflashMovie> documentRows[] = {
    // attribute     member                        form    default setter                       read step
    {"version",      &fileVersion,                 Escaped},
    {"siteurl",      &FflashMovie::siteUrl,        Plain,  0,      &FflashMovie::setSiteUrl,            0},
    {"mainwidth",    &chatWidth,                   Number, 400,    &readChatWidth,                      1},
    {"mainheight",   &storedHeight,                Number, 300,    &readStoredHeight,                   2},
    {"bkdobk",       &FflashMovie::doSolid,        Flag,   0,      &FflashMovie::setSolidBackground,    3},
    {"bkdogradient", &FflashMovie::doGradient,     Flag,   0,      &FflashMovie::setGradientBackground, 9},
    {"bkfillclr",    &FflashMovie::fillColor,      Colour, 0,      &FflashMovie::setFillColor,         10},
    {"bkfillalpha",  &FflashMovie::fillAlpha,      Number, 100,    &FflashMovie::setFillAlpha,         12},
    {"bkgradclr",    &FflashMovie::gradColor,      Colour, 0,      &FflashMovie::setGradColor,         11},
    {"bkgradalpha",  &FflashMovie::gradAlpha,      Number, 100,    &FflashMovie::setGradAlpha,         13},
    {"bkgradangle",  &FflashMovie::gradAngle,      Number, 70,     &FflashMovie::setGradAngle,         14},
    {"bkdoimg",      &FflashMovie::doImage,        Flag,   0,      &FflashMovie::setImageBackground,    4},
    {"bkimg",        &FflashMovie::bgImageName,    Plain,  0,      &FflashMovie::setBgImageFile,        8, File},
    {"bkdobdr",      &FflashMovie::doBorder,       Flag,   0,      &FflashMovie::setBorderVisible,      5},
    {"bkbdrsolid",   &FflashMovie::borderSolid,    Flag,   0,      &FflashMovie::setBorderSolid,        6},
    {"bkbdrcolor",   &FflashMovie::borderColor,    Colour, 0,      &FflashMovie::setBorderColor,        7},
    {nullptr,        &boxAndButtonAttributes,      Lines},
    {"htmlswf",      &embedObject,                 Escaped},
    {"adminswf",     &consoleObject,               Escaped},
    {"phppath",      &FflashMovie::phpPath,        Text,   0,      &FflashMovie::setPhpPath,           15},
    {"chatpath",     &FflashMovie::chatPath,       Text,   0,      &FflashMovie::setChatPath,          16},
    {"welcomemsg",   &FflashMovie::welcomeMsg,     Text,   0,      &FflashMovie::setWelcomeMsg,        17},
    {"unmessage",    &FflashMovie::unavailableMsg, Text,   0,      &FflashMovie::setUnavailableMsg,    18},
    // Undo puts back the canvas's size itself, and these with it. The login
    // lives in the server script beside the chat.
    {nullptr,        &FflashMovie::knownWidth},
    {nullptr,        &FflashMovie::knownHeight},
    {nullptr,        &FflashMovie::bgImagePath},
    {nullptr,        &FflashMovie::adminUser},
    {nullptr,        &FflashMovie::adminPass},
};
const FieldTable<FflashMovie> documentFields(documentRows);

// A label: the child element <label ...></label>.
const Field<FflashLabel> labelRows[] = {
    // attribute     member                        form    default setter                       read step
    {"lblx",         &FflashLabel::posX,           Number, 0,      &FflashLabel::setX,                  0},
    {"lblw",         &labelWidth,                  Number},
    {"lblh",         &labelHeight,                 Number},
    {"lbly",         &FflashLabel::posY,           Number, 0,      &FflashLabel::setY,                  1},
    {"lblalpha",     &FflashLabel::alpha,          Number, 100,    &FflashLabel::setAlpha,              2},
    {"lbltext",      &FflashLabel::text,           Text,   0,      &FflashLabel::setText,               3},
    // The label's font size must be a number: there is no default for it.
    {"lblfntsize",   &FflashLabel::fontSize,       Number, 0,      &FflashLabel::setFontSize,           7, WholeNumber},
    {"lblfontcolor", &FflashLabel::fontColor,      Colour, 0,      &FflashLabel::setFontColor,          8},
    {"lblfntweight", &FflashLabel::fontWeight,     Text,   0,      &FflashLabel::setFontWeight,         4},
    {"lblfntstyle",  &FflashLabel::fontStyle,      Text,   0,      &FflashLabel::setFontStyle,          5},
    {"lblfntname",   &FflashLabel::fontName,       Text,   0,      &FflashLabel::setFontName,           6},
};
const FieldTable<FflashLabel> labelFields(labelRows);

// The input box and the chat box: attributes of the root, each name after
// the box's prefix ("tf", "cf").
const Field<FflashTextField> boxRows[] = {
    // attribute     member                        form    default setter                       read step
    {"x",            &FflashTextField::posX,       Number, 0,      &FflashTextField::setX,              0},
    {"y",            &FflashTextField::posY,       Number, 0,      &FflashTextField::setY,              1},
    {"w",            &FflashTextField::boxW,       Number, 0,      &FflashTextField::setW,              2},
    {"h",            &FflashTextField::boxH,       Number, 0,      &FflashTextField::setH,              3},
    {"alpha",        &FflashTextField::alpha,      Number, 100,    &FflashTextField::setAlpha,          4},
    {"inittext",     &FflashTextField::text,       Text,   0,      &FflashTextField::setText,           6},
    {"bkcolor",      &FflashTextField::bgColor,    Colour, 0,      &FflashTextField::setBgColor,       11},
    {"fontcolor",    &FflashTextField::fontColor,  Colour, 0,      &FflashTextField::setFontColor,     10},
    {"fntweight",    &FflashTextField::fontWeight, Text,   0,      &FflashTextField::setFontWeight,     7},
    {"fntstyle",     &FflashTextField::fontStyle,  Text,   0,      &FflashTextField::setFontStyle,      8},
    {"fntname",      &FflashTextField::fontName,   Text,   0,      &FflashTextField::setFontName,       9},
    {"maxchar",      &FflashTextField::maxChars,   Number, 255,    &FflashTextField::setMaxChars,      12},
    // No writer puts this attribute at the root, so the boxes read back size 10.
    {"lblfntSize",   &FflashTextField::fontSize,   Number, 10,     &FflashTextField::setFontSize,       5, ReadOnly},
};
const FieldTable<FflashTextField> boxFields(boxRows);

// The send button: attributes of the root.
const Field<FflashButton> buttonRows[] = {
    // attribute     member                        form    default setter                       read step
    {"sound",        &FflashButton::soundName,     Plain,  0,      &FflashButton::setSoundFile,        13, File},
    {"btnx",         &FflashButton::posX,          Number, 0,      &FflashButton::setX,                 1},
    {"btny",         &FflashButton::posY,          Number, 0,      &FflashButton::setY,                 2},
    {"btnw",         &FflashButton::boxW,          Number, 0,      &FflashButton::setW,                 3},
    {"btnh",         &FflashButton::boxH,          Number, 0,      &FflashButton::setH,                 4},
    {"btnimage",     &FflashButton::imageName,     Plain,  0,      &FflashButton::setImageFile,        12, File},
    {"btnalpha",     &FflashButton::alpha,         Number, 100,    &FflashButton::setAlpha,             5},
    {"btninittext",  &FflashButton::text,          Text,   0,      &FflashButton::setText,              6},
    // Unlike the boxes, the button reads its colours before the font words.
    {"btnbkcolor",   &FflashButton::bgColor,       Colour, 0,      &FflashButton::setBgColor,           7},
    {"btnfontcolor", &FflashButton::fontColor,     Colour, 0,      &FflashButton::setFontColor,         8},
    {"btnfntweight", &FflashButton::fontWeight,    Text,   0,      &FflashButton::setFontWeight,        9},
    {"btnfntstyle",  &FflashButton::fontStyle,     Text,   0,      &FflashButton::setFontStyle,        10},
    {"btnfntsize",   &FflashButton::fontSize,      Number, 10,     &FflashButton::setFontSize,          0},
    {"btnfntname",   &FflashButton::fontName,      Text,   0,      &FflashButton::setFontName,         11},
    {nullptr,        &FflashButton::maxChars},
    {nullptr,        &FflashButton::imagePath},
    {nullptr,        &FflashButton::soundPath},
};
const FieldTable<FflashButton> buttonFields(buttonRows);

// A picture: the child element <image ...></image>.
const Field<FflashImage> pictureRows[] = {
    // attribute     member                        form    default setter                       read step
    {"x",            &FflashImage::posX,           Number, 0,      &FflashImage::setX,                  1},
    {"y",            &FflashImage::posY,           Number, 0,      &FflashImage::setY,                  2},
    {"path",         &FflashImage::imageName,      Text,   0,      {},                                  0, MadeFrom},
    // A picture is a send button underneath: undo keeps all of its fields.
    {nullptr,        &FflashImage::alpha},
    {nullptr,        &FflashImage::text},
    {nullptr,        &FflashImage::fontWeight},
    {nullptr,        &FflashImage::fontStyle},
    {nullptr,        &FflashImage::fontName},
    {nullptr,        &FflashImage::fontColor},
    {nullptr,        &FflashImage::fontSize},
    {nullptr,        &FflashImage::bgColor},
    {nullptr,        &FflashImage::boxW},
    {nullptr,        &FflashImage::boxH},
    {nullptr,        &FflashImage::maxChars},
    {nullptr,        &FflashImage::imagePath},
    {nullptr,        &FflashImage::soundPath},
    {nullptr,        &FflashImage::soundName},
};
const FieldTable<FflashImage> pictureFields(pictureRows);

// The emoticon and the text-acronym palettes: the child elements
// <imodicons ...></imodicons> and <texticons ...></texticons>.
const Field<FflashTextField> paletteRows[] = {
    // attribute     member                        form    default setter                       read step
    {"x",            &FflashTextField::posX,       Number, 0,      &FflashTextField::setX,              2},
    {"y",            &FflashTextField::posY,       Number, 0,      &FflashTextField::setY,              3},
    {"w",            &FflashTextField::boxW,       Number, 0,      &FflashTextField::setW,              0},
    {"h",            &FflashTextField::boxH,       Number, 0,      &FflashTextField::setH,              1},
    // A palette is a box underneath: undo keeps all of its fields.
    {nullptr,        &FflashTextField::alpha},
    {nullptr,        &FflashTextField::text},
    {nullptr,        &FflashTextField::fontWeight},
    {nullptr,        &FflashTextField::fontStyle},
    {nullptr,        &FflashTextField::fontName},
    {nullptr,        &FflashTextField::fontColor},
    {nullptr,        &FflashTextField::fontSize},
    {nullptr,        &FflashTextField::bgColor},
    {nullptr,        &FflashTextField::maxChars},
};
const FieldTable<FflashTextField> paletteFields(paletteRows);

// Every component: how the mouse may edit it, where the file puts it, and the
// font its setters built (undo sets members, not setters).
const Field<FflashLabelBase> componentRows[] = {
    {nullptr,        &FflashLabelBase::movable},
    {nullptr,        &FflashLabelBase::resizable},
    {nullptr,        &FflashLabelBase::deletable},
    {nullptr,        &FflashLabelBase::childElement},
    {nullptr,        &FflashLabelBase::toBackAfterDrag},
    {nullptr,        &FflashLabelBase::font},
};
const FieldTable<FflashLabelBase> componentFields(componentRows);

// clang-format on

template<class Owner> FieldTable<Owner>::FieldTable(std::span<const Field<Owner>> rows) : all(rows)
{
    for (const Field<Owner> &f : all) {
        if (f.read())
            reading.append({&f, QString::fromLatin1(f.attribute)});
        if (f.kept())
            keeping.append(&f);
    }
    std::stable_sort(reading.begin(), reading.end(),
                     [](const ReadRow &a, const ReadRow &b) { return a.field->readStep < b.field->readStep; });
}

// --------------------------------------------------------------------------
// The chat file

namespace {

template<class Owner> int numberOf(const FieldMember<Owner> &member, Owner &o)
{
    if (auto worked = std::get_if<int (*)(Owner &)>(&member))
        return (*worked)(o);
    return o.*std::get<int Owner::*>(member);
}

template<class Owner> QString textOf(const FieldMember<Owner> &member, Owner &o)
{
    if (auto worked = std::get_if<QString (*)(Owner &)>(&member))
        return (*worked)(o);
    return o.*std::get<QString Owner::*>(member);
}

template<class Owner> void setNumber(const FieldSetter<Owner> &setter, Owner &o, int value)
{
    if (auto apply = std::get_if<void (*)(Owner &, int)>(&setter))
        (*apply)(o, value);
    else
        (o.*std::get<void (Owner::*)(int)>(setter))(value);
}

template<class Owner> void setFlag(const FieldSetter<Owner> &setter, Owner &o, bool value)
{
    (o.*std::get<void (Owner::*)(bool)>(setter))(value);
}

template<class Owner> void setText(const FieldSetter<Owner> &setter, Owner &o, const QString &value)
{
    (o.*std::get<void (Owner::*)(const QString &)>(setter))(value);
}

template<class Owner> void setColour(const FieldSetter<Owner> &setter, Owner &o, const QColor &value)
{
    (o.*std::get<void (Owner::*)(const QColor &)>(setter))(value);
}

} // namespace

template<class Owner>
void writeFields(XmlLines &x, const FieldTable<Owner> &table, std::type_identity_t<Owner> &owner, const QString &prefix)
{
    QByteArray prefixed;
    for (const Field<Owner> &f : table.rows()) {
        if (!f.written())
            continue;
        const char *name = f.attribute;
        if (name && !prefix.isEmpty()) {
            prefixed = (prefix + QLatin1String(name)).toLatin1();
            name = prefixed.constData();
        }
        switch (f.form) {
        case Number:
            x.attr(name, numberOf(f.member, owner));
            break;
        case Flag:
            x.attr(name, bool(owner.*std::get<bool Owner::*>(f.member)));
            break;
        case Colour:
            x.attr(name, owner.*std::get<QColor Owner::*>(f.member));
            break;
        case Text:
            x.text(name, textOf(f.member, owner));
            break;
        case Plain:
            x.plain(name, textOf(f.member, owner));
            break;
        case Escaped:
            x.attr(name, textOf(f.member, owner));
            break;
        case Lines:
            x.result += textOf(f.member, owner);
            break;
        case NotInFile:
            break;
        }
    }
}

template<class Owner>
void readFields(const QDomElement &e, const FieldTable<Owner> &table, std::type_identity_t<Owner> &owner,
                const QString &folder, const QString &prefix, QList<RefusedFile> *refused)
{
    for (const typename FieldTable<Owner>::ReadRow &row : table.readOrder()) {
        const Field<Owner> &f = *row.field;
        const QString name = prefix.isEmpty() || f.rule == ReadOnly ? row.name : QString(prefix + row.name);
        switch (f.rule) {
        case AsForm:
            switch (f.form) {
            case Number:
                setNumber(f.setter, owner, getAttrInt(e, name, f.fallback));
                break;
            case Flag:
                setFlag(f.setter, owner, getAttrText(e, name).toLower() == QLatin1String("true"));
                break;
            case Colour:
                if (const QString text = getAttrText(e, name); !text.isEmpty())
                    setColour(f.setter, owner, hexToColor(text));
                break;
            case Text:
                setText(f.setter, owner, xmlUnescape(getAttrText(e, name)));
                break;
            case Plain:
                setText(f.setter, owner, getAttrText(e, name));
                break;
            case NotInFile:
            case Escaped:
            case Lines:
                break;
            }
            break;
        case File:
            if (const QString file = getAttrText(e, name); file.isEmpty()) {
                // no file
            } else if (isPlainFileName(file)) {
                setText(f.setter, owner, folder + file);
            } else if (refused) {
                refused->append({name, file});
            }
            break;
        case WholeNumber: {
            const QString text = xmlUnescape(getAttrText(e, name));
            bool ok;
            const int value = parseInt(text, &ok);
            if (!ok)
                throw ConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
            setNumber(f.setter, owner, value);
            break;
        }
        case ReadOnly:
            setNumber(f.setter, owner, getAttrInt(e, name, f.fallback));
            break;
        case MadeFrom:
            break;
        }
    }
}

template<class Owner>
std::optional<QString> fileToMakeFrom(const QDomElement &e, const FieldTable<Owner> &table, const QString &folder,
                                      QList<RefusedFile> *refused)
{
    for (const Field<Owner> &f : table.rows()) {
        if (f.rule != MadeFrom)
            continue;
        const QString attribute = QString::fromLatin1(f.attribute);
        const QString name = xmlUnescape(getAttrText(e, attribute));
        // An empty name makes a component without a picture, as before.
        if (!name.isEmpty() && !isPlainFileName(name)) {
            if (refused)
                refused->append({attribute, name});
            return std::nullopt;
        }
        return folder + name;
    }
    return folder;
}

template void writeFields<FflashMovie>(XmlLines &, const FieldTable<FflashMovie> &, FflashMovie &, const QString &);
template void writeFields<FflashLabel>(XmlLines &, const FieldTable<FflashLabel> &, FflashLabel &, const QString &);
template void writeFields<FflashTextField>(XmlLines &, const FieldTable<FflashTextField> &, FflashTextField &,
                                           const QString &);
template void writeFields<FflashButton>(XmlLines &, const FieldTable<FflashButton> &, FflashButton &, const QString &);
template void writeFields<FflashImage>(XmlLines &, const FieldTable<FflashImage> &, FflashImage &, const QString &);
template void readFields<FflashMovie>(const QDomElement &, const FieldTable<FflashMovie> &, FflashMovie &,
                                      const QString &, const QString &, QList<RefusedFile> *);
template void readFields<FflashLabel>(const QDomElement &, const FieldTable<FflashLabel> &, FflashLabel &,
                                      const QString &, const QString &, QList<RefusedFile> *);
template void readFields<FflashTextField>(const QDomElement &, const FieldTable<FflashTextField> &, FflashTextField &,
                                          const QString &, const QString &, QList<RefusedFile> *);
template void readFields<FflashButton>(const QDomElement &, const FieldTable<FflashButton> &, FflashButton &,
                                       const QString &, const QString &, QList<RefusedFile> *);
template void readFields<FflashImage>(const QDomElement &, const FieldTable<FflashImage> &, FflashImage &,
                                      const QString &, const QString &, QList<RefusedFile> *);
template std::optional<QString> fileToMakeFrom<FflashImage>(const QDomElement &, const FieldTable<FflashImage> &,
                                                            const QString &, QList<RefusedFile> *);

// --------------------------------------------------------------------------
// Undo

namespace {

template<class Owner> void keep(const FieldTable<Owner> &table, const Owner &o, FieldValues &into)
{
    for (const Field<Owner> *f : table.keptRows()) {
        if (auto m = std::get_if<int Owner::*>(&f->member))
            into.emplace_back(o.**m);
        else if (auto m = std::get_if<bool Owner::*>(&f->member))
            into.emplace_back(o.**m);
        else if (auto m = std::get_if<QString Owner::*>(&f->member))
            into.emplace_back(o.**m);
        else if (auto m = std::get_if<QColor Owner::*>(&f->member))
            into.emplace_back(o.**m);
        else if (auto m = std::get_if<QFont Owner::*>(&f->member))
            into.emplace_back(o.**m);
    }
}

// Whether a member holds the value.
template<class T> bool holds(const T &member, const FieldValue &value)
{
    return *std::get_if<T>(&value) == member;
}

// Whether the table's fields have the values at index at on; at moves past them.
template<class Owner> bool same(const FieldTable<Owner> &table, const Owner &o, const FieldValues &values, size_t &at)
{
    for (const Field<Owner> *f : table.keptRows()) {
        const FieldValue &value = values[at++];
        bool equal = true;
        if (auto m = std::get_if<int Owner::*>(&f->member))
            equal = holds(o.**m, value);
        else if (auto m = std::get_if<bool Owner::*>(&f->member))
            equal = holds(o.**m, value);
        else if (auto m = std::get_if<QString Owner::*>(&f->member))
            equal = holds(o.**m, value);
        else if (auto m = std::get_if<QColor Owner::*>(&f->member))
            equal = holds(o.**m, value);
        else if (auto m = std::get_if<QFont Owner::*>(&f->member))
            equal = holds(o.**m, value);
        if (!equal)
            return false;
    }
    return true;
}

// Sets a member to its value in to, unless from holds the same one.
template<class T> void putChanged(T &member, const FieldValue *from, const FieldValue &to)
{
    const T &value = *std::get_if<T>(&to);
    if (!from || *std::get_if<T>(from) != value)
        member = value;
}

// Puts back the table's fields that differ between from and to, from the
// values at index at on (all of them when from is none); returns the index
// after them.
template<class Owner>
qsizetype restore(const FieldTable<Owner> &table, Owner &o, const FieldValues *from, const FieldValues &to,
                  qsizetype at)
{
    for (const Field<Owner> *f : table.keptRows()) {
        const FieldValue *was = from ? &(*from)[at] : nullptr;
        const FieldValue &value = to[at++];
        if (auto m = std::get_if<int Owner::*>(&f->member))
            putChanged(o.**m, was, value);
        else if (auto m = std::get_if<bool Owner::*>(&f->member))
            putChanged(o.**m, was, value);
        else if (auto m = std::get_if<QString Owner::*>(&f->member))
            putChanged(o.**m, was, value);
        else if (auto m = std::get_if<QColor Owner::*>(&f->member))
            putChanged(o.**m, was, value);
        else if (auto m = std::get_if<QFont Owner::*>(&f->member))
            putChanged(o.**m, was, value);
    }
    return at;
}

// Which table holds a component's own fields.
enum class Kind { Label, Box, Button, Picture, Palette, Unknown };

Kind kindOf(const FflashComponentBaseClass &c)
{
    const QMetaObject *kind = c.metaObject();
    if (kind == &FflashLabel::staticMetaObject)
        return Kind::Label;
    if (kind == &FflashTextField::staticMetaObject || kind == &FflashTextField2::staticMetaObject)
        return Kind::Box;
    if (kind == &FflashButton::staticMetaObject)
        return Kind::Button;
    if (kind == &FflashImage::staticMetaObject)
        return Kind::Picture;
    if (kind == &Fimodicons::staticMetaObject || kind == &Ftexticons::staticMetaObject)
        return Kind::Palette;
    return Kind::Unknown;
}

// A component's values: those every component has, then its kind's own.
template<class Owner> FieldValues keptOf(const FieldTable<Owner> &own, const Owner &c)
{
    FieldValues values;
    values.reserve(componentFields.keptRows().size() + own.keptRows().size());
    keep(componentFields, static_cast<const FflashLabelBase &>(c), values);
    keep(own, c, values);
    return values;
}

template<class Owner> bool sameOf(const FieldTable<Owner> &own, const Owner &c, const FieldValues &values)
{
    if (values.size() != size_t(componentFields.keptRows().size() + own.keptRows().size()))
        return false;
    size_t at = 0;
    return same(componentFields, static_cast<const FflashLabelBase &>(c), values, at) && same(own, c, values, at);
}

template<class Owner>
void restoreOf(const FieldTable<Owner> &own, Owner &c, const FieldValues *from, const FieldValues &to)
{
    const qsizetype at = restore(componentFields, static_cast<FflashLabelBase &>(c), from, to, 0);
    restore(own, c, from, to, at);
}

} // namespace

FieldValues keptFields(const FflashMovie &movie)
{
    FieldValues values;
    values.reserve(documentFields.keptRows().size());
    keep(documentFields, movie, values);
    return values;
}

FieldValues keptFields(const FflashComponentBaseClass &c)
{
    switch (kindOf(c)) {
    case Kind::Label:
        return keptOf(labelFields, static_cast<const FflashLabel &>(c));
    case Kind::Box:
        return keptOf(boxFields, static_cast<const FflashTextField &>(c));
    case Kind::Button:
        return keptOf(buttonFields, static_cast<const FflashButton &>(c));
    case Kind::Picture:
        return keptOf(pictureFields, static_cast<const FflashImage &>(c));
    case Kind::Palette:
        return keptOf(paletteFields, static_cast<const FflashTextField &>(c));
    case Kind::Unknown:
        break;
    }
    return FieldValues();
}

bool sameFields(const FieldValues &values, const FflashComponentBaseClass &c)
{
    switch (kindOf(c)) {
    case Kind::Label:
        return sameOf(labelFields, static_cast<const FflashLabel &>(c), values);
    case Kind::Box:
        return sameOf(boxFields, static_cast<const FflashTextField &>(c), values);
    case Kind::Button:
        return sameOf(buttonFields, static_cast<const FflashButton &>(c), values);
    case Kind::Picture:
        return sameOf(pictureFields, static_cast<const FflashImage &>(c), values);
    case Kind::Palette:
        return sameOf(paletteFields, static_cast<const FflashTextField &>(c), values);
    case Kind::Unknown:
        break;
    }
    return values.empty();
}

void restoreFields(FflashMovie &movie, const FieldValues *from, const FieldValues &to)
{
    restore(documentFields, movie, from, to, 0);
}

void restoreFields(FflashComponentBaseClass &c, const FieldValues *from, const FieldValues &to)
{
    switch (kindOf(c)) {
    case Kind::Label:
        restoreOf(labelFields, static_cast<FflashLabel &>(c), from, to);
        break;
    case Kind::Box:
        restoreOf(boxFields, static_cast<FflashTextField &>(c), from, to);
        break;
    case Kind::Button:
        restoreOf(buttonFields, static_cast<FflashButton &>(c), from, to);
        break;
    case Kind::Picture:
        restoreOf(pictureFields, static_cast<FflashImage &>(c), from, to);
        break;
    case Kind::Palette:
        restoreOf(paletteFields, static_cast<FflashTextField &>(c), from, to);
        break;
    case Kind::Unknown:
        break;
    }
}
