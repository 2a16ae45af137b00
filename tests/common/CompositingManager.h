#pragma once
// The compositing manager of the private X server, stopped for one test.

// Stops the compositing manager (xcompmgr) running on this test's display
// and starts it again when it goes, waiting until each has taken effect.
class WithoutCompositor {
public:
    WithoutCompositor();
    ~WithoutCompositor();
    WithoutCompositor(const WithoutCompositor&) = delete;
    WithoutCompositor& operator=(const WithoutCompositor&) = delete;
    [[nodiscard]] bool Stopped() const { return stopped_; }

private:
    bool stopped_ = false;
};
