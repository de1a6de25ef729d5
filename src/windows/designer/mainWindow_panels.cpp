// The property panels of the main window: filling them from the design
// objects and writing the user's changes back through the setters.
#include "mainWindow.h"

#include "chatDesign.h"
#include "colorPicker.h"
#include "commands.h"
#include "designHistory.h"
#include "dialogs.h"
#include "errors.h"
#include "programFolder.h"
#include "ui_mainWindow.h"

#include <QAbstractItemView>
#include <QFontDatabase>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>

bool panelsUpdating = false;

namespace {
// A click on the text part of a font list opens the list, as on a list that
// has no text part.
class OpensListOnClick : public QObject
{
public:
    explicit OpensListOnClick(QComboBox *list) : QObject(list), list(list) {}
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonDblClick)
            return false;
        if (static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton && list->isEnabled())
            list->showPopup();
        return true;
    }

private:
    QComboBox *list;
};

// A font list's drop-down is as wide as its widest name (Qt's font list sets it
// to a fixed share of the list's own width, too narrow in a narrow panel), and
// is moved left where it would leave the screen.
class FitsLongestName : public QObject
{
public:
    explicit FitsLongestName(QComboBox *list) : QObject(list), list(list) {}
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::Show)
            return false;
        QWidget *popup = list->view()->window();
        QAbstractItemView *view = list->view();
        const int widest = view->sizeHintForColumn(0) + view->style()->pixelMetric(QStyle::PM_ScrollBarExtent) +
                           2 * view->frameWidth() + 8;
        if (popup->width() < widest)
            popup->setFixedWidth(widest);
        // Placed once the list has finished placing it.
        QTimer::singleShot(0, popup, [popup] {
            if (QScreen *screen = popup->screen()) {
                const QRect avail = screen->availableGeometry();
                if (popup->geometry().right() > avail.right())
                    popup->move(std::max(avail.left(), avail.right() + 1 - popup->width()), popup->y());
            }
        });
        return false;
    }

private:
    QComboBox *list;
};

// The property pages' text boxes show line breaks as the platform does; the
// document keeps CR LF between lines.
QString toDocumentText(const QString &shown)
{
    return QString(shown).replace(QLatin1Char('\n'), QLatin1String("\r\n"));
}

QString toShownText(const QString &kept)
{
    return QString(kept).replace(QLatin1String("\r\n"), QLatin1String("\n"));
}

void setTextKeepingCursor(QLineEdit *edit, const QString &text)
{
    if (edit->text() != text)
        edit->setText(text);
    // A text longer than the field shows its start, not its end; the field
    // the user types in keeps the caret where it is.
    if (!edit->hasFocus())
        edit->setCursorPosition(0);
}

void setTextKeepingCursor(QPlainTextEdit *edit, const QString &text)
{
    if (edit->toPlainText() != text)
        edit->setPlainText(text);
}

// What a style list's index means for the font's weight and style words.
struct StyleWords
{
    const char *weight;
    const char *style;
};
const StyleWords styleWords[] = {
    {"normal", "normal"},
    {"bold", "normal"},
    {"normal", "italic"},
    {"bold", "italic"},
};
} // namespace

const QStringList &MainWindow::sizeItems()
{
    static const QStringList items{
        QStringLiteral("8"),  QStringLiteral("9"),  QStringLiteral("10"), QStringLiteral("11"), QStringLiteral("12"),
        QStringLiteral("13"), QStringLiteral("14"), QStringLiteral("15"), QStringLiteral("16"), QStringLiteral("17"),
        QStringLiteral("18"), QStringLiteral("24"), QStringLiteral("36"), QStringLiteral("48"), QStringLiteral("72")};
    return items;
}

int MainWindow::styleIndex(bool bold, bool italic)
{
    return (bold ? 1 : 0) + (italic ? 2 : 0);
}

bool MainWindow::panelsReady() const
{
    return !panelsUpdating && chat;
}

template<class T> T *MainWindow::selectedAs() const
{
    if (!panelsReady())
        return nullptr;
    return dynamic_cast<T *>(chat->selectedComponent);
}

// --------------------------------------------------------------------------
// Filling

