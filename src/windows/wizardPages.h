#pragma once

#include <QString>

#include <functional>

class FflashMovie;
class QAbstractButton;
class QDialog;
class QLabel;
class QLineEdit;
namespace artwork {
enum class Picture;
}

// What the two wizards that lead a chat onto the site (setup and save) have
// in common: their look and their closing page.

// The link that site pages carry to open the chat: the chat's page address
// around the chat button picture in the chat's web folder. Values are
// HTML-escaped, so plain addresses come out exactly as typed.
QString linkSnippet(const FflashMovie &movie);

namespace wizard {
// Runs an action when the label is clicked.
void onClick(QLabel *label, std::function<void()> run);
// The closing page shared by both wizards: the chat address as a link and
// the link snippet with its copy button.
void fillClosingPage(QLabel *link, QLineEdit *snippet);
void wireClosingPage(QDialog *window, QLabel *link, QLineEdit *snippet, QAbstractButton *copyButton);
void copySnippet(QLineEdit *snippet);
// The look both wizards share: fixed size, centred, a white header band with
// the step's picture on each page.
void styleHeaders(QDialog *window, artwork::Picture picture);
} // namespace wizard
