/*
 * Builds the main window and wires its events to the commands. The constructor lays out the view
 * over the status line and routes the view's mouse, wheel and double-click callbacks through the
 * command dispatch, each of them except the mouse-up only while the window is not busy. It then
 * builds the command menu and starts up with the default picture. ApplyEnablingRules sets which
 * items are enabled, both as the menu opens and on every ShortcutOverride, so a key obeys the same
 * rules as the menu. Key, wheel and context-menu events first give the mark inside the view its
 * arrows, Esc, turning keys and menu, and only then step through files, zoom or open the command
 * menu.
 */
#include "MainWindow.h"

#include "gui/ClipboardPicture.h"

#include "gui/CommandMenu.h"
#include "gui/UserSettings.h"
#include "mark/MarkWindow.h"
#include "picture/formats/GifImage.h"
#include "picture/model/Error.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QScreen>
#include <QStatusBar>
#include <QVBoxLayout>
#include <QWheelEvent>

TMainWindow::TMainWindow(IMessageService& messages) : messages_(messages), dispatch_(messages)
{
    setObjectName(QStringLiteral("MainWindow"));
    setWindowTitle(QStringLiteral("Form1")); // the design caption, replaced at the first size change
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(15);
    setFont(font);
    setAutoFillBackground(true);
    SetColor(clBtnHighlight);

    // The view sizes itself to the picture and centres it. Every callback goes through
    // RunUnlessBusy except the mouse-up, which the dispatch wraps directly without the busy check.
    View = new TZoomer(this);
    View->setObjectName(QStringLiteral("View"));
    View->SetAutoSize(true);
    View->SetCenter(true);
    View->resize(800, 600);
    View->OnDblClick = [this](TZoomer&) { RunUnlessBusy([this] { ToggleProportionalByDoubleClick(); }); };
    View->OnMouseDown = [this](Qt::MouseButton b, Qt::KeyboardModifiers s, int x, int y) {
        RunUnlessBusy([&] { StartPanning(b, s, x, y); });
    };
    View->OnMouseMove = [this](Qt::KeyboardModifiers s, int x, int y) { RunUnlessBusy([&] { Pan(s, x, y); }); };
    View->OnMouseUp =
        dispatch_.Wrap([this](Qt::MouseButton b, Qt::KeyboardModifiers s, int x, int y) { StopPanning(b, s, x, y); });
    View->OnTurnMarkLayer = [this](int angleDelta) { RunUnlessBusy([&] { TurnMarkByWheel(angleDelta); }); };
    // The view asks the window where the floating mark shows, so it can paint around it.
    View->FloatingMarkInView = [this] { return FloatingMarkInView(); };

    StatusBar = new QStatusBar(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    StatusBar->setFixedHeight(25);
    StatusBar->setSizeGripEnabled(false);
    statusText_ = new QLabel(StatusBar);
    statusText_->setObjectName(QStringLiteral("StatusText"));
    StatusBar->addWidget(statusText_, 1);

    // With no margins or spacing the view and status line fill the window. The view's stretch of 1
    // gives it all the extra height.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(View, 1);
    layout->addWidget(StatusBar);

    // The undo store keeps at most four pictures.
    UndoStore.SetMaxImages(4);
    setAcceptDrops(true);
    BuildMenu();
    // 625 is the view's 600 plus the status line's fixed 25.
    resize(800, 625);
    // Start-up runs through the dispatch like a command, including LoadDefaultPicture, which
    // throws when the resource is missing.
    dispatch_.Run([this] { StartUp(); });
}

TMainWindow::~TMainWindow() = default;

// Each item calls a member handler through the shared menu helper. Items made with shown false
// exist only for their keys.
QAction* TMainWindow::AddItem(const QString& caption, const QKeySequence& shortcut, bool shown,
                              void (TMainWindow::*handler)())
{
    return AddCommandItem(*this, *CommandMenu, dispatch_, caption, shortcut, shown, [this, handler] {
        // A command that reaches the window while it is busy is dropped: the
        // keys of the user wait in the queue until the work is done, so only
        // a command sent from inside the work itself could arrive here.
        if (busy_ == TBusyWith::Nothing)
            (this->*handler)();
    });
}

// Busy is checked when the event comes in. Work that arrives while busy_ is anything other than
// Nothing is dropped, not queued.
void TMainWindow::RunUnlessBusy(const std::function<void()>& handler)
{
    if (busy_ == TBusyWith::Nothing)
        dispatch_.Run(handler);
}

void TMainWindow::BuildMenu()
{
    CommandMenu = new QMenu(this);
    CommandMenu->setObjectName(QStringLiteral("CommandMenu"));
    // The rules run just before the menu appears, so its items show the state at that moment.
    connect(CommandMenu, &QMenu::aboutToShow, this, [this] { dispatch_.Run([this] { PrepareMenu(); }); });

    OpenItem = AddItem(QStringLiteral("Open..."), QKeySequence(Qt::CTRL | Qt::Key_O), true, &TMainWindow::Open);
    OpenFolderItem = AddItem(QStringLiteral("Open folder..."), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O), true,
                             &TMainWindow::OpenFolder);
    ZoomInItem = AddItem(QStringLiteral("Inflate"), QKeySequence(Qt::Key_Down), false, &TMainWindow::ZoomIn);
    ZoomOutItem = AddItem(QStringLiteral("Deflate"), QKeySequence(Qt::Key_Up), false, &TMainWindow::ZoomOut);
    RotateRightItem =
        AddItem(QStringLiteral("Rotateright"), QKeySequence(Qt::Key_Right), false, &TMainWindow::RotateRight);
    RotateLeftItem = AddItem(QStringLiteral("RotateLeft"), QKeySequence(Qt::Key_Left), false, &TMainWindow::RotateLeft);
    SwitchItem =
        AddItem(QStringLiteral("Switch"), QKeySequence(Qt::Key_Backspace), false, &TMainWindow::SwitchToMarkWindow);
    // What the hidden items do, in words, for the Keys window.
    ZoomInItem->setStatusTip(QStringLiteral("zoom in by one percentage point"));
    ZoomOutItem->setStatusTip(QStringLiteral("zoom out by one percentage point"));
    RotateRightItem->setStatusTip(QStringLiteral("turn the picture a quarter turn clockwise"));
    RotateLeftItem->setStatusTip(QStringLiteral("turn the picture a quarter turn anticlockwise"));
    SwitchItem->setStatusTip(QStringLiteral("to the mark window; inside the view, the arrow keys to the mark"));
    ResizeImageItem = AddItem(QStringLiteral("Resize image"), QKeySequence(Qt::Key_R), true, &TMainWindow::ResizeImage);
    ApplyMarkToImageItem =
        AddItem(QStringLiteral("Apply mark to image"), QKeySequence(Qt::Key_A), true, &TMainWindow::ApplyMarkToImage);
    ApplyMarkAtFullSizeItem = AddItem(QStringLiteral("Apply mark at full size"), QKeySequence(Qt::SHIFT | Qt::Key_A),
                                      true, &TMainWindow::ApplyMarkAtFullSize);
    ApplyMarkToAllFilesItem =
        AddItem(QStringLiteral("Apply mark to all files"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_A), true,
                &TMainWindow::ApplyMarkToAllFiles);
    ShowOrHideMarkItem =
        AddItem(QStringLiteral("Show/hide mark"), QKeySequence(Qt::Key_M), true, &TMainWindow::ShowOrHideMark);
    // It has no key; its tick is set from markMode_ each time the enabling rules run.
    MarkInsideTheViewItem = AddItem(QStringLiteral("Mark inside the view"), QKeySequence(), true,
                                    &TMainWindow::ToggleMarkInsideTheView);
    MarkInsideTheViewItem->setCheckable(true);
    CaptureWindowItem =
        AddItem(QStringLiteral("Capture window"), QKeySequence(Qt::Key_W), true, &TMainWindow::CaptureWindow);
    ProportionalViewItem = AddItem(QStringLiteral("Proportional view"), QKeySequence(Qt::Key_P), true,
                                   &TMainWindow::ToggleProportionalView);
    CopyImageItem =
        AddItem(QStringLiteral("Copy image"), QKeySequence(Qt::CTRL | Qt::Key_C), true, &TMainWindow::CopyImage);
    PasteNewImageItem = AddItem(QStringLiteral("Paste new image"), QKeySequence(Qt::CTRL | Qt::Key_V), true,
                                &TMainWindow::PasteNewImage);
    ReplaceImageItem = AddItem(QStringLiteral("Replace image"), QKeySequence(), true, &TMainWindow::ReplaceImage);
    ClearImagesItem = AddItem(QStringLiteral("Clear images"), QKeySequence(Qt::Key_X), true, &TMainWindow::ClearImages);
    BackgroundColourItem = AddItem(QStringLiteral("Background colour"), QKeySequence(Qt::Key_B), true,
                                   &TMainWindow::ChooseBackgroundColour);
    UndoItem = AddItem(QStringLiteral("UNDO"), QKeySequence(Qt::CTRL | Qt::Key_Z), true, &TMainWindow::Undo);
    SaveItem = AddItem(QStringLiteral("Save"), QKeySequence(Qt::CTRL | Qt::Key_S), true, &TMainWindow::Save);
    SaveAsItem = AddItem(QStringLiteral("Save As..."), QKeySequence(Qt::Key_S), true, &TMainWindow::SaveAs);
    PublishSettingsItem =
        AddItem(QStringLiteral("Publish settings..."), QKeySequence(), true, &TMainWindow::PublishSettings);
    // The presets submenu is built here, so it sits between "Publish settings..." and "Keep the
    // mark's place".
    BuildPresetsMenu();
    KeepMarksPlaceItem =
        AddItem(QStringLiteral("Keep the mark's place"), QKeySequence(), true, &TMainWindow::ToggleKeepMarksPlace);
    KeepMarksPlaceItem->setCheckable(true);
    // The tick starts from the saved setting, which is on when nothing was saved yet.
    KeepMarksPlaceItem->setChecked(UserSetting(kKeepMarksPlaceSetting, true).toBool());
    KeysItem = AddItem(QStringLiteral("Keys"), QKeySequence(Qt::Key_F1), true, &TMainWindow::ShowKeys);
}

