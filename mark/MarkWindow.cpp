/*
 * Runs the mark's own window: frameless, kept on top, holding one TMarkImage and a command menu
 * whose items all run through dispatch_. The constructor sets the translucent black-keyed look,
 * loads the built-in mark and then the stored default one. Each handler changes the TMarkImage or
 * the window's own state (degrees_, tiling_, textMark_), then calls FireMarkChanged so listeners
 * can read MarkForComposing, which packs those settings for burning the mark into a picture. Keys,
 * wheel turns and the showing of dialogs anywhere in the application are also handled here, each
 * passing on what it does not use.
 */
#include "MarkWindow.h"

#include "MarkImage.h"
#include "MarkTurning.h"
#include "TextMarkDialog.h"
#include "TilingDialog.h"
#include "compose/TextMarkSource.h"
#include "PictureDialog.h"
#include "gui/ClipboardPicture.h"
#include "gui/CommandMenu.h"
#include "gui/DialogFilter.h"
#include "picture/formats/FormatTable.h"
#include "picture/formats/PngImage.h"
#include "gui/DesktopCompositing.h"
#include "gui/MessageService.h"
#include "gui/UserSettings.h"
#include "picture/io/loading.h"
#include "picture/io/loading_alpha.h"
#include "picture/io/saving.h"
#include "picture/model/Error.h"
#include "picture/raster/AlphaPixels.h"
#include "picture/raster/raster.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QInputDialog>
#include <QWheelEvent>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QWindow>
#include <array>

namespace {
// The window's opacity at start, out of 255; StepBlend moves it from here in steps of 10.
constexpr int kDesignAlpha = 180;
const QString kMarkFolderKey = QStringLiteral("mark/folder");
const QString kShownSizeKey = QStringLiteral("mark/defaultShownSize");
// StepZoom shrinks only while the shown width is above this: a mark 70 wide may still shrink once,
// one 64 wide no more.
constexpr int kSmallestShrinkableWidth = 64;

const QString kNotComposited = QStringLiteral(
    "This desktop runs no compositing manager, so the mark shows opaque, and \"Apply mark to image\" burns it "
    "in opaque. \"Apply mark at full size\" applies it translucent. \"Mark inside the view\" in the main "
    "window's menu shows the mark translucent without a compositing manager.");

// A key and the exact modifiers it must come with to be passed on.
struct PassedKey {
    int key;
    Qt::KeyboardModifiers modifiers;
};
// Keys the mark window hands to the main window rather than handling itself; matched exactly, so S
// and Ctrl+S pass but Shift+S does not.
constexpr std::array kPassedKeys{
    PassedKey{Qt::Key_A, Qt::NoModifier},        PassedKey{Qt::Key_A, Qt::ShiftModifier},
    PassedKey{Qt::Key_S, Qt::NoModifier},        PassedKey{Qt::Key_S, Qt::ControlModifier},
    PassedKey{Qt::Key_Z, Qt::ControlModifier},   PassedKey{Qt::Key_PageUp, Qt::NoModifier},
    PassedKey{Qt::Key_PageDown, Qt::NoModifier}, PassedKey{Qt::Key_Home, Qt::NoModifier},
    PassedKey{Qt::Key_End, Qt::NoModifier},
    PassedKey{Qt::Key_F1, Qt::NoModifier},
};
} // namespace

// A linear search comparing modifiers for equality, so Ctrl+Shift+S matches no entry even though
// Ctrl+S does.
bool PassesToMainWindow(int key, Qt::KeyboardModifiers modifiers)
{
    // The keypad flag says where a key sits, not what it means.
    modifiers &= ~Qt::KeypadModifier;
    for (const PassedKey& passed : kPassedKeys)
        if (passed.key == key && passed.modifiers == modifiers)
            return true;
    return false;
}