namespace {
void fillStyle(QComboBox *list, const TextComponent &c)
{
    list->setCurrentIndex(MainWindow::styleIndex(c.bold(), c.italic()));
}

void fillSize(QComboBox *list, int fontSize)
{
    // No item is selected for a size that is not in the list.
    list->setCurrentIndex(int(MainWindow::sizeItems().indexOf(QString::number(fontSize))));
}

void fillFace(QFontComboBox *list, const QString &face)
{
    // The list offers the installed text fonts; symbol fonts are left out. It
    // is filled so the first time a face is shown, not at the program's start.
    if (list->writingSystem() != QFontDatabase::Latin)
        list->setWritingSystem(QFontDatabase::Latin);
    // An installed font is chosen in the list; a name this machine lacks
    // (Arial where only its look-alikes are installed) is shown as the chat
    // holds it rather than as the font that would stand in for it.
    const int at = list->findText(face, Qt::MatchFixedString);
    if (at >= 0) {
        list->setCurrentIndex(at);
    } else {
        list->setCurrentIndex(-1);
        list->setEditText(face);
    }
    list->lineEdit()->setCursorPosition(0);
}
} // namespace

void MainWindow::fillDesignPanel(ChatDesign *design)
{
    ui->widthEdit->setValue(design->width());
    ui->heightEdit->setValue(design->height());
    // Solid, gradient, image: the last flag set decides what the list shows.
    if (design->solidBackground) {
        ui->backgroundStyleCombo->setCurrentIndex(0);
        ui->solidPanel->show();
        ui->gradientPanel->hide();
        ui->imagePanel->hide();
        ui->backgroundColorPicker->setColor(design->fillColor);
    }
    if (design->gradientBackground) {
        ui->backgroundStyleCombo->setCurrentIndex(1);
        ui->solidPanel->hide();
        ui->gradientPanel->show();
        ui->imagePanel->hide();
        ui->gradientFirstPicker->setColor(design->fillColor);
        ui->gradientSecondPicker->setColor(design->gradientColor);
    }
    if (design->imageBackground) {
        ui->backgroundStyleCombo->setCurrentIndex(2);
        ui->solidPanel->hide();
        ui->gradientPanel->hide();
        ui->imagePanel->show();
    }
    ui->showBorderCheck->setChecked(design->borderVisible);
    ui->dashedCheck->setChecked(!design->borderSolid);
    ui->borderColorPicker->setColor(design->borderColor);
    setTextKeepingCursor(ui->unavailableMessageEdit, toShownText(design->unavailableMessage));
    setTextKeepingCursor(ui->welcomeMessageEdit, toShownText(design->welcomeMessage));
}

void MainWindow::fillLabelPanel(Label *label)
{
    setTextKeepingCursor(ui->labelTextEdit, label->text);
    fillFace(ui->labelFontCombo, label->fontName);
    ui->labelFontColorPicker->setColor(label->fontColor);
    fillStyle(ui->labelStyleCombo, *label);
    fillSize(ui->labelSizeCombo, label->fontSize);
}

void MainWindow::fillInputBoxPanel(TextBox *field)
{
    ui->inputBackgroundPicker->setColor(field->backgroundColor);
    fillFace(ui->inputFontCombo, field->fontName);
    ui->inputFontColorPicker->setColor(field->fontColor);
    fillStyle(ui->inputStyleCombo, *field);
}

void MainWindow::fillChatBoxPanel(ChatBox *box)
{
    ui->chatBackgroundPicker->setColor(box->backgroundColor);
    fillFace(ui->chatFontCombo, box->fontName);
    ui->chatFontColorPicker->setColor(box->fontColor);
    fillStyle(ui->chatStyleCombo, *box);
}

void MainWindow::fillSendButtonPanel(SendButton *button)
{
    setTextKeepingCursor(ui->buttonTextEdit, button->text);
    fillFace(ui->buttonFontCombo, button->fontName);
    ui->buttonFontColorPicker->setColor(button->fontColor);
    fillStyle(ui->buttonStyleCombo, *button);
    fillSize(ui->buttonSizeCombo, button->fontSize);
}

