#pragma once
// Helpers shared by the test suites.

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QTemporaryDir>
#include <functional>
#include <ostream>

// A fixture file under tests/data.
[[nodiscard]] QString TestData(const QString& relative);

// A file's whole contents; the test fails when it cannot be read.
[[nodiscard]] QByteArray FileBytes(const QString& path);

// A picture file as a viewer shows it: turned upright by its orientation
// tag (a JPEG copy made in the photo's own blocks keeps the photo's tag).
[[nodiscard]] QImage UprightImage(const QString& path);

// A line the command line prints for a copy, "a.jpg → a[1].jpg", without
// the note of how the copy was made that may follow it ("(1.8 % of blocks
// re-encoded)").
[[nodiscard]] QString WithoutCodingNote(const QString& line);

// Runs events until pred holds or the timeout passes; returns pred's last answer.
bool WaitUntil(const std::function<bool()>& pred, int timeoutMs = 5000);

// Closes the next modal box that appears, after handing its text to the
// callback; returns at once (the box is answered from the event loop).
void AnswerNextMessageBox(std::function<void(const QString& text)> seen = {});

// Where PhotoLikeImage's fine texture lies: a different amount in each colour
// channel, or the same amount in all three (brightness only, which the colour
// subsampling of lossy formats keeps).
enum class PhotoTexture { PerChannel, Brightness };

// An image with photo-like content: smooth gradients with some texture.
[[nodiscard]] QImage PhotoLikeImage(int width, int height, QImage::Format format = QImage::Format_RGB32,
                                    PhotoTexture texture = PhotoTexture::PerChannel);

// Readable texts in test names and failure messages.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }
