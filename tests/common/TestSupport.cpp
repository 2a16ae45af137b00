/*
 * Small helpers for the test suites: fixture paths, whole-file reads, upright decoding, waits that
 * run the event loop, automatic answers to modal boxes, and a repeatable photo-like picture. Apart
 * from the timer that AnswerNextMessageBox leaves polling, no helper keeps state between calls.
 */
#include "TestSupport.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QImageReader>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <gtest/gtest.h>

QString TestData(const QString& relative) { return QStringLiteral(QPX_TEST_DATA "/") + relative; }

QString WithoutCodingNote(const QString& line)
{
    const qsizetype note = line.lastIndexOf(QStringLiteral(" ("));
    // The line is cut at the last " (" only when it ends in ')' and "re-encoded" follows that
    // bracket. A name such as "a (2).jpg → a[1].jpg" therefore keeps its bracket, because the line
    // does not end in ')'.
    return note >= 0 && line.endsWith(u')') && line.indexOf(QStringLiteral("re-encoded"), note) >= 0 ? line.left(note)
                                                                                                    : line;
}

QImage UprightImage(const QString& path)
{
    QImageReader reader(path);
    reader.setAutoTransform(true);
    return reader.read();
}

bool WaitUntil(const std::function<bool()>& pred, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!pred()) {
        // Pred is asked once more after the deadline, so a condition met during the last 10 ms
        // wait is still reported as true.
        if (deadline.hasExpired())
            return pred();
        QTest::qWait(10);
    }
    return true;
}

void AnswerNextMessageBox(std::function<void(const QString& text)> seen)
{
    // The timer is parented to the application so it outlives this call. It polls every 20 ms
    // until a QMessageBox is the active modal widget, then stops and deletes itself.
    auto* timer = new QTimer(qApp);
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, seen] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        if (seen)
            seen(box->text());
        box->accept();
        timer->stop();
        timer->deleteLater();
    });
    timer->start();
}

QImage PhotoLikeImage(int width, int height, QImage::Format format, PhotoTexture texture)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const double fx = static_cast<double>(x) / width;
            const double fy = static_cast<double>(y) / height;
            // The noise is a fixed hash of the position, ranging from -11 to 11, so every run
            // yields the same picture.
            const int noise = static_cast<int>((x * 7919u + y * 104729u) % 23u) - 11;
            const int r = static_cast<int>(128 + 100 * std::sin(fx * 6.1 + fy * 2.3)) + noise;
            // PerChannel gives green half the noise and blue its negative, so the texture differs
            // between channels; Brightness adds the same noise to all three.
            const bool sameInAll = texture == PhotoTexture::Brightness;
            const int g = static_cast<int>(128 + 90 * std::cos(fy * 5.3 - fx * 1.7)) + (sameInAll ? noise : noise / 2);
            const int b = static_cast<int>(110 + 80 * std::sin((fx + fy) * 4.2)) + (sameInAll ? noise : -noise);
            row[x] = qRgb(std::clamp(r, 0, 255), std::clamp(g, 0, 255), std::clamp(b, 0, 255));
        }
    }
    return format == QImage::Format_RGB32 ? image : image.convertToFormat(format);
}

QByteArray FileBytes(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}