void MainWindow::showPanel(ComponentPanel panel)
{
    ui->labelPanel->setVisible(panel == ComponentPanel::Label);
    ui->inputBoxPanel->setVisible(panel == ComponentPanel::InputBox);
    ui->chatBoxPanel->setVisible(panel == ComponentPanel::ChatBox);
    ui->buttonPanel->setVisible(panel == ComponentPanel::SendButton);
}

void MainWindow::showFirstPage()
{
    ui->propertyTabs->setCurrentIndex(0);
}

// --------------------------------------------------------------------------
// Change handlers

void MainWindow::connectPanels()
{
    // Heading strips: bold caption on a silver-to-cream gradient.
    for (QLabel *heading : {ui->backgroundPanelHeading, ui->labelPanelHeading, ui->inputBoxPanelHeading,
                            ui->chatBoxPanelHeading, ui->buttonPanelHeading}) {
        heading->setStyleSheet(QStringLiteral("font-weight: bold; padding-left: 4px; "
                                              "background: qlineargradient(x1:0, y1:0, x2:1, y2:0, "
                                              "stop:0 #c0c0c0, stop:1 #fffbf0);"));
    }
    // Font lists: text fonts only (see fillFace).
    for (QFontComboBox *list : {ui->labelFontCombo, ui->inputFontCombo, ui->buttonFontCombo, ui->chatFontCombo}) {
        list->view()->setMinimumWidth(200);
        // The text part only shows names (see fillFace); faces are chosen from the list.
        list->setEditable(true);
        list->setInsertPolicy(QComboBox::NoInsert);
        list->lineEdit()->setReadOnly(true);
        list->lineEdit()->installEventFilter(new OpensListOnClick(list));
        // A long name shows its start ("Bitstream Vera Sans", not "tream Vera Sans").
        connect(list, &QComboBox::currentTextChanged, list->lineEdit(),
                [list] { list->lineEdit()->setCursorPosition(0); });
        // The drop-down list is wide enough for its longest name, drawn in its own face.
        list->view()->window()->installEventFilter(new FitsLongestName(list));
    }

    connect(ui->widthEdit, &QSpinBox::valueChanged, this, &MainWindow::widthChanged);
    connect(ui->heightEdit, &QSpinBox::valueChanged, this, &MainWindow::heightChanged);
    connect(ui->backgroundStyleCombo, &QComboBox::currentIndexChanged, this, &MainWindow::backgroundStyleChanged);

    // Every change is a step the user can undo, named after the control's caption.
    auto onMovie = [this](const char *step, auto *sender, auto signal, auto apply) {
        connect(sender, signal, this, [this, step, apply](auto value) {
            if (!panelsReady())
                return;
            DesignStep s(*chat, QString::fromLatin1(step));
            apply(chat, value);
        });
    };
    onMovie("Background Color", ui->backgroundColorPicker, &ColorPicker::colorChanged,
            [](ChatDesign *m, const QColor &c) { m->setFillColor(c); });
    // The gradient's first colour is the fill colour.
    onMovie("Gradient Colors", ui->gradientFirstPicker, &ColorPicker::colorChanged,
            [](ChatDesign *m, const QColor &c) { m->setFillColor(c); });
    onMovie("Gradient Colors", ui->gradientSecondPicker, &ColorPicker::colorChanged,
            [](ChatDesign *m, const QColor &c) { m->setGradientColor(c); });
    onMovie("Show Border", ui->showBorderCheck, &QCheckBox::toggled,
            [](ChatDesign *m, bool on) { m->setBorderVisible(on); });
    onMovie("Dashed", ui->dashedCheck, &QCheckBox::toggled,
            [](ChatDesign *m, bool dashed) { m->setBorderSolid(!dashed); });
    onMovie("Border Color", ui->borderColorPicker, &ColorPicker::colorChanged,
            [](ChatDesign *m, const QColor &c) { m->setBorderColor(c); });
    // Typing in a message box is one step while the box keeps the focus.
    connect(ui->unavailableMessageEdit, &QPlainTextEdit::textChanged, this, [this] {
        if (!panelsReady())
            return;
        DesignStep s(*chat, QStringLiteral("Unavailable Message"), QStringLiteral("unavailableMessageEdit"));
        chat->setUnavailableMessage(toDocumentText(ui->unavailableMessageEdit->toPlainText()));
    });
    connect(ui->welcomeMessageEdit, &QPlainTextEdit::textChanged, this, [this] {
        if (!panelsReady())
            return;
        DesignStep s(*chat, QStringLiteral("Welcome Message"), QStringLiteral("welcomeMessageEdit"));
        chat->setWelcomeMessage(toDocumentText(ui->welcomeMessageEdit->toPlainText()));
    });

    // Component handlers act only on a selected component of the panel's class.
    // A field the user types in (typing = true) makes one step of a run of
    // changes to the same component while it keeps the focus.
    auto onSelected = [this]<class T>(T *, const char *step, auto *sender, auto signal, auto apply,
                                      bool typing = false) {
        const QString run = typing ? sender->objectName() : QString();
        connect(sender, signal, this, [this, step, run, apply](auto value) {
            T *c = selectedAs<T>();
            if (!c)
                return;
            DesignStep s(*chat, QString::fromLatin1(step),
                         run.isEmpty() ? run : run + QLatin1Char(':') + QString::number(quintptr(c), 16));
            apply(c, value);
        });
    };
    Label *label = nullptr;
    TextBox *field = nullptr;
    ChatBox *chatBox = nullptr;
    SendButton *button = nullptr;

    auto setText = [](TextComponent *c, const QString &t) { c->setText(t); };
    onSelected(label, "Label", ui->labelTextEdit, &QLineEdit::textChanged, setText, true);
    onSelected(button, "Label", ui->buttonTextEdit, &QLineEdit::textChanged, setText, true);

    auto setFace = [](TextComponent *c, const QFont &f) { c->setFontName(f.family()); };
    onSelected(label, "Font Face", ui->labelFontCombo, &QFontComboBox::currentFontChanged, setFace);
    onSelected(field, "Font Face", ui->inputFontCombo, &QFontComboBox::currentFontChanged, setFace);
    onSelected(button, "Font Face", ui->buttonFontCombo, &QFontComboBox::currentFontChanged, setFace);
    onSelected(chatBox, "Font Face", ui->chatFontCombo, &QFontComboBox::currentFontChanged, setFace);

    auto setFontColor = [](TextComponent *c, const QColor &v) { c->setFontColor(v); };
    onSelected(label, "Font Color", ui->labelFontColorPicker, &ColorPicker::colorChanged, setFontColor);
    onSelected(field, "Font Color", ui->inputFontColorPicker, &ColorPicker::colorChanged, setFontColor);
    onSelected(button, "Font Color", ui->buttonFontColorPicker, &ColorPicker::colorChanged, setFontColor);
    onSelected(chatBox, "Font Color", ui->chatFontColorPicker, &ColorPicker::colorChanged, setFontColor);

    auto setBackgroundColor = [](TextBox *c, const QColor &v) { c->setBackgroundColor(v); };
    onSelected(field, "Background", ui->inputBackgroundPicker, &ColorPicker::colorChanged, setBackgroundColor);
    onSelected(chatBox, "Background", ui->chatBackgroundPicker, &ColorPicker::colorChanged, setBackgroundColor);

    auto setSize = [this](QComboBox *list) {
        return [list](TextComponent *c, int index) {
            if (index >= 0)
                c->setFontSize(list->itemText(index).toInt());
        };
    };
    onSelected(label, "Font Size", ui->labelSizeCombo, &QComboBox::currentIndexChanged, setSize(ui->labelSizeCombo));
    onSelected(button, "Font Size", ui->buttonSizeCombo, &QComboBox::currentIndexChanged, setSize(ui->buttonSizeCombo));

    // Style list to weight and style words; weight first.
    auto setStyle = [](TextComponent *c, int index) {
        if (index < 0 || index >= int(std::size(styleWords)))
            return;
        c->setFontWeight(QString::fromLatin1(styleWords[index].weight));
        c->setFontStyle(QString::fromLatin1(styleWords[index].style));
    };
    onSelected(label, "Font Style", ui->labelStyleCombo, &QComboBox::currentIndexChanged, setStyle);
    onSelected(field, "Font Style", ui->inputStyleCombo, &QComboBox::currentIndexChanged, setStyle);
    onSelected(button, "Font Style", ui->buttonStyleCombo, &QComboBox::currentIndexChanged, setStyle);
    onSelected(chatBox, "Font Style", ui->chatStyleCombo, &QComboBox::currentIndexChanged, setStyle);

    connect(ui->backgroundImageButton, &QPushButton::clicked, this, &MainWindow::chooseBackgroundImage);
    connect(ui->buttonImageButton, &QPushButton::clicked, this, &MainWindow::chooseButtonImage);
    connect(ui->buttonSoundButton, &QPushButton::clicked, this, &MainWindow::chooseButtonSound);
    connect(ui->clearImageButton, &QToolButton::clicked, this, &MainWindow::clearButtonImage);
    connect(ui->clearSoundButton, &QToolButton::clicked, this, &MainWindow::clearButtonSound);
}

