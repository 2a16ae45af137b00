#pragma once
// Where the default mark "default.png" lives: the program's folder, or the
// user's data folder when the program's folder cannot be written (an
// installed program usually cannot write its own folder).

#include <QString>
#include <QStringList>

struct TMarkFolders {
    QString program; // the folder of the program's executable
    QString data;    // the user's data folder for this program
};

// The executable's folder and the user's application data folder.
[[nodiscard]] TMarkFolders DefaultMarkFolders();

// The folder with a separator at its end.
[[nodiscard]] QString WithSeparator(const QString& folder);

// The names under which the default mark is looked for, in order. The folder
// that "Save as default" writes to comes first, so that what was stored last
// is what is read back.
[[nodiscard]] QStringList DefaultMarkCandidates(const TMarkFolders& folders, bool programFolderWritable);

// The name "Save as default" writes.
[[nodiscard]] QString DefaultMarkTarget(const TMarkFolders& folders, bool programFolderWritable);

// True when files can be created in the folder.
[[nodiscard]] bool FolderWritable(const QString& folder);
