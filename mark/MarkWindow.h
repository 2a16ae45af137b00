#pragma once
// TMarkWindow: the floating mark window. A borderless tool window on top of
// ordinary windows, translucent, with the mark's background keyed out. Its
// commands sit in a popup menu and behind keyboard shortcuts; the arrow keys
// move it, and the keys of the main window's place-apply-save-next loop pass
// on to the main window.

#include "DefaultMark.h"
#include "LayeredWindow.h"
#include "compose/Compositor.h"
#include "gui/CommandDispatch.h"
#include "view/MarkLayerGeometry.h" // ArrowStep: the arrow keys move the window as they move the layer

#include <functional>

class QAction;
class QMenu;
class TBitmap;
class TMarkImage;
class TOpenPictureDialog;
class IMessageService;

class TMarkWindow : public TLayeredWindow {
    Q_OBJECT
public:
    explicit TMarkWindow(IMessageService& messages, TMarkFolders folders = DefaultMarkFolders());
    ~TMarkWindow() override;
    // The window that "Switch" gives the focus back to.
    void SetMainWindow(QWidget* mainWindow) { mainWindow_ = mainWindow; }
    // Receives the keys that mean nothing to this window but act on the main
    // window (PassesToMainWindow), pressed while this window has the focus.
    std::function<void(int key, Qt::KeyboardModifiers modifiers)> OnMainWindowKey;
    // Fired after anything changed how the mark looks: its picture, key,
    // colour depth, opacity or shown size. The view's layer follows it.
    std::function<void()> OnMarkChanged;
    // Fired by "Close" (Esc): where the mark is a layer of the view, the
    // view hides it.
    std::function<void()> OnMarkClosed;
    // Fired after the window moved, was shown or was hidden: the view shows
    // the rest of a tiled mark's pattern around it.
    std::function<void()> OnMarkMoved;

    // The window's parts.
    TMarkImage* MarkImage = nullptr; // the control that shows the mark
    QMenu* CommandMenu = nullptr;    // the command menu (right click)
    // The menu's items, in menu order; hidden ones exist for their keys.
    QAction* ReducedDepthItem = nullptr;  // "Reduced colour depth" (checkable)
    QAction* TransparencyItem = nullptr;  // "Transparency": the colour key (checkable)
    QAction* SoftKeyItem = nullptr;       // "Soft key" (checkable)
    QAction* AlphaBlendItem = nullptr;    // "AlphaBlend" (checkable)
    QAction* LoadImageItem = nullptr;     // "Load image"
    QAction* PasteImageItem = nullptr;    // "Paste image"
    QAction* TextMarkItem = nullptr;      // "Text mark...": a text as the mark
    QAction* TurnLeftItem = nullptr;      // "Turn left 5°" (Alt+Comma, the key of "<")
    QAction* TurnRightItem = nullptr;     // "Turn right 5°" (Alt+Period, the key of ">")
    QAction* StraightenItem = nullptr;    // "Straighten": back to 0° (Alt+Home)
    QAction* AngleItem = nullptr;         // "Angle...": the angle typed in
    QAction* TileItem = nullptr;          // "Tile the mark" (checkable): repeated over the whole picture
    QAction* TilingItem = nullptr;        // "Tiling...": the grid's spacing, row offset and angle
    QAction* DefaultsSeparator = nullptr; // the line above the default mark's items
    QAction* SaveAsDefaultItem = nullptr; // "Save as default"
    QAction* ReloadDefaultItem = nullptr; // "Reload default"
    QAction* CloseItem = nullptr;         // "Close": hides the mark (Esc)
    QAction* ShrinkItem = nullptr;        // "ZoomOut": 10 pixels smaller (Alt+Down)
    QAction* GrowItem = nullptr;          // "ZoomIN": 10 pixels larger (Alt+Up)
    QAction* MoreOpaqueItem = nullptr;    // "BlendOut": alpha up by 10 (Alt+Right)
    QAction* LessOpaqueItem = nullptr;    // "BlendIn": alpha down by 10 (Alt+Left)
    QAction* SwitchItem = nullptr;        // focus to the main window (hidden; Backspace)
    // Made at its first use.
    TOpenPictureDialog* OpenDialog = nullptr;

    // The program's folder, with a separator at its end.
    [[nodiscard]] QString ProgramFolder() const { return WithSeparator(folders_.program); }
    // The default mark file that exists, looked for in order; empty when none does.
    [[nodiscard]] QString DefaultMarkFile() const;
    // The name "Save as default" writes.
    [[nodiscard]] QString DefaultMarkSaveName() const;
    [[nodiscard]] TCommandDispatch& Dispatch() { return dispatch_; }
    // Where the mark is drawn on the screen, in global coordinates.
    [[nodiscard]] QRect MarkScreenRect() const;
    // The mark as the compositor lays it on a picture: its source picture,
    // the key it shows with, and the window's opacity (the alpha value while
    // alpha blending is on, opaque while it is off).
    [[nodiscard]] TMarkSettings MarkForComposing() const;

