#pragma once
#include <QString>
#include <stdexcept>
#include <string>

// The one error type of the picture code. Its message is the text the user reads.
class EPictureError : public std::runtime_error {
public:
    explicit EPictureError(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message) {}
    [[nodiscard]] const QString& Message() const noexcept { return message_; }

private:
    QString message_;
};

// Raised when an operation needs a bitmap but holds another kind of graphic.
class EInvalidOperation : public EPictureError {
public:
    using EPictureError::EPictureError;
};

// Raised by readers for damaged, oversized or unsupported data.
class EInvalidGraphic : public EPictureError {
public:
    using EPictureError::EPictureError;
};

// File could not be opened or created.
class EFOpenError : public EPictureError {
public:
    using EPictureError::EPictureError;
};
