// The tables of a design's fields, and how the chat file's writer and reader
// and undo go through them.
#include "designFields.h"

#include "errors.h"
#include "numberText.h"
#include "paths.h"
#include "xmlText.h"

#include <QDomElement>

#include <algorithm>

using enum Form;
using enum ReadRule;

// The chat's size, which only setSize changes, for the design's table.
struct DesignFieldAccess
{
    static constexpr int ChatDesign::*width = &ChatDesign::chatWidth;
    static constexpr int ChatDesign::*height = &ChatDesign::chatHeight;
};

namespace {

// Values of the chat file's root that are worked out when written.

QString fileVersion(ChatDesign &)
{
    return QStringLiteral("4.0");
}

int chatWidth(ChatDesign &d)
{
    return d.width();
}

// The file holds the height plus the movie's status strip.
int storedHeight(ChatDesign &d)
{
    return d.height() + ChatDesign::statusStripHeight;
}

// The chat is between 0 and the largest size. The subtraction of 16 is done
// in 64 bits, so that a value near the end of the integer range cannot wrap
// around into a huge chat.
void readChatWidth(ChatDesign &d, int width)
{
    d.setSize(int(std::clamp<qint64>(width, 0, ChatDesign::largestSide)), d.height());
}

void readStoredHeight(ChatDesign &d, int stored)
{
    const qint64 h = qint64(stored) - ChatDesign::statusStripHeight;
    d.setSize(d.width(), int(std::clamp<qint64>(h, 0, ChatDesign::largestSide)));
}

// After a blank line, the attributes of the components that are not child
// elements: the two boxes and the send button.
QString boxAndButtonAttributes(ChatDesign &d)
{
    XmlLines x;
    x.empty();
    for (Component *c : std::as_const(d.components))
        if (!c->childElement())
            x.result += c->chatFileText();
    return x.result;
}

// The two snippets are for the reader's eyes only (it ignores them): they
// keep their line breaks raw, as they always were.
QString embedObject(ChatDesign &d)
{
    return xmlEscape(xmlCarried(d.embedSnippet(d.baseName + QStringLiteral(".swf"), false)));
}

QString consoleObject(ChatDesign &d)
{
    return xmlEscape(xmlCarried(d.consoleObject()));
}

// Labels, boxes and the send button read their place and size through these,
// which mark them changed like the other setters.
void setLabelWidth(Label &l, int v)
{
    l.width = v;
}

void setLabelHeight(Label &l, int v)
{
    l.height = v;
}

} // namespace

// A new field is one row in its kind's table, at the place the writer puts it:
//     {"btnx", &SendButton::x, Number, 0, &SendButton::setX, 1},
// is written as btnx="12" after the attribute of the row above, read as a
// number (0 when absent) and given to setX as the reader's second step, and
// undo keeps x. A field the file does not hold needs only its member:
//     {nullptr, &SendButton::soundPath},
// Rows of equal read step are read in table order. The chat movie and the
// light chat read the same attributes (movies/shared/Design.hx); the test
// tst_fields holds the two lists together.

// clang-format off

