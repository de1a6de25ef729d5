// The chat script's rules for its e-mail, office hours and time zone
// settings, read here the way the script reads them.
#include "scriptSettings.h"

#include <QRegularExpression>
#include <QStringList>
#include <QTimeZone>

namespace scriptSettings {

QString plainTextProblem(const QString &value)
{
    if (value.contains(QLatin1Char('\n')) || value.contains(QLatin1Char('\r')))
        return QStringLiteral("it must be on one line");
    if (value.contains(QLatin1Char('\'')) || value.contains(QLatin1Char('"')))
        return QStringLiteral("it cannot hold a quote");
    if (value.contains(QLatin1Char('\\')))
        return QStringLiteral("it cannot hold a backslash (\\)");
    for (QChar c : value)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return QStringLiteral("it cannot hold a control character");
    if (value.contains(QLatin1String("?>")) || value.contains(QLatin1String("<?")))
        return QStringLiteral("it cannot hold \"?>\" or \"<?\"");
    return QString();
}

bool plausibleEmail(const QString &address)
{
    // The name: letters, digits and !#$%&'*+/=?^_`{|}~- in runs joined by
    // single dots. The host: labels of letters, digits and inner hyphens,
    // at least two, the last not a number.
    static const QRegularExpression form(QStringLiteral(
        "^[A-Za-z0-9!#$%&'*+/=?^_`{|}~-]+(\\.[A-Za-z0-9!#$%&'*+/=?^_`{|}~-]+)*"
        "@([A-Za-z0-9]([A-Za-z0-9-]{0,61}[A-Za-z0-9])?\\.)+[A-Za-z0-9]([A-Za-z0-9-]{0,61}[A-Za-z0-9])?$"));
    static const QRegularExpression numberLast(QStringLiteral("\\.[0-9]+$"));
    return address.size() <= 254 && address.indexOf(QLatin1Char('@')) <= 64 && form.match(address).hasMatch() &&
           !numberLast.match(address).hasMatch();
}

QString notifyEmailProblem(const QString &value)
{
    if (QString why = plainTextProblem(value); !why.isEmpty())
        return why;
    for (const QString &part : value.split(QLatin1Char(','))) {
        const QString one = part.trimmed();
        if (!one.isEmpty() && !plausibleEmail(one))
            return QStringLiteral("\"%1\" is not an e-mail address of the form name@example.com").arg(one);
    }
    return QString();
}

QString officeHoursProblem(const QString &value)
{
    if (QString why = plainTextProblem(value); !why.isEmpty())
        return why;
    const QString text = value.trimmed().toLower();
    if (text.isEmpty() || text == QLatin1String("always") || text == QLatin1String("never"))
        return QString();
    // A span as the script reads it: "[Day[-Day] ]HH:MM-HH:MM", blanks allowed
    // around the dashes and the whole, any letters after a day's first three.
    static const QString blanks = QStringLiteral("[ \\t\\f\\v]*");
    static const QString day = QStringLiteral("(mon|tue|wed|thu|fri|sat|sun)[a-z]*");
    static const QString time = QStringLiteral("([0-9]{1,2}):([0-9]{2})");
    static const QRegularExpression span(
        QStringLiteral("^%1(?:%2(?:%1-%1%2)?[ \\t\\f\\v]+)?%3%1-%1%3%1$").arg(blanks, day, time));
    for (const QString &part : text.split(QLatin1Char(','))) {
        const QRegularExpressionMatch m = span.match(part);
        // The span as the user typed it, for the message.
        const QString shown = value.trimmed().mid(text.indexOf(part), part.size()).trimmed();
        if (!m.hasMatch())
            return QStringLiteral("\"%1\" is not of the form [Day[-Day] ]HH:MM-HH:MM, for example Mon-Fri 09:00-17:00")
                .arg(shown);
        if (m.captured(4).toInt() > 59 || m.captured(6).toInt() > 59)
            return QStringLiteral("\"%1\" has more than 59 minutes").arg(shown);
        if (m.captured(3).toInt() * 60 + m.captured(4).toInt() > 1440 ||
            m.captured(5).toInt() * 60 + m.captured(6).toInt() > 1440)
            return QStringLiteral("\"%1\" has a time after 24:00").arg(shown);
    }
    return QString();
}

QString timeZoneProblem(const QString &value)
{
    if (QString why = plainTextProblem(value); !why.isEmpty())
        return why;
    const QString id = value.trimmed();
    if (!id.isEmpty() && !QTimeZone::isTimeZoneIdAvailable(id.toUtf8()))
        return QStringLiteral("\"%1\" is not a known time zone; choose one from the list, such as Europe/Berlin")
            .arg(id);
    return QString();
}

} // namespace scriptSettings
