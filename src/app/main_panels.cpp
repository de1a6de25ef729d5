// The property panels of the main window: filling them from the design
// objects and writing the user's changes back through the setters.
#include "main.h"

#include "colorPicker.h"
#include "dialogs.h"
#include "errors.h"
#include "flashDoc.h"
#include "lib.h"
#include "ui_main.h"

#include <QAbstractItemView>
#include <QFontDatabase>
#include <QMouseEvent>

namespace {
// A click on the text part of a font list opens the list, as on a list that
// has no text part.
class OpensListOnClick : public QObject
{
public:
    // The filter is a child of the list, so the list deletes it.
    explicit OpensListOnClick(QComboBox *list) : QObject(list), list(list) {}
    bool eventFilter(QObject *, QEvent *event) override
    {
        // Any other event passes on to the text part untouched.
        if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonDblClick)
            return false;
        if (static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton && list->isEnabled())
            list->showPopup();
        // Presses are swallowed even when they open nothing, so the read-only text part never
        // takes a click itself.
        return true;
    }

private:
    QComboBox *list;
};

// The property pages' text boxes show line breaks as the platform does; the
// document keeps CR LF between lines.
QString toDocumentText(const QString &shown)
{
    // Works on a copy. Each "\n" becomes "\r\n", so "Hi\nthere" is kept as "Hi\r\nthere".
    return QString(shown).replace(QLatin1Char('\n'), QLatin1String("\r\n"));
}

QString toShownText(const QString &kept)
{
    return QString(kept).replace(QLatin1String("\r\n"), QLatin1String("\n"));
}

void setTextKeepingCursor(QLineEdit *edit, const QString &text)
{
    // The text is replaced only when it differs, because replacing it moves the cursor while the
    // user is typing in the box being refilled.
    if (edit->text() != text)
        edit->setText(text);
}

void setTextKeepingCursor(QPlainTextEdit *edit, const QString &text)
{
    if (edit->toPlainText() != text)
        edit->setPlainText(text);
}

