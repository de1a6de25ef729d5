#pragma once

#include <QStringList>

class TwMain;

// Where the start dialog and the wizards hand over to the other windows: the
// upload, and the main window's two views.
// Hands the files of the chat's folder to the server manager.
void uploadFiles(const QStringList &files);
// Writes the open chat's operator page and shows it in the operator view.
void showOperatorPage(TwMain *mainWindow);
// Switches to the operator view; the page shown there stays as it is.
void showOperatorView(TwMain *mainWindow);
// Switches to the design of the chat.
void showEditingView(TwMain *mainWindow);
