/*
 * The main picture window: a picture view above a status bar, with one popup menu whose items
 * double as the window's shortcuts. The view's mouse events, keys, the wheel and every menu
 * command run through dispatch_. All of them except the mouse release first check busy_ and are
 * dropped unless it is Nothing. ApplyEnablingRules sets which commands are on, both when the menu
 * opens and before each key is matched to a shortcut. The constructor builds the view, the status
 * bar and the menu, and only then loads the start-up picture.
 */
#include "mark1.h"

#include "gui/ClipboardPicture.h"

#include "gui/CommandMenu.h"
#include "mark/dog.h"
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

TForm1::TForm1(IMessageService& messages) : messages_(messages), dispatch_(messages)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Form1"));
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(15);
    setFont(font);
    // Without auto-fill the palette's Window colour is not painted, and SetColor would show
    // nothing.
    setAutoFillBackground(true);
    SetColor(clBtnHighlight);

    BackImage = new TTNTZoomer(this);
    BackImage->setObjectName(QStringLiteral("BackImage"));
    BackImage->SetAutoSize(true);
    BackImage->SetCenter(true);
    BackImage->resize(800, 600);
    // Each of these view events is dropped while busy_ is not Nothing; see RunUnlessBusy.
    BackImage->OnDblClick = [this](TZoomer&) { RunUnlessBusy([this] { BackImageDblClick(); }); };
    BackImage->OnMouseDown = [this](Qt::MouseButton b, Qt::KeyboardModifiers s, int x, int y) {
        RunUnlessBusy([&] { BackImageMouseDown(b, s, x, y); });
    };
    BackImage->OnMouseMove = [this](Qt::KeyboardModifiers s, int x, int y) {
        RunUnlessBusy([&] { BackImageMouseMove(s, x, y); });
    };
    // Unlike press, move and double-click, the release is not dropped while busy: it always
    // reaches BackImageMouseUp through dispatch_.
    BackImage->OnMouseUp = dispatch_.Wrap([this](Qt::MouseButton b, Qt::KeyboardModifiers s, int x, int y) {
        BackImageMouseUp(b, s, x, y);
    });

    SB1 = new QStatusBar(this);
    SB1->setObjectName(QStringLiteral("SB1"));
    SB1->setFixedHeight(25);
    SB1->setSizeGripEnabled(false);
    statusText_ = new QLabel(SB1);
    statusText_->setObjectName(QStringLiteral("SimpleText"));
    SB1->addWidget(statusText_, 1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(BackImage, 1);
    layout->addWidget(SB1);

    // BList keeps at most four entries, and UNDO is enabled while it holds any.
    BList.SetMaxImages(4);
    setAcceptDrops(true);
    BuildMenu();
    // The 625 rows are the view's 600 plus the status bar's fixed 25.
    resize(800, 625);
    // Runs last because it loads into BackImage and writes the status label, both made above.
    dispatch_.Run([this] { TntFormCreate(); });
}

TForm1::~TForm1() = default;

// Builds each menu item with its handler wrapped in the busy check. The returned action is kept in
// a member so that ApplyEnablingRules can switch it.
QAction* TForm1::AddItem(const QString& caption, const QKeySequence& shortcut, bool shown,
                         void (TForm1::*handler)())
{
    return AddCommandItem(*this, *TntPopupMenu1, dispatch_, caption, shortcut, shown, [this, handler] {
        // A command that reaches the window while it is busy is dropped: the
        // keys of the user wait in the queue until the work is done, so only
        // a command sent from inside the work itself could arrive here.
        if (busy_ == TBusyWith::Nothing)
            (this->*handler)();
    });
}

void TForm1::RunUnlessBusy(const std::function<void()>& handler)
{
    // Input that arrives while busy is discarded, not queued for later.
    if (busy_ == TBusyWith::Nothing)
        dispatch_.Run(handler);
}

