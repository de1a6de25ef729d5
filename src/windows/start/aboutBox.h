#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class AboutBox;
}

// The about box: the product title, the maker's notice and address, and a
// link to the maker's home page. Frees itself when it closes.
class AboutBox : public QDialog
{
    Q_OBJECT
public:
    explicit AboutBox(QWidget *centreOver);
    ~AboutBox() override;

    std::unique_ptr<Ui::AboutBox> ui;
    // The maker's home page the link opens.
    static const QString homePage;

    void openHomePage();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

// Shows a new about box modally, centred over the main window.
void showAbout();
