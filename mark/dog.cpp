/*
 * Runs the floating mark window, a frameless, always-on-top tool window whose picture control
 * shows the mark translucently with black keyed out. The constructor sets that layered look, loads
 * the built-in mark from a resource and builds the popup menu. FormCreate then replaces the mark
 * with a default file from disk when one exists. Menu commands are registered with dispatch_, and
 * the startup loads run through it too. A new mark from a file or the clipboard goes through
 * SetMarkBitmap, which keeps the full picture as the source and shrinks only what is shown. Arrow
 * keys move the window, a fixed set of keys is forwarded through OnMainWindowKey, and
 * MarkForComposing hands source, key and opacity to the compositor.
 */
#include "dog.h"

#include "dog_image.h"
#include "PictureDialog.h"
#include "gui/ClipboardPicture.h"
#include "gui/CommandMenu.h"
#include "gui/DialogFilter.h"
#include "picture/formats/FormatTable.h"
#include "picture/formats/PngImage.h"
#include "gui/DesktopCompositing.h"
#include "gui/MessageService.h"
#include "picture/io/loading.h"
#include "picture/io/loading_alpha.h"
#include "picture/io/saving.h"
#include "picture/model/Error.h"
#include "picture/raster/AlphaPixels.h"
#include "picture/raster/raster.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>
#include <array>

namespace {
// Starting opacity of the window; StepBlend moves it in steps of ten from here.
constexpr int kDesignAlpha = 180;
// StepZoom shrinks the picture control only while it is wider than this, so repeated zooming out
// stops near this width.
constexpr int kSmallestShrinkableWidth = 64;

// Shown at most once per form by TellWhenNotComposited, on the first showing on a desktop reported
// as not composited.
const QString kNotComposited = QStringLiteral(
    "This desktop runs no compositing manager, so the mark shows opaque, and \"Apply mark to image\" burns it "
    "in opaque. \"Apply mark at full size\" applies it translucent.");

// One entry of the forwarded-key table; the modifiers must match exactly, so Ctrl+Shift+S is not
// forwarded although Ctrl+S is.
struct PassedKey {
    int key;
    Qt::KeyboardModifiers modifiers;
};
constexpr std::array kPassedKeys{
    PassedKey{Qt::Key_A, Qt::NoModifier},      PassedKey{Qt::Key_A, Qt::ShiftModifier},
    PassedKey{Qt::Key_S, Qt::NoModifier},      PassedKey{Qt::Key_S, Qt::ControlModifier},
    PassedKey{Qt::Key_Z, Qt::ControlModifier}, PassedKey{Qt::Key_PageUp, Qt::NoModifier},
    PassedKey{Qt::Key_PageDown, Qt::NoModifier}, PassedKey{Qt::Key_Home, Qt::NoModifier},
    PassedKey{Qt::Key_End, Qt::NoModifier},
};
} // namespace

// Linear search of kPassedKeys. For example, S with Ctrl gives true, and S with Alt gives false.
bool PassesToMainWindow(int key, Qt::KeyboardModifiers modifiers)
{
    // The keypad flag says where a key sits, not what it means.
    modifiers &= ~Qt::KeypadModifier;
    for (const PassedKey& passed : kPassedKeys)
        if (passed.key == key && passed.modifiers == modifiers)
            return true;
    return false;
}

// A null point means "not an arrow move", which keyPressEvent tests with isNull. For example,
// Shift+Left gives (-10, 0) and Down gives (0, 1).
QPoint ArrowStep(int key, Qt::KeyboardModifiers modifiers)
{
    modifiers &= ~Qt::KeypadModifier;
    // Any other modifier, such as Alt or Ctrl, yields no step, so Alt+arrows fall through to the
    // zoom and blend shortcuts instead of moving the window.
    if (modifiers != Qt::NoModifier && modifiers != Qt::ShiftModifier)
        return {};
    const int step = modifiers == Qt::ShiftModifier ? 10 : 1;
    switch (key) {
    case Qt::Key_Left: return {-step, 0};
    case Qt::Key_Right: return {step, 0};
    case Qt::Key_Up: return {0, -step};
    case Qt::Key_Down: return {0, step};
    default: return {};
    }
}

