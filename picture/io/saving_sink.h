#pragma once
// The device that the encoders write a picture file through, and the error
// that a file which cannot be created or written raises.

#include <QByteArray>
#include <QFileDevice>
#include <QString>

class EFOpenError;

// "Cannot create file "%s". %s": the full file name and the system's reason.
[[nodiscard]] EFOpenError CannotCreate(const QString& fileName, const QString& reason);

// The system's words for an errno value.
[[nodiscard]] QString SystemReason(int code);

// Gathers the encoders' many small writes into large blocks for the file
// and keeps the system's reason of the first write that failed (a file
// device may forget its error at the next call, and a short write alone
// carries none).
class TCheckedSink : public QIODevice {
public:
    explicit TCheckedSink(QFileDevice& file);

    [[nodiscard]] bool Failed() const { return !reason_.isEmpty(); }
    [[nodiscard]] const QString& Reason() const { return reason_; }

    [[nodiscard]] bool isSequential() const override { return false; }
    bool seek(qint64 pos) override;
    [[nodiscard]] qint64 size() const override;

    // Hands the gathered data to the file.
    bool Flush();

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 length) override;

private:
    static constexpr qint64 kBlock = 256 * 1024;

    qint64 WriteThrough(const char* data, qint64 length);
    bool Fail(const QString& reason);

    QFileDevice& file_;
    QByteArray pending_;
    QString reason_;
};
