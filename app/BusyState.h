#pragma once
// What the main window is in the middle of. A load shows the busy cursor and
// the apply waits for the screen to settle, and both let events through while
// they run. Drops are not user input, so they would arrive then; while the
// window is busy it refuses drops and ignores commands, so nothing changes the
// file list, the picture or the undo store under the running command.

#include <QWidget>

enum class TBusyWith { Nothing, Loading, Applying, Capturing, MarkingFiles };

// Sets the state for its lifetime and puts back the one before, on every path.
class TBusyScope {
public:
    TBusyScope(TBusyWith& state, TBusyWith now) : state_(state), before_(state) { state_ = now; }
    ~TBusyScope() { state_ = before_; }
    TBusyScope(const TBusyScope&) = delete;
    TBusyScope& operator=(const TBusyScope&) = delete;

private:
    TBusyWith& state_;
    TBusyWith before_;
};

// Shows the busy cursor over one window for its lifetime, as a sign that the
// window takes no input meanwhile; other windows keep their cursors.
class TBusyCursor {
public:
    explicit TBusyCursor(QWidget& window) : window_(window) { window_.setCursor(Qt::BusyCursor); }
    ~TBusyCursor() { window_.unsetCursor(); }
    TBusyCursor(const TBusyCursor&) = delete;
    TBusyCursor& operator=(const TBusyCursor&) = delete;

private:
    QWidget& window_;
};