// The chat itself: the attributes of the chat file's root element. The
// reader applies the background flags in the order solid, image, border, and
// gradient after the picture, so gradient wins over image and image over solid.
const Field<ChatDesign> designRows[] = {
    // attribute     member                             form    default setter                              read step
    {"version",      &fileVersion,                      Escaped},
    {"siteurl",      &ChatDesign::siteUrl,              Plain,  0,      &ChatDesign::setSiteUrl,                0},
    {"mainwidth",    &chatWidth,                        Number, 400,    &readChatWidth,                         1},
    {"mainheight",   &storedHeight,                     Number, 300,    &readStoredHeight,                      2},
    {"bkdobk",       &ChatDesign::solidBackground,      Flag,   0,      &ChatDesign::setSolidBackground,        3},
    {"bkdogradient", &ChatDesign::gradientBackground,   Flag,   0,      &ChatDesign::setGradientBackground,     9},
    {"bkfillclr",    &ChatDesign::fillColor,            Colour, 0,      &ChatDesign::setFillColor,             10},
    {"bkfillalpha",  &ChatDesign::fillAlpha,            Number, 100,    &ChatDesign::setFillAlpha,             12},
    {"bkgradclr",    &ChatDesign::gradientColor,        Colour, 0,      &ChatDesign::setGradientColor,         11},
    {"bkgradalpha",  &ChatDesign::gradientAlpha,        Number, 100,    &ChatDesign::setGradientAlpha,         13},
    {"bkgradangle",  &ChatDesign::gradientAngle,        Number, 70,     &ChatDesign::setGradientAngle,         14},
    {"bkdoimg",      &ChatDesign::imageBackground,      Flag,   0,      &ChatDesign::setImageBackground,        4},
    {"bkimg",        &ChatDesign::backgroundImageName,  Plain,  0,      &ChatDesign::setBackgroundImageFile,    8, File},
    {"bkdobdr",      &ChatDesign::borderVisible,        Flag,   0,      &ChatDesign::setBorderVisible,          5},
    {"bkbdrsolid",   &ChatDesign::borderSolid,          Flag,   0,      &ChatDesign::setBorderSolid,            6},
    {"bkbdrcolor",   &ChatDesign::borderColor,          Colour, 0,      &ChatDesign::setBorderColor,            7},
    {nullptr,        &boxAndButtonAttributes,           Lines},
    {"htmlswf",      &embedObject,                      Escaped},
    {"adminswf",     &consoleObject,                    Escaped},
    {"phppath",      &ChatDesign::scriptUrl,            Text,   0,      &ChatDesign::setScriptUrl,             15},
    {"chatpath",     &ChatDesign::chatPageUrl,          Text,   0,      &ChatDesign::setChatPageUrl,           16},
    {"welcomemsg",   &ChatDesign::welcomeMessage,       Text,   0,      &ChatDesign::setWelcomeMessage,        17},
    {"unmessage",    &ChatDesign::unavailableMessage,   Text,   0,      &ChatDesign::setUnavailableMessage,    18},
    // Undo puts back the chat's size and these with it. The login lives in
    // the server script beside the chat.
    {nullptr,        DesignFieldAccess::width},
    {nullptr,        DesignFieldAccess::height},
    {nullptr,        &ChatDesign::backgroundImagePath},
    {nullptr,        &ChatDesign::operatorUser},
    {nullptr,        &ChatDesign::operatorPassword},
};
const FieldTable<ChatDesign> designFields(designRows);

// A label: the child element <label ...></label>. Its size is the measured
// size of its text; the reader takes it from the file only where texts cannot
// be measured (the command-line tools), and measures it otherwise.
const Field<Label> labelRows[] = {
    // attribute     member                        form    default setter                       read step
    {"lblx",         &Label::x,                    Number, 0,      &Label::setX,                        0},
    {"lblw",         &Label::width,                Number, 0,      &setLabelWidth,                      9, Measured},
    {"lblh",         &Label::height,               Number, 0,      &setLabelHeight,                     9, Measured},
    {"lbly",         &Label::y,                    Number, 0,      &Label::setY,                        1},
    {"lblalpha",     &Label::alpha,                Number, 100,    &Label::setAlpha,                    2},
    {"lbltext",      &Label::text,                 Text,   0,      &Label::setText,                     3},
    // The label's font size must be a number: there is no default for it.
    {"lblfntsize",   &Label::fontSize,             Number, 0,      &Label::setFontSize,                 7, WholeNumber},
    {"lblfontcolor", &Label::fontColor,            Colour, 0,      &Label::setFontColor,                8},
    {"lblfntweight", &Label::fontWeight,           Text,   0,      &Label::setFontWeight,               4},
    {"lblfntstyle",  &Label::fontStyle,            Text,   0,      &Label::setFontStyle,                5},
    {"lblfntname",   &Label::fontName,             Text,   0,      &Label::setFontName,                 6},
    {nullptr,        &Label::drawnSize},
};
const FieldTable<Label> labelFields(labelRows);

