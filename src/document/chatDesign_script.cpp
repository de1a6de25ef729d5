// The chat's server script: the operator login read out of a script and put
// back into the program's own script when a chat is published, with the
// values of the site's settings at the top of the script carried over.
#include "chatDesign.h"
#include "errors.h"
#include "programFolder.h"

#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <algorithm>

namespace {
// "$", the variable name in any case, white space, "=", white space, a single
// quote, then the value up to the next single quote, across lines if need be.
// Lazy quantifiers and the leftmost match, so a comment line that names the
// variable first is the one found.
const QRegularExpression &pattern(bool user)
{
    constexpr auto options = QRegularExpression::CaseInsensitiveOption | QRegularExpression::InvertedGreedinessOption |
                             QRegularExpression::DotMatchesEverythingOption;
    static const QRegularExpression userPattern(
        QStringLiteral("\\$THE_ADMIN_USER[ \\t\\n\\r\\f]+=[ \\t\\n\\r\\f]+'(.*)'"), options);
    static const QRegularExpression passPattern(
        QStringLiteral("\\$THE_ADMIN_PASS[ \\t\\n\\r\\f]+=[ \\t\\n\\r\\f]+'(.*)'"), options);
    return user ? userPattern : passPattern;
}

// Puts value in the place of the first match's group 1.
void replaceValue(QString &text, const QRegularExpression &re, const QString &value)
{
    QRegularExpressionMatch m = re.match(text);
    if (m.hasMatch())
        text.replace(m.capturedStart(1), m.capturedLength(1), value);
}

const QString lineBreak = QStringLiteral("\r\n");

// Reads a script line by line: whatever the line ends were, lines are joined
// with CR LF and no line break follows the last one. False when there is no
// file at path.
bool readScript(const QString &path, QString *text)
{
    if (!QFileInfo(path).isFile())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw IoError(QStringLiteral("Cannot open file \"%1\". %2").arg(path, file.errorString()));
    const QString content = QString::fromUtf8(file.readAll());
    static const QRegularExpression lineEnd(QStringLiteral("\\r\\n|\\n|\\r"));
    QStringList lines = content.split(lineEnd);
    if (lines.size() > 1 && lines.last().isEmpty())
        lines.removeLast();
    *text = lines.join(lineBreak);
    return true;
}

// One setting of the site at the top of a script: "$RIVU_NAME = value;",
// perhaps with a comment after it.
struct Setting
{
    int line = 0;
    QString name;
    // Where the value stands in its line, and the value as written.
    qsizetype valueStart = 0;
    QString value;
    // Why the value is not carried over, or empty text.
    QString problem;
};

// The settings at the top of a script: the lines before the first one that is
// neither blank, the opening tag, a comment nor an assignment to a variable
// (its index goes to *end when asked). Only assignments to $RIVU_ variables
// count as settings.
QList<Setting> topSettings(const QStringList &lines, int *end = nullptr)
{
    static const QRegularExpression assignment(
        QStringLiteral("^[ \\t]*\\$([A-Za-z_][A-Za-z0-9_]*)[ \\t]*=[ \\t]*(.*)$"));
    // A number, or a text in single quotes; then the semicolon and at most a comment.
    static const QRegularExpression plainValue(
        QStringLiteral("^(-?[0-9]+(?:\\.[0-9]+)?|'[^']*')[ \\t]*;[ \\t]*(?://.*|#.*)?$"));
    QList<Setting> settings;
    int i = 0;
    for (; i < lines.size(); ++i) {
        const QString &line = lines.at(i);
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed == QLatin1String("<?php") || trimmed.startsWith(QLatin1String("//")) ||
            trimmed.startsWith(QLatin1Char('#')) || trimmed.startsWith(QLatin1String("/*")) ||
            trimmed.startsWith(QLatin1Char('*')))
            continue;
        const QRegularExpressionMatch m = assignment.match(line);
        if (!m.hasMatch())
            break;
        if (!m.captured(1).startsWith(QLatin1String("RIVU_")))
            continue;
        Setting s;
        s.line = i;
        s.name = m.captured(1);
        const QRegularExpressionMatch v = plainValue.match(m.captured(2));
        if (!v.hasMatch()) {
            s.problem = QStringLiteral("its value is not a number or a plain text in single quotes");
        } else {
            s.valueStart = m.capturedStart(2) + v.capturedStart(1);
            s.value = v.captured(1);
            if (s.value.startsWith(QLatin1Char('\'')))
                s.problem = ChatDesign::scriptTextProblem(s.value.mid(1, s.value.size() - 2));
        }
        settings.append(s);
    }
    if (end)
        *end = i;
    return settings;
}

// The last plain value of each setting of a script's text; a setting whose
// last line cannot be carried has none.
QMap<QString, QString> plainValues(const QString &script)
{
    QMap<QString, QString> values;
    for (const Setting &s : topSettings(script.split(lineBreak))) {
        if (s.problem.isEmpty())
            values.insert(s.name, s.value);
        else
            values.remove(s.name);
    }
    return values;
}
} // namespace