// The colour is kept in color_ for Color() and set as the palette's window colour. The background
// fill enabled in the constructor paints it around the picture.
void TMainWindow::SetColor(TColor color)
{
    color_ = color;
    QPalette pal = palette();
    pal.setColor(QPalette::Window, ToQColor(color));
    setPalette(pal);
}

void TMainWindow::StartUp()
{
    // Qt widgets paint through a back buffer already: double buffering is on.
    LoadDefaultPicture();
    // The list is cleared after the default picture is shown, so the status line starts from an
    // empty list.
    files_.Clear();
    SetStatusLine();
}

void TMainWindow::LoadDefaultPicture()
{
    // The default picture comes from the Qt resource system; without it, start-up throws
    // EPictureError.
    QFile resource(QStringLiteral(":/IMG_1"));
    if (!resource.open(QIODevice::ReadOnly))
        throw EPictureError(QStringLiteral("The default picture resource IMG_1 is missing"));
    TGIFImage gif;
    gif.LoadFromStream(resource);
    View->Picture().SetGraphic(&gif);
    View->SetHint(QStringLiteral("Drop pictures here or press Ctrl+O \u00B7 right-click for all commands"));
}

QString TMainWindow::StatusText() const { return statusText_->text(); }

void TMainWindow::SetStatusLine()
{
    statusText_->setText(files_.StatusText());
    statusText_->setToolTip(files_.StatusText());
}

