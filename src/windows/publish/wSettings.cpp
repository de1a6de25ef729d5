/*
 * A dialog that edits an FflashMovie's operator login, its chat page and PHP script paths, and the
 * light chat choice shared by every chat. The constructor copies the movie's values into the form.
 * accept refuses a bad login or a short password, then checks both addresses with takeAddress.
 * Only when all of these pass does it call the movie's setters and close.
 */
#include "wSettings.h"

#include "dialogs.h"
#include "flashDoc.h"
#include "lightChat.h"
#include "ui_wSettings.h"
#include "webAddress.h"

#include <QPushButton>

TwSettings::TwSettings(FflashMovie *movie, QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::TwSettings>()), movie(movie)
{
    ui->setupUi(this);
    connect(ui->buttonBox, &QDialogButtonBox::accepted, this, &TwSettings::accept);
    connect(ui->buttonBox, &QDialogButtonBox::rejected, this, &TwSettings::reject);
    ui->userEdit->setText(movie->adminUser);
    ui->passEdit->setText(movie->adminPass);
    ui->chatPathEdit->setText(movie->chatPath);
    ui->phpPathEdit->setText(movie->phpPath);
    ui->lightChatCheck->setChecked(lightChatPublished());
}

TwSettings::~TwSettings() = default;

// Empty text means the value can be carried between the script's single quotes. A value made only
// of spaces is not empty, so it passes.
QString TwSettings::refusal(const QString &what, const QString &value)
{
    if (value.isEmpty())
        return QStringLiteral("Please enter the %1.").arg(what);
    if (value.contains(QLatin1Char('\'')))
        return QStringLiteral("The %1 cannot contain a single quote ('): the server script keeps it between "
                              "single quotes.")
            .arg(what);
    if (value.endsWith(QLatin1Char('\\')))
        return QStringLiteral("The %1 cannot end with a backslash (\\): the server script would read it as part "
                              "of the closing quote.")
            .arg(what);
    if (value.contains(QLatin1Char('\r')) || value.contains(QLatin1Char('\n')))
        return QStringLiteral("The %1 must be on one line.").arg(what);
    return QString();
}

bool TwSettings::takeAddress(QLineEdit *field, QStringList &notices)
{
    // No address at all is a chat not set up yet: nothing to check.
    if (field->text().trimmed().isEmpty())
        return true;
    // Gets the raw text; the trimmed test above only decides whether the field is blank.
    const WebAddress typed = checkWebAddress(field->text());
    if (!typed.usable()) {
        dialogs::message(typed.refusal, windowTitle());
        field->setFocus();
        field->selectAll();
        return false;
    }
    // The field now holds the checked address, and accept reads it back below.
    field->setText(typed.address);
    if (typed.schemeAdded)
        notices << typed.notice();
    return true;
}

void TwSettings::accept()
{
    const QString user = ui->userEdit->text();
    const QString pass = ui->passEdit->text();
    // The user name is checked before the password. The first refused value gets the message and
    // the focus, and the movie is left untouched.
    for (const auto &[what, value, field] :
         {std::tuple{QStringLiteral("user name"), user, ui->userEdit},
          std::tuple{QStringLiteral("password"), pass, ui->passEdit}}) {
        const QString why = refusal(what, value);
        if (!why.isEmpty()) {
            dialogs::message(why, windowTitle());
            field->setFocus();
            field->selectAll();
            return;
        }
    }
    if (pass.size() < minimumPassword) {
        dialogs::message(QStringLiteral("The password must have at least %1 characters: a short one is easy to guess.")
                             .arg(minimumPassword),
                         windowTitle());
        ui->passEdit->setFocus();
        ui->passEdit->selectAll();
        return;
    }
    QStringList notices;
    // The chat address comes first, and a refusal there stops before the script address is
    // checked. The notices from both are joined into one message.
    if (!takeAddress(ui->chatPathEdit, notices) || !takeAddress(ui->phpPathEdit, notices))
        return;
    if (!notices.isEmpty())
        dialogs::message(notices.join(QStringLiteral("\n\n")), windowTitle());
    // Only the login and the light chat choice set this; the path setters are called without it.
    bool changed = false;
    if (user != movie->adminUser) {
        movie->setAdminUser(user);
        changed = true;
    }
    if (pass != movie->adminPass) {
        movie->setAdminPass(pass);
        changed = true;
    }
    // Trimmed because takeAddress leaves a blank field as it was typed.
    const QString chatPath = ui->chatPathEdit->text().trimmed();
    if (chatPath != movie->chatPath)
        movie->setChatPath(chatPath);
    const QString phpPath = ui->phpPathEdit->text().trimmed();
    if (phpPath != movie->phpPath)
        movie->setPhpPath(phpPath);
    // One choice for every chat; this chat's files follow it at their next
    // save, which the upload then asks for.
    if (ui->lightChatCheck->isChecked() != lightChatPublished()) {
        setLightChatPublished(ui->lightChatCheck->isChecked());
        changed = true;
    }
    // The login has no marking setter of its own.
    if (changed)
        movie->modified = true;
    QDialog::accept();
}
