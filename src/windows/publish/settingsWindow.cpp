/*
 * A dialog that edits a ChatDesign's operator login, its chat page and script addresses, the light
 * chat choice shared by every chat, and three values the server script carries. The constructor
 * copies the design's values into the form, rebuilds the password row with Show and Copy buttons,
 * and records the script values as they were shown. accept runs every check before it writes
 * anything: the login through refusal and minimumPassword, then both addresses through
 * takeAddress, then the changed script values through checkScriptFields. Only after all of these
 * pass does it call the design's setters and close.
 */
#include "settingsWindow.h"

#include "chatDesign.h"
#include "dialogs.h"
#include "lightChat.h"
#include "scriptSettings.h"
#include "ui_settingsWindow.h"
#include "webAddress.h"

#include <QClipboard>
#include <QComboBox>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTimeZone>
#include <QToolButton>

namespace {
// The script's settings the window edits: the name in the script, what the
// user calls it, and its check.
struct ScriptField
{
    QString name;
    QString what;
    // Returns why a value cannot be used, or empty text when it can.
    QString (*problem)(const QString &);
};

const QList<ScriptField> &scriptFields()
{
    // Built once, on the first call. Its order must match scriptFieldWidgets, because both are
    // read with the same index i.
    static const QList<ScriptField> fields{
        {scriptSettings::notifyEmail, QStringLiteral("e-mail for messages left"), scriptSettings::notifyEmailProblem},
        {scriptSettings::officeHours, QStringLiteral("office hours"), scriptSettings::officeHoursProblem},
        {scriptSettings::timeZone, QStringLiteral("time zone"), scriptSettings::timeZoneProblem}};
    return fields;
}
} // namespace

SettingsWindow::SettingsWindow(ChatDesign *design, QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::SettingsWindow>()), design(design)
{
    ui->setupUi(this);
    connect(ui->buttonBox, &QDialogButtonBox::accepted, this, &SettingsWindow::accept);
    connect(ui->buttonBox, &QDialogButtonBox::rejected, this, &SettingsWindow::reject);
    ui->userEdit->setText(design->operatorUser);
    ui->passEdit->setText(design->operatorPassword);
    // The password stays hidden until asked for; it can be copied as it is.
    ui->passEdit->setEchoMode(QLineEdit::Password);
    auto *showPassword = new QToolButton(this);
    showPassword->setObjectName(QStringLiteral("showPasswordButton"));
    showPassword->setText(QStringLiteral("Show"));
    showPassword->setCheckable(true);
    auto *copyPassword = new QToolButton(this);
    copyPassword->setObjectName(QStringLiteral("copyPasswordButton"));
    copyPassword->setText(QStringLiteral("Copy"));
    // Show is checkable, so each click flips its state. This handler swaps the echo mode and the
    // caption together.
    connect(showPassword, &QToolButton::toggled, this, [this, showPassword](bool shown) {
        ui->passEdit->setEchoMode(shown ? QLineEdit::Normal : QLineEdit::Password);
        showPassword->setText(shown ? QStringLiteral("Hide") : QStringLiteral("Show"));
    });
    // Copies the edit's text whether or not it is currently shown.
    connect(copyPassword, &QToolButton::clicked, this,
            [this] { QGuiApplication::clipboard()->setText(ui->passEdit->text()); });
    {
        int row = -1;
        QFormLayout::ItemRole role;
        // Finds the row the form gave the password edit, so the composite field can go back into
        // that same row.
        ui->loginLayout->getWidgetPosition(ui->passEdit, &row, &role);
        auto *field = new QHBoxLayout;
        field->setContentsMargins(0, 0, 0, 0);
        ui->loginLayout->removeWidget(ui->passEdit);
        // Stretch 1 gives the edit all spare width, while the two buttons keep their size hints.
        field->addWidget(ui->passEdit, 1);
        field->addWidget(showPassword);
        field->addWidget(copyPassword);
        // Replaces that row's field cell with the edit and its two buttons, and leaves the caption
        // in place.
        ui->loginLayout->setLayout(row, QFormLayout::FieldRole, field);
    }
    ui->chatPathEdit->setText(design->chatPageUrl);
    ui->phpPathEdit->setText(design->scriptUrl);
    ui->lightChatCheck->setChecked(lightChatPublished());
    // The zones the system knows, after an empty choice for the web server's own.
    ui->timeZoneCombo->addItem(QString());
    // Index 0 stays the empty choice, so an empty script value leaves the edit blank and the
    // placeholder set below shows instead.
    for (const QByteArray &id : QTimeZone::availableTimeZoneIds())
        ui->timeZoneCombo->addItem(QString::fromUtf8(id));
    ui->timeZoneCombo->lineEdit()->setPlaceholderText(QStringLiteral("the web server's"));
    // The groups' fields start at one line: every caption as wide as the widest.
    const QList<QFormLayout *> forms{ui->loginLayout, ui->addressLayout, ui->answerLayout};
    // Two passes: the first finds the widest caption hint across the three forms, and the second
    // sets that width as every caption's minimum. With captions 80, 120 and 95 pixels wide, all
    // three become at least 120.
    int captionWidth = 0;
    for (QFormLayout *form : forms)
        for (int row = 0; row < form->rowCount(); ++row)
            if (QLayoutItem *item = form->itemAt(row, QFormLayout::LabelRole); item && item->widget())
                captionWidth = std::max(captionWidth, item->widget()->sizeHint().width());
    for (QFormLayout *form : forms)
        for (int row = 0; row < form->rowCount(); ++row)
            if (QLayoutItem *item = form->itemAt(row, QFormLayout::LabelRole); item && item->widget())
                item->widget()->setMinimumWidth(captionWidth);
    // Each shown value is kept so that OK can tell a changed field from one left alone.
    const QList<QWidget *> fields = scriptFieldWidgets();
    for (int i = 0; i < fields.size(); ++i) {
        shownScriptValues << design->scriptSetting(scriptFields().at(i).name);
        setFieldText(fields.at(i), shownScriptValues.last());
    }
}