    // Opens the command menu at a point of the screen over another window,
    // for a mark shown inside that window's view: a menu of a hidden window
    // has no window to belong to on a desktop that places menus by their
    // parents (Wayland).
    void PopUpMenuOver(QWidget& window, QPoint globalPos);

    // Loads the default mark file when one exists.
    void LoadDefaultMark();
    void LoadMark(const QString& fileName);
    // Shows the mark at the size of the rectangle and moves the window so
    // that the mark covers it (global coordinates).
    void ShowMarkAt(const QRect& onScreen);
    void SetMarkBitmap(TBitmap& bitmap);
    // Makes the text the mark: the window shows it drawn, and the applies
    // draw it as outlines at their size. An empty text changes nothing.
    void SetTextMark(const TTextMark& text);
    // The text mark the window shows; its text empty while the mark is a picture.
    [[nodiscard]] const TTextMark& TextMarkShown() const { return textMark_; }
    // The file the mark picture was loaded from; empty for a pasted
    // picture, the built-in mark or a text.
    [[nodiscard]] const QString& MarkFile() const { return markFile_; }
    // Sets how the mark is laid: keyed by the colour the window finds or
    // not at all, with the soft key or not, and its opacity (255: opaque).
    void SetLooks(bool keyed, bool softKey, int opacity);
    void StepBlend(int direction);
    void StepZoom(int direction);
    // The angle the mark is turned by, clockwise, -180 to 180; the window
    // shows it turned about its centre, which stays where it was.
    [[nodiscard]] double Degrees() const { return degrees_; }
    void SetDegrees(double degrees);
    // Turns the mark by steps of 5 degrees, clockwise for positive steps,
    // going on round past 180.
    void TurnBy(int steps);
    // How a tiled mark repeats; tiling.shown says whether it does.
    [[nodiscard]] const TTiling& Tiling() const { return tiling_; }
    void SetTiling(const TTiling& tiling);
    // Runs the item of a turning key (Alt+Comma, Alt+Period, Alt+Home) for a
    // key pressed elsewhere (the mark inside the view); false for other keys.
    bool TriggerTurningKey(int key, Qt::KeyboardModifiers modifiers);

    // Enables and checks the items as the command menu opens.
    void PrepareMenu();
    void ToggleReducedDepth();
    void ToggleTransparency();
    void ToggleSoftKey();
    void ToggleAlphaBlend();
    void LoadImage();
    void PasteImage();
    void TextMark();
    void TurnLeft() { TurnBy(-1); }
    void TurnRight() { TurnBy(1); }
    void Straighten() { SetDegrees(0); }
    void Angle();
    void ToggleTileTheMark();
    void TilingSettings();
    void SaveAsDefault();
    void ReloadDefault();
    void CloseMark();
    void GrowMark() { StepZoom(1); }
    void ShrinkMark() { StepZoom(-1); }
    void MakeMoreOpaque() { StepBlend(1); }
    void MakeLessOpaque() { StepBlend(-1); }
    void SwitchToMainWindow();

    void setVisible(bool visible) override;

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    // Alt+Shift and the wheel turn the mark.
    void wheelEvent(QWheelEvent* event) override;
    // Watches the program's dialogs come and go (see StepBelowDialogs).
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QAction* AddItem(const QString& caption, const QKeySequence& shortcut, bool shown, void (TMarkWindow::*handler)());
    void BuildMenu();
    void LoadBuiltInMark();
    void BringToFront();
    // Tells the user once per run that a desktop without a compositing
    // manager shows the mark opaque.
    void TellWhenNotComposited();
    void FireMarkChanged()
    {
        if (OnMarkChanged)
            OnMarkChanged();
    }

    IMessageService& messages_;
    TCommandDispatch dispatch_;
    TMarkFolders folders_;
    QWidget* mainWindow_ = nullptr;
    TTextMark textMark_; // the text of a text mark; empty for a picture mark
    double degrees_ = 0;
    TTiling tiling_;
    QString markFile_;   // the file of a picture mark loaded by name
    bool shownOnce_ = false;
    bool toldNotComposited_ = false;
    // While any dialog of the program waits for an answer, the mark window
    // gives up its place above ordinary windows, so that no box hides
    // behind the mark.
    void StepBelowDialogs(bool below);
    bool belowDialogs_ = false;
};

// True for the keys that act on the main window while the mark window has the
// focus: A, Shift+A, S, Ctrl+S, Ctrl+Z, Page Up, Page Down, Home, End and F1.
[[nodiscard]] bool PassesToMainWindow(int key, Qt::KeyboardModifiers modifiers);
