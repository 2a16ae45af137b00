#pragma once
// TMainWindow: the main window. The view above a status line, the command menu
// with its shortcuts, the file list, the undo store and the picture commands.
// The commands live in files of their own by topic; this file holds the
// window's design, the menu and its enabling rules, and the caption. Each
// handler is named for the command the user sees, each menu item for its
// command with "Item" after it.

#include "BusyState.h"
#include "CommandLine.h"
#include "FileList.h"
#include "MarkMode.h"
#include "ReadAhead.h"
#include "gui/CommandDispatch.h"
#include "compose/FullSizeMarks.h"
#include "compose/MarkPlacement.h"
#include "compose/MarkedCopy.h"
#include "compose/Placement.h"
#include "compose/PublishSettings.h"
#include "picture/io/PhotoMetadata.h"
#include "picture/model/Rect.h"
#include "undo/UndoStore.h"
#include "view/Zoomer.h"

#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class QAction;
class QLabel;
class QMenu;
class QStatusBar;
class TMarkWindow;
class IMessageService;
struct TGivenFiles;

using QStringList = QStringList;

// The name under which the picture commands store their undo entries.
inline const QString kUndoEntryName = QStringLiteral("UnNamed");
// The setting that remembers "Keep the mark's place".
inline const QString kKeepMarksPlaceSetting = QStringLiteral("mark/keepPlace");

class TMainWindow : public QWidget {
    Q_OBJECT
public:
    explicit TMainWindow(IMessageService& messages);
    ~TMainWindow() override;

    void SetMarkWindow(TMarkWindow* markWindow) { markWindow_ = markWindow; }
    // Where the mark is shown at start, from the setting it is remembered in:
    // the floating window only where the platform offers it.
    void StartMarkMode(TMarkModeSetting setting, bool floatingOffered, bool waylandSession);

    // The window's parts.
    TZoomer* View = nullptr;         // the picture view
    QStatusBar* StatusBar = nullptr; // the status line
    QMenu* CommandMenu = nullptr;    // the command menu (right click)
    // The menu's items, in menu order; hidden ones exist for their keys.
    QAction* OpenItem = nullptr;                // "Open...": picture files (Ctrl+O)
    QAction* OpenFolderItem = nullptr;          // "Open folder..." (Ctrl+Shift+O)
    QAction* ZoomInItem = nullptr;              // "Inflate": one point in (hidden; Down)
    QAction* ZoomOutItem = nullptr;             // "Deflate": one point out (hidden; Up)
    QAction* RotateRightItem = nullptr;         // quarter turn clockwise (hidden; Right)
    QAction* RotateLeftItem = nullptr;          // quarter turn anticlockwise (hidden; Left)
    QAction* SwitchItem = nullptr;              // focus to the mark window (hidden; Backspace)
    QAction* ResizeImageItem = nullptr;         // "Resize image"
    QAction* ApplyMarkToImageItem = nullptr;    // "Apply mark to image"
    QAction* ApplyMarkAtFullSizeItem = nullptr; // "Apply mark at full size"
    QAction* ApplyMarkToAllFilesItem = nullptr; // "Apply mark to all files"
    QAction* ShowOrHideMarkItem = nullptr;      // "Show/hide mark"
    QAction* MarkInsideTheViewItem = nullptr;   // "Mark inside the view" (checkable, remembered)
    QAction* CaptureWindowItem = nullptr;       // "Capture window"
    QAction* ProportionalViewItem = nullptr;    // "Proportional view"
    QAction* CopyImageItem = nullptr;           // "Copy image"
    QAction* PasteNewImageItem = nullptr;       // "Paste new image"
    QAction* ReplaceImageItem = nullptr;        // "Replace image"
    QAction* ClearImagesItem = nullptr;         // "Clear images"
    QAction* BackgroundColourItem = nullptr;    // "Background colour"
    QAction* UndoItem = nullptr;                // "UNDO"
    QAction* SaveItem = nullptr;                // "Save": numbered, beside the loaded file
    QAction* SaveAsItem = nullptr;              // "Save As..."
    QAction* PublishSettingsItem = nullptr;     // "Publish settings...": where, names, size, format, metadata
    QMenu* PresetsMenu = nullptr;               // "Presets": rebuilt from the presets folder as it opens
    QAction* SaveCurrentAsPresetItem = nullptr; // "Save current as..."
    QAction* DeletePresetItem = nullptr;        // "Delete..." 
    QAction* KeepMarksPlaceItem = nullptr;      // "Keep the mark's place" (checkable, on at start)
    QAction* KeysItem = nullptr;                // "Keys": every key of both windows (F1)
    TUndoStore UndoStore;