// The built-in mark is loaded before the default file, so a default mark larger than it is fitted
// by SetMarkBitmap to the longer side of the built-in mark now shown, before LoadDefaultMark
// restores the stored size.
TMarkWindow::TMarkWindow(IMessageService& messages, TMarkFolders folders)
    : TLayeredWindow(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), messages_(messages),
      dispatch_(messages), folders_(std::move(folders))
{
    // The design: black, translucent at 180 of 255, black keyed out.
    setObjectName(QStringLiteral("MarkWindow"));
    setWindowTitle(QStringLiteral("Tarvik"));
    SetColor(clBlack);
    SetAlphaBlendValue(kDesignAlpha);
    SetAlphaBlend(true);
    SetTransparentColorValue(clBlack);
    SetTransparentColor(true);
    resize(500, 200);

    // Starts at the window's 500 x 200; AutoSize then lets it take its picture's size.
    MarkImage = new TMarkImage(*this, messages_);
    MarkImage->setGeometry(0, 0, 500, 200);
    MarkImage->SetAutoSize(true);
    dispatch_.Run([this] { LoadBuiltInMark(); });
    MarkImage->SetTransparent(true);
    MarkImage->SetMoveable(true);
    // Every picture change of the control reaches the window's listeners.
    MarkImage->OnPicChange = [this](TMarkImage&) { FireMarkChanged(); };

    BuildMenu();
    // Installed on the whole application so that eventFilter sees dialogs of every window, not
    // only this one's.
    qApp->installEventFilter(this);
    dispatch_.Run([this] { LoadDefaultMark(); });
}

TMarkWindow::~TMarkWindow() = default;

// Throws EPictureError when the resource cannot be opened; the mark is made 32-bit before it
// becomes the picture.
void TMarkWindow::LoadBuiltInMark()
{
    QFile resource(QStringLiteral(":/mark.png"));
    if (!resource.open(QIODevice::ReadOnly))
        throw EPictureError(QStringLiteral("The built-in mark resource is missing"));
    TPNGObject png;
    png.LoadFromStream(resource);
    const std::unique_ptr<TBitmap> mark = GraphicToBitmap(&png, true);
    mark->SetPixelFormat(pf32bit);
    MarkImage->Picture().SetGraphic(mark.get());
}

// The member handler is wrapped in a lambda bound to this, so every item is built the same way
// through AddCommandItem and dispatch_.
QAction* TMarkWindow::AddItem(const QString& caption, const QKeySequence& shortcut, bool shown,
                              void (TMarkWindow::*handler)())
{
    return AddCommandItem(*this, *CommandMenu, dispatch_, caption, shortcut, shown,
                          [this, handler] { (this->*handler)(); });
}

