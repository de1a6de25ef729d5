/*
 * Runs the five-step profile wizard. Each step is one page of a stacked widget, and the code
 * numbers them from 1, so page 0 is step 1. The constructor paints the header bands and pictures,
 * wires every Next, Back and Cancel button, and installs itself as an event filter on the fields.
 * Through that filter, Enter in a field acts as its step's Next, and key releases keep a Next
 * button enabled only while its field holds text. The duplicate-name check goes through the
 * nameTaken callback, which the owner sets. Finish collects the fields, closes the window and only
 * then emits finished().
 */
#include "serverWizard.h"

#include "dialogs.h"
#include "keychainNote.h"
#include "programFolder.h"
#include "proxyWindow.h"
#include "ui_serverWizard.h"

#include <QKeyEvent>
#include <QLinearGradient>
#include <QPainter>

// The password put in the password field when the anonymous box is ticked.
const QString ServerWizard::anonymousPassword = QStringLiteral("rivuvivouser@");

namespace {

// Opened in the browser when the finish picture is clicked.
const QString wizardPage = QStringLiteral("https://www.marrowind.com/rivuvivo/");

// The band behind each step's title.
QPixmap headerBand(QSize size)
{
    // Every pixel is painted by the gradient fill, so the pixmap needs no clearing first; the
    // darker line marks the bottom row.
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
    // Drawn on a 48-unit grid and scaled to the requested size, so a size of 96 gives a scale of
    // 2.
    const qreal s = size / 48.0;
    p.scale(s, s);
    p.setPen(QPen(QColor(60, 60, 90), 1.5));
    p.setBrush(QColor(210, 214, 228));
    p.drawRoundedRect(QRectF(4, 6, 24, 36), 3, 3);
    for (int i = 0; i < 3; ++i) {
        p.setBrush(QColor(170, 176, 196));
        // Three drive slots spaced 9 units apart, at y = 11, 20 and 29, each with a green light at
        // its right.
        p.drawRect(QRectF(8, 11 + i * 9, 16, 5));
        p.setBrush(QColor(0, 180, 0));
        p.drawEllipse(QRectF(20.5, 12 + i * 9, 3, 3));
    }
    p.setPen(QPen(QColor(30, 90, 170), 1.5));
    p.setBrush(QColor(130, 190, 245));
    p.drawEllipse(QRectF(22, 20, 22, 22));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(28, 20, 10, 22));
    p.drawLine(QPointF(22, 31), QPointF(44, 31));
    return pic;
}

// The picture of the last step: a tick over the server.
QPixmap finishPicture()
{
    // The tick is drawn with a fresh, unscaled painter, so its points are in pixels of the
    // 96-pixel picture.
    QPixmap pic = stepPicture(96);
    QPainter p(&pic);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0, 150, 0), 8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(QPolygonF({QPointF(10, 50), QPointF(26, 68), QPointF(60, 24)}));
    return pic;
}

} // namespace

ServerWizard::ServerWizard(QWidget *parent)
    : QDialog(parent,
              Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      ui(std::make_unique<Ui::ServerWizard>())
{
    ui->setupUi(this);
    addKeychainNote(ui->savePasswordCheck);
    // The bands below take the dialog's width, so the size has to be fixed before they are
    // painted.
    setFixedSize(size().expandedTo(sizeHint()));
    const QPixmap picture = stepPicture(48);
    // The form must hold header1 to header5 and picture1 to picture5, because the lookups are used
    // without a check; all five steps share one 48-pixel picture.
    for (int n = 1; n <= 5; ++n) {
        auto *header = findChild<QFrame *>(QStringLiteral("header%1").arg(n));
        header->setAutoFillBackground(true);
        QPalette pal = header->palette();
        pal.setBrush(QPalette::Window, headerBand(QSize(width(), 64)));
        header->setPalette(pal);
        findChild<QLabel *>(QStringLiteral("picture%1").arg(n))->setPixmap(picture);
    }
    ui->finishImage->setPixmap(finishPicture());
    // The filter turns a click on the finish picture into opening the wizard's web page.
    ui->finishImage->installEventFilter(this);
    ui->pages->setCurrentIndex(0);

    // Connects a button to a plain jump to the given step, with no checks on the way.
    auto go = [this](QPushButton *button, int target) {
        connect(button, &QPushButton::clicked, this, [this, target] { goToStep(target); });
    };
    connect(ui->nextButton1, &QPushButton::clicked, this, &ServerWizard::acceptName);
    go(ui->backButton2, 1);
    connect(ui->nextButton2, &QPushButton::clicked, this, &ServerWizard::acceptLogin);
    go(ui->backButton3, 2);
    connect(ui->nextButton3, &QPushButton::clicked, this, &ServerWizard::acceptHost);
    go(ui->backButton4, 3);
    // Next and "no proxy" on step 4 both go to step 5; "use proxy" opens the proxy window and
    // leaves step 4 shown.
    go(ui->nextButton4, 5);
    go(ui->noProxyButton, 5);
    connect(ui->useProxyButton, &QPushButton::clicked, this, &ServerWizard::setUpProxy);
    go(ui->backButton5, 4);
    connect(ui->finishButton, &QPushButton::clicked, this, &ServerWizard::finish);
    // Step 5 has no Cancel of its own; the window's close box ends the wizard there.
    for (QPushButton *cancel : {ui->cancelButton1, ui->cancelButton2, ui->cancelButton3, ui->cancelButton4})
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->anonymousCheck, &QCheckBox::clicked, this, &ServerWizard::anonymousClicked);
    connect(ui->hostEdit, &QLineEdit::textChanged, this,
            [this](const QString &t) { ui->nextButton3->setEnabled(!t.isEmpty()); });

    // Enter in any of these fields is turned into the Next of its step by eventFilter.
    for (QWidget *w : {static_cast<QWidget *>(ui->profileNameEdit), static_cast<QWidget *>(ui->userEdit),
                       static_cast<QWidget *>(ui->passwordEdit), static_cast<QWidget *>(ui->anonymousCheck),
                       static_cast<QWidget *>(ui->savePasswordCheck), static_cast<QWidget *>(ui->hostEdit),
                       static_cast<QWidget *>(ui->folderEdit)})
        w->installEventFilter(this);
}

