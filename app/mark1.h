#pragma once
// TForm1: the main window. The view above a status line, the command menu
// with its shortcuts, the file list, the undo store and the picture commands.
// The commands live in files of their own by topic; this file holds the
// window's design, the menu and its enabling rules, and the caption.

#include "gui/CommandDispatch.h"
#include "picture/model/Rect.h"
#include "undo/BitMapList.h"
#include "view/TNTZoomer.h"

#include <QStringList>
#include <QWidget>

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
    TTNTZoomer* BackImage = nullptr;
    QStatusBar* SB1 = nullptr;
    QMenu* TntPopupMenu1 = nullptr;
    QAction* Inflate1 = nullptr;
    QAction* Deflate1 = nullptr;
    QAction* Rotateright1 = nullptr;
    QAction* RotateLeft1 = nullptr;
    QAction* Switch1 = nullptr;
    QAction* Resize1 = nullptr;
    QAction* Capture1 = nullptr;
    QAction* Dog1 = nullptr;
    QAction* CC1 = nullptr;
    QAction* Proportional1 = nullptr;
    QAction* Copy1 = nullptr;
    QAction* Pasteimage1 = nullptr;
    QAction* Replaceimage1 = nullptr;
    QAction* Clear1 = nullptr;
    QAction* Background1 = nullptr;
    QAction* UNDO1 = nullptr;
    QAction* Save2 = nullptr;
    QAction* Save1 = nullptr;
    TBitMapList BList;

    // The file list and the picture on show.
    TTntStringList FileList;
    int FileIndex = 0;
    QString CurrentFileName;
    // Panning by dragging.
    bool Dragging = false;
    TPoint LastMousePos;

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
    // "[%d/%d] Loaded file: %s" with N, the list's count and the current name.
    void SetStatusLine(int n);

    // File list and navigation.
    void DFTDrop(const QStringList& names);
    void LoadPictureFile(const QString& fileName);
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
    void Dog1Click();
    void Switch1Click();

    // Applying the mark and capturing the window.
    void Capture1Click();
    void CC1Click();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    QAction* AddItem(const QString& caption, const QKeySequence& shortcut, bool shown, void (TForm1::*handler)());
    void BuildMenu();
    void CentreOnScreen();

    IMessageService& messages_;
    TCommandDispatch dispatch_;
    TDOG_Form* DOG_Form = nullptr;
    QLabel* statusText_ = nullptr;
    TColor color_ = clBtnHighlight;
    bool shownOnce_ = false;
};
