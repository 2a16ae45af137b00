#pragma once
// TDOG_Form: the floating mark window.

#include <QWidget>

class TDOG_Form : public QWidget {
    Q_OBJECT
public:
    TDOG_Form();
    ~TDOG_Form() override;
    // The window that "Switch" gives the focus back to.
    void SetMainWindow(QWidget* mainWindow) { mainWindow_ = mainWindow; }

private:
    QWidget* mainWindow_ = nullptr;
};
