/*
 * Builds the five-step profile wizard: it draws the header band and step pictures in code, wires
 * each step's buttons to page changes, and hands the typed values out through finished() from the
 * last step. Steps are pages of PageControl1 counted from 1, so goToStep(n) shows page n-1 and
 * puts focus on that page's first control. Next from steps 1 and 3 needs a nonempty nickname or
 * host, kept both in the button's enabled state and again in the handler; step 1 also asks
 * nameTaken when it is set. An event filter maps Return and Enter in the fields to their step's
 * Next, and turns a click on the finish picture into opening wizardPage.
 */
#include "wServerWizard.h"

#include "dialogs.h"
#include "lib.h"
#include "ui_wServerWizard.h"
#include "wProxy.h"

#include <QKeyEvent>
#include <QLinearGradient>
#include <QPainter>

// The fixed password cAnonClick fills in when the anonymous box is ticked.
const QString TwinServerWizard::anonymousPassword = QStringLiteral("rivuvivouser@");

namespace {

// Opened through shellOpen when the finish picture is clicked (see eventFilter).
const QString wizardPage = QStringLiteral("https://www.marrowind.com/rivuvivo/");

// The band behind each step's title.
QPixmap headerBand(QSize size)
{
    // The pixmap starts uninitialised; the gradient fill covers every pixel, then a divider goes
    // along the bottom row, at height - 1.
    QPixmap band(size);
    QPainter p(&band);
    QLinearGradient g(0, 0, size.width(), 0);
    g.setColorAt(0, QColor(255, 255, 255));
    g.setColorAt(1, QColor(196, 214, 240));
    p.fillRect(band.rect(), g);
    p.setPen(QColor(150, 170, 200));
    p.drawLine(0, size.height() - 1, size.width(), size.height() - 1);
    return band;
}

// The picture at the right of each step: a server with a globe.
QPixmap stepPicture(int size)
{
    QPixmap pic(size, size);
    pic.fill(Qt::transparent);
    QPainter p(&pic);
    p.setRenderHint(QPainter::Antialiasing);
    // The picture is laid out on a 48-unit grid and scaled, so stepPicture(96) gives scale 2.0 and
    // the same drawing at twice the size.
    const qreal s = size / 48.0;
    p.scale(s, s);
    p.setPen(QPen(QColor(60, 60, 90), 1.5));
    p.setBrush(QColor(210, 214, 228));
    p.drawRoundedRect(QRectF(4, 6, 24, 36), 3, 3);
    // Three bays 9 units apart, each with a green light near its right end.
    for (int i = 0; i < 3; ++i) {
        p.setBrush(QColor(170, 176, 196));
        p.drawRect(QRectF(8, 11 + i * 9, 16, 5));
        p.setBrush(QColor(0, 180, 0));
        p.drawEllipse(QRectF(20.5, 12 + i * 9, 3, 3));
    }
    p.setPen(QPen(QColor(30, 90, 170), 1.5));
    p.setBrush(QColor(130, 190, 245));
    // The globe overlaps the server's lower right; the narrow ellipse and the line at y 31 are its
    // meridian and equator.
    p.drawEllipse(QRectF(22, 20, 22, 22));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(28, 20, 10, 22));
    p.drawLine(QPointF(22, 31), QPointF(44, 31));
    return pic;
}

// The picture of the last step: a tick over the server.
QPixmap finishPicture()
{
    // Drawn at 96 pixels because the tick's coordinates are pixels of that pixmap; this painter
    // applies no scaling.
    QPixmap pic = stepPicture(96);
    QPainter p(&pic);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0, 150, 0), 8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(QPolygonF({QPointF(10, 50), QPointF(26, 68), QPointF(60, 24)}));
    return pic;
}

} // namespace

TwinServerWizard::TwinServerWizard(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint),
      ui(std::make_unique<Ui::TwinServerWizard>())
{
    ui->setupUi(this);
    // The fixed size only grows to the size hint when the form is smaller; it never shrinks the
    // form.
    setFixedSize(size().expandedTo(sizeHint()));
    const QPixmap picture = stepPicture(48);
    // The form is expected to hold frames header1 to header5 and labels picture1 to picture5, one
    // pair per step; the same 48-pixel picture serves all five.
    for (int n = 1; n <= 5; ++n) {
        auto *header = findChild<QFrame *>(QStringLiteral("header%1").arg(n));
        header->setAutoFillBackground(true);
        QPalette pal = header->palette();
        // The band is as wide as the dialog, whose size is fixed just above, and 64 pixels high.
        pal.setBrush(QPalette::Window, headerBand(QSize(width(), 64)));
        header->setPalette(pal);
        findChild<QLabel *>(QStringLiteral("picture%1").arg(n))->setPixmap(picture);
    }
    ui->Image11->setPixmap(finishPicture());
    // Without this filter a click on the finish picture would never reach eventFilter.
    ui->Image11->installEventFilter(this);
    ui->PageControl1->setCurrentIndex(0);

    // Binds a button to a fixed step number, for Back buttons and moves that need no check;
    // Button7 and Button8 both lead to step 5.
    auto go = [this](QPushButton *button, int target) {
        connect(button, &QPushButton::clicked, this, [this, target] { goToStep(target); });
    };
    connect(ui->Button4, &QPushButton::clicked, this, &TwinServerWizard::Button4Click);
    go(ui->Button1, 1);
    connect(ui->Button2, &QPushButton::clicked, this, &TwinServerWizard::Button2Click);
    go(ui->Button3, 2);
    connect(ui->Button5, &QPushButton::clicked, this, &TwinServerWizard::Button5Click);
    go(ui->Button6, 3);
    go(ui->Button7, 5);
    go(ui->Button8, 5);
    connect(ui->Button9, &QPushButton::clicked, this, &TwinServerWizard::Button9Click);
    go(ui->Button10, 4);
    connect(ui->Button11, &QPushButton::clicked, this, &TwinServerWizard::Button11Click);
    // Cancel on any step rejects the dialog, so finished() is not emitted and nothing is handed
    // over.
    for (QPushButton *cancel : {ui->Button13, ui->Button12, ui->Button14, ui->Button15})
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->cAnon, &QCheckBox::clicked, this, &TwinServerWizard::cAnonClick);
    // textChanged also fires on changes made in code, so Button5 follows the host text in every
    // case.
    connect(ui->eHost, &QLineEdit::textChanged, this,
            [this](const QString &t) { ui->Button5->setEnabled(!t.isEmpty()); });

    // The fields of steps 1 to 3, whose Return and Enter keys eventFilter turns into that step's
    // Next.
    for (QWidget *w : {static_cast<QWidget *>(ui->eNickname), static_cast<QWidget *>(ui->eUser),
                       static_cast<QWidget *>(ui->ePass), static_cast<QWidget *>(ui->cAnon),
                       static_cast<QWidget *>(ui->cSavePass), static_cast<QWidget *>(ui->eHost),
                       static_cast<QWidget *>(ui->eRemotePath)})
        w->installEventFilter(this);
}

