// Every row of the field tables: each field the chat file holds is written
// and reads back as it was, and undo puts back each field it keeps.
#include "common/programFolders.h"
#include "designFields.h"
#include "designHistory.h"
#include "textfile.h"

#include <QTemporaryDir>
#include <QUndoStack>
#include <QtTest>

namespace {

// The value of a row on an object: its member, or the value worked out for the file.
template<class Owner> QVariant valueOf(const Field<Owner> &f, Owner &o)
{
    if (auto m = std::get_if<int Owner::*>(&f.member))
        return QVariant::fromValue(o.**m);
    if (auto m = std::get_if<bool Owner::*>(&f.member))
        return QVariant::fromValue(o.**m);
    if (auto m = std::get_if<QString Owner::*>(&f.member))
        return QVariant::fromValue(o.**m);
    if (auto m = std::get_if<QColor Owner::*>(&f.member))
        return QVariant::fromValue(o.**m);
    if (auto worked = std::get_if<int (*)(Owner &)>(&f.member))
        return QVariant::fromValue((*worked)(o));
    if (auto worked = std::get_if<QString (*)(Owner &)>(&f.member))
        return QVariant::fromValue((*worked)(o));
    return QVariant();
}

// A value unlike the one given, of the same kind; texts hold what escaping must carry.
QVariant otherValue(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
        return v.toInt() == 37 ? 38 : 37;
    case QMetaType::Bool:
        return !v.toBool();
    case QMetaType::QString:
        return v.toString() + QStringLiteral("Tom's <b>&amp;</b> \"chat\"");
    case QMetaType::QColor:
        return QVariant::fromValue(v.value<QColor>() == QColor(0x12, 0x34, 0x56) ? QColor(0x65, 0x43, 0x21)
                                                                                 : QColor(0x12, 0x34, 0x56));
    }
    return QVariant();
}

// Gives the value to the row's setter, as the reader does.
template<class Owner> void setThrough(const Field<Owner> &f, Owner &o, const QVariant &v)
{
    if (auto s = std::get_if<void (Owner::*)(int)>(&f.setter))
        (o.**s)(v.toInt());
    else if (auto s = std::get_if<void (Owner::*)(bool)>(&f.setter))
        (o.**s)(v.toBool());
    else if (auto s = std::get_if<void (Owner::*)(const QString &)>(&f.setter))
        (o.**s)(v.toString());
    else if (auto s = std::get_if<void (Owner::*)(const QColor &)>(&f.setter))
        (o.**s)(v.value<QColor>());
    else if (auto s = std::get_if<void (*)(Owner &, int)>(&f.setter))
        (*s)(o, v.toInt());
}

// Sets the member itself, as an edit outside the reader may.
template<class Owner> void setMember(const Field<Owner> &f, Owner &o, const QVariant &v)
{
    if (auto m = std::get_if<int Owner::*>(&f.member))
        o.**m = v.toInt();
    else if (auto m = std::get_if<bool Owner::*>(&f.member))
        o.**m = v.toBool();
    else if (auto m = std::get_if<QString Owner::*>(&f.member))
        o.**m = v.toString();
    else if (auto m = std::get_if<QColor Owner::*>(&f.member))
        o.**m = v.value<QColor>();
}

// The objects of a design with one component of each kind, in the order the
// reader makes them, each with its table and its attributes' prefix.
const QStringList objects = {"document", "input box", "chat box",  "send button",
                             "label",    "picture",   "emoticons", "acronyms"};

template<class Visit> void withObject(const QString &name, ChatDesign *m, Visit visit)
{
    if (name == "document")
        visit(designFields, *m, QString());
    else if (name == "input box")
        visit(boxFields, *static_cast<TextBox *>(m->inputBox), QStringLiteral("tf"));
    else if (name == "chat box")
        visit(boxFields, *static_cast<TextBox *>(m->chatBox), QStringLiteral("cf"));
    else if (name == "send button")
        visit(buttonFields, *m->sendButton, QString());
    else if (name == "label")
        visit(labelFields, *dynamic_cast<Label *>(m->components.at(3)), QString());
    else if (name == "picture")
        visit(pictureFields, *dynamic_cast<Picture *>(m->components.at(4)), QString());
    else if (name == "emoticons")
        visit(paletteFields, *static_cast<Palette *>(dynamic_cast<EmoticonPalette *>(m->components.at(5))), QString());
    else if (name == "acronyms")
        visit(paletteFields, *static_cast<Palette *>(dynamic_cast<AcronymPalette *>(m->components.at(6))), QString());
}

template<class Owner> QString rowName(const QString &object, const Field<Owner> &f, int index)
{
    return f.attribute ? QStringLiteral("%1 %2").arg(object, QLatin1String(f.attribute))
                       : QStringLiteral("%1 row %2").arg(object).arg(index);
}
} // namespace

class TestFields : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void fileRowsReadBack_data();
    void fileRowsReadBack();
    void undoRestoresEveryRow_data();
    void undoRestoresEveryRow();

private:
    ChatDesign *makeDesign();
    QTemporaryDir dir;
    QString media;
    ChatDesign *movie = nullptr;
    ChatDesign *readBack = nullptr;
};

