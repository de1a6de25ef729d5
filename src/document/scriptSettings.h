#pragma once

#include <QString>

// What the chat script takes for the settings the Settings window edits: who
// is e-mailed the messages visitors leave, when visitors are answered, and
// the time zone of those hours. Each check reads a value as the script does
// and says why it cannot go into the script, or gives empty text when it can.
// The script keeps each value between single quotes on one line, so no value
// may hold a quote, a backslash or a line break.
namespace scriptSettings {

// The settings' names in the script, after "$RIVU_".
inline const QString notifyEmail = QStringLiteral("NOTIFY_EMAIL");
inline const QString officeHours = QStringLiteral("OFFICE_HOURS");
inline const QString timeZone = QStringLiteral("TIME_ZONE");

// How office hours are written, to show the user.
inline const QString officeHoursForm =
    QStringLiteral("always, never, or days and hours such as Mon-Fri 09:00-17:00, Sat 10:00-13:00");

// Why the text cannot stand between the script's single quotes.
QString plainTextProblem(const QString &value);
// Addresses separated by commas, each of the form name@host.domain (empty: no e-mail).
QString notifyEmailProblem(const QString &value);
// "always" (or empty), "never", or spans "[Day[-Day] ]HH:MM-HH:MM" separated by
// commas: days by their first three letters, minutes up to 59, times up to 24:00.
QString officeHoursProblem(const QString &value);
// An IANA zone id such as Europe/Berlin (empty: the web server's zone).
QString timeZoneProblem(const QString &value);
// An e-mail address of the form name@host.domain, nothing before or after it.
bool plausibleEmail(const QString &address);

} // namespace scriptSettings
