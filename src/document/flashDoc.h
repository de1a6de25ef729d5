#pragma once

#include "flashComponents.h"

#include <QImage>
#include <QList>
#include <QPointer>

#include <QStringList>

#include <functional>

// The one chat window being designed: the design's data and, at the same time,
// the canvas on which it is edited. Every component is a child control of it.
class FflashMovie : public FflashObjectBaseClass
{
    Q_OBJECT
public:
    explicit FflashMovie(QWidget *parent = nullptr);
    ~FflashMovie() override;

    // The embed snippet last built, with the width, height, movie reference
    // and variant it was built for (see embedSnippet).
    QString keptSnippet;
    QString keptWidth;
    QString keptHeight;
    QString keptMovie;
    int keptVariant = -1;

    // The chat movie shows a status strip this high below the design: the movie,
    // its embed code and the chat file's height are that much taller than the canvas.
    static constexpr int statusStripHeight = 16;

    // Size last seen by sizeChanged.
    int knownWidth = 300;
    int knownHeight = 300;
    // File name of the chat without folder and extension; empty until saved or opened.
    QString baseName;
    // Folder of the chat, ending with a separator when set.
    QString folder;
    // Background and border.
    bool doSolid = false;
    bool doGradient = false;
    QColor fillColor;
    QColor gradColor;
    int fillAlpha = 0;
    int gradAngle = 0;
    int gradAlpha = 0;
    // Carried from the file read to the file written.
    QString siteUrl;
    bool doImage = false;
    QString bgImagePath;
    QString bgImageName;
    std::unique_ptr<QImage> bgPicture;
    bool doBorder = false;
    bool borderSolid = false;
    QColor borderColor;
    // Draws the 10-pixel dot grid; not saved.
    bool showGrid = false;
    // Web paths of the server script and of the chat folder.
    QString phpPath;
    QString chatPath;
    // The operator login put into the server script.
    QString adminUser;
    QString adminPass;
    QString welcomeMsg;
    QString unavailableMsg;
    FflashTextField *inputBox = nullptr;
    FflashTextField2 *chatBox = nullptr;
    FflashButton *sendButton = nullptr;
    // Every component in creation order; the three fixed ones first.
    QList<FflashComponentBaseClass *> components;
    // The component whose property panel is shown.
    FflashComponentBaseClass *selectedComponent = nullptr;
    // Off-screen image of background, border and grid.
    QImage backBuffer;
    // What the back buffer was last drawn from; it is redrawn only when that changes.
    QByteArray backBufferKey;
    // The area the current paint event asks for.
    QRect exposedArea;
    QString siteFolderUrl;
    // The whole server script as last read: the program's own, or the one
    // beside the chat opened. Publishing takes the values of its settings
    // from it (see scriptWithLogin), never its text.
    QString phpTemplate;
    // False when the program's script could not be read as the document was
    // made: publishing refuses until it is there again.
    bool templateRead = true;

    // Ends the document: it and every component are freed.
    void closeDocument();

    void setSolidBackground(bool v);
    void setGradientBackground(bool v);
    void setImageBackground(bool v);
    void setFillColor(const QColor &v);
    void setGradColor(const QColor &v);
    void setFillAlpha(int v);
    void setGradAlpha(int v);
    void setGradAngle(int v);
    void setSiteUrl(const QString &v);
    void setBgImageFile(const QString &path);
    void setBgImageName(const QString &v);
    void setBorderVisible(bool v);
    void setBorderSolid(bool v);
    void setBorderColor(const QColor &v);
    void setShowGrid(bool v);
    void setPhpPath(const QString &v);
    void setChatPath(const QString &v);
    void setWelcomeMsg(const QString &v);
    void setUnavailableMsg(const QString &v);
    void setBaseName(const QString &fileName);
    void setFolder(const QString &path);
    QString getFolder() const { return folder; }
    void setAdminUser(const QString &v) { adminUser = v; }
    void setAdminPass(const QString &v) { adminPass = v; }

    // Sets the chat's size (the width and height of the canvas) and records it.
    void setMovieSize(int width, int height);
    // The canvas's resize handler: records a new size and refills the panel.
    void sizeChanged();
    void resizeHandler() override { sizeChanged(); }