QList<QWidget *> SettingsWindow::scriptFieldWidgets() const
{
    return {ui->notifyEmailEdit, ui->officeHoursEdit, ui->timeZoneCombo};
}

QString SettingsWindow::fieldText(QWidget *field)
{
    // The time zone field is the only combo; any other widget passed in is taken to be a
    // QLineEdit.
    if (auto *combo = qobject_cast<QComboBox *>(field))
        return combo->currentText();
    return static_cast<QLineEdit *>(field)->text();
}

void SettingsWindow::setFieldText(QWidget *field, const QString &text)
{
    // On an editable combo, setCurrentText sets the edit text, even for a zone that is not in the
    // list.
    if (auto *combo = qobject_cast<QComboBox *>(field))
        combo->setCurrentText(text);
    else
        static_cast<QLineEdit *>(field)->setText(text);
}

bool SettingsWindow::checkScriptFields()
{
    const QList<QWidget *> fields = scriptFieldWidgets();
    for (int i = 0; i < fields.size(); ++i) {
        // A value left as the script has it is carried as it is.
        const QString value = fieldText(fields.at(i)).trimmed();
        // Both sides are trimmed. If the script holds "9-17", a field reading " 9-17 " counts as
        // unchanged and is not checked.
        if (value == shownScriptValues.at(i).trimmed())
            continue;
        const QString why = scriptFields().at(i).problem(value);
        if (why.isEmpty())
            continue;
        dialogs::message(QStringLiteral("The %1 cannot be taken: %2.").arg(scriptFields().at(i).what, why),
                         windowTitle());
        fields.at(i)->setFocus();
        // Only a line edit has text to select; the combo just gets the focus.
        if (auto *edit = qobject_cast<QLineEdit *>(fields.at(i)))
            edit->selectAll();
        // Stops at the first refused field, so only one message shows and the later fields go
        // unchecked.
        return false;
    }
    return true;
}

// Defined here, where Ui::SettingsWindow is a complete type, so the unique_ptr can delete it.
SettingsWindow::~SettingsWindow() = default;