// What a style list's index means for the font's weight and style words.
struct StyleWords
{
    // Indexed by styleIndex, so the order must match styleItems: index 3, a bold italic font,
    // gives weight "bold" and style "italic".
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

const QStringList &TwMain::sizeItems()
{
    // The size lists' items. The setSize handler reads a chosen size back from an item's text, and
    // fillSize looks up a size by its text.
    static const QStringList items{
        QStringLiteral("8"),  QStringLiteral("9"),  QStringLiteral("10"), QStringLiteral("11"), QStringLiteral("12"),
        QStringLiteral("13"), QStringLiteral("14"), QStringLiteral("15"), QStringLiteral("16"), QStringLiteral("17"),
        QStringLiteral("18"), QStringLiteral("24"), QStringLiteral("36"), QStringLiteral("48"), QStringLiteral("72")};
    return items;
}

const QStringList &TwMain::styleItems()
{
    // The order must match styleIndex and styleWords.
    static const QStringList items{QStringLiteral("Regular"), QStringLiteral("Bold "), QStringLiteral("Italic"),
                                   QStringLiteral("Bold and Italic")};
    return items;
}

int TwMain::styleIndex(const QFont &font)
{
    // Bold adds 1 and italic adds 2: regular is 0, bold 1, italic 2, and both 3.
    return (font.bold() ? 1 : 0) + (font.italic() ? 2 : 0);
}

bool TwMain::panelsReady()
{
    // Every change handler checks this. It is false while panelsUpdating is set and while no
    // canvas exists.
    return !panelsUpdating && currentMovie;
}

template<class T> T *TwMain::selectedAs()
{
    if (!panelsReady())
        return nullptr;
    // Gives nullptr when the panels are not ready, when nothing is selected, or when the selection
    // is not a T, so a panel's handlers never act on a component of another class.
    return qobject_cast<T *>(currentMovie->selectedComponent);
}

// --------------------------------------------------------------------------
// Filling

namespace {
void fillStyle(QComboBox *list, const QFont &font)
{
    // The index follows styleIndex, so it lines up with styleItems.
    list->setCurrentIndex(TwMain::styleIndex(font));
}

void fillSize(QComboBox *list, int fontSize)
{
    // No item is selected for a size that is not in the list.
    list->setCurrentIndex(int(TwMain::sizeItems().indexOf(QString::number(fontSize))));
}

void fillFace(QFontComboBox *list, const QString &face)
{
    // An installed font is chosen in the list; a name this machine lacks
    // (Arial where only its look-alikes are installed) is shown as the chat
    // holds it rather than as the font that would stand in for it.
    const int at = list->findText(face, Qt::MatchFixedString);
    // MatchFixedString compares the whole name without regard to case, so "arial" finds "Arial".
    if (at >= 0) {
        list->setCurrentIndex(at);
        return;
    }
    // The index is cleared first so the editable text part can show a name that no item holds.
    list->setCurrentIndex(-1);
    list->setEditText(face);
}
} // namespace

void TwMain::fillMoviePanel(FflashMovie *movie)
{
    // These are the width and height spin boxes. Their handlers change one dimension and keep the
    // other.
    ui->RzSpinEdit4->setValue(movie->width());
    ui->RzSpinEdit5->setValue(movie->height());
    // Solid, gradient, image: the last flag set decides what the list shows.
    if (movie->doSolid) {
        ui->ComboBox2->setCurrentIndex(0);
        ui->Panel5->show();
        ui->Panel6->hide();
        ui->imgPanel->hide();
        // For a solid fill, the fill colour goes to the solid picker.
        ui->RzColorEdit10->setColor(movie->fillColor);
    }
    if (movie->doGradient) {
        ui->ComboBox2->setCurrentIndex(1);
        ui->Panel5->hide();
        ui->Panel6->show();
        ui->imgPanel->hide();
        // For a gradient, the same fill colour is its first colour, next to the gradient colour.
        ui->RzColorEdit11->setColor(movie->fillColor);
        ui->RzColorEdit12->setColor(movie->gradColor);
    }
    if (movie->doImage) {
        ui->ComboBox2->setCurrentIndex(2);
        ui->Panel5->hide();
        ui->Panel6->hide();
        // An image background fills no colour picker.
        ui->imgPanel->show();
    }
    ui->RzCheckBox2->setChecked(movie->doBorder);
    // This box is checked for a dashed border, the opposite of borderSolid, and its handler writes
    // the negation back.
    ui->RzCheckBox3->setChecked(!movie->borderSolid);
    ui->RzColorEdit8->setColor(movie->borderColor);
    // Messages are kept with CR LF and shown with plain line breaks.
    setTextKeepingCursor(ui->una, toShownText(movie->unavailableMsg));
    setTextKeepingCursor(ui->wel, toShownText(movie->welcomeMsg));
}

void TwMain::fillLabelPanel(FflashLabel *label)
{
    setTextKeepingCursor(ui->RzEdit8, label->text);
    fillFace(ui->RzFontComboBox1, label->fontName);
    ui->RzColorEdit3->setColor(label->fontColor);
    fillStyle(ui->RzComboBox2, label->font);
    // Only the label and button panels have a size list.
    fillSize(ui->RzComboBox1, label->fontSize);
}

// A text field's panel has no text box and no size list, only background, face, colour and style.
void TwMain::fillTextFieldPanel(FflashTextField *field)
{
    ui->RzColorEdit5->setColor(field->bgColor);
    fillFace(ui->RzFontComboBox2, field->fontName);
    ui->RzColorEdit4->setColor(field->fontColor);
    fillStyle(ui->RzComboBox4j, field->font);
}

// Fills the same properties as the text field panel, but through the chat box panel's own
// controls.
void TwMain::fillChatBoxPanel(FflashTextField2 *box)
{
    ui->RzColorEdit2->setColor(box->bgColor);
    fillFace(ui->RzFontComboBox4, box->fontName);
    ui->RzColorEdit1->setColor(box->fontColor);
    fillStyle(ui->RzComboBox3, box->font);
}

void TwMain::fillButtonPanel(FflashButton *button)
{
    setTextKeepingCursor(ui->RzEdit1, button->text);
    fillFace(ui->RzFontComboBox3, button->fontName);
    ui->RzColorEdit6->setColor(button->fontColor);
    fillStyle(ui->RzComboBox6, button->font);
    fillSize(ui->RzComboBox5, button->fontSize);
}

void TwMain::showPanel(ComponentPanel panel)
{
    // Exactly one panel is shown for a matching value. A value matching none of the four hides
    // them all.
    ui->labelPanel->setVisible(panel == ComponentPanel::Label);
    ui->tfPanel->setVisible(panel == ComponentPanel::TextField);
    ui->CHATPANEL->setVisible(panel == ComponentPanel::ChatBox);
    ui->buttonPanel->setVisible(panel == ComponentPanel::Button);
}

void TwMain::showFirstPage()
{
    ui->RzPageControl2->setCurrentIndex(0);
}

// --------------------------------------------------------------------------
// Change handlers

void TwMain::connectPanels()
{
    // Heading strips: bold caption on a silver-to-cream gradient.
    for (QLabel *heading : {ui->mainPanelHeading, ui->labelPanelHeading, ui->tfPanelHeading, ui->CHATPANELHeading,
                            ui->buttonPanelHeading}) {
        // Each heading gets the same style sheet, with its gradient running left to right.
        heading->setStyleSheet(QStringLiteral("font-weight: bold; padding-left: 4px; "
                                              "background: qlineargradient(x1:0, y1:0, x2:1, y2:0, "
                                              "stop:0 #c0c0c0, stop:1 #fffbf0);"));
    }
    // Font lists offer the installed text fonts; symbol fonts are left out.
    for (QFontComboBox *list : {ui->RzFontComboBox1, ui->RzFontComboBox2, ui->RzFontComboBox3, ui->RzFontComboBox4}) {
        list->setWritingSystem(QFontDatabase::Latin);
        // The drop-down is at least 200 px wide even when the box itself is narrower.
        list->view()->setMinimumWidth(200);
        // The text part only shows names (see fillFace); faces are chosen from the list.
        list->setEditable(true);
        // The text part is editable only so fillFace can show names, so Enter never adds an item
        // and typing is blocked.
        list->setInsertPolicy(QComboBox::NoInsert);
        list->lineEdit()->setReadOnly(true);
        // The filter is owned by the list it opens.
        list->lineEdit()->installEventFilter(new OpensListOnClick(list));
    }

    connect(ui->RzSpinEdit4, &QSpinBox::valueChanged, this, &TwMain::RzSpinEdit4Change);
    connect(ui->RzSpinEdit5, &QSpinBox::valueChanged, this, &TwMain::RzSpinEdit5Change);
    // The background style list runs through ComboBox2Change, which also switches the style on the
    // canvas.
    connect(ui->ComboBox2, &QComboBox::currentIndexChanged, this, &TwMain::ComboBox2Change);

    // Connects a control to an action on the canvas. The canvas is read when the signal arrives,
    // so the handlers keep working after newDocument replaces it.
    auto onMovie = [this](auto *sender, auto signal, auto apply) {
        connect(sender, signal, this, [apply](auto value) {
            if (panelsReady())
                apply(currentMovie, value);
        });
    };
    onMovie(ui->RzColorEdit10, &ColorPicker::colorChanged, [](FflashMovie *m, const QColor &c) { m->setFillColor(c); });
    // The gradient's first colour is the fill colour.
    onMovie(ui->RzColorEdit11, &ColorPicker::colorChanged, [](FflashMovie *m, const QColor &c) { m->setFillColor(c); });
    // This is the gradient's second colour.
    onMovie(ui->RzColorEdit12, &ColorPicker::colorChanged, [](FflashMovie *m, const QColor &c) { m->setGradColor(c); });
    onMovie(ui->RzCheckBox2, &QCheckBox::toggled, [](FflashMovie *m, bool on) { m->setBorderVisible(on); });
    // Checked means dashed, so the solid flag is stored as its negation.
    onMovie(ui->RzCheckBox3, &QCheckBox::toggled, [](FflashMovie *m, bool dashed) { m->setBorderSolid(!dashed); });
    onMovie(ui->RzColorEdit8, &ColorPicker::colorChanged,
            [](FflashMovie *m, const QColor &c) { m->setBorderColor(c); });
    connect(ui->una, &QPlainTextEdit::textChanged, this, [this] {
        if (panelsReady())
            currentMovie->setUnavailableMsg(toDocumentText(ui->una->toPlainText()));
    });
    connect(ui->wel, &QPlainTextEdit::textChanged, this, [this] {
        if (panelsReady())
            currentMovie->setWelcomeMsg(toDocumentText(ui->wel->toPlainText()));
    });

    // Component handlers act only on a selected component of the panel's class.
    auto onSelected = [this]<class T>(T *, auto *sender, auto signal, auto apply) {
        connect(sender, signal, this, [apply](auto value) {
            if (T *c = selectedAs<T>())
                apply(c, value);
        });
    };
    FflashLabel *label = nullptr;
    FflashTextField *field = nullptr;
    FflashTextField2 *chat = nullptr;
    FflashButton *button = nullptr;

    // Takes the shared base class so one lambda serves both the label and the button.
    auto setText = [](FflashLabelBase *c, const QString &t) { c->setText(t); };
    onSelected(label, ui->RzEdit8, &QLineEdit::textChanged, setText);
    onSelected(button, ui->RzEdit1, &QLineEdit::textChanged, setText);

    // Only the family name of the chosen font is written.
    auto setFace = [](FflashLabelBase *c, const QFont &f) { c->setFontName(f.family()); };
    onSelected(label, ui->RzFontComboBox1, &QFontComboBox::currentFontChanged, setFace);
    onSelected(field, ui->RzFontComboBox2, &QFontComboBox::currentFontChanged, setFace);
    onSelected(button, ui->RzFontComboBox3, &QFontComboBox::currentFontChanged, setFace);
    onSelected(chat, ui->RzFontComboBox4, &QFontComboBox::currentFontChanged, setFace);

    auto setFontColor = [](FflashLabelBase *c, const QColor &v) { c->setFontColor(v); };
    onSelected(label, ui->RzColorEdit3, &ColorPicker::colorChanged, setFontColor);
    onSelected(field, ui->RzColorEdit4, &ColorPicker::colorChanged, setFontColor);
    onSelected(button, ui->RzColorEdit6, &ColorPicker::colorChanged, setFontColor);
    onSelected(chat, ui->RzColorEdit1, &ColorPicker::colorChanged, setFontColor);

    // Also used for the chat box, whose class is passed as a FflashTextField.
    auto setBgColor = [](FflashTextField *c, const QColor &v) { c->setBgColor(v); };
    onSelected(field, ui->RzColorEdit5, &ColorPicker::colorChanged, setBgColor);
    onSelected(chat, ui->RzColorEdit2, &ColorPicker::colorChanged, setBgColor);

    auto setSize = [this](QComboBox *list) {
        // Each list gets its own lambda because the size is read from that list's item text: index
        // 11 gives "24", so the size is 24. Index -1, which fillSize sets for a missing size,
        // writes nothing.
        return [list](FflashLabelBase *c, int index) {
            if (index >= 0)
                c->setFontSize(list->itemText(index).toInt());
        };
    };
    onSelected(label, ui->RzComboBox1, &QComboBox::currentIndexChanged, setSize(ui->RzComboBox1));
    onSelected(button, ui->RzComboBox5, &QComboBox::currentIndexChanged, setSize(ui->RzComboBox5));

    // Style list to weight and style words; weight first.
    auto setStyle = [](FflashLabelBase *c, int index) {
        // Index -1, which a cleared list reports, and any index past the table are ignored.
        if (index < 0 || index >= int(std::size(styleWords)))
            return;
        // The weight is set before the style.
        c->setFontWeight(QString::fromLatin1(styleWords[index].weight));
        c->setFontStyle(QString::fromLatin1(styleWords[index].style));
    };
    onSelected(label, ui->RzComboBox2, &QComboBox::currentIndexChanged, setStyle);
    onSelected(field, ui->RzComboBox4j, &QComboBox::currentIndexChanged, setStyle);
    onSelected(button, ui->RzComboBox6, &QComboBox::currentIndexChanged, setStyle);
    onSelected(chat, ui->RzComboBox3, &QComboBox::currentIndexChanged, setStyle);

    // The buttons pick a background picture, a button picture and a sound, and remove the button's
    // picture or sound.
    connect(ui->BitBtn1, &QPushButton::clicked, this, &TwMain::BitBtn1Click);
    connect(ui->BitBtn2, &QPushButton::clicked, this, &TwMain::BitBtn2Click);
    connect(ui->BitBtn3, &QPushButton::clicked, this, &TwMain::BitBtn3Click);
    connect(ui->SpeedButton3, &QToolButton::clicked, this, &TwMain::SpeedButton3Click);
    connect(ui->SpeedButton2, &QToolButton::clicked, this, &TwMain::SpeedButton2Click);
}

void TwMain::RzSpinEdit4Change(int value)
{
    // Only the width changes, with the current height passed along.
    if (panelsReady())
        currentMovie->setMovieSize(value, currentMovie->height());
}

void TwMain::RzSpinEdit5Change(int value)
{
    if (panelsReady())
        currentMovie->setMovieSize(currentMovie->width(), value);
}

void TwMain::ComboBox2Change(int index)
{
    if (!panelsReady())
        return;
    // The indexes follow the items fillMoviePanel selects: 0 is solid, 1 gradient and 2 image. Any
    // other index returns without a change.
    switch (index) {
    case 0:
        currentMovie->setSolidBackground(true);
        break;
    case 1:
        currentMovie->setGradientBackground(true);
        break;
    case 2:
        currentMovie->setImageBackground(true);
        break;
    default:
        return;
    }
    // Shows the sub-panel of the chosen style.
    currentMovie->updateProperties();
    // Repaints the main window after the style change.
    update();
}

void TwMain::BitBtn1Click()
{
    if (!currentMovie)
        return;
    // Errors thrown while picking or converting the picture end the command with a message box.
    runCommand([this] {
        const QString chosen = dialogs::openFileName(QStringLiteral("Open"), backgroundsDir, pictureFilter());
        // An empty name leaves the background as it was.
        if (chosen.isEmpty())
            return;
        const QString use = acceptPicture(chosen);
        // A cancelled conversion still switches to the image style, with no picture.
        currentMovie->setImageBackground(true);
        currentMovie->setBgImageFile(use);
    });
}

void TwMain::BitBtn2Click()
{
    if (!currentMovie)
        return;
    runCommand([this] {
        const QString chosen = dialogs::openFileName(QStringLiteral("Open"), buttonsDir, pictureFilter());
        if (chosen.isEmpty())
            return;
        // An empty result (conversion cancelled) turns the button back into a text button.
        currentMovie->sendButton->setImageFile(acceptPicture(chosen));
    });
}

void TwMain::BitBtn3Click()
{
    if (!currentMovie)
        return;
    // A sound file is used as chosen, with no conversion and outside runCommand.
    const QString chosen = dialogs::openFileName(QStringLiteral("Open"), soundsDir, QStringLiteral("MP3|*.mp3"));
    if (!chosen.isEmpty())
        currentMovie->sendButton->setSoundFile(chosen);
}

void TwMain::SpeedButton3Click()
{
    // Nothing to remove, so no question is asked.
    if (!currentMovie || currentMovie->sendButton->imageName.isEmpty())
        return;
    // Any answer but Yes keeps the picture.
    if (dialogs::question(QStringLiteral("Are you sure you want to remove the image from your button?"), false,
                          QStringLiteral("Image")) != dialogs::Answer::Yes)
        return;
    // Both the file and the name are cleared, which makes the button a text button again.
    currentMovie->sendButton->setImageFile(QString());
    currentMovie->sendButton->setImageName(QString());
}

void TwMain::SpeedButton2Click()
{
    if (!currentMovie || currentMovie->sendButton->soundName.isEmpty())
        return;
    if (dialogs::question(QStringLiteral("Are you sure you want to remove this sound from your search?"), false,
                          QStringLiteral("Sound")) != dialogs::Answer::Yes)
        return;
    // Both the file and the name are cleared.
    currentMovie->sendButton->setSoundFile(QString());
    currentMovie->sendButton->setSoundName(QString());
}
