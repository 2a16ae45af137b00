#pragma once
// What exiv2 needs once for the whole process before any metadata is read
// or written; for the metadata modules of this folder only.

// The namespace of the program's own XMP properties, and their prefix.
inline constexpr const char* kProgramXmpNamespace = "https://tarvik.github.io/quillopix/xmp/1.0/";
inline constexpr const char* kProgramXmpPrefix = "quillopix";

// Mutes exiv2's log, which would otherwise print every complaint about a
// damaged file on the standard error, starts the XMP toolkit with a lock
// (its start is not safe to race, and its namespace registry needs the lock
// when files are read on several threads), and registers the program's own
// XMP namespace. Runs once, on first use, for every caller; safe to call
// from any thread.
void PrepareExiv2();
