// "Save" and "Save As...": the picture written in the format that the name's
// extension names, after a message box that shows the name written, with as
// much of the metadata of the photo it stands for as the publish settings'
// policy keeps. "Save" writes a copy of the loaded file where the publish
// settings say, under their name pattern, at their size and in their format
// (by default a numbered copy beside it), and claims its name as the batches do: never over another file, and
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

// The box before a save: the name written, then the size the picture is
// written at and the format it is written in.
[[nodiscard]] QString SaveBoxText(const QString& name, QSize size)
{
    const QString ext = WritableExtension(name);
    const FormatWriter* writer = ext.isEmpty() ? nullptr : WriterForExtension(QStringView(ext).mid(1));
    return QStringLiteral("%1\n%2x%3, %4")
        .arg(name)
        .arg(size.width())
        .arg(size.height())
        .arg(writer ? writer->caption : ext);
}

[[nodiscard]] QString SavedAs(const QString& name, QSize size)
{
    return QStringLiteral("Saved as %1 (%2x%3)").arg(name).arg(size.width()).arg(size.height());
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
    messages_.ShowMessage(SaveBoxText(target, QSize(picture.Width(), picture.Height())));
    const QString written = SavePhoto(picture, MetadataForCopies(), target, kDefaultSaveExt);
    SayWhatHappened(SavedAs(written, QSize(picture.Width(), picture.Height())));
}

TPhotoMetadata TMainWindow::MetadataForCopies() const { return photoMetadata_.Kept(publishSettings_.metadata); }

void TMainWindow::SaveNumberedCopy(const QString& loadedFile)
{
    const TBitmap& picture = View->Picture().Bitmap();
    TNumberedNames names = SaveCopyNamesBy(publishSettings_, loadedFile);
    if (!publishSettings_.folder.isEmpty())
        MakeCopiesFolder(PublishedFolder(publishSettings_, loadedFile, {}));
    names.first = FirstFreeNumber(names);
    const QString shown = SeriesName(names, names.first);
    messages_.ShowMessage(
        SaveBoxText(shown, PublishedSize(publishSettings_, QSize(picture.Width(), picture.Height()))));
    const TMarkRecord record{QFileInfo(loadedFile).fileName()};
    const std::optional<QString> inBlocks =
        MayKeepJpegBlocks(publishSettings_, loadedFile)
            ? WrittenInBlocks(fullSizeMarks_, picture.Image(), loadedFile, names, MetadataForCopies(), record)
            : std::nullopt;
    QString written;
    QSize writtenSize(picture.Width(), picture.Height());
    if (inBlocks) {
        written = *inBlocks;
    } else {
        TBitmap published;
        published.SetImage(PublishedPicture(picture.Image(), publishSettings_));
        const bool resized = published.Width() != picture.Width() || published.Height() != picture.Height();
        written = SavePhotoCopy(resized ? published : picture, MetadataForCopies(), names, record,
                                EncoderSettingsOf(publishSettings_));
        writtenSize = QSize(published.Width(), published.Height());
    }
    if (written != shown)
        messages_.ShowMessage(
            QStringLiteral("%1 was taken in the meantime.\nThe picture was saved as:\n%2").arg(shown, written));
    SayWhatHappened(SavedAs(written, writtenSize));
}

TNumberedNames TMainWindow::SaveCopyNamesBy(const TPublishSettings& settings, const QString& loadedFile) const
{
    // Without a format of its own, "Save" writes the format the loaded
    // file's name says, as it always did.
    const QString ext = settings.format.isEmpty() ? SaveCopyNames(loadedFile, kDefaultSaveExt).ext
                                                  : PublishedExtension(settings, loadedFile);
    return PublishedNames(settings, loadedFile, {}, photoMetadata_.DateTaken(), ext);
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
