#include "deskLink.h"

#include "chatDesign.h"

#include <QMessageAuthenticationCode>
#include <QUrl>

QString programMark(const QString &operatorPass)
{
    if (operatorPass.isEmpty())
        return QString();
    return QString::fromLatin1(QMessageAuthenticationCode::hash(QByteArrayLiteral("rivuvivo-program"),
                                                                operatorPass.toUtf8(), QCryptographicHash::Sha256)
                                   .toHex());
}

QString programMarks(const QStringList &operatorPasses)
{
    QStringList marks;
    for (const QString &pass : operatorPasses) {
        const QString mark = programMark(pass);
        if (!mark.isEmpty() && !marks.contains(mark) && marks.size() < 4)
            marks << mark;
    }
    return marks.join(QLatin1Char(','));
}

QString scriptAddress(const ChatDesign &design)
{
    QUrl url(design.scriptUrl.trimmed());
    url.setQuery(QString());
    url.setFragment(QString());
    return url.toString();
}