void TMarkWindow::BuildMenu()
{
    CommandMenu = new QMenu(this);
    CommandMenu->setObjectName(QStringLiteral("CommandMenu"));
    // Enabled and checked states are refreshed each time the menu is about to open, not when their
    // causes change.
    connect(CommandMenu, &QMenu::aboutToShow, this, [this] { dispatch_.Run([this] { PrepareMenu(); }); });

    ReducedDepthItem = AddItem(QStringLiteral("Reduced colour depth"), {}, true, &TMarkWindow::ToggleReducedDepth);
    ReducedDepthItem->setCheckable(true);
    TransparencyItem = AddItem(QStringLiteral("Transparency"), {}, true, &TMarkWindow::ToggleTransparency);
    TransparencyItem->setCheckable(true);
    TransparencyItem->setChecked(true);
    SoftKeyItem = AddItem(QStringLiteral("Soft key"), {}, true, &TMarkWindow::ToggleSoftKey);
    SoftKeyItem->setCheckable(true);
    AlphaBlendItem = AddItem(QStringLiteral("AlphaBlend"), {}, true, &TMarkWindow::ToggleAlphaBlend);
    AlphaBlendItem->setCheckable(true);
    AlphaBlendItem->setChecked(true);
    LoadImageItem = AddItem(QStringLiteral("Load image"), {}, true, &TMarkWindow::LoadImage);
    PasteImageItem = AddItem(QStringLiteral("Paste image"), {}, true, &TMarkWindow::PasteImage);
    TextMarkItem = AddItem(QStringLiteral("Text mark..."), {}, true, &TMarkWindow::TextMark);
    CommandMenu->addSeparator();
    // TriggerTurningKey finds these three items by these shortcuts, so changing a key here changes
    // it there too.
    TurnLeftItem = AddItem(QStringLiteral("Turn left 5°"), QKeySequence(Qt::ALT | Qt::Key_Comma), true,
                           &TMarkWindow::TurnLeft);
    TurnRightItem = AddItem(QStringLiteral("Turn right 5°"), QKeySequence(Qt::ALT | Qt::Key_Period), true,
                            &TMarkWindow::TurnRight);
    StraightenItem = AddItem(QStringLiteral("Straighten"), QKeySequence(Qt::ALT | Qt::Key_Home), true,
                             &TMarkWindow::Straighten);
    AngleItem = AddItem(QStringLiteral("Angle..."), {}, true, &TMarkWindow::Angle);
    TileItem = AddItem(QStringLiteral("Tile the mark"), {}, true, &TMarkWindow::ToggleTileTheMark);
    TileItem->setCheckable(true);
    TilingItem = AddItem(QStringLiteral("Tiling..."), {}, true, &TMarkWindow::TilingSettings);
    DefaultsSeparator = CommandMenu->addSeparator();
    SaveAsDefaultItem = AddItem(QStringLiteral("Save as default"), {}, true, &TMarkWindow::SaveAsDefault);
    ReloadDefaultItem = AddItem(QStringLiteral("Reload default"), {}, true, &TMarkWindow::ReloadDefault);
    CloseItem = AddItem(QStringLiteral("Close"), QKeySequence(Qt::Key_Escape), true, &TMarkWindow::CloseMark);
    // The keys a user needs most show in the menu with their keys: "ZoomOut"
    // (Alt+Down) shrinks the mark and "ZoomIN" (Alt+Up) grows it, as the
    // captions say.
    ShrinkItem = AddItem(QStringLiteral("ZoomOut"), QKeySequence(Qt::ALT | Qt::Key_Down), true, &TMarkWindow::ShrinkMark);
    GrowItem = AddItem(QStringLiteral("ZoomIN"), QKeySequence(Qt::ALT | Qt::Key_Up), true, &TMarkWindow::GrowMark);
    MoreOpaqueItem =
        AddItem(QStringLiteral("BlendOut"), QKeySequence(Qt::ALT | Qt::Key_Right), true, &TMarkWindow::MakeMoreOpaque);
    LessOpaqueItem =
        AddItem(QStringLiteral("BlendIn"), QKeySequence(Qt::ALT | Qt::Key_Left), true, &TMarkWindow::MakeLessOpaque);
    SwitchItem =
        AddItem(QStringLiteral("Switch"), QKeySequence(Qt::Key_Backspace), false, &TMarkWindow::SwitchToMainWindow);
    // What the items with terse captions do, in words, for the Keys window.
    ShrinkItem->setStatusTip(QStringLiteral("shrink the mark"));
    GrowItem->setStatusTip(QStringLiteral("grow the mark"));
    MoreOpaqueItem->setStatusTip(QStringLiteral("make the mark more opaque"));
    LessOpaqueItem->setStatusTip(QStringLiteral("make the mark more transparent"));
    SwitchItem->setStatusTip(QStringLiteral("back to the main window"));
    TurnLeftItem->setStatusTip(QStringLiteral("turn the mark anticlockwise"));
    TurnRightItem->setStatusTip(QStringLiteral("turn the mark clockwise"));
    StraightenItem->setStatusTip(QStringLiteral("the mark upright again"));
}

// The first candidate that exists as a file; an empty string when none does, which disables
// "Reload default" in PrepareMenu and makes LoadDefaultMark do nothing.
QString TMarkWindow::DefaultMarkFile() const
{
    for (const QString& name : DefaultMarkCandidates(folders_, FolderWritable(folders_.program)))
        if (QFileInfo(name).isFile())
            return name;
    return {};
}

// Both this and DefaultMarkFile depend on whether the program folder is writable, so the file
// saved to may be another than the one found.
QString TMarkWindow::DefaultMarkSaveName() const
{
    return DefaultMarkTarget(folders_, FolderWritable(folders_.program));
}

void TMarkWindow::LoadDefaultMark()
{
    const QString name = DefaultMarkFile();
    if (name.isEmpty())
        return;
    LoadMark(name);
    // Shown at the size it was shown at when it was stored.
    const QSize shown = UserSetting(kShownSizeKey).toSize();
    const int current = std::max(MarkImage->Picture().Width(), MarkImage->Picture().Height());
    if (shown.isValid() && !shown.isEmpty() && current > 0)
        MarkImage->ZoomBy(std::max(shown.width(), shown.height()) - current);
}

// The drawn box in screen coordinates: its corner mapped to global, its size kept.
QRect TMarkWindow::MarkScreenRect() const
{
    const QRect drawn = MarkImage->DrawnRect();
    return {MarkImage->mapToGlobal(drawn.topLeft()), drawn.size()};
}