// Components are built in order: window look, picture control, menu, and then the default mark,
// which replaces the built-in one.
TDOG_Form::TDOG_Form(IMessageService& messages, TMarkFolders folders)
    : TLayeredForm(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), messages_(messages),
      dispatch_(messages), folders_(std::move(folders))
{
    // The design: black, translucent at 180 of 255, black keyed out.
    setObjectName(QStringLiteral("DOG_Form"));
    setWindowTitle(QStringLiteral("Tarvik"));
    SetColor(clBlack);
    SetAlphaBlendValue(kDesignAlpha);
    SetAlphaBlend(true);
    SetTransparentColorValue(clBlack);
    SetTransparentColor(true);
    resize(500, 200);

    // The picture control starts at the window's full 500 by 200 and sizes itself to its picture.
    dog_image1 = new Tdog_image(*this, messages_);
    dog_image1->setGeometry(0, 0, 500, 200);
    dog_image1->SetAutoSize(true);
    dispatch_.Run([this] { LoadBuiltInMark(); });
    dog_image1->SetTransparent(true);
    dog_image1->SetMoveable(true);

    BuildMenu();
    // Runs after the built-in mark is in place, so a missing default file leaves the built-in mark
    // showing.
    dispatch_.Run([this] { FormCreate(); });
}

TDOG_Form::~TDOG_Form() = default;

// Sets only the shown picture, not SourceBitmap, unlike SetMarkBitmap; a missing resource throws
// EPictureError.
void TDOG_Form::LoadBuiltInMark()
{
    QFile resource(QStringLiteral(":/mark.png"));
    if (!resource.open(QIODevice::ReadOnly))
        throw EPictureError(QStringLiteral("The built-in mark resource is missing"));
    TPNGObject png;
    png.LoadFromStream(resource);
    const std::unique_ptr<TBitmap> mark = GraphicToBitmap(&png, true);
    mark->SetPixelFormat(pf32bit);
    dog_image1->Picture().SetGraphic(mark.get());
}

QAction* TDOG_Form::AddItem(const QString& caption, const QKeySequence& shortcut, bool shown,
                            void (TDOG_Form::*handler)())
{
    return AddCommandItem(*this, *TntPopupMenu1, dispatch_, caption, shortcut, shown,
                          [this, handler] { (this->*handler)(); });
}

void TDOG_Form::BuildMenu()
{
    TntPopupMenu1 = new QMenu(this);
    TntPopupMenu1->setObjectName(QStringLiteral("TntPopupMenu1"));
    // The menu's enabled and checked states are refreshed through dispatch_ each time it is about
    // to show.
    connect(TntPopupMenu1, &QMenu::aboutToShow, this, [this] { dispatch_.Run([this] { TntPopupMenu1Popup(); }); });

    // Transparency and AlphaBlend start checked to match SetTransparent(true) and
    // SetAlphaBlend(true) made in the constructor.
    Reducedepth1 = AddItem(QStringLiteral("Reduced colour depth"), {}, true, &TDOG_Form::Reducedepth1Click);
    Reducedepth1->setCheckable(true);
    ransparent1 = AddItem(QStringLiteral("Transparency"), {}, true, &TDOG_Form::ransparent1Click);
    ransparent1->setCheckable(true);
    ransparent1->setChecked(true);
    Softkey1 = AddItem(QStringLiteral("Soft key"), {}, true, &TDOG_Form::Softkey1Click);
    Softkey1->setCheckable(true);
    Alphablend1 = AddItem(QStringLiteral("AlphaBlend"), {}, true, &TDOG_Form::Alphablend1Click);
    Alphablend1->setCheckable(true);
    Alphablend1->setChecked(true);
    Loadimage1 = AddItem(QStringLiteral("Load image"), {}, true, &TDOG_Form::Loadimage1Click);
    Pasteimage1 = AddItem(QStringLiteral("Paste image"), {}, true, &TDOG_Form::Pasteimage1Click);
    N1 = TntPopupMenu1->addSeparator();
    SAve1 = AddItem(QStringLiteral("Save as default"), {}, true, &TDOG_Form::SAve1Click);
    Resetdefault1 = AddItem(QStringLiteral("Reload default"), {}, true, &TDOG_Form::Resetdefault1Click);
    Close1 = AddItem(QStringLiteral("Close"), QKeySequence(Qt::Key_Escape), true, &TDOG_Form::Close1Click);
    // These five are added with shown set to false and are reached through their Alt+arrow and
    // Backspace shortcuts.
    ZoomOut1 = AddItem(QStringLiteral("ZoomOut"), QKeySequence(Qt::ALT | Qt::Key_Down), false, &TDOG_Form::ZoomOut1Click);
    ZoomIN1 = AddItem(QStringLiteral("ZoomIN"), QKeySequence(Qt::ALT | Qt::Key_Up), false, &TDOG_Form::ZoomIN1Click);
    BlendOut1 =
        AddItem(QStringLiteral("BlendOut"), QKeySequence(Qt::ALT | Qt::Key_Right), false, &TDOG_Form::BlendOut1Click);
    BlendIn1 = AddItem(QStringLiteral("BlendIn"), QKeySequence(Qt::ALT | Qt::Key_Left), false, &TDOG_Form::BlendIn1Click);
    Switch1 = AddItem(QStringLiteral("Switch"), QKeySequence(Qt::Key_Backspace), false, &TDOG_Form::Switch1Click);
}

// The candidate list depends on whether the program folder is writable; the first candidate that
// is an existing file wins.
QString TDOG_Form::DefaultMarkFile() const
{
    for (const QString& name : DefaultMarkCandidates(folders_, FolderWritable(folders_.program)))
        if (QFileInfo(name).isFile())
            return name;
    return {};
}

// Uses the same writability test as DefaultMarkFile.
QString TDOG_Form::DefaultMarkSaveName() const
{
    return DefaultMarkTarget(folders_, FolderWritable(folders_.program));
}

// Also serves "Reload default"; with no default file the current mark stays.
void TDOG_Form::FormCreate()
{
    if (const QString name = DefaultMarkFile(); !name.isEmpty())
        LoadMark(name);
}

// DrawnRect is in the picture control's coordinates; only its corner is mapped to global
// coordinates, and its size is kept.
QRect TDOG_Form::MarkScreenRect() const
{
    const QRect drawn = dog_image1->DrawnRect();
    return {dog_image1->mapToGlobal(drawn.topLeft()), drawn.size()};
}

// Takes the full-size source picture, not the possibly shrunken one on screen. Opacity is 255
// while alpha blending is off.
TMarkSettings TDOG_Form::MarkForComposing() const
{
    TMarkSettings mark;
    mark.source = dog_image1->SourceBitmap().Image();
    mark.key = KeyFor(mark.source, dog_image1->Transparent(), dog_image1->SoftKey());
    mark.opacity = AlphaBlend() ? AlphaBlendValue() : 255;
    return mark;
}

void TDOG_Form::LoadMark(const QString& fileName)
{
    // A mark keeps the alpha of a picture that has its own.
    const std::unique_ptr<TBitmap> bitmap = LoadBitmapKeepingAlpha(fileName);
    SetMarkBitmap(*bitmap);
    BringToFront();
}

// The source keeps the picture at full size, and only the shown copy is shrunk. The bitmap
// argument itself is resized in place.
void TDOG_Form::SetMarkBitmap(TBitmap& bitmap)
{
    dog_image1->SourceBitmap().Assign(bitmap);
    const int shownWidth = dog_image1->Picture().Width();
    const int shownHeight = dog_image1->Picture().Height();
    // Shrinks when either side exceeds the shown one. With 500 by 200 shown, the limit passed is
    // 500, so a 400 by 300 picture is scaled while a 300 by 150 one is not.
    if (bitmap.Width() > shownWidth || bitmap.Height() > shownHeight) {
        // A larger picture takes the longer side of the mark now shown.
        TRect fitted;
        ScaledBitmapRect(bitmap, TScaleMode::LongerSide, std::max(shownWidth, shownHeight), fitted);
        // Pictures with alpha are resampled by HalftoneKeepingAlpha so their transparency survives
        // the resize.
        if (bitmap.HasAlphaChannel())
            bitmap.SetImageKeepingAlpha(HalftoneKeepingAlpha(bitmap.Image(), fitted.Width(), fitted.Height()));
        else
            ResizeGraphicToRect(bitmap, fitted, TResampleFilter::Halftone);
    }
    dog_image1->Picture().SetGraphic(&bitmap);
    dog_image1->update();
    // A zero step, as also used after a colour depth change.
    dog_image1->ZoomBy(0);
}

// Does nothing while hidden, so loading a mark never raises a window that is not shown.
void TDOG_Form::BringToFront()
{
    if (!isVisible())
        return;
    raise();
    activateWindow();
}

// Steps of ten with bounds checked before the step. From 180, raising stops at 250 (250 is not
// below 245), and lowering stops at 20.
void TDOG_Form::StepBlend(int direction)
{
    if (direction > 0) {
        if (AlphaBlendValue() < 245)
            SetAlphaBlendValue(AlphaBlendValue() + 10);
    } else if (AlphaBlendValue() > 20) {
        SetAlphaBlendValue(AlphaBlendValue() - 10);
    }
}

// Growing is unbounded; shrinking stops once the control is 64 pixels wide or less.
void TDOG_Form::StepZoom(int direction)
{
    if (direction > 0)
        dog_image1->ZoomBy(10);
    else if (dog_image1->width() > kSmallestShrinkableWidth)
        dog_image1->ZoomBy(-10);
}