ServerWizard::~ServerWizard()
{
    // The form goes before the widgets it describes: nothing the widgets do
    // while they are taken down may reach the handlers any more.
    for (QObject *child : findChildren<QObject *>()) {
        child->removeEventFilter(this);
        QObject::disconnect(child, nullptr, this, nullptr);
    }
}

int ServerWizard::step() const
{
    // Converts the 0-based page index to the 1-based step number.
    return ui->pages->currentIndex() + 1;
}

void ServerWizard::goToStep(int n)
{
    ui->pages->setCurrentIndex(n - 1);
    // Every step above 4 focuses Finish.
    QWidget *focus = n == 1   ? static_cast<QWidget *>(ui->profileNameEdit)
                     : n == 2 ? static_cast<QWidget *>(ui->userEdit)
                     : n == 3 ? static_cast<QWidget *>(ui->hostEdit)
                     : n == 4 ? static_cast<QWidget *>(ui->noProxyButton)
                              : static_cast<QWidget *>(ui->finishButton);
    focus->setFocus();
}

void ServerWizard::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Each showing starts with the focus on the name field.
    ui->profileNameEdit->setFocus();
}

bool ServerWizard::eventFilter(QObject *watched, QEvent *event)
{
    // The click is consumed, so the label does nothing else with it.
    if (watched == ui->finishImage && event->type() == QEvent::MouseButtonRelease) {
        shellOpen(wizardPage);
        return true;
    }
    // The state is re-checked on each key release, so deleting the last letter disables Next at
    // once.
    if (event->type() == QEvent::KeyRelease && watched == ui->profileNameEdit)
        ui->nextButton1->setEnabled(!ui->profileNameEdit->text().isEmpty());
    if (event->type() == QEvent::KeyRelease && watched == ui->hostEdit)
        ui->nextButton3->setEnabled(!ui->hostEdit->text().isEmpty());
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Enter in any other watched widget falls through to the base filter.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == ui->profileNameEdit)
                acceptName();
            else if (watched == ui->userEdit || watched == ui->passwordEdit || watched == ui->anonymousCheck ||
                     watched == ui->savePasswordCheck)
                acceptLogin();
            else if (watched == ui->hostEdit || watched == ui->folderEdit)
                acceptHost();
            else
                return QDialog::eventFilter(watched, event);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void ServerWizard::acceptName()
{
    const QString name = ui->profileNameEdit->text();
    if (name.isEmpty())
        return;
    // With no callback set, every non-empty name passes.
    if (nameTaken && nameTaken(name)) {
        dialogs::message(QStringLiteral("A site with that name already exists, please choose another one."));
        return;
    }
    goToStep(2);
}

void ServerWizard::acceptLogin()
{
    // Step 2 checks nothing: an empty user or password is accepted.
    goToStep(3);
}

void ServerWizard::acceptHost()
{
    // Checked again here because Enter reaches this method even while the Next button is disabled.
    if (!ui->hostEdit->text().isEmpty())
        goToStep(4);
}

void ServerWizard::anonymousClicked()
{
    if (ui->anonymousCheck->isChecked()) {
        // Unticking clears both fields, including anything the user typed before ticking.
        ui->userEdit->setText(QStringLiteral("anonymous"));
        ui->passwordEdit->setText(anonymousPassword);
    } else {
        ui->userEdit->clear();
        ui->passwordEdit->clear();
    }
}

void ServerWizard::setUpProxy()
{
    // The proxy window belongs to the server manager, which made this wizard.
    showProxyWindow(parentWidget());
}

void ServerWizard::finish()
{
    NewProfileValues values;
    values.name = ui->profileNameEdit->text();
    values.host = ui->hostEdit->text();
    values.user = ui->userEdit->text();
    values.password = ui->passwordEdit->text();
    values.remoteFolder = ui->folderEdit->text();
    values.anonymous = ui->anonymousCheck->isChecked();
    values.savePassword = ui->savePasswordCheck->isChecked();
    // The window is closed before the signal goes out, so the receiver handles the values with the
    // wizard already hidden.
    close();
    emit finished(values);
}