TMarkSettings TMarkWindow::MarkForComposing() const
{
    TMarkSettings mark;
    mark.source = SourceAtDepth(MarkImage->SourceBitmap(), MarkImage->ColorDepth());
    // The key is the one the window shows with, taken from the shown copy:
    // a key colour taken from the source could differ (a thin frame that
    // the shown copy halves away), and then what is burnt in would differ
    // from what was seen.
    const auto* shown = dynamic_cast<const TBitmap*>(MarkImage->Picture().Graphic());
    mark.key = KeyFor(shown && !shown->Empty() ? shown->Image() : mark.source, MarkImage->Transparent(),
                      MarkImage->SoftKey());
    // With blending off the mark is burnt in fully opaque.
    mark.opacity = AlphaBlend() ? AlphaBlendValue() : 255;
    mark.degrees = degrees_;
    mark.tiling = tiling_;
    if (!textMark_.text.isEmpty()) {
        // Drawn as outlines at the size it is laid at; its own alpha, no key.
        mark.text = textMark_;
        mark.key = {};
    }
    return mark;
}

// SetMarkBitmap clears markFile_, so the name is only recorded after it.
void TMarkWindow::LoadMark(const QString& fileName)
{
    // A mark keeps the alpha of a picture that has its own.
    const std::unique_ptr<TBitmap> bitmap = LoadBitmapKeepingAlpha(fileName);
    SetMarkBitmap(*bitmap);
    markFile_ = QFileInfo(fileName).absoluteFilePath();
    BringToFront();
}

void TMarkWindow::ShowMarkAt(const QRect& onScreen)
{
    MarkImage->ShowAtSize(onScreen.width(), onScreen.height());
    // The window moves by the gap between the wanted corner and where the drawn box now lies,
    // which need not be the window's corner when the mark is turned.
    move(pos() + (onScreen.topLeft() - MarkScreenRect().topLeft()));
}

// Changes bitmap in place. The source takes the picture at full resolution before any shrinking,
// so later zooms resample from it; only the shown copy is fitted. A new 800 x 600 picture over a
// mark shown 200 x 100 shows at 200 x 150.
void TMarkWindow::SetMarkBitmap(TBitmap& bitmap)
{
    // Any text look is dropped first; SetTextMark puts its own back after this returns.
    textMark_ = {};
    MarkImage->SetLook({}, degrees_);
    markFile_.clear();
    MarkImage->SourceBitmap().Assign(bitmap);
    const int shownWidth = MarkImage->Picture().Width();
    const int shownHeight = MarkImage->Picture().Height();
    if (bitmap.Width() > shownWidth || bitmap.Height() > shownHeight) {
        // A larger picture takes the longer side of the mark now shown.
        TRect fitted;
        ScaledBitmapRect(bitmap, TScaleMode::LongerSide, std::max(shownWidth, shownHeight), fitted);
        if (bitmap.HasAlphaChannel())
            bitmap.SetImageKeepingAlpha(HalftoneKeepingAlpha(bitmap.Image(), fitted.Width(), fitted.Height()));
        else
            ResizeGraphicToRect(bitmap, fitted, TResampleFilter::Halftone);
    }
    MarkImage->Picture().SetGraphic(&bitmap);
    MarkImage->update();
    // A zoom of 0 rederives the shown copy from the source at the current colour depth.
    MarkImage->ZoomBy(0);
}

// Does nothing while hidden, so loading a mark never shows the window.
void TMarkWindow::BringToFront()
{
    if (!isVisible())
        return;
    raise();
    activateWindow();
}

// Always turns blending on; the opacity is clamped, so 300 gives 255 and -5 gives 0.
void TMarkWindow::SetLooks(bool keyed, bool softKey, int opacity)
{
    TransparencyItem->setChecked(keyed);
    MarkImage->SetTransparent(keyed);
    SoftKeyItem->setChecked(softKey);
    MarkImage->SetSoftKey(softKey);
    AlphaBlendItem->setChecked(true);
    SetAlphaBlend(true);
    SetAlphaBlendValue(std::clamp(opacity, 0, 255));
    FireMarkChanged();
}