void MainWindow::widthChanged(int value)
{
    if (!panelsReady())
        return;
    // Typing "450" passes through 4 and 45: one step while the field keeps the focus.
    DesignStep step(*chat, QStringLiteral("Width"), QStringLiteral("widthEdit"));
    chat->setSize(value, chat->height());
}

void MainWindow::heightChanged(int value)
{
    if (!panelsReady())
        return;
    DesignStep step(*chat, QStringLiteral("Height"), QStringLiteral("heightEdit"));
    chat->setSize(chat->width(), value);
}

void MainWindow::backgroundStyleChanged(int index)
{
    if (!panelsReady())
        return;
    DesignStep step(*chat, QStringLiteral("Style"));
    switch (index) {
    case 0:
        chat->setSolidBackground(true);
        break;
    case 1:
        chat->setGradientBackground(true);
        break;
    case 2:
        chat->setImageBackground(true);
        break;
    default:
        return;
    }
    // Shows the sub-panel of the chosen style.
    {
        PanelsUpdatingGuard filling;
        fillDesignPanel(chat);
    }
    update();
}

void MainWindow::chooseBackgroundImage()
{
    if (!chat)
        return;
    runCommand([this] {
        const QString chosen = dialogs::openFileName(QStringLiteral("Open"), backgroundsDir, pictureFilter());
        if (chosen.isEmpty())
            return;
        const QString use = acceptPicture(chosen);
        DesignStep step(*chat, QStringLiteral("Background Image"));
        // A cancelled conversion still switches to the image style, with no picture.
        chat->setImageBackground(true);
        chat->setBackgroundImageFile(use);
    });
}

