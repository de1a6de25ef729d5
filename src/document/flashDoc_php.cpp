// The operator login inside the chat's server script: read out of the script
// and put back into it with two patterns, the rest of the script untouched.
#include "errors.h"
#include "flashDoc.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

namespace {
// "$", the variable name in any case, white space, "=", white space, a single
// quote, then the value up to the next single quote, across lines if need be.
// Lazy quantifiers and the leftmost match, so a comment line that names the
// variable first is the one found.
const QRegularExpression &pattern(bool user)
{
    constexpr auto options = QRegularExpression::CaseInsensitiveOption |
                             QRegularExpression::InvertedGreedinessOption |
                             QRegularExpression::DotMatchesEverythingOption;
    static const QRegularExpression userPattern(QStringLiteral("\\$THE_ADMIN_USER[ \\t\\n\\r\\f]+=[ \\t\\n\\r\\f]+'(.*)'"),
                                                options);
    static const QRegularExpression passPattern(QStringLiteral("\\$THE_ADMIN_PASS[ \\t\\n\\r\\f]+=[ \\t\\n\\r\\f]+'(.*)'"),
                                                options);
    return user ? userPattern : passPattern;
}

// Puts value in the place of the first match's group 1.
void replaceValue(QString &text, const QRegularExpression &re, const QString &value)
{
    QRegularExpressionMatch m = re.match(text);
    if (m.hasMatch())
        text.replace(m.capturedStart(1), m.capturedLength(1), value);
}
} // namespace

bool FflashMovie::readAdminLogin(const QString &path)
{
    if (!QFileInfo(path).isFile())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw IoError(QStringLiteral("Cannot open file \"%1\". %2").arg(path, file.errorString()));
    const QString content = QString::fromUtf8(file.readAll());
    // Line by line: whatever the line ends were, lines are joined with CR LF
    // and no line break follows the last one.
    static const QRegularExpression lineEnd(QStringLiteral("\\r\\n|\\n|\\r"));
    QStringList lines = content.split(lineEnd);
    if (lines.size() > 1 && lines.last().isEmpty())
        lines.removeLast();
    phpTemplate = lines.join(QStringLiteral("\r\n"));

    QRegularExpressionMatch m = pattern(true).match(phpTemplate);
    if (m.hasMatch())
        setAdminUser(m.captured(1));
    m = pattern(false).match(phpTemplate);
    if (m.hasMatch())
        setAdminPass(m.captured(1));
    return true;
}

QString FflashMovie::scriptWithLogin() const
{
    QString text = phpTemplate;
    replaceValue(text, pattern(true), adminUser);
    replaceValue(text, pattern(false), adminPass);
    return text;
}

void FflashMovie::setDefaultLogin()
{
    setAdminUser(QStringLiteral("Administrator"));
    // A password from the system's secure source: 12 letters and digits.
    static const char alphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789";
    constexpr int alphabetSize = sizeof(alphabet) - 1;
    QString pass;
    for (int i = 0; i < 12; ++i)
        pass += QLatin1Char(alphabet[QRandomGenerator::system()->bounded(alphabetSize)]);
    setAdminPass(pass);
}
