#pragma once
// TForm1: the main window. The view above a status line, the command menu
// with its shortcuts, the file list, the undo store and the picture commands.
// The commands live in files of their own by topic; this file holds the
// window's design, the menu and its enabling rules, and the caption. The
// names of the components and handlers are the program's design names.

#include "BusyState.h"
#include "FileList.h"
#include "ReadAhead.h"
#include "gui/CommandDispatch.h"
#include "picture/io/PhotoMetadata.h"
#include "picture/model/Rect.h"
#include "undo/BitMapList.h"
#include "view/TNTZoomer.h"

#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class QAction;
class QLabel;
class QMenu;
class QStatusBar;
class TDOG_Form;
class IMessageService;

using TTntStringList = QStringList;

// The name under which the picture commands store their undo entries.
inline const QString kUndoEntryName = QStringLiteral("UnNamed");

class TForm1 : public QWidget {
    Q_OBJECT
public:
    explicit TForm1(IMessageService& messages);
    ~TForm1() override;

    void SetMarkWindow(TDOG_Form* markWindow) { DOG_Form = markWindow; }

    // Components, by their design names.
    TTNTZoomer* BackImage = nullptr;      // the picture view
    QStatusBar* SB1 = nullptr;            // the status line
    QMenu* TntPopupMenu1 = nullptr;       // the command menu (right click)
    QAction* Inflate1 = nullptr;          // zoom in one point (hidden; Down)
    QAction* Deflate1 = nullptr;          // zoom out one point (hidden; Up)
    QAction* Rotateright1 = nullptr;      // quarter turn clockwise (hidden; Right)
    QAction* RotateLeft1 = nullptr;       // quarter turn anticlockwise (hidden; Left)
    QAction* Switch1 = nullptr;           // focus to the mark window (hidden; Backspace)
    QAction* Resize1 = nullptr;           // "Resize image"
    QAction* Capture1 = nullptr;          // "Apply mark to image"
    QAction* FullSize1 = nullptr;         // "Apply mark at full size"
    QAction* AllFiles1 = nullptr;         // "Apply mark to all files"
    QAction* Dog1 = nullptr;              // "Show/hide mark"
    QAction* CC1 = nullptr;               // "Capture window"
    QAction* Proportional1 = nullptr;     // "Proportional view"
    QAction* Copy1 = nullptr;             // "Copy image"
    QAction* Pasteimage1 = nullptr;       // "Paste new image"
    QAction* Replaceimage1 = nullptr;     // "Replace image"
    QAction* Clear1 = nullptr;            // "Clear images"
    QAction* Background1 = nullptr;       // "Background colour"
    QAction* UNDO1 = nullptr;             // "UNDO"
    QAction* Save2 = nullptr;             // "Save": numbered, beside the loaded file
    QAction* Save1 = nullptr;             // "Save As..."
    QAction* KeepPhotoData1 = nullptr;    // "Keep photo data" (checkable, on at start)
    TBitMapList BList;                    // the undo store

    // The file list and the picture on show (read only: drops, the page
    // keys, "Paste new image" and "Clear images" change them).
    [[nodiscard]] const TTntStringList& FileList() const { return files_.Names(); }
    [[nodiscard]] int FileIndex() const { return files_.Index(); }
    [[nodiscard]] const QString& CurrentFileName() const { return files_.CurrentName(); }
    // The metadata of the file that CurrentFileName names, which saved copies
    // carry; none for a pasted or cleared picture.
    [[nodiscard]] const TPhotoMetadata& PhotoMetadata() const { return photoMetadata_; }
    // The next file of the list, read ahead while a picture is on show.
    [[nodiscard]] const TReadAhead& ReadAhead() const { return readAhead_; }
    [[nodiscard]] TReadAhead& ReadAhead() { return readAhead_; }
    // Panning by dragging.
    bool Dragging = false;
    TPoint LastMousePos;