// The input box and the chat box: attributes of the root, each name after
// the box's prefix ("tf", "cf").
const Field<TextBox> boxRows[] = {
    // attribute     member                        form    default setter                       read step
    {"x",            &TextBox::x,                  Number, 0,      &TextBox::setX,                      0},
    {"y",            &TextBox::y,                  Number, 0,      &TextBox::setY,                      1},
    {"w",            &TextBox::width,              Number, 0,      &TextBox::setWidth,                  2},
    {"h",            &TextBox::height,             Number, 0,      &TextBox::setHeight,                 3},
    {"alpha",        &TextBox::alpha,              Number, 100,    &TextBox::setAlpha,                  4},
    {"inittext",     &TextBox::text,               Text,   0,      &TextBox::setText,                   6},
    {"bkcolor",      &TextBox::backgroundColor,    Colour, 0,      &TextBox::setBackgroundColor,       11},
    {"fontcolor",    &TextBox::fontColor,          Colour, 0,      &TextBox::setFontColor,             10},
    {"fntweight",    &TextBox::fontWeight,         Text,   0,      &TextBox::setFontWeight,             7},
    {"fntstyle",     &TextBox::fontStyle,          Text,   0,      &TextBox::setFontStyle,              8},
    {"fntname",      &TextBox::fontName,           Text,   0,      &TextBox::setFontName,               9},
    {"maxchar",      &TextBox::maxChars,           Number, 255,    &TextBox::setMaxChars,              12},
    // No writer puts this attribute at the root, so the boxes read back size 10.
    {"lblfntSize",   &TextBox::fontSize,           Number, 10,     &TextBox::setFontSize,               5, ReadOnly},
    {nullptr,        &TextBox::drawnSize},
};
const FieldTable<TextBox> boxFields(boxRows);

// The send button: attributes of the root.
const Field<SendButton> buttonRows[] = {
    // attribute     member                        form    default setter                       read step
    {"sound",        &SendButton::soundName,       Plain,  0,      &SendButton::setSoundFile,          13, File},
    {"btnx",         &SendButton::x,               Number, 0,      &SendButton::setX,                   1},
    {"btny",         &SendButton::y,               Number, 0,      &SendButton::setY,                   2},
    {"btnw",         &SendButton::width,           Number, 0,      &SendButton::setWidth,               3},
    {"btnh",         &SendButton::height,          Number, 0,      &SendButton::setHeight,              4},
    {"btnimage",     &SendButton::imageName,       Plain,  0,      &SendButton::setImageFile,          12, File},
    {"btnalpha",     &SendButton::alpha,           Number, 100,    &SendButton::setAlpha,               5},
    {"btninittext",  &SendButton::text,            Text,   0,      &SendButton::setText,                6},
    // Unlike the boxes, the button reads its colours before the font words.
    {"btnbkcolor",   &SendButton::backgroundColor, Colour, 0,      &SendButton::setBackgroundColor,     7},
    {"btnfontcolor", &SendButton::fontColor,       Colour, 0,      &SendButton::setFontColor,           8},
    {"btnfntweight", &SendButton::fontWeight,      Text,   0,      &SendButton::setFontWeight,          9},
    {"btnfntstyle",  &SendButton::fontStyle,       Text,   0,      &SendButton::setFontStyle,          10},
    {"btnfntsize",   &SendButton::fontSize,        Number, 10,     &SendButton::setFontSize,            0},
    {"btnfntname",   &SendButton::fontName,        Text,   0,      &SendButton::setFontName,           11},
    {nullptr,        &SendButton::drawnSize},
    {nullptr,        &SendButton::maxChars},
    {nullptr,        &SendButton::imagePath},
    {nullptr,        &SendButton::soundPath},
};
const FieldTable<SendButton> buttonFields(buttonRows);

// A picture: the child element <image ...></image>.
const Field<Picture> pictureRows[] = {
    // attribute     member                        form    default setter                       read step
    {"x",            &Picture::x,                  Number, 0,      &Picture::setX,                      1},
    {"y",            &Picture::y,                  Number, 0,      &Picture::setY,                      2},
    {"path",         &Picture::imageName,          Text,   0,      {},                                  0, MadeFrom},
    // It has the size of its picture, which undo puts back with it.
    {nullptr,        &Picture::width},
    {nullptr,        &Picture::height},
    {nullptr,        &Picture::imagePath},
};
const FieldTable<Picture> pictureFields(pictureRows);

