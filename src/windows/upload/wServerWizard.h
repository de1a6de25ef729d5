#pragma once

#include <QDialog>

#include <functional>
#include <memory>

namespace Ui {
class TwinServerWizard;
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
class TwinServerWizard : public QDialog
{
    Q_OBJECT
public:
    explicit TwinServerWizard(QWidget *parent = nullptr);
    ~TwinServerWizard() override;

    std::unique_ptr<Ui::TwinServerWizard> ui;

    // The step shown, 1 to 5.
    int step() const;
    void goToStep(int step);

    void Button4Click();  // step 1: Next
    void Button2Click();  // step 2: Next
    void Button5Click();  // step 3: Next
    void cAnonClick();
    void Button9Click();  // step 4: yes, a proxy
    void Button11Click(); // Finish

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