    // The file list and the picture on show (read only: drops, the page
    // keys, "Paste new image" and "Clear images" change them).
    [[nodiscard]] const QStringList& FileList() const { return files_.Names(); }
    [[nodiscard]] int FileIndex() const { return files_.Index(); }
    [[nodiscard]] const QString& CurrentFileName() const { return files_.CurrentName(); }
    // The metadata of the file that CurrentFileName names, which saved copies
    // carry; none for a pasted, replaced or cleared picture.
    [[nodiscard]] const TPhotoMetadata& PhotoMetadata() const { return photoMetadata_; }
    // The settings by which "Save" and "Apply mark to all files" publish
    // their copies.
    [[nodiscard]] TPublishSettings PublishSettingsForCopies() const;
    // Reads the publish settings kept in the settings file, and keeps them
    // there whenever they change.
    void KeepPublishSettingsIn(const QString& settingsFile);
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
    [[nodiscard]] TMarkWindow* MarkWindow() const { return markWindow_; }
    // The window colour, around the picture.
    [[nodiscard]] TColor Color() const { return color_; }
    void SetColor(TColor color);

    // Start-up: the default picture, an empty file list, the status line.
    void StartUp();
    // Sets the caption, "%dx%d [%dx%d] %s": the shown picture's size, the
    // view's size, "P" for a proportional view.
    void UpdateCaption();
    // Runs the enabling rules as the command menu opens.
    void PrepareMenu();
    void LoadDefaultPicture();
    // Shows the file list's status text: "[%d/%d] Loaded file: %s".
    void SetStatusLine();
    // Says in the status line what a command did ("Saved as ...").
    void SayWhatHappened(const QString& text);

    // File list and navigation.
    // The drop handler: the dropped names, in the drop's order.
    void DropFiles(QStringList names);
    // The files and folders named on the command line: every picture among
    // them in the file list, the first one loaded. A notice names the files
    // given that are not pictures the program reads, and says so when none
    // could be taken.
    void OpenGivenFiles(const TGivenFiles& given);
    // The name is taken by value: a drop must not pull it from under the load.
    void LoadPictureFile(QString fileName);
    void StepThroughFiles(int key, Qt::KeyboardModifiers shift);