QString ChatDesign::scriptTextProblem(const QString &value)
{
    if (value.contains(QLatin1Char('\n')) || value.contains(QLatin1Char('\r')))
        return QStringLiteral("it runs over more than one line");
    for (QChar c : value)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return QStringLiteral("it holds a control character");
    if (value.contains(QLatin1Char('\'')))
        return QStringLiteral("it holds a single quote");
    if (value.contains(QLatin1String("?>")) || value.contains(QLatin1String("<?")))
        return QStringLiteral("it holds \"?>\" or \"<?\", which end or start the script's code");
    if (value.endsWith(QLatin1Char('\\')))
        return QStringLiteral("it ends with a backslash, which would take in the closing quote");
    return QString();
}

bool ChatDesign::readOperatorLogin(const QString &path)
{
    if (!readScript(path, &serverScript))
        return false;
    QRegularExpressionMatch m = pattern(true).match(serverScript);
    if (m.hasMatch())
        setOperatorUser(m.captured(1));
    m = pattern(false).match(serverScript);
    if (m.hasMatch())
        setOperatorPassword(m.captured(1));
    return true;
}

QString ChatDesign::scriptWithLogin() const
{
    QString program;
    const QString path = phpDir + QStringLiteral("chat.php");
    if (!readScript(path, &program))
        throw IoError(QStringLiteral("Cannot open file \"%1\". The program's chat script is missing.").arg(path));

    const QMap<QString, QString> carried = plainValues(serverScript);
    QStringList lines = program.split(lineBreak);
    for (const Setting &s : topSettings(lines))
        if (s.problem.isEmpty() && carried.contains(s.name))
            lines[s.line].replace(s.valueStart, s.value.size(), carried.value(s.name));
    QString text = lines.join(lineBreak);
    replaceValue(text, pattern(true), operatorUser);
    replaceValue(text, pattern(false), operatorPassword);
    return text;
}

QString ChatDesign::scriptSetting(const QString &name) const
{
    const QString key = QStringLiteral("RIVU_") + name;
    QString value = plainValues(serverScript).value(key);
    if (value.isEmpty()) {
        // Not in the script last read: the program's own value is published.
        QString program;
        if (readScript(phpDir + QStringLiteral("chat.php"), &program))
            value = plainValues(program).value(key);
    }
    if (value.size() >= 2 && value.startsWith(QLatin1Char('\'')))
        return value.mid(1, value.size() - 2);
    return value;
}

QString ChatDesign::setScriptSetting(const QString &name, const QString &value)
{
    if (const QString problem = scriptTextProblem(value); !problem.isEmpty())
        return problem;
    if (scriptSetting(name) == value)
        return QString();
    const QString key = QStringLiteral("RIVU_") + name;
    const QString quoted = QLatin1Char('\'') + value + QLatin1Char('\'');
    QStringList lines = serverScript.split(lineBreak);
    int end = 0;
    const QList<Setting> settings = topSettings(lines, &end);
    // The last line of the setting is the one that counts; a script without
    // it gets one at the end of its settings.
    auto last = std::find_if(settings.crbegin(), settings.crend(), [&](const Setting &s) { return s.name == key; });
    if (last == settings.crend())
        lines.insert(end, QStringLiteral("$%1 = %2;").arg(key, quoted));
    else if (last->problem.isEmpty() || !last->value.isEmpty())
        lines[last->line].replace(last->valueStart, last->value.size(), quoted);
    else
        lines[last->line] = QStringLiteral("$%1 = %2;").arg(key, quoted);
    serverScript = lines.join(lineBreak);
    markChanged();
    return QString();
}

QStringList ChatDesign::uncarriedScriptValues() const
{
    QStringList texts;
    const std::pair<bool, QString> login[] = {{true, QStringLiteral("user name")}, {false, QStringLiteral("password")}};
    for (const auto &[user, what] : login) {
        const QRegularExpressionMatch m = pattern(user).match(serverScript);
        if (const QString problem = m.hasMatch() ? scriptTextProblem(m.captured(1)) : QString(); !problem.isEmpty())
            texts << QStringLiteral("The operator's %1 in the script beside the chat was not taken: %2.")
                         .arg(what, problem);
    }
    for (const Setting &s : topSettings(serverScript.split(lineBreak)))
        if (!s.problem.isEmpty())
            texts << QStringLiteral("The setting $%1 of the script beside the chat is not carried over into the "
                                    "published script: %2.")
                         .arg(s.name, s.problem);
    return texts;
}

void ChatDesign::setDefaultLogin()
{
    setOperatorUser(QStringLiteral("Administrator"));
    // A password from the system's secure source: 12 letters and digits.
    static const char alphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789";
    constexpr int alphabetSize = sizeof(alphabet) - 1;
    QString pass;
    for (int i = 0; i < 12; ++i)
        pass += QLatin1Char(alphabet[QRandomGenerator::system()->bounded(alphabetSize)]);
    setOperatorPassword(pass);
}
