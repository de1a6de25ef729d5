#pragma once

#include <QDialog>

#include <functional>
#include <memory>

namespace Ui {
class ServerWizard;
}

// What the wizard's Finish hands to the server manager.
struct NewProfileValues
{
    QString name;
    QString host;
    QString user;
    QString password;
    QString remoteFolder;
    bool anonymous = false;
    bool savePassword = false;
};

// "Server Profile Wizard": makes one server profile in five steps (name,
// login, host and folder, proxy question, finish). Each use is a new wizard;
// Finish hands the values over (finished()) to the server manager, which adds
// the profile. Cancel or closing the window hands over nothing.
class ServerWizard : public QDialog
{
    Q_OBJECT
public:
    explicit ServerWizard(QWidget *parent = nullptr);
    ~ServerWizard() override;

    std::unique_ptr<Ui::ServerWizard> ui;

    // The step shown, 1 to 5.
    int step() const;
    void goToStep(int step);

    void acceptName();  // step 1: Next
    void acceptLogin(); // step 2: Next
    void acceptHost();  // step 3: Next
    void anonymousClicked();
    void setUpProxy(); // step 4: yes, a proxy
    void finish();     // Finish

    // The fixed login text of an anonymous profile.
    static const QString anonymousPassword;

    // Tells whether a site of that name exists already (the server manager's answer).
    std::function<bool(const QString &name)> nameTaken;

signals:
    void finished(const NewProfileValues &values);

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
};
