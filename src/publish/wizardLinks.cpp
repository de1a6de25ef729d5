#include "wizardLinks.h"

#include "main.h"
#include "ui_main.h"

// PENDING: the server manager (startUpload) and the operator view
// (showAdminPage, admibToolButton8Click) are built on other branches; these
// forward to them once merged.
void uploadFiles(const QStringList &files)
{
    Q_UNUSED(files);
}

void showOperatorPage(TwMain *mainWindow)
{
    mainWindow->ui->admibToolButton8Action->trigger();
}

void showOperatorView(TwMain *mainWindow)
{
    mainWindow->ui->admibToolButton8Action->trigger();
}

void showEditingView(TwMain *mainWindow)
{
    mainWindow->ui->xddgfdfdgAction->trigger();
}
