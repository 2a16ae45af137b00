#pragma once
// The file-list rules: which names count as pictures, whether a name is a
// folder, the scan of a dropped folder, and TFileList, the list of dropped
// files with the entry on show and the status line's text. Nothing here
// touches a widget: the main window loads the names handed out and shows the
// text.

#include <QString>
#include <QStringList>
#include <Qt>

#include <optional>

// True when the name's extension, upper-cased, occurs anywhere in the text of
// the writable formats' extensions (".bmp.jpg..."), upper-cased: so ".jp"
// passes and ".jpeg" does not. An empty extension fails.
[[nodiscard]] bool PassesExtensionTest(const QString& fileName);

// True only for an existing folder. A name whose attributes cannot be read is
// not a folder, so such a file is never scanned as one.
[[nodiscard]] bool IsFolder(const QString& fileName);

// Appends the full names of the folder's entries that are not hidden, do not
// begin with "." and pass the extension test, in natural name order
// (NaturalOrder.h), as file managers list them. Does not empty the list and
// does not descend; a folder that cannot be read adds nothing.
void ScanFolder(const QString& folder, QStringList& list);

// The name that a picture pasted from the clipboard goes by.
inline const QString kClipboardImageName = QStringLiteral("Clipboard image");

// The dropped picture files, the position of the one on show, the name of the
// picture on show, and the status line "[N/count] Loaded file: name". N is the
// 1-based position after a successful load, the 0-based one while a load runs
// and after it failed, and 0 at start, after a paste and after a clear. The
// text changes only when one of the operations below sets it, so a drop that
// finds nothing keeps the old text.
class TFileList {
public:
    TFileList();

    [[nodiscard]] const QStringList& Names() const { return names_; }
    [[nodiscard]] int Index() const { return index_; }
    // The full name of the file on show, "Clipboard image", or empty (at
    // start, after a clear, while a load runs and after it failed).
    [[nodiscard]] const QString& CurrentName() const { return currentName_; }
    [[nodiscard]] const QString& StatusText() const { return statusText_; }

    // A drop: empties the list, puts the index at 0 and takes the contents of
    // a folder dropped first, or else the dropped names that pass the
    // extension test, in the drop's order. Returns the first entry, to be
    // loaded, or nothing when no name was taken.
    [[nodiscard]] std::optional<QString> Drop(const QStringList& dropped);

    // The files named on the command line, pictures all (see GivenFiles.h):
    // taken as a drop takes its names, but every one of them.
    [[nodiscard]] std::optional<QString> Take(const QStringList& pictures);

    // Page Down, Page Up, Home and End step through a list of two or more
    // names unless Ctrl is held; Home and End step even onto the entry on
    // show. Returns the entry to load, or nothing when the key does not step.
    [[nodiscard]] std::optional<QString> Step(int key, Qt::KeyboardModifiers modifiers);

    // A load of the entry at the index has begun: no current name, N = index.
    void LoadStarted();
    // The load succeeded: the name is current, N = index + 1.
    void LoadSucceeded(const QString& fileName);
    // A picture from the clipboard replaces the list: no names, index 0, the
    // name "Clipboard image", N = 0.
    void TakeClipboardPicture();
    // Everything emptied: no names, index 0, no name, N = 0.
    void Clear();

private:
    void SetStatus(int n);

    QStringList names_;
    int index_ = 0;
    QString currentName_;
    QString statusText_;
};