void TDOG_Form::TntPopupMenu1Popup()
{
    // Reload is offered only while a default file exists, and Paste only while the clipboard holds
    // a picture.
    Resetdefault1->setEnabled(!DefaultMarkFile().isEmpty());
    Alphablend1->setChecked(AlphaBlend());
    Pasteimage1->setEnabled(ClipboardHasPicture());
}

void TDOG_Form::Reducedepth1Click()
{
    // A checked item shows the mark at 8-bit depth; unchecked goes back to the device depth.
    dog_image1->SetColor_Depth(Reducedepth1->isChecked() ? pf8bit : pfDevice);
    dog_image1->ZoomBy(0);
    dog_image1->repaint();
}

void TDOG_Form::ransparent1Click() { dog_image1->SetTransparent(ransparent1->isChecked()); }

void TDOG_Form::Softkey1Click() { dog_image1->SetSoftKey(Softkey1->isChecked()); }

void TDOG_Form::Alphablend1Click() { SetAlphaBlend(Alphablend1->isChecked()); }

void TDOG_Form::Loadimage1Click()
{
    // Made once and reused; each opening starts in the program folder with the first filter
    // selected.
    if (!OPD1)
        OPD1 = new TTntOpenPictureDialog(this);
    OPD1->setDirectory(ProgramFolder());
    const QStringList filters = FilterFromPairs(WritableFormatsFilter(u" "));
    OPD1->setNameFilters(filters);
    OPD1->selectNameFilter(filters.value(0));
    if (OPD1->exec() != QDialog::Accepted)
        return;
    const QString name = OPD1->selectedFiles().value(0);
    // A cancelled dialog, an empty selection or a file whose type is not registered ends the
    // command silently.
    if (name.isEmpty() || !IsRegisteredGraphicFile(name))
        return;
    LoadMark(name);
}

void TDOG_Form::Pasteimage1Click()
{
    const std::unique_ptr<TBitmap> bitmap = PictureFromClipboard(TClipboardAlpha::Keep);
    // A null bitmap, as when the clipboard holds no picture, leaves the mark unchanged.
    if (!bitmap)
        return;
    SetMarkBitmap(*bitmap);
    BringToFront();
}

void TDOG_Form::SAve1Click()
{
    const QString name = DefaultMarkSaveName();
    const QString folder = QFileInfo(name).absolutePath();
    // Creates the folder path first and throws EFOpenError when that fails. The PNG saved is the
    // shown picture, which may be the shrunken copy.
    if (!QDir().mkpath(folder))
        throw EFOpenError(QStringLiteral("Cannot create folder \"%1\"").arg(folder));
    SaveAsPng(dog_image1->Picture().Bitmap(), name);
}

void TDOG_Form::Resetdefault1Click() { FormCreate(); }

void TDOG_Form::Close1Click() { close(); }

void TDOG_Form::Switch1Click()
{
    // With no main window set, the command does nothing.
    if (!mainWindow_)
        return;
    mainWindow_->raise();
    mainWindow_->activateWindow();
}

void TDOG_Form::setVisible(bool visible)
{
    // The first showing is centred over the main window; later showings
    // leave the window where it was.
    if (visible && !shownOnce_ && mainWindow_) {
        shownOnce_ = true;
        const QRect main = mainWindow_->frameGeometry();
        move(main.left() + (main.width() - width()) / 2, main.top() + (main.height() - height()) / 2);
    }
    TLayeredForm::setVisible(visible);
    if (visible)
        TellWhenNotComposited();
}

void TDOG_Form::TellWhenNotComposited()
{
    // The flag is set before the notice, so the notice appears once per form however often the
    // window is shown.
    if (toldNotComposited_ || DesktopCompositing() != TDesktopCompositing::NotComposited)
        return;
    toldNotComposited_ = true;
    messages_.ShowNotice(kNotComposited);
}

// Order matters: arrow moves first, then forwarded keys, then the base class for everything else,
// including the menu shortcuts.
void TDOG_Form::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    if (const QPoint step = ArrowStep(key, modifiers); !step.isNull()) {
        move(pos() + step);
        event->accept();
        return;
    }
    // Forwards only when a receiver is set; otherwise the key goes to the base class. Key and
    // modifiers are captured by value for the dispatched call.
    if (PassesToMainWindow(key, modifiers) && OnMainWindowKey) {
        event->accept();
        dispatch_.Run([this, key, modifiers] { OnMainWindowKey(key, modifiers); });
        return;
    }
    TLayeredForm::keyPressEvent(event);
}

void TDOG_Form::contextMenuEvent(QContextMenuEvent* event)
{
    // Pops the menu at the global cursor position the event carries; TntPopupMenu1Popup refreshes
    // it through aboutToShow.
    TntPopupMenu1->popup(event->globalPos());
    event->accept();
}