QString SettingsWindow::refusal(const QString &what, const QString &value)
{
    // Nothing is trimmed here, so a value made only of spaces passes this test and the ones below.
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

bool SettingsWindow::takeAddress(QLineEdit *field, QStringList &notices)
{
    // No address at all is a chat not set up yet: nothing to check.
    if (field->text().trimmed().isEmpty())
        return true;
    // checkWebAddress gets the raw text; the trimmed test above only decides whether the field is
    // blank.
    const WebAddress typed = checkWebAddress(field->text());
    if (!typed.usable()) {
        dialogs::message(typed.refusal, windowTitle());
        field->setFocus();
        field->selectAll();
        return false;
    }
    // The field takes the address in the form checkWebAddress returns. accept reads the field back
    // later, so this form is what gets saved.
    field->setText(typed.address);
    if (typed.schemeAdded)
        notices << typed.notice();
    return true;
}

void SettingsWindow::accept()
{
    const QString user = ui->userEdit->text();
    const QString pass = ui->passEdit->text();
    // The user name is checked before the password. The first refused value gets the message and
    // the focus, and nothing in the design is changed.
    for (const auto &[what, value, field] : {std::tuple{QStringLiteral("user name"), user, ui->userEdit},
                                             std::tuple{QStringLiteral("password"), pass, ui->passEdit}}) {
        const QString why = refusal(what, value);
        if (!why.isEmpty()) {
            dialogs::message(why, windowTitle());
            field->setFocus();
            field->selectAll();
            return;
        }
    }
    // Counts QString characters: 9 is refused and 10 is taken.
    if (pass.size() < minimumPassword) {
        dialogs::message(QStringLiteral("The password must have at least %1 characters: a short one is easy to guess.")
                             .arg(minimumPassword),
                         windowTitle());
        ui->passEdit->setFocus();
        ui->passEdit->selectAll();
        return;
    }
    QStringList notices;
    // Short-circuit order: a refused chat address stops before the script address is checked, and
    // both addresses come before the script fields. Nothing in the design has changed at this
    // point.
    if (!takeAddress(ui->chatPathEdit, notices) || !takeAddress(ui->phpPathEdit, notices) || !checkScriptFields())
        return;
    if (!notices.isEmpty())
        dialogs::message(notices.join(QStringLiteral("\n\n")), windowTitle());
    // Only the login and the light chat choice set this; the address and script setters are called
    // without it.
    bool changed = false;
    if (user != design->operatorUser) {
        design->setOperatorUser(user);
        changed = true;
    }
    if (pass != design->operatorPassword) {
        design->setOperatorPassword(pass);
        changed = true;
    }
    // Trimmed because takeAddress leaves a blank field as it was typed, so "  " is stored as empty
    // text.
    const QString chatPageUrl = ui->chatPathEdit->text().trimmed();
    if (chatPageUrl != design->chatPageUrl)
        design->setChatPageUrl(chatPageUrl);
    const QString scriptUrl = ui->phpPathEdit->text().trimmed();
    if (scriptUrl != design->scriptUrl)
        design->setScriptUrl(scriptUrl);
    // One choice for every chat; this chat's files follow it at their next
    // save, which the upload then asks for.
    if (ui->lightChatCheck->isChecked() != lightChatPublished()) {
        setLightChatPublished(ui->lightChatCheck->isChecked());
        changed = true;
    }
    // Into the script the next save publishes; a changed value marks the chat.
    const QList<QWidget *> fields = scriptFieldWidgets();
    // Uses the same test as checkScriptFields, so only fields that it passed reach
    // setScriptSetting.
    for (int i = 0; i < fields.size(); ++i) {
        const QString value = fieldText(fields.at(i)).trimmed();
        if (value == shownScriptValues.at(i).trimmed())
            continue;
        // setScriptSetting returns refusal text. On a refusal the dialog stays open and the
        // remaining fields are not written.
        if (const QString why = design->setScriptSetting(scriptFields().at(i).name, value); !why.isEmpty()) {
            dialogs::message(QStringLiteral("The %1 cannot be taken: %2.").arg(scriptFields().at(i).what, why),
                             windowTitle());
            return;
        }
    }
    // The login has no marking setter of its own.
    if (changed)
        design->modified = true;
    QDialog::accept();
}