    FflashLabel *addLabel();
    FflashImage *addImage(const QString &path);
    Fimodicons *addEmoticons();
    Ftexticons *addAcronyms();

    // Selection and editing of components on the canvas.
    void selectComponent(FflashComponentBaseClass *component, bool flag);
    void deselectAll();
    void deleteComponent(FflashComponentBaseClass *component);
    void deleteSelected();
    void alignLeft();
    void alignRight();
    void alignTop();
    void alignBottom();
    // Shows the property panel that fits the selected component and fills it.
    void showComponentPanel();

    void paint(QPainter &painter) override;
    // Draws background, border and grid into the back buffer. A canvas larger
    // than backBufferLimit pixels gets no buffer: it is drawn area by area.
    void paintBackBuffer();
    // Draws background, border and grid of one area of the canvas, in canvas
    // coordinates; blankFirst starts from white where no background is drawn.
    void paintCanvasArea(QPainter &p, const QRect &area, bool blankFirst) const;
    static constexpr qint64 backBufferLimit = qint64(16) * 1024 * 1024;
    void updateProperties() override;

    // The chat file. Reading it tells the user nothing itself: what there is
    // to say comes back in the result, for the caller to show.
    QString getXML() override;
    struct ReadResult
    {
        // False when the file's root is not a chat's: nothing was read from it.
        bool holdsChat = true;
        // False when no server script lies beside the chat: the login stayed as it was.
        bool scriptFound = true;
        // What of the chat and of its script was not taken, one text each
        // naming it: a picture or sound whose name reaches outside the chat's
        // folder, a value of the script that publishing does not carry over.
        QStringList leftOut;
        // What to tell the user, in the order it arose.
        QStringList notices() const;
    };
    ReadResult loadFromFile(const QString &path);
    // Why the file is refused before any parsing (larger, nested deeper or
    // with more attributes to one element than a chat file ever is), or empty
    // text; also empty when it cannot be read. loadFromFile makes the same
    // check: whoever parses a chat file on its own asks this first.
    static QString refusalReason(const QString &path);
    static const QString cannotOpenText;
    static const QString noScriptText;

    // The object and embed markup that shows the chat movie (movieRef) at the
    // chat's size; the preview variant carries the movie-variable placeholder.
    // Kept until the size, the movie or the variant changes.
    const QString &embedSnippet(const QString &movieRef, bool preview);
    // The operator console's object as the chat file keeps it (script address only).
    QString getAdminObject() const;

    // The operator login inside the chat's server script: read with the chat
    // (false when there is no script at path), put back into the script's
    // text when it is published.
    bool readAdminLogin(const QString &path);
    // The script publishing writes: always the program's own (php/chat.php
    // of the program folder), with the operator login put in and the values
    // of the settings at the top of the script last read (phpTemplate)
    // carried over where each is a number or a plain text in single quotes.
    // Nothing else of a script read with a chat is ever published. Throws
    // IoError when the program's script cannot be read.
    QString scriptWithLogin() const;
    // Why the values of the script last read that publishing does not carry
    // over are left behind, one text each naming the value; none for the
    // program's own script.
    QStringList uncarriedScriptValues() const;
    // The text of the setting $RIVU_<name> that publishing writes into the
    // script (without its quotes): the script last read's plain value, else
    // the program's own.
    QString scriptSetting(const QString &name) const;
    // Makes value the setting's text in the script publishing writes, by
    // putting it into the script last read; the chat is then modified. Gives
    // why the value cannot stand between the script's single quotes, or
    // empty text when it was taken.
    QString setScriptSetting(const QString &name, const QString &value);
    // Why a text cannot stand in the script between single quotes as it is
    // (a line break, "?>", a backslash before the closing quote), or empty
    // text when it can.
    static QString scriptTextProblem(const QString &value);
    void setDefaultLogin();

    // Clears the modified marks of the document and its components (after a save).
    void clearModifiedMarks();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    template<class T> T *addPalette();
    void readComponents(const class QDomElement &root, QStringList &leftOut);
    void readRootAttributes(const class QDomElement &root, QStringList &leftOut);
};

// The one open chat document, or none.
extern FflashMovie *currentMovie;