void TMainWindow::SayWhatHappened(const QString& text)
{
    statusText_->setText(text);
    statusText_->setToolTip(text); // a long path is cut at the window's edge
}

void TMainWindow::UpdateCaption()
{
    // Shown picture 640x480 in an 800x600 view, proportional: "640x480 [800x600] P"; without
    // proportional the caption ends with an empty field.
    setWindowTitle(QStringLiteral("%1x%2 [%3x%4] %5")
                       .arg(View->ViewWidth())
                       .arg(View->ViewHeight())
                       .arg(View->width())
                       .arg(View->height())
                       .arg(View->Proportional() ? QStringLiteral("P") : QString()));
}

void TMainWindow::PrepareMenu() { ApplyEnablingRules(TPictureRead::ThroughTheAccessor); }

// Every picture rule follows ResizeImageItem. "Apply mark to all files" also needs a non-empty
// list and a mark lying over the picture. With a picture but the mark hidden, Save and Copy are
// enabled and all three Apply items are not.
void TMainWindow::ApplyEnablingRules(TPictureRead read)
{
    // The accessor replaces a picture of another kind with an empty bitmap,
    // so such a picture counts as empty either way.
    const auto* held = dynamic_cast<const TBitmap*>(View->Picture().Graphic());
    // Without the accessor, a graphic that is not a TBitmap makes held null, so hasPicture is
    // false.
    const bool hasPicture =
        read == TPictureRead::ThroughTheAccessor ? !View->Picture().Bitmap().Empty() : held && !held->Empty();
    UndoItem->setEnabled(UndoStore.Count() > 0);
    ResizeImageItem->setEnabled(hasPicture);
    SaveAsItem->setEnabled(ResizeImageItem->isEnabled());
    SaveItem->setEnabled(ResizeImageItem->isEnabled());
    CopyImageItem->setEnabled(ResizeImageItem->isEnabled());
    ApplyMarkToImageItem->setEnabled(ResizeImageItem->isEnabled() && MarkShown());
    ApplyMarkAtFullSizeItem->setEnabled(ApplyMarkToImageItem->isEnabled());
    ApplyMarkToAllFilesItem->setEnabled(ApplyMarkAtFullSizeItem->isEnabled() && !files_.Names().isEmpty() &&
                                        MarkOnPicture().has_value());
    PasteNewImageItem->setEnabled(ClipboardHasPicture());
    // Replace needs a picture on the clipboard and a file loaded to replace.
    ReplaceImageItem->setEnabled(PasteNewImageItem->isEnabled() && !CurrentFileName().isEmpty());
    // Where the floating window cannot work, the mark is always inside the view.
    MarkInsideTheViewItem->setEnabled(floatingOffered_);
    MarkInsideTheViewItem->setChecked(markMode_ == TMarkMode::InView);
}

