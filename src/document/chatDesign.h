#pragma once

#include "component.h"
#include "label.h"
#include "palette.h"
#include "picture.h"
#include "sendButton.h"
#include "textBox.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QObject>
#include <QSize>
#include <QStringList>

#include <memory>

class DesignHistory;
class QDomElement;

// The chat window being designed: its size, background and border, its web
// addresses and messages, the operator login of its server script, and its
// components. It is data only; the designer's canvas is a view of it
// (windows/designer), and the chat file is written from it and read into it.
//
// Every change made through a setter marks the design modified and tells its
// views by a signal; the design's undo history (history()) records the
// user's steps and puts back exactly the fields a step changed.
class ChatDesign : public QObject
{
    Q_OBJECT
public:
    // A new chat: the input box, the chat box and the send button on a
    // 300 by 300 chat with a white background and a black border, the
    // program's default messages and a new operator login.
    explicit ChatDesign(QObject *parent = nullptr);
    ~ChatDesign() override;

    // The chat movie shows a status strip this high below the design: the movie,
    // its embed code and the chat file's height are that much taller than the chat.
    static constexpr int statusStripHeight = 16;

    // The chat's size in pixels.
    int width() const { return chatWidth; }
    int height() const { return chatHeight; }
    QSize size() const { return QSize(chatWidth, chatHeight); }
    QRect rect() const { return QRect(0, 0, chatWidth, chatHeight); }
    // Sets the chat's size; the size panel shows it.
    void setSize(int width, int height);
    // The largest width or height a chat may have.
    static constexpr int largestSide = 16777215;

    // File name of the chat without folder and extension; empty until saved or opened.
    QString baseName;
    // Folder of the chat, ending with a separator when set.
    QString folder;
    void setBaseName(const QString &fileName);
    void setFolder(const QString &path);

    // Background: a solid colour, a gradient of two colours, or a picture
    // (setting one of the three clears the other two); and the border.
    bool solidBackground = false;
    bool gradientBackground = false;
    bool imageBackground = false;
    QColor fillColor;
    QColor gradientColor;
    int fillAlpha = 0;
    int gradientAlpha = 0;
    int gradientAngle = 0;
    QString backgroundImageName;
    QString backgroundImagePath;
    // The background picture loaded last; a null image until one is.
    QImage backgroundPicture;
    bool borderVisible = false;
    bool borderSolid = false;
    QColor borderColor;

    void setSolidBackground(bool v);
    void setGradientBackground(bool v);
    void setImageBackground(bool v);
    void setFillColor(const QColor &v);
    void setGradientColor(const QColor &v);
    void setFillAlpha(int v);
    void setGradientAlpha(int v);
    void setGradientAngle(int v);
    // Loads the background picture; a missing file keeps any picture loaded before.
    void setBackgroundImageFile(const QString &path);
    void setBackgroundImageName(const QString &v);
    void setBorderVisible(bool v);
    void setBorderSolid(bool v);
    void setBorderColor(const QColor &v);

    // The web addresses: of the site (carried from the file read to the file
    // written), of the chat's server script and of the chat's page.
    QString siteUrl;
    QString scriptUrl;
    QString chatPageUrl;
    // The address of the site's folder the setup wizard asked for.
    QString siteFolderUrl;
    void setSiteUrl(const QString &v);
    void setScriptUrl(const QString &v);
    void setChatPageUrl(const QString &v);

    // What the visitor is told when an operator is there, and when none is.
    QString welcomeMessage;
    QString unavailableMessage;
    void setWelcomeMessage(const QString &v);
    void setUnavailableMessage(const QString &v);

    // The operator login put into the server script.
    QString operatorUser;
    QString operatorPassword;
    void setOperatorUser(const QString &v) { operatorUser = v; }
    void setOperatorPassword(const QString &v) { operatorPassword = v; }
    // The whole server script as last read: the program's own, or the one
    // beside the chat opened. Publishing takes the values of its settings
    // from it (see scriptWithLogin), never its text.
    QString serverScript;
    // False when the program's script could not be read as the design was
    // made: publishing refuses until it is there again.
    bool serverScriptRead = true;

    // The components, in the order the chat stacks them (the last on top);
    // the three fixed ones first. The design owns them.
    QList<Component *> components;
    InputBox *inputBox = nullptr;
    ChatBox *chatBox = nullptr;
    SendButton *sendButton = nullptr;
    // The component whose property panel is shown, or none.
    Component *selectedComponent = nullptr;

