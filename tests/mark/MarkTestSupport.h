#pragma once
// The real mark window for window tests, with its default-mark folders in a
// temporary folder and a message service that records every box.

#include "common/RecordingMessages.h"
#include "common/XInput.h"
#include "mark/MarkWindow.h"
#include "mark/MarkImage.h"

#include <QImage>
#include <QPoint>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

// Shows a plain window of one colour at (100, 100), 800 x 500, for the mark
// window to be seen over, and waits until it is exposed.
void ShowBackdropWindow(QWidget& backdrop, QRgb colour);

class MarkWindowFixture {
protected:
    MarkWindowFixture();
    ~MarkWindowFixture();
    // Makes the window; tests that put a default mark in place first call it late.
    void Create();
    TMarkWindow& Window() { return *window; }
    TMarkImage& Image() { return *window->MarkImage; }
    [[nodiscard]] QSize ShownSize() { return {Image().Picture().Width(), Image().Picture().Height()}; }
    // Shows the window at (200, 200) and waits until the window manager made
    // it active; the test fails when it never does.
    void ShowActive();
    // Writes a PNG picture of photo-like content into the temporary folder.
    [[nodiscard]] QString WritePicture(const QString& name, int width, int height);

    QTemporaryDir temp;
    TMarkFolders folders;
    RecordingMessages messages;
    std::unique_ptr<TMarkWindow> window;
};
