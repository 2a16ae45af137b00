#pragma once
// libjpeg's compressor and decompressor for the work on a file's blocks,
// each owning its handle and its error manager, in memory on both ends.
//
// libjpeg reports an error through error_exit, which must not return: it
// jumps back to the setjmp of the step that called the library. Every
// function that calls libjpeg therefore sets its own jump first
// (`if (setjmp(errors.jump)) return false;`) and keeps no object with a
// destructor in its own frame.
// Of the warnings, data that ends early or runs into a marker stops the step
// as an error, as the reader has it; any other warning about the picture
// data is kept, so that a file the decoder had to guess at is not copied.

#include <QByteArray>
#include <QString>

#include <csetjmp>
#include <cstddef>
#include <cstdio>

#include <jpeglib.h>

struct TJpegErrors {
    jpeg_error_mgr pub{};
    std::jmp_buf jump{};
    int code = 0;           // libjpeg's message code of the error
    QString message;        // its text, formatted when the error struck
    bool damagedData = false; // a warning about the picture data was given
};

// Installs the error manager on a handle before it is created.
void InstallJpegErrors(jpeg_common_struct& handle, TJpegErrors& errors);

// A decompressor of a file in memory. The bytes must outlive it.
class TJpegReading {
public:
    TJpegReading();
    ~TJpegReading();
    TJpegReading(const TJpegReading&) = delete;
    TJpegReading& operator=(const TJpegReading&) = delete;

    jpeg_decompress_struct cinfo{};
    TJpegErrors errors;
    bool created = false;
};

// A compressor that writes into a byte array.
class TJpegWriting {
public:
    TJpegWriting();
    ~TJpegWriting();
    TJpegWriting(const TJpegWriting&) = delete;
    TJpegWriting& operator=(const TJpegWriting&) = delete;

    // Points the compressor at out, emptied; call once created.
    void WriteInto(QByteArray& out);

    jpeg_compress_struct cinfo{};
    TJpegErrors errors;
    bool created = false;

private:
    struct Destination {
        jpeg_destination_mgr pub{};
        QByteArray* out = nullptr;
        qsizetype used = 0;
    };
    static void Init(j_compress_ptr cinfo);
    static boolean Grow(j_compress_ptr cinfo);
    static void Finish(j_compress_ptr cinfo);
    Destination destination_;
};

// Creates the handle and reads the header of the file's bytes (to the first
// scan). Returns false with the error in the handle.
[[nodiscard]] bool StartJpegReading(TJpegReading& reading, const QByteArray& file, long memoryLimit);

// Whether the picture the header declares may be read, by the reader's
// rules: within the size limits, and no larger than the file's size can
// hold (see format_bounds::kJpegBitsPerBlock).
[[nodiscard]] bool DeclaresNoMoreThanItHolds(const jpeg_decompress_struct& cinfo, std::size_t fileSize);