// Up only below 245 and down only above 20, so 244 goes to 254 and 21 to 11, and from there
// nothing changes; listeners are told either way.
void TMarkWindow::StepBlend(int direction)
{
    if (direction > 0) {
        if (AlphaBlendValue() < 245)
            SetAlphaBlendValue(AlphaBlendValue() + 10);
    } else if (AlphaBlendValue() > 20) {
        SetAlphaBlendValue(AlphaBlendValue() - 10);
    }
    FireMarkChanged();
}

void TMarkWindow::StepZoom(int direction)
{
    if (direction > 0)
        MarkImage->ZoomBy(10);
    else if (MarkImage->Picture().Width() > kSmallestShrinkableWidth)
        MarkImage->ZoomBy(-10);
}

// Normalised first, so 190 becomes -170; an unchanged angle returns without moving or telling
// anyone.
void TMarkWindow::SetDegrees(double degrees)
{
    degrees = TurnedBy(degrees, 0);
    if (degrees == degrees_)
        return;
    // The mark's box keeps its size: where its corner stays, its centre stays.
    const QPoint corner = MarkScreenRect().topLeft();
    degrees_ = degrees;
    MarkImage->SetLook(textMark_, degrees_);
    move(pos() + (corner - MarkScreenRect().topLeft()));
    FireMarkChanged();
}

// One step is kTurnStep degrees: -1 step from 0 gives -5, 37 steps from 0 give -175.
void TMarkWindow::TurnBy(int steps) { SetDegrees(TurnedBy(degrees_, steps * kTurnStep)); }

// The item's check follows the tiling even when nothing else changes, so it is right after a
// cancelled dialog.
void TMarkWindow::SetTiling(const TTiling& tiling)
{
    TileItem->setChecked(tiling.shown);
    if (tiling == tiling_)
        return;
    tiling_ = tiling;
    FireMarkChanged();
}

bool TMarkWindow::TriggerTurningKey(int key, Qt::KeyboardModifiers modifiers)
{
    // The keypad flag is dropped so a keypad key matches the same shortcut as its main-keyboard
    // twin.
    const QKeySequence pressed(QKeyCombination(modifiers & ~Qt::KeypadModifier, static_cast<Qt::Key>(key)));
    for (QAction* item : {TurnLeftItem, TurnRightItem, StraightenItem})
        if (item->shortcut() == pressed) {
            item->trigger(); // through the dispatch, as the window's own key
            return true;
        }
    return false;
}

void TMarkWindow::Angle()
{
    QInputDialog dialog(this);
    dialog.setObjectName(QStringLiteral("AngleDialog"));
    dialog.setWindowTitle(QStringLiteral("Angle"));
    dialog.setLabelText(QStringLiteral("The mark turned clockwise by, in degrees:"));
    dialog.setInputMode(QInputDialog::DoubleInput);
    dialog.setDoubleRange(-180, 180);
    dialog.setDoubleDecimals(1);
    dialog.setDoubleValue(degrees_);
    // Each change of the value turns the mark at once; the final SetDegrees either keeps the
    // accepted value or restores the angle from before the dialog.
    const double before = degrees_;
    // The mark turns as the value changes; Cancel turns it back.
    connect(&dialog, &QInputDialog::doubleValueChanged, this,
            [this](double degrees) { dispatch_.Run([this, degrees] { SetDegrees(degrees); }); });
    SetDegrees(dialog.exec() == QDialog::Accepted ? dialog.doubleValue() : before);
}

void TMarkWindow::ToggleTileTheMark()
{
    // A copy, so every other tiling field stays as it was.
    TTiling tiling = tiling_;
    tiling.shown = TileItem->isChecked();
    SetTiling(tiling);
}

void TMarkWindow::TilingSettings()
{
    TTilingDialog dialog(this, tiling_);
    const TTiling before = tiling_;
    // The pattern shows as the fields change; Cancel puts back what was.
    dialog.OnChanged = [this](const TTiling& tiling) { dispatch_.Run([this, tiling] { SetTiling(tiling); }); };
    SetTiling(dialog.exec() == QDialog::Accepted ? dialog.Tiling() : before);
}

void TMarkWindow::PrepareMenu()
{
    ReloadDefaultItem->setEnabled(!DefaultMarkFile().isEmpty());
    AlphaBlendItem->setChecked(AlphaBlend());
    PasteImageItem->setEnabled(ClipboardHasPicture());
}

