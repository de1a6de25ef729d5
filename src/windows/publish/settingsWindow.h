#pragma once

#include <QDialog>
#include <QStringList>

#include <memory>

namespace Ui {
class SettingsWindow;
}
class ChatDesign;
class QLineEdit;

// The chat's advanced settings: the operator's login that the server script
// carries, the web address of the chat page and that of the server script,
// and, for every chat, whether published pages carry the light chat.
// OK checks the login first: the script keeps each value between single
// quotes, so a single quote, or a backslash at the end, cannot be carried and
// is refused with a message, leaving everything as it was; so is a password
// shorter than minimumPassword characters. Then the addresses: only http://
// and https:// addresses can work, one typed without a scheme gets "http://"
// (the user is shown the address), anything else is refused. Then what the
// chat script does when nobody answers: the e-mail address messages left go
// to, the office hours and their time zone, shown as the script the next save
// publishes has them. A value the user changed is checked as the script reads
// it and refused with a message naming the field; one left as it was is
// carried as it is. Accepted changes mark the chat modified and reach its
// files with the next save.
class SettingsWindow : public QDialog
{
    Q_OBJECT
public:
    explicit SettingsWindow(ChatDesign *design, QWidget *parent = nullptr);
    ~SettingsWindow() override;

    std::unique_ptr<Ui::SettingsWindow> ui;

    // Why a user name or password cannot go into the script, or empty text.
    static QString refusal(const QString &what, const QString &value);
    // The shortest operator password taken (a new chat's has 12 characters).
    static constexpr int minimumPassword = 10;

    void accept() override;

private:
    // Checks an address field; puts "http://" in front of one typed without a
    // scheme. False (with a message) when it cannot be used.
    bool takeAddress(QLineEdit *field, QStringList &notices);
    // The e-mail, office hours and time zone fields, in that order.
    QList<QWidget *> scriptFieldWidgets() const;
    static QString fieldText(QWidget *field);
    static void setFieldText(QWidget *field, const QString &text);
    // False (with a message naming the field) when a changed value of the
    // script's fields cannot be used.
    bool checkScriptFields();
    ChatDesign *design;
    // The script's values as the window was opened with them.
    QStringList shownScriptValues;
};