void TestFields::initTestCase()
{
    useBuildProgramFolder();
    media = withFolderSeparator(dir.path());
    QVERIFY(QFile::copy(QString(RIVU_TEST_DATA) + "/picture64x48.png", media + "picture64x48.png"));
}

ChatDesign *TestFields::makeDesign()
{
    auto *m = new ChatDesign;
    // Named as the file it is read back from, so that both write the same movie.
    m->setBaseName("fields");
    m->addLabel();
    m->addPicture(media + "picture64x48.png");
    m->addEmoticonPalette();
    m->addAcronymPalette();
    return m;
}

void TestFields::init()
{
    movie = makeDesign();
}

void TestFields::cleanup()
{
    delete readBack;
    readBack = nullptr;
    delete movie;
    movie = nullptr;
}

void TestFields::fileRowsReadBack_data()
{
    QTest::addColumn<QString>("object");
    QTest::addColumn<int>("row");
    std::unique_ptr<ChatDesign> m(makeDesign());
    for (const QString &object : objects)
        withObject(object, m.get(), [&](const auto &table, auto &, const QString &) {
            for (int i = 0; i < int(table.rows().size()); ++i)
                if (table.rows()[i].attribute)
                    QTest::newRow(qPrintable(rowName(object, table.rows()[i], i))) << object << i;
        });
}

// The field is changed through the row's setter, the chat is written and read
// into a fresh design, and the field there has the value written. A size the
// program measures (a label's) is written as measured, and measured again
// when read.
void TestFields::fileRowsReadBack()
{
    QFETCH(QString, object);
    QFETCH(int, row);
    QString written;
    QVariant expected;
    withObject(object, movie, [&](const auto &table, auto &owner, const QString &prefix) {
        const auto &f = table.rows()[row];
        if (f.rule == ReadRule::File) {
            // A file beside the chat: the setter takes its path, the file holds its name.
            expected = QStringLiteral("my & file.png");
            setThrough(f, owner, QVariant(media + expected.toString()));
        } else if (f.read() && f.rule != ReadRule::Measured) {
            const QVariant before = valueOf(f, owner);
            setThrough(f, owner, otherValue(before));
            QVERIFY2(valueOf(f, owner) != before, "the setter changes the field");
        }
        if (!expected.isValid())
            expected = valueOf(f, owner);
        written = movie->chatFileText();
        if (f.written())
            QVERIFY2(written.contains(QStringLiteral("\r\n  %1%2=\"").arg(prefix, QLatin1String(f.attribute))),
                     "the attribute is written");
    });
    if (QTest::currentTestFailed())
        return;
    writeTextFile(media + "fields.xml", written);
    readBack = new ChatDesign;
    readBack->readChatFile(media + "fields.xml");
    withObject(object, readBack, [&](const auto &table, auto &owner, const QString &) {
        const auto &f = table.rows()[row];
        if (f.written() && f.rule != ReadRule::Measured && (f.read() || f.rule == ReadRule::MadeFrom))
            QCOMPARE(valueOf(f, owner), expected);
    });
    QCOMPARE(readBack->chatFileText(), written);
}

void TestFields::undoRestoresEveryRow_data()
{
    QTest::addColumn<QString>("object");
    QTest::addColumn<int>("row");
    std::unique_ptr<ChatDesign> m(makeDesign());
    for (const QString &object : objects) {
        if (object != "document")
            for (int i = 0; i < int(componentFields.rows().size()); ++i)
                QTest::newRow(qPrintable(rowName(object + " (every component)", componentFields.rows()[i], i)))
                    << object << -1 - i;
        withObject(object, m.get(), [&](const auto &table, auto &, const QString &) {
            for (int i = 0; i < int(table.rows().size()); ++i)
                if (table.rows()[i].kept())
                    QTest::newRow(qPrintable(rowName(object, table.rows()[i], i))) << object << i;
        });
    }
}

// The field alone is changed in one step: the step is recorded, undo puts
// back the value before it and redo the value after it. Rows below zero are
// those every component has.
void TestFields::undoRestoresEveryRow()
{
    QFETCH(QString, object);
    QFETCH(int, row);
    DesignHistory &history = movie->history();
    auto check = [&](const auto &f, auto &owner) {
        const QVariant before = valueOf(f, owner);
        const QVariant after = otherValue(before);
        {
            DesignStep step(*movie, QStringLiteral("Edit"));
            setMember(f, owner, after);
        }
        QCOMPARE(history.stack()->count(), 1);
        history.undo();
        QCOMPARE(valueOf(f, owner), before);
        history.redo();
        QCOMPARE(valueOf(f, owner), after);
    };
    withObject(object, movie, [&](const auto &table, auto &owner, const QString &) {
        if (row >= 0)
            check(table.rows()[row], owner);
        else if constexpr (std::is_base_of_v<Component, std::decay_t<decltype(owner)>>)
            check(componentFields.rows()[-1 - row], static_cast<Component &>(owner));
    });
}

QTEST_MAIN(TestFields)
#include "tst_fields.moc"
