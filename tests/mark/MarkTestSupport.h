#pragma once
// The real mark window for window tests, with its default-mark folders in a
// temporary folder and a message service that records every box.

#include "gui/MessageService.h"
#include "mark/dog.h"
#include "mark/dog_image.h"

#include <QImage>
#include <QPoint>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

class RecordedMessages : public IMessageService {
public:
    void ShowMessage(const QString& text) override { messages << text; }
    void ShowError(const QString& text) override { errors << text; }
    void ShowNotice(const QString& text) override { notices << text; }
    QStringList messages;
    QStringList errors;
    QStringList notices;
};

class MarkWindowFixture {
protected:
    MarkWindowFixture();
    ~MarkWindowFixture();
    // Makes the window; tests that put a default mark in place first call it late.
    void Create();
    TDOG_Form& Form() { return *form; }
    Tdog_image& Image() { return *form->dog_image1; }
    [[nodiscard]] QSize ShownSize() { return {Image().Picture().Width(), Image().Picture().Height()}; }
    // Shows the window and waits until the window manager made it active.
    void ShowActive();
    // Writes a PNG picture of photo-like content into the temporary folder.
    [[nodiscard]] QString WritePicture(const QString& name, int width, int height);

    QTemporaryDir temp;
    TMarkFolders folders;
    RecordedMessages messages;
    std::unique_ptr<TDOG_Form> form;
};

// Real input through the X server (xdotool).
void XKeys(const QString& keys);
void XDrag(QPoint from, QPoint to);
// An X property of a window, as xprop prints it.
[[nodiscard]] QString XProperty(const QWidget& window, const QString& property);
// The screen's pixels in a rectangle of global coordinates.
[[nodiscard]] QImage ScreenPixels(const QRect& rect);