    // Changed since the last save.
    bool modified = false;

    Label *addLabel();
    Picture *addPicture(const QString &path);
    // The palettes: the one the design has, else a new one.
    EmoticonPalette *addEmoticonPalette();
    AcronymPalette *addAcronymPalette();
    // A new component of a kind, not yet in the design (see insertComponent);
    // the three fixed kinds only for undo, which puts deleted ones back.
    static std::unique_ptr<Component> makeComponent(ComponentKind kind);
    // Puts a component into the design at the end of the list, under the id
    // given (undo's re-creation) or a new one (id 0).
    Component *insertComponent(std::unique_ptr<Component> component, quint64 id = 0);
    // Takes a component out of the design and frees it.
    void removeComponent(Component *component);
    // The component of an id, or none.
    Component *componentById(quint64 id) const;

    // Selection: selecting one component deselects the others unless
    // keepOthers; a component may also be deselected (flag false).
    void selectComponent(Component *component, bool flag, bool keepOthers = false);
    void deselectAll();
    void deleteComponent(Component *component);
    void deleteSelected();
    void alignLeft();
    void alignRight();
    void alignTop();
    void alignBottom();
    // Moves every selected component by dx, dy (the arrow keys).
    void moveSelected(int dx, int dy);

    // The undo history of the user's steps on this design.
    DesignHistory &history() const { return *undoHistory; }

    // The chat file. Reading it tells the user nothing itself: what there is
    // to say comes back in the result, for the caller to show.
    QString chatFileText();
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
    // Reads a chat file into this design, which is new. Throws RivuError
    // when the file is refused or cannot be parsed, ConvertError when a value
    // that must be a number is none, IoError when it cannot be read.
    ReadResult readChatFile(const QString &path);
    // Why the file is refused before any parsing (larger, nested deeper or
    // with more attributes to one element than a chat file ever is), or empty
    // text; also empty when it cannot be read. readChatFile makes the same
    // check: whoever parses a chat file on its own asks this first.
    static QString refusalReason(const QString &path);
    static const QString cannotOpenText;
    static const QString noScriptText;

    // The object and embed markup that shows the chat movie (movieRef) at the
    // chat's size; the preview variant carries the movie-variable placeholder.
    // Kept until the size, the movie or the variant changes.
    const QString &embedSnippet(const QString &movieRef, bool preview);
    // The operator console's object as the chat file keeps it (script address only).
    QString consoleObject() const;

    // The operator login inside the chat's server script: read with the chat
    // (false when there is no script at path), put back into the script's
    // text when it is published.
    bool readOperatorLogin(const QString &path);
    // The script publishing writes: always the program's own (php/chat.php
    // of the program folder), with the operator login put in and the values
    // of the settings at the top of the script last read (serverScript)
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
    // A new operator login: "Administrator" with a random password.
    void setDefaultLogin();

    // Clears the modified marks of the design and its components (after a save).
    void clearModifiedMarks();

signals:
    // A field of the design itself changed (background, border, messages, ...).
    void changed();
    // The chat's size changed.
    void resized();
    // A component changed: its place, size or look.
    void componentChanged(Component *component);
    void componentAdded(Component *component);
    // A component is about to be freed.
    void componentRemoved(Component *component);
    void selectionChanged();
    // Undo or redo put fields, components and their order back: every view
    // shows the design anew.
    void restored();

private:
    friend class Component;
    friend class DesignHistory;
    friend class DesignCommand;
    // The size; undo's field table keeps them (designFields.cpp).
    friend struct DesignFieldAccess;
    int chatWidth = 300;
    int chatHeight = 300;
    quint64 nextId = 1;
    DesignHistory *undoHistory = nullptr;
    // The embed snippet last built, with the width, height, movie reference
    // and variant it was built for (see embedSnippet).
    struct Snippet
    {
        QString text, width, height, movie;
        int variant = -1;
    } snippet;

    void markChanged();
    void componentWasChanged(Component *component);
    template<class T> T *addPalette();
    void readComponents(const QDomElement &root, QStringList &leftOut);
    void readRootAttributes(const QDomElement &root, QStringList &leftOut);
};
