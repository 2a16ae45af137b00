// "Publish settings...": the settings by which "Save" and "Apply mark to
// all files" publish their copies, and what the next copy will be; they
// are kept in the settings file between runs.
#include "MainWindow.h"

#include "PublishDialog.h"
#include "PublishSettingsKept.h"
#include "picture/formats/FormatTable.h"
#include "picture/io/saving_claim.h"

#include <QFileInfo>

// Returns a copy by value, so changes the caller makes never reach the kept settings.
TPublishSettings TMainWindow::PublishSettingsForCopies() const { return publishSettings_; }

void TMainWindow::KeepPublishSettingsIn(const QString& settingsFile)
{
    settingsFile_ = settingsFile;
    // The file is remembered so that later calls to SetPublishSettings write each change back to
    // it.
    publishSettings_ = KeptPublishSettings(settingsFile);
}

void TMainWindow::SetPublishSettings(const TPublishSettings& settings)
{
    publishSettings_ = settings;
    // When no settings file has been given, the settings last only for this run.
    if (!settingsFile_.isEmpty())
        KeepPublishSettings(settingsFile_, settings);
}

QString TMainWindow::NextCopyText(const TPublishSettings& settings) const
{
    const QString loaded = CurrentFileName();
    const TBitmap& picture = View->Picture().Bitmap();
    // A name that is not an existing file, such as a picture not yet saved, gets the hint text
    // instead of a copy name. So does an empty picture.
    if (!QFileInfo(loaded).isFile() || picture.Empty())
        return QStringLiteral("No file is loaded: \"Save\" asks for a name.");
    TNumberedNames names = SaveCopyNamesBy(settings, loaded);
    // The series starts at the first number not yet taken, so the line names the copy that Save
    // would write next.
    names.first = FirstFreeNumber(names);
    const QSize size = PublishedSize(settings, QSize(picture.Width(), picture.Height()));
    // The extension keeps its leading dot, so mid(1) drops it before the lookup. An extension with
    // no writer is shown as it stands.
    const FormatWriter* writer = WriterForExtension(QStringView(names.ext.toLower()).mid(1));
    return QStringLiteral("Next copy: %1, %2 x %3, %4")
        .arg(SeriesName(names, names.first))
        .arg(size.width())
        .arg(size.height())
        .arg(writer ? writer->caption : names.ext);
}

void TMainWindow::PublishSettings()
{
    // The dialog calls NextCopyText on each change, so it can preview settings that have not been
    // accepted yet.
    TPublishDialog dialog(this, publishSettings_,
                          [this](const TPublishSettings& settings) { return NextCopyText(settings); });
    if (dialog.exec() == QDialog::Accepted)
        SetPublishSettings(dialog.Settings());
}
