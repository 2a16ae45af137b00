/*
 * Supplies the mark window tests with a backdrop window of one colour and a fixture that owns the
 * real mark window. The fixture keeps the program and data folders inside a temporary folder, so
 * tests can read and write the defaults without touching the user's own.
 */
#include "MarkTestSupport.h"

#include "common/TestSupport.h"
#include "picture/io/saving.h"
#include "picture/raster/raster.h"

#include <QDir>
#include <QPalette>
#include <QTest>
#include <gtest/gtest.h>

void ShowBackdropWindow(QWidget& backdrop, QRgb colour)
{
    backdrop.setWindowTitle(QStringLiteral("Backdrop"));
    QPalette pal = backdrop.palette();
    pal.setColor(QPalette::Window, QColor::fromRgb(colour));
    backdrop.setPalette(pal);
    backdrop.setAutoFillBackground(true);
    backdrop.setGeometry(100, 100, 800, 500);
    backdrop.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&backdrop));
}

MarkWindowFixture::MarkWindowFixture()
{
    // Only the program folder is created here; tests that need it unwritable remove it again.
    folders = {temp.filePath(QStringLiteral("program")), temp.filePath(QStringLiteral("data"))};
    QDir().mkpath(folders.program);
}

MarkWindowFixture::~MarkWindowFixture() = default;

void MarkWindowFixture::Create() { window = std::make_unique<TMarkWindow>(messages, folders); }

void MarkWindowFixture::ShowActive()
{
    // Creates the window on demand, so fixtures whose setup does not call Create can still show
    // it.
    if (!window)
        Create();
    Window().move(200, 200);
    ::ShowActive(Window());
}

QString MarkWindowFixture::WritePicture(const QString& name, int width, int height)
{
    const QString path = temp.filePath(name);
    TBitmap bitmap;
    bitmap.SetImage(PhotoLikeImage(width, height));
    SaveAsPng(bitmap, path);
    return path;
}