void TForm1::BuildMenu()
{
    TntPopupMenu1 = new QMenu(this);
    TntPopupMenu1->setObjectName(QStringLiteral("TntPopupMenu1"));
    // Opening the menu applies the enabling rules, reading the picture through the accessor.
    connect(TntPopupMenu1, &QMenu::aboutToShow, this, [this] { dispatch_.Run([this] { TntPopupMenu1Popup(); }); });

    Inflate1 = AddItem(QStringLiteral("Inflate"), QKeySequence(Qt::Key_Down), false, &TForm1::Inflate1Click);
    Deflate1 = AddItem(QStringLiteral("Deflate"), QKeySequence(Qt::Key_Up), false, &TForm1::Deflate1Click);
    Rotateright1 =
        AddItem(QStringLiteral("Rotateright"), QKeySequence(Qt::Key_Right), false, &TForm1::Rotateright1Click);
    RotateLeft1 = AddItem(QStringLiteral("RotateLeft"), QKeySequence(Qt::Key_Left), false, &TForm1::RotateLeft1Click);
    Switch1 = AddItem(QStringLiteral("Switch"), QKeySequence(Qt::Key_Backspace), false, &TForm1::Switch1Click);
    Resize1 = AddItem(QStringLiteral("Resize image"), QKeySequence(Qt::Key_R), true, &TForm1::Resize1Click);
    Capture1 = AddItem(QStringLiteral("Apply mark to image"), QKeySequence(Qt::Key_A), true, &TForm1::Capture1Click);
    FullSize1 = AddItem(QStringLiteral("Apply mark at full size"), QKeySequence(Qt::SHIFT | Qt::Key_A), true,
                        &TForm1::FullSize1Click);
    AllFiles1 = AddItem(QStringLiteral("Apply mark to all files"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_A),
                        true, &TForm1::AllFiles1Click);
    Dog1 = AddItem(QStringLiteral("Show/hide mark"), QKeySequence(Qt::Key_M), true, &TForm1::Dog1Click);
    CC1 = AddItem(QStringLiteral("Capture window"), QKeySequence(Qt::Key_W), true, &TForm1::CC1Click);
    Proportional1 =
        AddItem(QStringLiteral("Proportional view"), QKeySequence(Qt::Key_P), true, &TForm1::Proportional1Click);
    Copy1 = AddItem(QStringLiteral("Copy image"), QKeySequence(Qt::CTRL | Qt::Key_C), true, &TForm1::Copy1Click);
    Pasteimage1 =
        AddItem(QStringLiteral("Paste new image"), QKeySequence(Qt::CTRL | Qt::Key_V), true, &TForm1::Pasteimage1Click);
    Replaceimage1 = AddItem(QStringLiteral("Replace image"), QKeySequence(), true, &TForm1::Replaceimage1Click);
    Clear1 = AddItem(QStringLiteral("Clear images"), QKeySequence(Qt::Key_X), true, &TForm1::Clear1Click);
    Background1 =
        AddItem(QStringLiteral("Background colour"), QKeySequence(Qt::Key_B), true, &TForm1::Background1Click);
    UNDO1 = AddItem(QStringLiteral("UNDO"), QKeySequence(Qt::CTRL | Qt::Key_Z), true, &TForm1::UNDO1Click);
    Save2 = AddItem(QStringLiteral("Save"), QKeySequence(Qt::CTRL | Qt::Key_S), true, &TForm1::Save2Click);
    Save1 = AddItem(QStringLiteral("Save As..."), QKeySequence(Qt::Key_S), true, &TForm1::Save1Click);
    KeepPhotoData1 =
        AddItem(QStringLiteral("Keep photo data"), QKeySequence(), true, &TForm1::KeepPhotoData1Click);
    // The only checkable item; it starts checked.
    KeepPhotoData1->setCheckable(true);
    KeepPhotoData1->setChecked(true);
}

void TForm1::SetColor(TColor color)
{
    color_ = color;
    QPalette pal = palette();
    pal.setColor(QPalette::Window, ToQColor(color));
    setPalette(pal);
}

void TForm1::TntFormCreate()
{
    // Qt widgets paint through a back buffer already: double buffering is on.
    LoadDefaultPicture();
    files_.Clear();
    SetStatusLine();
}

void TForm1::LoadDefaultPicture()
{
    QFile resource(QStringLiteral(":/IMG_1"));
    if (!resource.open(QIODevice::ReadOnly))
        throw EPictureError(QStringLiteral("The default picture resource IMG_1 is missing"));
    TGIFImage gif;
    gif.LoadFromStream(resource);
    BackImage->Picture().SetGraphic(&gif);
}

QString TForm1::StatusText() const { return statusText_->text(); }

void TForm1::SetStatusLine() { statusText_->setText(files_.StatusText()); }

