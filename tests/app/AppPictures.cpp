/*
 * Helpers for the main window's tests: one-colour pictures, topmost solid-colour windows that hide
 * part of the screen, picture files written by the program's own savers, file drops delivered to a
 * window, and external programs run to their end. DropFiles sends enter, move and drop to the
 * window's QWindow in the order the window system does, and stops after the move if it is refused.
 * RunServing writes the input, closes standard input, polls with WaitUntil until the program ends,
 * then reads its output back from a temporary file.
 */
#include "AppPictures.h"

#include "picture/io/saving.h"
#include "picture/model/Bitmap.h"

#include <QCoreApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>
#include <QTest>
#include <QWindow>

QImage SolidImage(int width, int height, QColor colour)
{
    // Format_RGB32 has no alpha channel, so the picture is opaque whatever alpha the colour
    // carries.
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// Tool, frameless and stays-on-top keep the window undecorated and above the main window; the
// constructor returns only after the window is exposed and a further 200 ms have passed.
Cover::Cover(QRect globalRect, QColor colour)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    // Without auto-fill the palette's Window colour is never painted, and SetColour would change
    // nothing on the screen.
    setAutoFillBackground(true);
    setGeometry(globalRect);
    SetColour(colour);
    show();
    (void)QTest::qWaitForWindowExposed(this);
    QTest::qWait(200); // let the compositor show it
}

void Cover::SetColour(QColor colour)
{
    QPalette pal = palette();
    pal.setColor(QPalette::Window, colour);
    setPalette(pal);
    // Only schedules the repaint; the new colour reaches the screen once the event loop runs.
    update();
}

// The extension is matched case-insensitively; any other extension, such as ".tif", gets BMP
// content under that name. The name is returned exactly as passed, so callers can collect it
// straight into a list.
QString WritePictureFile(const QString& fileName, const QImage& image)
{
    TBitmap bitmap;
    bitmap.SetImage(image);
    if (fileName.endsWith(QStringLiteral(".jpg"), Qt::CaseInsensitive))
        SaveAsJpeg(bitmap, fileName);
    else if (fileName.endsWith(QStringLiteral(".gif"), Qt::CaseInsensitive))
        SaveAsGif(bitmap, fileName);
    else if (fileName.endsWith(QStringLiteral(".png"), Qt::CaseInsensitive))
        SaveAsPng(bitmap, fileName);
    else
        image.save(fileName, "BMP");
    return fileName;
}

// Names containing "://" are taken as URLs, everything else as local paths.
bool DropFiles(QWidget& window, const QStringList& names, Qt::DropActions actions, Qt::DropAction proposed)
{
    QMimeData data;
    QList<QUrl> urls;
    for (const QString& name : names)
        urls << (name.contains(QStringLiteral("://")) ? QUrl(name) : QUrl::fromLocalFile(name));
    data.setUrls(urls);
    QWindow* target = window.windowHandle();
    // For an 800 x 640 window the drop point is (400, 213), in window coordinates.
    const QPoint at(window.width() / 2, window.height() / 3);
    QDragEnterEvent enter(at, actions, &data, Qt::LeftButton, Qt::NoModifier);
    enter.setDropAction(proposed);
    QCoreApplication::sendEvent(target, &enter);
    QDragMoveEvent move(at, actions, &data, Qt::LeftButton, Qt::NoModifier);
    move.setDropAction(proposed);
    QCoreApplication::sendEvent(target, &move);
    // A refused move ends the drag with no drop event, as the window system would, and the call
    // reports false.
    if (!move.isAccepted())
        return false;
    QDropEvent drop(QPointF(at), actions, &data, Qt::LeftButton, Qt::NoModifier);
    drop.setDropAction(proposed);
    QCoreApplication::sendEvent(target, &drop);
    return drop.isAccepted();
}

#include "common/TestSupport.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QFile>
#include <gtest/gtest.h>

QByteArray RunServing(const QString& program, const QStringList& arguments, const QByteArray& input)
{
    // The output goes to a file, not a pipe: a clipboard owner in this process
    // writes the whole picture before it reads anything again, and a program
    // that it feeds could not then pass on its output through a full pipe.
    QTemporaryDir dir;
    const QString outputFile = dir.filePath(QStringLiteral("output"));
    QProcess process;
    process.setStandardOutputFile(outputFile);
    process.start(program, arguments);
    // A program that fails to start within 5 s adds a test failure and yields empty output.
    if (!process.waitForStarted(5000)) {
        ADD_FAILURE() << program.toStdString() << " did not start";
        return {};
    }
    // With empty input nothing is written, but standard input is still closed so a program reading
    // it sees end of file.
    if (!input.isEmpty())
        process.write(input);
    process.closeWriteChannel();
    // Polls for up to 10 s; a program still running at the end fails the expectation below.
    const bool ended = WaitUntil([&] { return process.state() == QProcess::NotRunning; }, 10000);
    // One expectation covers a timeout, a crash and a non-zero exit, and attaches whatever the
    // program wrote to standard error.
    EXPECT_TRUE(ended && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
        << program.toStdString() << " failed: " << process.readAllStandardError().toStdString();
    QFile output(outputFile);
    // An output file that cannot be opened gives an empty result; the temporary folder is removed
    // when the function returns.
    return output.open(QIODevice::ReadOnly) ? output.readAll() : QByteArray();
}
