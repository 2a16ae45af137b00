// File list and navigation: dropped files and folders, and the page keys.
#include "MainWindow.h"

#include "FileList.h"
#include "GivenFiles.h"
#include "gui/MessageService.h"
#include "picture/io/photo.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

#include <algorithm>
#include <cstdint>
#include <optional>

namespace {
// Shows the busy cursor while a picture is read and prepared; a large file
// takes long enough for the user to wonder whether the drop arrived. Showing
// it lets queued events other than user input through (drops among them);
// the window refuses those while it loads.
class BusyCursor {
public:
    BusyCursor()
    {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // Let the cursor change reach the display before the work starts.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

// The local files of a drop, in the drop's order; other URLs are left out.
[[nodiscard]] QStringList LocalFilesOf(const QMimeData* data)
{
    QStringList names;
    if (!data || !data->hasUrls())
        return names;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile())
            names << url.toLocalFile();
    return names;
}

[[nodiscard]] bool AcceptableDrop(QDropEvent* event)
{
    return (event->possibleActions() & (Qt::CopyAction | Qt::LinkAction)) &&
           !LocalFilesOf(event->mimeData()).isEmpty();
}

void ChooseDropAction(QDropEvent* event)
{
    if (event->proposedAction() == Qt::CopyAction || event->proposedAction() == Qt::LinkAction)
        event->acceptProposedAction();
    else {
        event->setDropAction((event->possibleActions() & Qt::CopyAction) ? Qt::CopyAction : Qt::LinkAction);
        event->accept();
    }
}
} // namespace

void TMainWindow::DropFiles(QStringList names)
{
    readAhead_.Cancel();
    const std::optional<QString> first = files_.Drop(names);
    UndoStore.Clear();
    if (first)
        LoadPictureFile(*first);
}

void TMainWindow::OpenGivenFiles(const TGivenFiles& given)
{
    readAhead_.Cancel();
    const std::optional<QString> first = files_.Take(given.pictures);
    UndoStore.Clear();
    if (first)
        LoadPictureFile(*first);
    const QString notPictures = given.notPictures.join(u'\n');
    if (given.pictures.isEmpty() && given.notPictures.isEmpty())
        messages_.ShowNotice(QStringLiteral("The folders given hold no picture that this program reads."));
    else if (given.pictures.isEmpty())
        messages_.ShowNotice(QStringLiteral("None of the files given is a picture that this program reads:\n") +
                             notPictures);
    else if (!given.notPictures.isEmpty())
        messages_.ShowNotice(QStringLiteral("Left out, not pictures that this program reads:\n") + notPictures);
}

void TMainWindow::LoadPictureFile(QString fileName)
{
    const TBusyScope loading(busy_, TBusyWith::Loading);
    // Where the mark lies over the picture now on show, to lay it the same
    // way on the next.
    const std::optional<TPlacement> kept = PlacementToKeep();
    // A picture read ahead shows at once; anything else takes long enough
    // for the busy cursor.
    std::optional<BusyCursor> busy;
    if (!readAhead_.Holds(fileName))
        busy.emplace();
    files_.LoadStarted();
    photoMetadata_ = {};
    SetStatusLine();
    TPictureFile& picture = View->Picture();
    picture.SetGraphic(nullptr);
    // What was read ahead for another name, or from a file changed since,
    // is dropped here.
    std::optional<TPhoto> photo = readAhead_.Take(fileName);
    if (!photo) {
        if (!busy)
            busy.emplace(); // the file had changed since it was read ahead
        try {
            // The view holds a plain bitmap of whatever kind was read, upright.
            photo = readAhead_.ReadNow(fileName);
        } catch (const std::exception&) {
            // A file that cannot be read leaves an empty view and a status line
            // without a name; the page keys go on from here.
            ReadNextAhead();
            return;
        }
    }
    files_.LoadSucceeded(fileName);
    photoMetadata_ = std::move(photo->metadata);
    SetStatusLine();
    picture.TakeGraphic(std::move(photo->bitmap));
    fullSizeMarks_.Loaded(fileName, picture.Bitmap().Image());
    View->ResetView();
    UpdateCaption();
    if (kept)
        PlaceMarkOnPicture(*kept);
    ReadNextAhead();
}

void TMainWindow::ReadNextAhead()
{
    const int next = files_.Index() + 1;
    if (next >= files_.Names().size()) {
        readAhead_.Cancel();
        return;
    }
    // The next photo of a folder is most likely as large as the one on show.
    const TPictureFile& shown = View->Picture();
    const auto expected = static_cast<std::uint64_t>(std::max(0, shown.Width())) *
                          static_cast<std::uint64_t>(std::max(0, shown.Height())) * 4;
    readAhead_.Start(files_.Names().at(next), expected);
}

void TMainWindow::StepThroughFiles(int key, Qt::KeyboardModifiers shift)
{
    if (const std::optional<QString> next = files_.Step(key, shift))
        LoadPictureFile(*next);
}

// While the window is busy a drag is refused, and the drag cursor shows that
// nothing can be dropped.
void TMainWindow::dragEnterEvent(QDragEnterEvent* event)
{
    if (busy_ == TBusyWith::Nothing && AcceptableDrop(event))
        ChooseDropAction(event);
    else
        event->ignore();
}

void TMainWindow::dragMoveEvent(QDragMoveEvent* event)
{
    if (busy_ == TBusyWith::Nothing && AcceptableDrop(event))
        ChooseDropAction(event);
    else
        event->ignore();
}

void TMainWindow::dropEvent(QDropEvent* event)
{
    QStringList names = LocalFilesOf(event->mimeData());
    if (busy_ != TBusyWith::Nothing || !(event->possibleActions() & (Qt::CopyAction | Qt::LinkAction)) ||
        names.isEmpty()) {
        event->ignore();
        return;
    }
    ChooseDropAction(event);
    dispatch_.Run([this, &names] { DropFiles(std::move(names)); });
}