void TForm1::TntFormResize()
{
    // Example: a 640x480 view in an 800x600 widget, proportional, gives "640x480 [800x600] P".
    // When not proportional, the caption ends in a space.
    setWindowTitle(QStringLiteral("%1x%2 [%3x%4] %5")
                       .arg(BackImage->ViewWidth())
                       .arg(BackImage->ViewHeight())
                       .arg(BackImage->width())
                       .arg(BackImage->height())
                       .arg(BackImage->Proportional() ? QStringLiteral("P") : QString()));
}

void TForm1::TntPopupMenu1Popup() { ApplyEnablingRules(TPictureRead::ThroughTheAccessor); }

void TForm1::ApplyEnablingRules(TPictureRead read)
{
    // The accessor replaces a picture of another kind with an empty bitmap,
    // so such a picture counts as empty either way.
    const auto* held = dynamic_cast<const TBitmap*>(BackImage->Picture().Graphic());
    // The accessor's answer is used when the menu opens. Otherwise a graphic that is not a bitmap
    // makes the cast null and counts as no picture.
    const bool hasPicture = read == TPictureRead::ThroughTheAccessor ? !BackImage->Picture().Bitmap().Empty()
                                                                     : held && !held->Empty();
    UNDO1->setEnabled(BList.Count() > 0);
    Resize1->setEnabled(hasPicture);
    // Each rule below reads the enabled state set just above it, so the order matters. Save, Save
    // As and Copy follow Resize. Capture also needs the mark's form visible, and all files also
    // needs file names and a mark on the picture.
    Save1->setEnabled(Resize1->isEnabled());
    Save2->setEnabled(Resize1->isEnabled());
    Copy1->setEnabled(Resize1->isEnabled());
    Capture1->setEnabled(Resize1->isEnabled() && DOG_Form && DOG_Form->isVisible());
    FullSize1->setEnabled(Capture1->isEnabled());
    AllFiles1->setEnabled(FullSize1->isEnabled() && !files_.Names().isEmpty() && MarkOnPicture().has_value());
    // Replace needs a picture on the clipboard and a current file name.
    Pasteimage1->setEnabled(ClipboardHasPicture());
    Replaceimage1->setEnabled(Pasteimage1->isEnabled() && !CurrentFileName().isEmpty());
}

bool TForm1::event(QEvent* event)
{
    // Qt offers every key to the window before it looks for a shortcut. The
    // rules run then too, so a shortcut runs its command exactly when the
    // rule says so now, not as the menu was when it last opened. They run
    // without the accessor: a key leaves the start-up emblem in place.
    if (event->type() == QEvent::ShortcutOverride)
        dispatch_.Run([this] { ApplyEnablingRules(TPictureRead::LeavingItAsItIs); });
    // The base class still handles the event, so the shortcut lookup goes on with the rules just
    // applied.
    return QWidget::event(event);
}

void TForm1::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The view is laid out before the window's own resize arrives; place the
    // picture for the new size so the caption shows it.
    BackImage->PictureChanged();
    // The caption update goes through dispatch_ after the picture is placed, so it reads the new
    // sizes.
    dispatch_.Run([this] { TntFormResize(); });
}

void TForm1::CentreOnScreen()
{
    if (const QScreen* s = screen()) {
        QRect frame = frameGeometry();
        // Centred on the available geometry, which leaves out panels and docks. Skipped when the
        // window has no screen.
        frame.moveCenter(s->availableGeometry().center());
        move(frame.topLeft());
    }
}

void TForm1::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Only the first show centres the window, so a window the user has moved and shows again stays
    // where it was.
    if (!shownOnce_) {
        shownOnce_ = true;
        CentreOnScreen();
    }
}

void TForm1::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    const Qt::KeyboardModifiers mods = event->modifiers();
    // The key and modifiers are copied into the lambda, so the handler does not reach back into
    // the event.
    RunUnlessBusy([this, key, mods] { TntFormKeyDown(key, mods); });
    QWidget::keyPressEvent(event);
}

void TForm1::wheelEvent(QWheelEvent* event)
{
    const Qt::KeyboardModifiers mods = event->modifiers();
    // Measured in eighths of a degree; a usual wheel notch gives 120.
    const int delta = event->angleDelta().y(); // the vertical wheel's turn
    RunUnlessBusy([this, mods, delta] { TntFormMouseWheel(mods, delta); });
    // Accepted so that the wheel does not reach a parent widget.
    event->accept();
}

void TForm1::contextMenuEvent(QContextMenuEvent* event)
{
    // popup fires aboutToShow, so the enabling rules run before the menu appears.
    TntPopupMenu1->popup(event->globalPos());
    event->accept();
}
