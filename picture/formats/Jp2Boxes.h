#pragma once
// The boxes of a JP2 file that are made here rather than by OpenJPEG: the
// UUID boxes of the photo metadata, and a colour box ("colr") that carries
// an ICC profile. OpenJPEG 2.5's encoder cannot write a profile (with one in
// its image it sets method 2 but never copies the profile, and stops on an
// assertion), so the file it writes with the enumerated sRGB colour box
// gets the profile in that box afterwards.

#include <QByteArray>

// A UUID box: its length, "uuid", the 16 bytes that name its content, and
// the content.
[[nodiscard]] QByteArray Jp2UuidBox(const char (&uuid)[17], const QByteArray& content);

// The JP2 file with the colour box ("colr") of its header
// box ("jp2h") replaced by one that carries the ICC profile (method 2,
// precedence 0, approximation 0), and the header box's length made right.
// The other boxes stay as they are, byte for byte; none of them refers to
// a position in the file. Throws EPictureError when the file has no header
// box holding a colour box.
[[nodiscard]] QByteArray Jp2WithIccProfile(const QByteArray& jp2, const QByteArray& icc);