// The emoticon and the text-acronym palettes: the child elements
// <imodicons ...></imodicons> and <texticons ...></texticons>.
const Field<Palette> paletteRows[] = {
    // attribute     member                        form    default setter                       read step
    {"x",            &Palette::x,                  Number, 0,      &Palette::setX,                      2},
    {"y",            &Palette::y,                  Number, 0,      &Palette::setY,                      3},
    {"w",            &Palette::width,              Number, 0,      &Palette::setWidth,                  0},
    {"h",            &Palette::height,             Number, 0,      &Palette::setHeight,                 1},
    // A palette is a box underneath: undo keeps all of its fields.
    {nullptr,        &Palette::alpha},
    {nullptr,        &Palette::text},
    {nullptr,        &Palette::fontWeight},
    {nullptr,        &Palette::fontStyle},
    {nullptr,        &Palette::fontName},
    {nullptr,        &Palette::fontColor},
    {nullptr,        &Palette::fontSize},
    {nullptr,        &Palette::drawnSize},
    {nullptr,        &Palette::backgroundColor},
    {nullptr,        &Palette::maxChars},
};
const FieldTable<Palette> paletteFields(paletteRows);

// Every component: how the mouse may edit it.
const Field<Component> componentRows[] = {
    {nullptr,        &Component::movable},
    {nullptr,        &Component::resizable},
    {nullptr,        &Component::deletable},
};
const FieldTable<Component> componentFields(componentRows);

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
                setNumber(f.setter, owner, attributeNumber(e, name, f.fallback));
                break;
            case Flag:
                setFlag(f.setter, owner, attributeText(e, name).toLower() == QLatin1String("true"));
                break;
            case Colour:
                if (const QString text = attributeText(e, name); !text.isEmpty())
                    setColour(f.setter, owner, hexToColor(text));
                break;
            case Text:
                setText(f.setter, owner, xmlUnescape(attributeText(e, name)));
                break;
            case Plain:
                setText(f.setter, owner, attributeText(e, name));
                break;
            case NotInFile:
            case Escaped:
            case Lines:
                break;
            }
            break;
        case File:
            if (const QString file = attributeText(e, name); file.isEmpty()) {
                // no file
            } else if (isPlainFileName(file)) {
                setText(f.setter, owner, folder + file);
            } else if (refused) {
                refused->append({name, file});
            }
            break;
        case WholeNumber: {
            const QString text = xmlUnescape(attributeText(e, name));
            bool ok;
            const int value = parseInt(text, &ok);
            if (!ok)
                throw ConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
            setNumber(f.setter, owner, value);
            break;
        }
        case ReadOnly:
            setNumber(f.setter, owner, attributeNumber(e, name, f.fallback));
            break;
        case Measured:
            if (!Label::canMeasure())
                setNumber(f.setter, owner, attributeNumber(e, name, f.fallback));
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
        const QString name = xmlUnescape(attributeText(e, attribute));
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

template void writeFields<ChatDesign>(XmlLines &, const FieldTable<ChatDesign> &, ChatDesign &, const QString &);
template void writeFields<Label>(XmlLines &, const FieldTable<Label> &, Label &, const QString &);
template void writeFields<TextBox>(XmlLines &, const FieldTable<TextBox> &, TextBox &, const QString &);
template void writeFields<SendButton>(XmlLines &, const FieldTable<SendButton> &, SendButton &, const QString &);
template void writeFields<Picture>(XmlLines &, const FieldTable<Picture> &, Picture &, const QString &);
template void writeFields<Palette>(XmlLines &, const FieldTable<Palette> &, Palette &, const QString &);
template void readFields<ChatDesign>(const QDomElement &, const FieldTable<ChatDesign> &, ChatDesign &, const QString &,
                                     const QString &, QList<RefusedFile> *);
template void readFields<Label>(const QDomElement &, const FieldTable<Label> &, Label &, const QString &,
                                const QString &, QList<RefusedFile> *);
template void readFields<TextBox>(const QDomElement &, const FieldTable<TextBox> &, TextBox &, const QString &,
                                  const QString &, QList<RefusedFile> *);
template void readFields<SendButton>(const QDomElement &, const FieldTable<SendButton> &, SendButton &, const QString &,
                                     const QString &, QList<RefusedFile> *);
template void readFields<Picture>(const QDomElement &, const FieldTable<Picture> &, Picture &, const QString &,
                                  const QString &, QList<RefusedFile> *);
template void readFields<Palette>(const QDomElement &, const FieldTable<Palette> &, Palette &, const QString &,
                                  const QString &, QList<RefusedFile> *);
