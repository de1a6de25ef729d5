#pragma once

#include <QString>

class QCheckBox;
class QLabel;

// A line under a "Save Password" check box that says, before the desktop
// asks anything, where a saved password goes: the desktop's keychain (which
// may ask to be unlocked, or to be made, the first time), or, where no
// keychain answered in this run, the program's settings file, enciphered.
// It shows while the box is checked and follows the keychain's state each
// time the box changes or the window shows. Put in the box's layout just
// below it; call before the window's size is fixed.
QLabel *addKeychainNote(QCheckBox *savePassword);

// The note's text as things stand now.
QString keychainNoteText();
