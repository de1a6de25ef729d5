#include "webAddress.h"

#include <QRegularExpression>
#include <QUrl>

WebAddress checkWebAddress(const QString &typed)
{
    WebAddress result;
    result.address = typed.trimmed();
    static const QRegularExpression scheme(QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]*)://"));
    const QRegularExpressionMatch m = scheme.match(result.address);
    if (!m.hasMatch()) {
        result.address.prepend(QStringLiteral("http://"));
        result.schemeAdded = true;
    } else if (m.captured(1).compare(QLatin1String("http"), Qt::CaseInsensitive) != 0 &&
               m.captured(1).compare(QLatin1String("https"), Qt::CaseInsensitive) != 0) {
        result.refusal = QStringLiteral("The address \"%1\" cannot be used: it must begin with http:// or https://.")
                             .arg(result.address);
        // A refused scheme returns at once, skipping the host and blank checks.
        return result;
    }
    static const QRegularExpression blank(QStringLiteral("[ \\t\\n\\r\\f]"));
    const QUrl url(result.address, QUrl::TolerantMode);
    // The checks run on the address with any added scheme, while the message quotes the text as
    // typed, only trimmed.
    if (!url.isValid() || url.host().isEmpty() || result.address.contains(blank))
        result.refusal = QStringLiteral("\"%1\" is not a web address. Type it as your visitors would, for example "
                                        "http://www.example.com/chat/")
                             .arg(typed.trimmed());
    return result;
}

QString WebAddress::notice() const
{
    if (!schemeAdded || !usable())
        return QString();
    return QStringLiteral("Web addresses begin with http:// or https://, so http:// was put in front:\n%1")
        .arg(address);
}