void TMarkWindow::ToggleReducedDepth()
{
    // ZoomBy(0) rederives the shown copy at the new depth, and repaint draws it before the change
    // is announced.
    MarkImage->SetColorDepth(ReducedDepthItem->isChecked() ? pf8bit : pfDevice);
    MarkImage->ZoomBy(0);
    MarkImage->repaint();
    FireMarkChanged();
}

void TMarkWindow::ToggleTransparency()
{
    MarkImage->SetTransparent(TransparencyItem->isChecked());
    FireMarkChanged();
}

void TMarkWindow::ToggleSoftKey()
{
    MarkImage->SetSoftKey(SoftKeyItem->isChecked());
    FireMarkChanged();
}

void TMarkWindow::ToggleAlphaBlend()
{
    SetAlphaBlend(AlphaBlendItem->isChecked());
    FireMarkChanged();
}

// The dialog is made once and reused; the folder is remembered only after a mark loads, and a
// chosen name that is not a registered picture type is ignored.
void TMarkWindow::LoadImage()
{
    if (!OpenDialog)
        OpenDialog = new TOpenPictureDialog(this);
    // Where the last mark came from, else the user's pictures; every kind
    // of picture the program reads.
    OpenDialog->setDirectory(RememberedFolder(kMarkFolderKey));
    const QStringList filters = FilterFromPairs(ReadableFormatsFilter());
    OpenDialog->setNameFilters(filters);
    OpenDialog->selectNameFilter(filters.value(0));
    if (OpenDialog->exec() != QDialog::Accepted)
        return;
    const QString name = OpenDialog->selectedFiles().value(0);
    if (name.isEmpty() || !IsRegisteredGraphicFile(name))
        return;
    LoadMark(name);
    SetUserSetting(kMarkFolderKey, QFileInfo(name).absolutePath());
}

void TMarkWindow::PasteImage()
{
    // Null when the clipboard holds no picture, and then nothing changes.
    const std::unique_ptr<TBitmap> bitmap = PictureFromClipboard(TClipboardAlpha::Keep);
    if (!bitmap)
        return;
    SetMarkBitmap(*bitmap);
    BringToFront();
}

void TMarkWindow::TextMark()
{
    TTextMarkDialog dialog(this);
    if (!textMark_.text.isEmpty())
        dialog.SetText(textMark_);
    if (dialog.exec() != QDialog::Accepted)
        return;
    SetTextMark(dialog.Text());
}

void TMarkWindow::SetTextMark(const TTextMark& text)
{
    // A text of only whitespace, or one that draws to nothing, leaves the mark as it was.
    const QImage drawn = TextPicture(text, kTextSourceLineHeight);
    if (text.text.trimmed().isEmpty() || drawn.isNull())
        return;
    TBitmap bitmap;
    bitmap.SetImageKeepingAlpha(drawn);
    SetMarkBitmap(bitmap);
    // Set after SetMarkBitmap, which clears textMark_ and the look.
    textMark_ = text;
    MarkImage->SetLook(textMark_, degrees_);
    BringToFront();
    FireMarkChanged();
}

void TMarkWindow::SaveAsDefault()
{
    const QString name = DefaultMarkSaveName();
    const QString folder = QFileInfo(name).absolutePath();
    // Throws EFOpenError when the folder cannot be made, before anything is written.
    if (!QDir().mkpath(folder))
        throw EFOpenError(QStringLiteral("Cannot create folder \"%1\"").arg(folder));
    // The mark's own picture at its own resolution, so that a later full-size
    // apply never enlarges a copy of the size it happened to be shown at; the
    // shown size is kept apart.
    SaveAsPng(MarkImage->SourceBitmap(), name);
    // The size shown now, read back by LoadDefaultMark to zoom the reloaded mark to it.
    SetUserSetting(kShownSizeKey, QSize(MarkImage->Picture().Width(), MarkImage->Picture().Height()));
}

void TMarkWindow::ReloadDefault() { LoadDefaultMark(); }

void TMarkWindow::CloseMark()
{
    // The window closes before OnMarkClosed is told.
    close();
    if (OnMarkClosed)
        OnMarkClosed();
}