bool TMainWindow::event(QEvent* event)
{
    // Qt offers every key to the window before it looks for a shortcut. The
    // rules run then too, so a shortcut runs its command exactly when the
    // rule says so now, not as the menu was when it last opened. They run
    // without the accessor: a key leaves the start-up emblem in place.
    if (event->type() == QEvent::ShortcutOverride) {
        // The rules run through the dispatch before Qt looks up the shortcut, so the shortcut sees
        // the items as the rules set them now.
        dispatch_.Run([this] { ApplyEnablingRules(TPictureRead::LeavingItAsItIs); });
        // The arrow keys move the mark inside the view while it takes them,
        // in place of turning and zooming the picture: the key comes to
        // keyPressEvent instead of its shortcut.
        const auto* key = static_cast<QKeyEvent*>(event);
        // ArrowStep is null for keys other than the arrows, so any other key goes on to its
        // shortcut as usual.
        if (markMode_ == TMarkMode::InView && !ArrowStep(key->key(), key->modifiers()).isNull() &&
            View->MarkLayerTakesArrowKeys()) {
            event->accept();
            return true;
        }
    }
    return QWidget::event(event);
}

void TMainWindow::resizeEvent(QResizeEvent* event)
{
    // The base handler runs first; the view is then told the picture changed, and the caption
    // follows through the dispatch.
    QWidget::resizeEvent(event);
    // The view is laid out before the window's own resize arrives; place the
    // picture for the new size so the caption shows it.
    View->PictureChanged();
    dispatch_.Run([this] { UpdateCaption(); });
}

void TMainWindow::CentreOnScreen()
{
    // The frame, title bar included, is centred on the screen's available area. With no screen the
    // window stays where it is.
    if (const QScreen* s = screen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(s->availableGeometry().center());
        move(frame.topLeft());
    }
}

void TMainWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Only the first show centres the window; later shows keep the place the user left it.
    if (!shownOnce_) {
        shownOnce_ = true;
        CentreOnScreen();
    }
}

void TMainWindow::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    const Qt::KeyboardModifiers mods = event->modifiers();
    // Mark keys count only while the mark is inside the view, on show, and the window is not busy;
    // otherwise every key goes to file stepping below.
    if (markMode_ == TMarkMode::InView && View->MarkLayer().Shown() && busy_ == TBusyWith::Nothing) {
        // The step comes from the key and modifiers at the view's device pixel ratio; a null step
        // means the key is not a nudge key.
        if (const QPointF step = NudgeInView(key, mods, View->devicePixelRatioF());
            !step.isNull() && View->MarkLayerTakesArrowKeys()) {
            View->MoveMarkLayer(step);
            event->accept();
            return;
        }
        // Esc with no modifiers hides the mark; with a modifier it falls through.
        if (key == Qt::Key_Escape && mods == Qt::NoModifier) {
            View->HideMarkLayer();
            event->accept();
            return;
        }
        // The mark's turning keys turn the mark inside the view too.
        if (markWindow_ && markWindow_->TriggerTurningKey(key, mods)) {
            event->accept();
            return;
        }
    }
    // Any key the mark did not take goes to file stepping, unless the window is busy, and then to
    // the base handler.
    RunUnlessBusy([this, key, mods] { StepThroughFiles(key, mods); });
    QWidget::keyPressEvent(event);
}

void TMainWindow::wheelEvent(QWheelEvent* event)
{
    const Qt::KeyboardModifiers mods = event->modifiers();
    // Only the vertical turn counts. The event is accepted even while busy, so the wheel never
    // passes to a parent.
    const int delta = event->angleDelta().y(); // the vertical wheel's turn
    RunUnlessBusy([this, mods, delta] { ZoomByWheel(mods, delta); });
    event->accept();
}

void TMainWindow::contextMenuEvent(QContextMenuEvent* event)
{
    // On the mark inside the view, the mark's own menu; the picture's elsewhere.
    if (markMode_ == TMarkMode::InView && markWindow_ &&
        View->MarkLayerPartAt(View->mapFrom(this, event->pos())) != TMarkPart::None) {
        // A right click on any part of the mark inside the view, with its position mapped into
        // view coordinates, opens the mark window's menu at the cursor.
        markWindow_->PopUpMenuOver(*this, event->globalPos());
        event->accept();
        return;
    }
    // Anywhere else, the command menu opens at the cursor; its aboutToShow runs the enabling rules
    // first.
    CommandMenu->popup(event->globalPos());
    event->accept();
}