void MainWindow::chooseButtonImage()
{
    if (!chat)
        return;
    runCommand([this] {
        const QString chosen = dialogs::openFileName(QStringLiteral("Open"), buttonsDir, pictureFilter());
        if (chosen.isEmpty())
            return;
        const QString use = acceptPicture(chosen);
        DesignStep step(*chat, QStringLiteral("Button Image"));
        // An empty result (conversion cancelled) turns the button back into a text button.
        chat->sendButton->setImageFile(use);
    });
}

void MainWindow::chooseButtonSound()
{
    if (!chat)
        return;
    const QString chosen = dialogs::openFileName(QStringLiteral("Open"), soundsDir, QStringLiteral("MP3|*.mp3"));
    if (chosen.isEmpty())
        return;
    DesignStep step(*chat, QStringLiteral("Button Sound"));
    chat->sendButton->setSoundFile(chosen);
}

void MainWindow::clearButtonImage()
{
    if (!chat || chat->sendButton->imageName.isEmpty())
        return;
    if (dialogs::question(QStringLiteral("Are you sure you want to remove the image from your button?"), false,
                          QStringLiteral("Image")) != dialogs::Answer::Yes)
        return;
    DesignStep step(*chat, QStringLiteral("Clear Image"));
    chat->sendButton->setImageFile(QString());
    chat->sendButton->setImageName(QString());
}

void MainWindow::clearButtonSound()
{
    if (!chat || chat->sendButton->soundName.isEmpty())
        return;
    if (dialogs::question(QStringLiteral("Are you sure you want to remove this sound from your search?"), false,
                          QStringLiteral("Sound")) != dialogs::Answer::Yes)
        return;
    DesignStep step(*chat, QStringLiteral("Clear Sound"));
    chat->sendButton->setSoundFile(QString());
    chat->sendButton->setSoundName(QString());
}
