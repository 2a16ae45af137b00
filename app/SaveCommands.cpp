// "Save" and "Save As...": the picture written in the format that the name's
// extension names, after a message box that shows the name written, with the
// metadata of the photo it stands for; and "Keep photo data", which decides
// how much of that metadata. "Save" writes a numbered copy beside the loaded
// file and claims its name as the batches do: never over another file, and
// under the next free number when the name shown was taken while its box was
// open, which the user is then told.
#include "MainWindow.h"

#include "MessageBoxes.h"
#include "gui/DialogFilter.h"
#include "gui/MessageService.h"
#include "picture/formats/FormatTable.h"
#include "picture/io/photo.h"
#include "picture/io/saving.h"
#include "picture/io/saving_names.h"
#include "picture/model/Error.h"
#include "picture/model/FileIO.h"

#include <QFileDialog>
#include <QFileInfo>

namespace {
const QString kDefaultSaveExt = QStringLiteral(".bmp");

// The box before a save: the name written, then the picture's size and the
// format it is written in.
[[nodiscard]] QString SaveBoxText(const QString& name, const TBitmap& picture)
{
    const QString ext = WritableExtension(name);
    const FormatWriter* writer = ext.isEmpty() ? nullptr : WriterForExtension(QStringView(ext).mid(1));
    return QStringLiteral("%1\n%2x%3, %4")
        .arg(name)
        .arg(picture.Width())
        .arg(picture.Height())
        .arg(writer ? writer->caption : ext);
}

[[nodiscard]] QString SavedAs(const QString& name, const TBitmap& picture)
{
    return QStringLiteral("Saved as %1 (%2x%3)").arg(name).arg(picture.Width()).arg(picture.Height());
}

// The folder that "Save As..." opens: the current file's folder, or none for
// a picture that came from no file.
[[nodiscard]] QString InitialFolderOf(const QString& currentFileName)
{
    if (currentFileName.isEmpty() || currentFileName == kClipboardImageName)
        return {};
    return QFileInfo(currentFileName).absolutePath();
}

// The copy written in the photo's own blocks, where the picture on show is
// the loaded JPEG with nothing on it but full-size applies and the copy is
// a JPEG; nothing otherwise, or where the photo does not allow it, and the
// copy is then written from the pixels on show.
[[nodiscard]] std::optional<QString> WrittenInBlocks(const TFullSizeMarks& applied, const QImage& shown,
                                                     const QString& loadedFile, const TNumberedNames& names,
                                                     const TPhotoMetadata& metadata, const TMarkRecord& record)
{
    if (!JpegToJpeg(loadedFile, names.ext))
        return std::nullopt;
    const std::optional<std::vector<TLaidMark>> marks = applied.OnlyMarksOn(shown, loadedFile);
    if (!marks)
        return std::nullopt;
    QByteArray bytes;
    try {
        bytes = ReadWholeFile(loadedFile);
    } catch (const EPictureError&) {
        return std::nullopt;
    }
    const std::variant<TBlockCopyWritten, TJpegBlocksRefusal> copy =
        WriteJpegCopyInBlocks(bytes, metadata, *marks, names, record);
    if (const auto* written = std::get_if<TBlockCopyWritten>(&copy))
        return written->name;
    return std::nullopt;
}
} // namespace

void TMainWindow::SaveUnder(const QString& fileName)
{
    const TBitmap& picture = View->Picture().Bitmap();
    // A name whose extension names no writable format is written with the
    // default one: "logo.jpeg" becomes "logo.bmp". Nobody has agreed to
    // replace that other file, so ask first when it exists.
    const QString target = SaveTargetName(fileName, kDefaultSaveExt);
    if (target != fileName && QFileInfo::exists(target) && !AskToReplace(this, target))
        return;
    messages_.ShowMessage(SaveBoxText(target, picture));
    const QString written = SavePhoto(picture, MetadataForCopies(), target, kDefaultSaveExt);
    SayWhatHappened(SavedAs(written, picture));
}

TPhotoMetadata TMainWindow::MetadataForCopies() const
{
    return KeepPhotoDataItem->isChecked() ? photoMetadata_ : photoMetadata_.ProfileOnly();
}

// The item's check mark is the setting, and saving reads it there: the mark
// turns with every click, also one that reaches a busy window.
void TMainWindow::ToggleKeepPhotoData() { }

void TMainWindow::SaveNumberedCopy(const QString& loadedFile)
{
    const TBitmap& picture = View->Picture().Bitmap();
    TNumberedNames names = SaveCopyNames(loadedFile, kDefaultSaveExt);
    names.first = FirstFreeNumber(names);
    const QString shown = NumberedName(names.stem, names.first, names.ext);
    messages_.ShowMessage(SaveBoxText(shown, picture));
    const TMarkRecord record{QFileInfo(loadedFile).fileName()};
    const std::optional<QString> inBlocks =
        WrittenInBlocks(fullSizeMarks_, picture.Image(), loadedFile, names, MetadataForCopies(), record);
    const QString written = inBlocks ? *inBlocks : SavePhotoCopy(picture, MetadataForCopies(), names, record);
    if (written != shown)
        messages_.ShowMessage(
            QStringLiteral("%1 was taken in the meantime.\nThe picture was saved as:\n%2").arg(shown, written));
    SayWhatHappened(SavedAs(written, picture));
}

void TMainWindow::Save()
{
    if (View->Picture().Bitmap().Empty())
        return;
    if (QFileInfo(CurrentFileName()).isFile()) {
        // Never the loaded file itself: the first free numbered name beside it.
        SaveNumberedCopy(CurrentFileName());
        return;
    }
    SaveAsItem->trigger();
}

void TMainWindow::SaveAs()
{
    if (View->Picture().Bitmap().Empty())
        return;
    QFileDialog dialog(this);
    dialog.setObjectName(QStringLiteral("SaveAsDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters(FilterFromPairs(WritableFormatsFilter()));
    dialog.setDefaultSuffix(QStringLiteral("jpg"));
    const QString folder = InitialFolderOf(CurrentFileName());
    if (!folder.isEmpty())
        dialog.setDirectory(folder);
    // The dialog asks before it replaces an existing file of the name it
    // confirms; SaveUnder asks about the name written when that differs.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    SaveUnder(dialog.selectedFiles().constFirst());
}
