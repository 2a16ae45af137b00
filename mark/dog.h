#pragma once
// TDOG_Form: the floating mark window. A borderless tool window on top of
// ordinary windows, translucent, with the mark's background keyed out. Its
// commands sit in a popup menu and behind keyboard shortcuts; the arrow keys
// move it, and the keys of the main window's place-apply-save-next loop pass
// on to the main window.

#include "DefaultMark.h"
#include "LayeredForm.h"
#include "compose/Compositor.h"
#include "gui/CommandDispatch.h"

#include <functional>

class QAction;
class QMenu;
class TBitmap;
class Tdog_image;
class TTntOpenPictureDialog;
class IMessageService;

class TDOG_Form : public TLayeredForm {
    Q_OBJECT
public:
    explicit TDOG_Form(IMessageService& messages, TMarkFolders folders = DefaultMarkFolders());
    ~TDOG_Form() override;
    // The window that "Switch" gives the focus back to.
    void SetMainWindow(QWidget* mainWindow) { mainWindow_ = mainWindow; }
    // Receives the keys that mean nothing to this window but act on the main
    // window (PassesToMainWindow), pressed while this window has the focus.
    std::function<void(int key, Qt::KeyboardModifiers modifiers)> OnMainWindowKey;

    // Components, by their design names.
    Tdog_image* dog_image1 = nullptr;
    QMenu* TntPopupMenu1 = nullptr;
    QAction* Reducedepth1 = nullptr;
    QAction* ransparent1 = nullptr;
    QAction* Softkey1 = nullptr;
    QAction* SAve1 = nullptr;
    QAction* ZoomOut1 = nullptr;
    QAction* ZoomIN1 = nullptr;
    QAction* BlendOut1 = nullptr;
    QAction* BlendIn1 = nullptr;
    QAction* Close1 = nullptr;
    QAction* Resetdefault1 = nullptr;
    QAction* N1 = nullptr;
    QAction* Alphablend1 = nullptr;
    QAction* Loadimage1 = nullptr;
    QAction* Switch1 = nullptr;
    QAction* Pasteimage1 = nullptr;
    // Made at its first use.
    TTntOpenPictureDialog* OPD1 = nullptr;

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

    void FormCreate();
    void LoadMark(const QString& fileName);
    void SetMarkBitmap(TBitmap& bitmap);
    void StepBlend(int direction);
    void StepZoom(int direction);

    void TntPopupMenu1Popup();
    void Reducedepth1Click();
    void ransparent1Click();
    void Softkey1Click();
    void Alphablend1Click();
    void Loadimage1Click();
    void Pasteimage1Click();
    void SAve1Click();
    void Resetdefault1Click();
    void Close1Click();
    void ZoomOut1Click() { StepZoom(1); }
    void ZoomIN1Click() { StepZoom(-1); }
    void BlendOut1Click() { StepBlend(1); }
    void BlendIn1Click() { StepBlend(-1); }
    void Switch1Click();

    void setVisible(bool visible) override;

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QAction* AddItem(const QString& caption, const QKeySequence& shortcut, bool shown, void (TDOG_Form::*handler)());
    void BuildMenu();
    void LoadBuiltInMark();
    void BringToFront();
    // Tells the user once per run that a desktop without a compositing
    // manager shows the mark opaque.
    void TellWhenNotComposited();

    IMessageService& messages_;
    TCommandDispatch dispatch_;
    TMarkFolders folders_;
    QWidget* mainWindow_ = nullptr;
    bool shownOnce_ = false;
    bool toldNotComposited_ = false;
};

// True for the keys that act on the main window while the mark window has the
// focus: A, Shift+A, S, Ctrl+S, Ctrl+Z, Page Up, Page Down, Home and End.
[[nodiscard]] bool PassesToMainWindow(int key, Qt::KeyboardModifiers modifiers);

// How far the arrow keys move the mark window: one pixel, ten with Shift;
// nothing for other keys and other modifiers.
[[nodiscard]] QPoint ArrowStep(int key, Qt::KeyboardModifiers modifiers);
