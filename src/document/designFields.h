#pragma once

// The fields of a design, one table for each kind of object: the chat
// itself, labels, the two boxes, the send button, pictures and palettes.
//
// A row is one field: the attribute that holds it in the chat file, the
// member it is kept in, how it is written and read back, the setter the
// reader calls and the row's place in the reader's order. The chat file's
// writer and reader and undo all go by these tables, so a new field is one
// new row in its kind's table (designFields.cpp).

#include "chatDesign.h"
#include "label.h"
#include "palette.h"
#include "picture.h"
#include "sendButton.h"
#include "xmlLines.h"

#include <QList>

#include <optional>
#include <span>
#include <type_traits>
#include <variant>
#include <vector>

class QDomElement;

// How a field stands in the chat file: how it is written and, unless the
// row's read rule says otherwise, how it is read back.
enum class Form {
    // Only undo keeps it: the chat file does not hold it (no attribute).
    NotInFile,
    // A decimal number; read with the row's default when absent, empty or no number.
    Number,
    // "true" or "false"; read as true when "true" in any letter case, else false.
    Flag,
    // "0xRRGGBB"; applied only when present, and a text that is no number
    // stops reading with a conversion error.
    Colour,
    // Typed text (captions, messages, font words, web paths): escaped so that
    // it reads back exactly as typed, through xmlUnescape after the parser.
    Text,
    // A text the reader takes as the parser delivers it (file names, the site address).
    Plain,
    // Worked out when written, already escaped (the version, the embed snippets); not read.
    Escaped,
    // Whole lines put into the file as they are; not read.
    Lines,
};

// Where the reader departs from the form's own rule.
enum class ReadRule {
    AsForm,
    // A file name beside the chat, written plain: when not empty, the setter
    // gets the chat's folder and the name.
    File,
    // A size the program measures itself where it can (a label's): read as a
    // number only where nothing measures it (see Label::canMeasure).
    Measured,
    // Typed text that must be a number: anything else stops reading with a
    // conversion error. There is no default.
    WholeNumber,
    // Read as a number under the row's own name, without the box's prefix,
    // with the row's default; the writer never puts it.
    ReadOnly,
    // The component is made from this file (the chat's folder and the typed
    // text) before its other fields are read; see fileToMakeFrom.
    MadeFrom,
};

// The member a field is kept in, or how a value that is only written is
// worked out (the chat's size, a label's measured size, the embed snippets).
template<class Owner>
using FieldMember = std::variant<int Owner::*, bool Owner::*, QString Owner::*, QColor Owner::*, int (*)(Owner &),
                                 QString (*)(Owner &)>;

// What the reader calls with the value it read: a setter of the object, or a
// function that applies it (the chat's size is kept within range).
template<class Owner>
using FieldSetter =
    std::variant<std::monostate, void (Owner::*)(int), void (Owner::*)(bool), void (Owner::*)(const QString &),
                 void (Owner::*)(const QColor &), void (*)(Owner &, int)>;

// One field of a kind of object.
template<class Owner> struct Field
{
    // Name of the attribute in the chat file; none for a field only undo keeps.
    const char *attribute = nullptr;
    FieldMember<Owner> member;
    Form form = Form::NotInFile;
    // The value a Number or ReadOnly row reads when the attribute is absent,
    // empty or no number.
    int fallback = 0;
    // None for a field the reader leaves alone.
    FieldSetter<Owner> setter = {};
    // The reader applies the rows of a table by this number, the lowest first.
    int readStep = 0;
    ReadRule rule = ReadRule::AsForm;

    bool written() const { return form != Form::NotInFile && rule != ReadRule::ReadOnly; }
    bool read() const { return !std::holds_alternative<std::monostate>(setter); }
    // Undo keeps every field that lives in a member (not a worked-out value).
    bool kept() const
    {
        return !std::holds_alternative<int (*)(Owner &)>(member) &&
               !std::holds_alternative<QString (*)(Owner &)>(member);
    }
};

// The rows of one kind, in the order the writer puts them, with the
// reader's order and undo's rows worked out once.
template<class Owner> class FieldTable
{
public:
    explicit FieldTable(std::span<const Field<Owner>> rows);
    FieldTable(const FieldTable &) = delete;
    FieldTable &operator=(const FieldTable &) = delete;

    std::span<const Field<Owner>> rows() const { return all; }
    // A row the reader takes, with its attribute's name as the reader looks it up.
    struct ReadRow
    {
        const Field<Owner> *field;
        QString name;
    };
    // The rows with a setter, in the reader's order.
    const QList<ReadRow> &readOrder() const { return reading; }
    // The rows undo keeps, in table order.
    const QList<const Field<Owner> *> &keptRows() const { return keeping; }

private:
    std::span<const Field<Owner>> all;
    QList<ReadRow> reading;
    QList<const Field<Owner> *> keeping;
};

extern const FieldTable<ChatDesign> designFields;
extern const FieldTable<Label> labelFields;
// The input box ("tf") and the chat box ("cf"): their attributes are the
// names below after the box's prefix.
extern const FieldTable<TextBox> boxFields;
extern const FieldTable<SendButton> buttonFields;
extern const FieldTable<Picture> pictureFields;
extern const FieldTable<Palette> paletteFields;
// What undo keeps of every component beside its kind's own fields.
extern const FieldTable<Component> componentFields;

// The field table of a component's kind, with the attributes' prefix: what
// the chat file's checks and tools list of each kind.
struct KindTable
{
    ComponentKind kind;
    // The element the kind is written as, or empty for attributes of the root.
    const char *element;
    QString prefix;
    // The attributes the kind's rows write, in table order.
    QStringList attributes;
};
QList<KindTable> kindTables();
// The attributes of the root element the design's own rows write.
QStringList designAttributes();

// Writes the attributes of the rows, each name after the prefix. The owner
// may be of a kind derived from the table's (the chat box, a palette).
template<class Owner>
void writeFields(XmlLines &x, const FieldTable<Owner> &table, std::type_identity_t<Owner> &owner,
                 const QString &prefix = QString());
// A picture or sound a chat file names that the reader did not take: its name
// is no plain file name (see isPlainFileName), so it would reach outside the
// chat's folder. The attribute and the name as the file holds them.
struct RefusedFile
{
    QString attribute;
    QString name;
};

// Reads the rows with a setter from element e in the reader's order; files
// are looked for in folder. A file whose name is no plain file name is not
// taken: the field stays as it was, and the name goes to refused.
template<class Owner>
void readFields(const QDomElement &e, const FieldTable<Owner> &table, std::type_identity_t<Owner> &owner,
                const QString &folder, const QString &prefix = QString(), QList<RefusedFile> *refused = nullptr);
// The file the component is made from (the MadeFrom row), in folder; nothing,
// with the name added to refused, when its name is no plain file name.
template<class Owner>
std::optional<QString> fileToMakeFrom(const QDomElement &e, const FieldTable<Owner> &table, const QString &folder,
                                      QList<RefusedFile> *refused = nullptr);

// Undo's side: the values of the fields undo keeps, in table order, and
// putting back those that differ between from and to (all when from is none).
// Members are set directly, without the setters.
using FieldValue = std::variant<int, bool, QString, QColor>;
using FieldValues = std::vector<FieldValue>;
FieldValues keptFields(const ChatDesign &design);
FieldValues keptFields(const Component &component);
// Whether the component's fields still have the values (taken of a component of its kind).
bool sameFields(const FieldValues &values, const Component &component);
void restoreFields(ChatDesign &design, const FieldValues *from, const FieldValues &to);
void restoreFields(Component &component, const FieldValues *from, const FieldValues &to);
