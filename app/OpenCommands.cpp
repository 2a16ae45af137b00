// Finding the way in: "Open..." and "Open folder...", whose pictures fill
// the file list as the command line's files do, every kind the program
// reads, with dialogs that start in the folder used last, else the user's
// pictures; and "Keys", the window of every key.
#include "MainWindow.h"

#include "GivenFiles.h"
#include "KeysWindow.h"
#include "mark/MarkWindow.h"
#include "gui/DialogFilter.h"
#include "gui/UserSettings.h"
#include "picture/formats/FormatTable.h"

#include <QFileDialog>
#include <QFileInfo>

namespace {
const QString kOpenFolderKey = QStringLiteral("open/folder");
} // namespace

void TMainWindow::Open()
{
    QFileDialog dialog(this, QStringLiteral("Open"));
    dialog.setObjectName(QStringLiteral("OpenDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    const QStringList filters = FilterFromPairs(ReadableFormatsFilter());
    dialog.setNameFilters(filters);
    dialog.selectNameFilter(filters.value(0));
    dialog.setDirectory(RememberedFolder(kOpenFolderKey));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QStringList chosen = dialog.selectedFiles();
    SetUserSetting(kOpenFolderKey, QFileInfo(chosen.constFirst()).absolutePath());
    OpenGivenFiles(PicturesOf(chosen));
}

void TMainWindow::OpenFolder()
{
    QFileDialog dialog(this, QStringLiteral("Open folder"));
    dialog.setObjectName(QStringLiteral("OpenFolderDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, false);
    dialog.setDirectory(RememberedFolder(kOpenFolderKey));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString folder = dialog.selectedFiles().constFirst();
    SetUserSetting(kOpenFolderKey, folder);
    OpenGivenFiles(PicturesOf({folder}));
}

void TMainWindow::ShowKeys()
{
    auto* keys = findChild<TKeysWindow*>();
    // Made once; closing it only hides it.
    if (!keys)
        keys = new TKeysWindow(this, KeyRows(actions(), markWindow_ ? markWindow_->actions() : QList<QAction*>{}));
    keys->show();
    keys->raise();
    keys->activateWindow();
}