void TMarkWindow::PopUpMenuOver(QWidget& window, QPoint globalPos)
{
    // Making the menu's native window now gives it a handle, so a transient parent can be set
    // before it pops up.
    CommandMenu->winId(); // the menu's own window, made now to be given its parent
    if (QWindow* menu = CommandMenu->windowHandle())
        menu->setTransientParent(window.window()->windowHandle());
    CommandMenu->popup(globalPos);
}

void TMarkWindow::SwitchToMainWindow()
{
    if (!mainWindow_)
        return;
    mainWindow_->raise();
    mainWindow_->activateWindow();
}

void TMarkWindow::setVisible(bool visible)
{
    // The first showing is centred over the main window; later showings
    // leave the window where it was.
    if (visible && !shownOnce_ && mainWindow_) {
        shownOnce_ = true;
        const QRect main = mainWindow_->frameGeometry();
        move(main.left() + (main.width() - width()) / 2, main.top() + (main.height() - height()) / 2);
    }
    TLayeredWindow::setVisible(visible);
    // Listeners hear of every showing and hiding, as they do of every move.
    if (OnMarkMoved)
        OnMarkMoved();
    if (visible)
        TellWhenNotComposited();
}

void TMarkWindow::moveEvent(QMoveEvent* event)
{
    TLayeredWindow::moveEvent(event);
    if (OnMarkMoved)
        OnMarkMoved();
}

void TMarkWindow::TellWhenNotComposited()
{
    // The notice about compositing is given at most once per window.
    if (toldNotComposited_ || DesktopCompositing() != TDesktopCompositing::NotComposited)
        return;
    toldNotComposited_ = true;
    messages_.ShowNotice(kNotComposited);
}

void TMarkWindow::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    // Arrow keys move the window before any other use of the key.
    if (const QPoint step = ArrowStep(key, modifiers); !step.isNull()) {
        move(pos() + step);
        event->accept();
        return;
    }
    // A passed key is taken only when a listener is set; otherwise it goes on to the base class.
    if (PassesToMainWindow(key, modifiers) && OnMainWindowKey) {
        event->accept();
        dispatch_.Run([this, key, modifiers] { OnMainWindowKey(key, modifiers); });
        return;
    }
    TLayeredWindow::keyPressEvent(event);
}

void TMarkWindow::wheelEvent(QWheelEvent* event)
{
    // Some platforms turn a wheel held with Alt sideways.
    const QPoint turn = event->angleDelta();
    // A negative delta turns clockwise: -240 gives two steps, +10 degrees.
    const int delta = turn.y() != 0 ? turn.y() : turn.x();
    const Qt::KeyboardModifiers turning = Qt::AltModifier | Qt::ShiftModifier;
    // Only a wheel held with both Alt and Shift turns the mark; every other wheel is ignored so it
    // reaches other handlers.
    if ((event->modifiers() & turning) != turning || delta == 0) {
        event->ignore();
        return;
    }
    event->accept();
    dispatch_.Run([this, delta] { TurnBy(WheelTurnSteps(delta)); });
}

void TMarkWindow::contextMenuEvent(QContextMenuEvent* event)
{
    CommandMenu->popup(event->globalPos());
    event->accept();
}

bool TMarkWindow::eventFilter(QObject* watched, QEvent* event)
{
    // On each dialog showing or hiding, the window checks afresh whether any modal dialog is
    // visible.
    if ((event->type() == QEvent::Show || event->type() == QEvent::Hide) && qobject_cast<QDialog*>(watched)) {
        bool anyShown = false;
        for (QWidget* window : QApplication::topLevelWidgets())
            anyShown = anyShown || (qobject_cast<QDialog*>(window) && window->isVisible() &&
                                    (window->isModal() || window->windowModality() != Qt::NonModal));
        StepBelowDialogs(anyShown);
    }
    // The event always goes on to the base class; this filter never consumes it.
    return TLayeredWindow::eventFilter(watched, event);
}

void TMarkWindow::StepBelowDialogs(bool below)
{
    // Acts only on a change, so repeated dialog events do not keep lowering the window.
    if (below == belowDialogs_)
        return;
    belowDialogs_ = below;
    QWindow* handle = windowHandle();
    if (!handle)
        return;
    // While a modal dialog shows, the window drops its stay-on-top flag and lowers itself so the
    // dialog is not hidden behind it.
    handle->setFlag(Qt::WindowStaysOnTopHint, !below);
    if (below)
        handle->lower();
}