TwinServerWizard::~TwinServerWizard()
{
    // The form goes before the widgets it describes: nothing the widgets do
    // while they are taken down may reach the handlers any more.
    for (QObject *child : findChildren<QObject *>()) {
        child->removeEventFilter(this);
        QObject::disconnect(child, nullptr, this, nullptr);
    }
}

int TwinServerWizard::step() const
{
    // Pages are counted from 0 and steps from 1: page 0 is step 1.
    return ui->PageControl1->currentIndex() + 1;
}

void TwinServerWizard::goToStep(int n)
{
    ui->PageControl1->setCurrentIndex(n - 1);
    // Any step other than 1 to 4, such as 5, puts focus on Finish.
    QWidget *focus = n == 1 ? static_cast<QWidget *>(ui->eNickname)
                   : n == 2 ? static_cast<QWidget *>(ui->eUser)
                   : n == 3 ? static_cast<QWidget *>(ui->eHost)
                   : n == 4 ? static_cast<QWidget *>(ui->Button8)
                            : static_cast<QWidget *>(ui->Button11);
    focus->setFocus();
}

void TwinServerWizard::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Focus goes to step 1's field on every show, whatever page is showing.
    ui->eNickname->setFocus();
}

bool TwinServerWizard::eventFilter(QObject *watched, QEvent *event)
{
    // Returning true consumes the release, so the label does nothing else with it.
    if (watched == ui->Image11 && event->type() == QEvent::MouseButtonRelease) {
        shellOpen(wizardPage);
        return true;
    }
    // Checked on key release, after the edit has applied the key, so the text read already
    // includes it.
    if (event->type() == QEvent::KeyRelease && watched == ui->eNickname)
        ui->Button4->setEnabled(!ui->eNickname->text().isEmpty());
    if (event->type() == QEvent::KeyRelease && watched == ui->eHost)
        ui->Button5->setEnabled(!ui->eHost->text().isEmpty());
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Return or Enter in a listed field runs its step's Next and is consumed; in any other
        // watched widget the key goes to the default handling.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == ui->eNickname)
                Button4Click();
            else if (watched == ui->eUser || watched == ui->ePass || watched == ui->cAnon || watched == ui->cSavePass)
                Button2Click();
            else if (watched == ui->eHost || watched == ui->eRemotePath)
                Button5Click();
            else
                return QDialog::eventFilter(watched, event);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TwinServerWizard::Button4Click()
{
    const QString name = ui->eNickname->text();
    if (name.isEmpty())
        return;
    // With nameTaken left empty, any nonempty name passes; the server manager sets it to its
    // case-insensitive siteExists.
    if (nameTaken && nameTaken(name)) {
        dialogs::message(QStringLiteral("A site with that name already exists, please choose another one."));
        return;
    }
    goToStep(2);
}

void TwinServerWizard::Button2Click()
{
    goToStep(3);
}

void TwinServerWizard::Button5Click()
{
    // Checked again because Return in eRemotePath reaches this handler whatever the button's
    // state.
    if (!ui->eHost->text().isEmpty())
        goToStep(4);
}

void TwinServerWizard::cAnonClick()
{
    // Unticking clears both fields, even if the user had typed over the anonymous values.
    if (ui->cAnon->isChecked()) {
        ui->eUser->setText(QStringLiteral("anonymous"));
        ui->ePass->setText(anonymousPassword);
    } else {
        ui->eUser->clear();
        ui->ePass->clear();
    }
}

// proxyWindow builds the shared proxy window only once, so the owner passed here counts only when
// it does not exist yet.
void TwinServerWizard::Button9Click()
{
    // The proxy window belongs to the server manager, which made this wizard.
    showProxyWindow(parentWidget());
}

void TwinServerWizard::Button11Click()
{
    NewProfileValues values;
    values.name = ui->eNickname->text();
    values.host = ui->eHost->text();
    values.user = ui->eUser->text();
    values.password = ui->ePass->text();
    values.remoteFolder = ui->eRemotePath->text();
    values.anonymous = ui->cAnon->isChecked();
    values.savePassword = ui->cSavePass->isChecked();
    // Closed before the emit; with WA_DeleteOnClose, set by the server manager, deletion is
    // deferred, so the values still go out, and the manager adds the profile on a later timer
    // tick.
    close();
    emit finished(values);
}
