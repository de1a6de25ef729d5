#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class TwSettings;
}
class FflashMovie;

// The chat's advanced settings: the operator's login that the server script
// carries, the web address of the chat page and that of the server script.
// OK checks the login first: the script keeps each value between single
// quotes, so a single quote, or a backslash at the end, cannot be carried and
// is refused with a message, leaving everything as it was. Accepted changes
// mark the chat modified and reach its files with the next save.
class TwSettings : public QDialog
{
    Q_OBJECT
public:
    explicit TwSettings(FflashMovie *movie, QWidget *parent = nullptr);
    ~TwSettings() override;

    std::unique_ptr<Ui::TwSettings> ui;

    // Why a user name or password cannot go into the script, or empty text.
    static QString refusal(const QString &what, const QString &value);

    void accept() override;

private:
    FflashMovie *movie;
};
