#pragma once

#include "modal.h"

#include <QAbstractButton>
#include <QDialog>
#include <QPointer>
#include <QStringList>
#include <QtTest>

#include <deque>
#include <functional>

// Answers the program's modal windows (start dialog, tips, about box,
// wizards) from a script: each window shown modally gets the next step, which
// reads and clicks its controls and closes it. A window with no step left is
// recorded and cancelled; a step that leaves its window open has it
// cancelled too and is reported, so no test ever waits on a window.
class ModalScript
{
public:
    using Step = std::function<void(QDialog *)>;

    ModalScript()
    {
        previous = modal::currentDriver();
        modal::setDriver([this](QDialog *d) { run(d); });
    }
    ~ModalScript() { modal::setDriver(previous); }

    ModalScript &then(Step step)
    {
        steps.push_back(std::move(step));
        return *this;
    }
    // The object names of the windows shown, in order.
    QStringList shown;
    int pending() const { return int(steps.size()); }

    // Finds a control of a window by name.
    template<class T = QWidget> static T *control(QDialog *d, const char *name)
    {
        T *found = d->findChild<T *>(QString::fromLatin1(name));
        if (!found)
            qWarning("no control %s in %s", name, qPrintable(d->objectName()));
        return found;
    }
    static void click(QDialog *d, const char *name)
    {
        if (auto *b = control<QAbstractButton>(d, name))
            QTest::mouseClick(b, Qt::LeftButton);
    }

private:
    void run(QDialog *d)
    {
        shown << d->objectName();
        QPointer<QDialog> window(d);
        if (steps.empty()) {
            qWarning("window %s not scripted: cancelled", qPrintable(d->objectName()));
            d->reject();
            return;
        }
        Step step = std::move(steps.front());
        steps.pop_front();
        step(d);
        if (window && window->isVisible()) {
            qWarning("window %s left open by its step: cancelled", qPrintable(window->objectName()));
            window->reject();
        }
    }

    std::deque<Step> steps;
    modal::Driver previous;
};
