#pragma once
// The compositing manager of the private X server, stopped for one test.

#include <QString>

// Stops the private desktop's compositing manager for one test and starts it
// again when it goes, waiting until each has taken effect. Which process that
// is, the file named by QPX_COMPOSITOR_PIDFILE says: scripts/private-x.sh
// wrote it for the compositor it started, and this writes it again for the
// one it starts.
class WithoutCompositor {
public:
    WithoutCompositor();
    ~WithoutCompositor();
    WithoutCompositor(const WithoutCompositor&) = delete;
    WithoutCompositor& operator=(const WithoutCompositor&) = delete;
    [[nodiscard]] bool Stopped() const { return stopped_; }

private:
    QString pidFile_;
    bool stopped_ = false;
};