    // Picture commands.
    void ZoomIn();
    void ZoomOut();
    void ZoomByWheel(Qt::KeyboardModifiers shift, int wheelDelta);
    void StartPanning(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void Pan(Qt::KeyboardModifiers shift, int x, int y);
    void StopPanning(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void ToggleProportionalView();
    void ToggleProportionalByDoubleClick();
    void ResizeImage();
    void RotateRight();
    void RotateLeft();
    void Undo();
    void CopyImage();
    void PasteNewImage();
    void ReplaceImage();
    void ClearImages();
    void ChooseBackgroundColour();
    void Save();
    void SaveAs();
    void PublishSettings();
    // Presets: the mark with its looks and place and the publish settings
    // kept under a name, loaded back, deleted.
    void SaveCurrentAsPreset();
    void LoadPreset(const QString& name);
    void DeletePreset();
    // The preset loaded last, if any.
    [[nodiscard]] QString LoadedPreset() const { return loadedPreset_ ? loadedPreset_->name : QString(); }
    void Open();
    void OpenFolder();
    // Shows the window of every key, or brings it up when it is open.
    void ShowKeys();
    void ToggleKeepMarksPlace();
    void ShowOrHideMark();
    void SwitchToMarkWindow();
    void ToggleMarkInsideTheView();
    // Shows the mark in its window or inside the view; a mark on show moves
    // from one to the other at the place where it shows.
    void SetMarkMode(TMarkMode mode);
    [[nodiscard]] TMarkMode MarkMode() const { return markMode_; }
    // Whether the mark is on show, in its window or inside the view.
    [[nodiscard]] bool MarkShown() const;
    // The mark window changed how the mark looks: the view's layer follows.
    void MarkChanged();
    // Alt+Shift and the wheel over the mark inside the view turn it, as over the mark window.
    void TurnMarkByWheel(int angleDelta);
    // The floating mark window moved, or was shown or hidden: the view
    // repaints the rest of a tiled mark's pattern around it.
    void FloatingMarkMoved();
    // Where the floating mark window shows the mark, in the view's
    // coordinates, while it is shown.
    [[nodiscard]] std::optional<QRectF> FloatingMarkInView() const;
    // A key pressed in the mark window that acts on this window: the item
    // with that shortcut runs (while it is enabled), the page keys step
    // through the file list.
    void KeyFromMarkWindow(int key, Qt::KeyboardModifiers modifiers);

    // Applying the mark and capturing the window.
    void ApplyMarkToImage();
    void ApplyMarkAtFullSize();
    // Marks every file of the list at full size, where the mark lies over
    // the picture on show, in copies beside them.
    void ApplyMarkToAllFiles();
    void CaptureWindow();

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
    // and the part of it seen over the picture in the view; nothing when the
    // mark is hidden or no part of it lies over the picture the view shows.
    [[nodiscard]] std::optional<TMarkSeen> MarkOnPicture() const;
    // "Apply mark to image" with the mark inside the view: the view's own
    // drawing of the picture's shown part with the mark becomes the picture,
    // at the size shown; no screen is read.
    void ApplyMarkAsTheViewShowsIt();
    // Fails unless the screen read in a rectangle of the view shows the
    // view's own drawing of the picture there, the mark's place left out: a
    // desktop that gives black or another picture must not become the picture.
    void CheckTheReadShowsTheView(const TBitmap& read, const TRect& readInView) const;
    // True when the mark's key leaves something of it to burn in; otherwise
    // says so, and the apply stops before it changes anything.
    [[nodiscard]] bool MarkLeavesSomething();

    QAction* AddItem(const QString& caption, const QKeySequence& shortcut, bool shown, void (TMainWindow::*handler)());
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
    // "Save" beside the loaded file: the first free numbered name shown, then
    // claimed; the user hears of another name when that one was taken.
    void SaveNumberedCopy(const QString& loadedFile);
    // The names "Save" claims a copy of the loaded file under, by the
    // publish settings.
    [[nodiscard]] TNumberedNames SaveCopyNamesBy(const TPublishSettings& settings, const QString& loadedFile) const;
    // What the next copy of "Save" will be under the settings: its name,
    // size and format, as "Publish settings..." shows it.
    [[nodiscard]] QString NextCopyText(const TPublishSettings& settings) const;
    // What a saved copy carries of the picture's metadata, by the publish
    // settings' policy.
    [[nodiscard]] TPhotoMetadata MetadataForCopies() const;
    // Runs the handler through the dispatch unless the window is busy.
    void RunUnlessBusy(const std::function<void()>& handler);
    void CentreOnScreen();
    // Has the file after the one on show read ahead, if the list has one.
    void ReadNextAhead();
    // Where the mark lies over the picture on show, as a placement that
    // carries over to the next picture, while "Keep the mark's place" is on.
    [[nodiscard]] std::optional<TPlacement> PlacementToKeep() const;
    // Puts the mark at the placement on the picture now on show, at the
    // size the placement gives it there.
    void PlaceMarkOnPicture(const TPlacement& placement);
    // The placement of the mark lying at the rectangle on a picture of the
    // size: the one it was put at while it still lies where that put it
    // (exact, not worked out again from whole pixels), else PlacementOf.
    [[nodiscard]] TPlacement PlacementOfMark(const TRect& markOnPicture, QSize picture) const;
    // The mark, its looks and place over the picture on show and the publish
    // settings, as a preset holds them. Throws EPictureError when the mark
    // does not lie over the picture.
    [[nodiscard]] TMarkOptions CurrentAsPresetOptions() const;
    // The command line the batch summary gives: by the loaded preset where
    // one was loaded, with the options that differ from it.
    [[nodiscard]] QString BatchCommandLine(const TMarkJob& job) const;
    void BuildPresetsMenu();
    void ListPresetsInMenu();

    IMessageService& messages_;
    TCommandDispatch dispatch_;
    TMarkWindow* markWindow_ = nullptr;
    TMarkMode markMode_ = TMarkMode::Floating;
    bool floatingOffered_ = true;
    TMarkModeSetting markModeSetting_;
    TFileList files_;
    TPhotoMetadata photoMetadata_;
    TPublishSettings publishSettings_; // "Save" and the batch publish by them
    QString settingsFile_;             // where they are kept between runs; none: not kept
    // Where the mark was last put by a placement, while it lies there.
    struct TPlacedMark {
        TPlacement placement;
        TRect onPicture;
        QSize picture;
    };
    std::optional<TPlacedMark> placedMark_;
    // The preset loaded last: its name and its options, the mark named by its file.
    struct TLoadedPreset {
        QString name;
        TMarkOptions options;
    };
    std::optional<TLoadedPreset> loadedPreset_;
    // Takes the settings for "Save" and the batch, and keeps them for the next run.
    void SetPublishSettings(const TPublishSettings& settings);
    // The full-size applies on the loaded file's picture, which "Save" can
    // redo in the photo's own blocks.
    TFullSizeMarks fullSizeMarks_;
    TBusyWith busy_ = TBusyWith::Nothing;
    QLabel* statusText_ = nullptr;
    TColor color_ = clBtnHighlight;
    bool shownOnce_ = false;
    // Last, so that it stops its worker before anything else goes. A file
    // is read as the view holds it: upright, with its metadata.
    TReadAhead readAhead_{[](const QString& fileName) { return LoadPhoto(fileName, TBitmapRules::GraphicToBitmap); }};
};