    // What the window is in the middle of; drops and commands wait for Nothing.
    [[nodiscard]] TBusyWith Busy() const { return busy_; }
    [[nodiscard]] QString StatusText() const;
    [[nodiscard]] TCommandDispatch& Dispatch() { return dispatch_; }
    [[nodiscard]] IMessageService& Messages() { return messages_; }
    [[nodiscard]] TDOG_Form* MarkWindow() const { return DOG_Form; }
    // The window colour, around the picture.
    [[nodiscard]] TColor Color() const { return color_; }
    void SetColor(TColor color);

    // Start-up and the caption.
    void TntFormCreate();
    void TntFormResize();
    void TntPopupMenu1Popup();
    void LoadDefaultPicture();
    // Shows the file list's status text: "[%d/%d] Loaded file: %s".
    void SetStatusLine();

    // File list and navigation.
    // The drop handler: the dropped names, in the drop's order.
    void DFTDrop(QStringList names);
    // The name is taken by value: a drop must not pull it from under the load.
    void LoadPictureFile(QString fileName);
    void TntFormKeyDown(int key, Qt::KeyboardModifiers shift);

    // Picture commands.
    void Inflate1Click();
    void Deflate1Click();
    void TntFormMouseWheel(Qt::KeyboardModifiers shift, int wheelDelta);
    void BackImageMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void BackImageMouseMove(Qt::KeyboardModifiers shift, int x, int y);
    void BackImageMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void Proportional1Click();
    void BackImageDblClick();
    void Resize1Click();
    void Rotateright1Click();
    void RotateLeft1Click();
    void UNDO1Click();
    void Copy1Click();
    void Pasteimage1Click();
    void Replaceimage1Click();
    void Clear1Click();
    void Background1Click();
    void Save2Click();
    void Save1Click();
    void KeepPhotoData1Click();
    void Dog1Click();
    void Switch1Click();
    // A key pressed in the mark window that acts on this window: the item
    // with that shortcut runs (while it is enabled), the page keys step
    // through the file list.
    void KeyFromMarkWindow(int key, Qt::KeyboardModifiers modifiers);

    // Applying the mark and capturing the window.
    void Capture1Click();
    void FullSize1Click();
    // Marks every file of the list at full size, where the mark lies over
    // the picture on show, in copies beside them.
    void AllFiles1Click();
    void CC1Click();

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // Where the mark window lies over the picture on show, in its pixels,
    // as far as it overlaps the picture's rectangle; nothing when the mark
    // is hidden or lies beside the picture.
    [[nodiscard]] std::optional<TRect> MarkOnPicture() const;

    QAction* AddItem(const QString& caption, const QKeySequence& shortcut, bool shown, void (TForm1::*handler)());
    void BuildMenu();
    // How the enabling rules look at the picture: through the bitmap
    // accessor, as opening the menu does, or without it, which gives the same
    // answers and leaves a picture of another kind (the emblem) in place.
    enum class TPictureRead { ThroughTheAccessor, LeavingItAsItIs };
    void ApplyEnablingRules(TPictureRead read);
    // Writes the picture under the name, or under the one its extension
    // leads to (default ".bmp"), after showing the name written; asks first
    // when that is another name and a file of it exists.
    void SaveUnder(const QString& fileName);
    // What a saved copy carries of the picture's metadata: all of it, or with
    // "Keep photo data" off only the colour profile.
    [[nodiscard]] TPhotoMetadata MetadataForCopies() const;
    // Runs the handler through the dispatch unless the window is busy.
    void RunUnlessBusy(const std::function<void()>& handler);
    void CentreOnScreen();
    // Has the file after the one on show read ahead, if the list has one.
    void ReadNextAhead();

    IMessageService& messages_;
    TCommandDispatch dispatch_;
    TDOG_Form* DOG_Form = nullptr;        // the mark window
    TFileList files_;
    TPhotoMetadata photoMetadata_;
    TBusyWith busy_ = TBusyWith::Nothing;
    QLabel* statusText_ = nullptr;
    TColor color_ = clBtnHighlight;
    bool shownOnce_ = false;
    // Last, so that it stops its worker before anything else goes. A file
    // is read as the view holds it: upright, with its metadata.
    TReadAhead readAhead_{[](const QString& fileName) { return LoadPhoto(fileName, TBitmapRules::GraphicToBitmap); }};
};