template std::optional<QString> fileToMakeFrom<Picture>(const QDomElement &, const FieldTable<Picture> &,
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
    }
    return at;
}

// A component's values: those every component has, then its kind's own.
template<class Owner> FieldValues keptOf(const FieldTable<Owner> &own, const Owner &c)
{
    FieldValues values;
    values.reserve(componentFields.keptRows().size() + own.keptRows().size());
    keep(componentFields, static_cast<const Component &>(c), values);
    keep(own, c, values);
    return values;
}

template<class Owner> bool sameOf(const FieldTable<Owner> &own, const Owner &c, const FieldValues &values)
{
    if (values.size() != size_t(componentFields.keptRows().size() + own.keptRows().size()))
        return false;
    size_t at = 0;
    return same(componentFields, static_cast<const Component &>(c), values, at) && same(own, c, values, at);
}

template<class Owner>
void restoreOf(const FieldTable<Owner> &own, Owner &c, const FieldValues *from, const FieldValues &to)
{
    const qsizetype at = restore(componentFields, static_cast<Component &>(c), from, to, 0);
    restore(own, c, from, to, at);
}

// T, const when C is.
template<class T, class C> using Like = std::conditional_t<std::is_const_v<C>, const T, T>;

// Calls visit with the component's own table and the component as the
// table's owner type.
template<class C, class Visit> auto withTable(C &c, Visit visit)
{
    switch (c.kind()) {
    case ComponentKind::Label:
        return visit(labelFields, static_cast<Like<Label, C> &>(c));
    case ComponentKind::InputBox:
    case ComponentKind::ChatBox:
        return visit(boxFields, static_cast<Like<TextBox, C> &>(c));
    case ComponentKind::SendButton:
        return visit(buttonFields, static_cast<Like<SendButton, C> &>(c));
    case ComponentKind::Picture:
        return visit(pictureFields, static_cast<Like<Picture, C> &>(c));
    case ComponentKind::EmoticonPalette:
    case ComponentKind::AcronymPalette:
        break;
    }
    return visit(paletteFields, static_cast<Like<Palette, C> &>(c));
}

} // namespace

FieldValues keptFields(const ChatDesign &design)
{
    FieldValues values;
    values.reserve(designFields.keptRows().size());
    keep(designFields, design, values);
    return values;
}

FieldValues keptFields(const Component &c)
{
    return withTable(c, [](const auto &table, const auto &owner) { return keptOf(table, owner); });
}

bool sameFields(const FieldValues &values, const Component &c)
{
    return withTable(c, [&](const auto &table, const auto &owner) { return sameOf(table, owner, values); });
}

void restoreFields(ChatDesign &design, const FieldValues *from, const FieldValues &to)
{
    restore(designFields, design, from, to, 0);
}

void restoreFields(Component &c, const FieldValues *from, const FieldValues &to)
{
    withTable(c, [&](const auto &table, auto &owner) { restoreOf(table, owner, from, to); });
}

// --------------------------------------------------------------------------
// What each kind writes

namespace {
template<class Owner> QStringList writtenAttributes(const FieldTable<Owner> &table, const QString &prefix)
{
    QStringList names;
    for (const Field<Owner> &f : table.rows())
        if (f.written() && f.attribute)
            names << prefix + QLatin1String(f.attribute);
    return names;
}
} // namespace

QList<KindTable> kindTables()
{
    return {
        {ComponentKind::InputBox, nullptr, QStringLiteral("tf"), writtenAttributes(boxFields, QStringLiteral("tf"))},
        {ComponentKind::ChatBox, nullptr, QStringLiteral("cf"), writtenAttributes(boxFields, QStringLiteral("cf"))},
        {ComponentKind::SendButton, nullptr, QString(), writtenAttributes(buttonFields, QString())},
        {ComponentKind::Label, "label", QString(), writtenAttributes(labelFields, QString())},
        {ComponentKind::Picture, "image", QString(), writtenAttributes(pictureFields, QString())},
        {ComponentKind::EmoticonPalette, "imodicons", QString(), writtenAttributes(paletteFields, QString())},
        {ComponentKind::AcronymPalette, "texticons", QString(), writtenAttributes(paletteFields, QString())},
    };
}

QStringList designAttributes()
{
    return writtenAttributes(designFields, QString());
}
