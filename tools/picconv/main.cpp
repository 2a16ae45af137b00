// picconv INPUT OUTPUT: reads INPUT as the program loads pictures (upright,
// with its metadata) and writes OUTPUT in the format its extension names,
// carrying the metadata as the program's "Save" does.
// picconv --info INPUT: prints the size, pixel format and transparency that
// the program sees in INPUT.
// picconv --bound EXTENSION BYTES: prints the most pixels a file of that
// many bytes may declare in the format that reads the extension (the table
// of formats' bound, within the picture cap); the fuzzing script sets its
// memory limits from it.
// Exit code 0 on success; 1 with the message on standard error on failure.

#include "PictureInfo.h"
#include "picture/io/loading.h"
#include "picture/io/photo.h"
#include "picture/io/saving_names.h"
#include "picture/formats/FormatTable.h"
#include "picture/model/Error.h"
#include "picture/model/SizeLimits.h"

#include <QGuiApplication>
#include <QStringList>
#include <algorithm>
#include <cstdio>
#include <exception>

namespace {
// Qt's own warnings (about the session, fonts, ...) would mix with the one
// line of the result or the error message: the tool keeps quiet about them.
void DropQtMessage(QtMsgType, const QMessageLogContext&, const QString&) {}

void Print(std::FILE* stream, const QString& line)
{
    std::fputs(qPrintable(line + u'\n'), stream);
}

void Convert(const QString& input, const QString& output)
{
    const QString ext = WritableExtension(output);
    if (ext.isEmpty())
        throw EPictureError(QStringLiteral("Cannot write %1: the extension names none of %2")
                                .arg(output, WritableExtensionsText()));
    const TPhoto photo = LoadPhoto(input);
    SavePhoto(*photo.bitmap, photo.metadata, output, ext);
}
} // namespace

int main(int argc, char** argv)
{
    // Pictures only: no window, no display needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(&DropQtMessage);
    QGuiApplication app(argc, argv);
    const QStringList args = QGuiApplication::arguments();
    try {
        if (args.size() == 3 && args[1] == u"--info") {
            Print(stdout, DescribeBitmap(*LoadBitmapFromFile(args[2])));
            return 0;
        }
        if (args.size() == 4 && args[1] == u"--bound") {
            bool ok = false;
            const qulonglong bytes = args[3].toULongLong(&ok);
            if (!ok)
                throw EPictureError(QStringLiteral("Not a number of bytes: %1").arg(args[3]));
            const FileBound bound = FileBoundForName(QStringLiteral("file.") + args[2]);
            Print(stdout, QString::number(std::min<std::uint64_t>(bound.PixelsFor(bytes), kMaxPicturePixels)));
            return 0;
        }
        if (args.size() == 3 && !args[1].startsWith(u'-')) {
            Convert(args[1], args[2]);
            return 0;
        }
        Print(stderr, QStringLiteral("usage: picconv INPUT OUTPUT\n       picconv --info INPUT\n"
                                     "       picconv --bound EXTENSION BYTES"));
        return 1;
    } catch (const std::exception& e) {
        Print(stderr, QString::fromUtf8(e.what()));
        return 1;
    }
}
