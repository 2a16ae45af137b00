// Marking one camera JPEG in its own blocks: a 6000x4000 photo at quality
// 95 (4:2:0) and a 1500x600 PNG mark with alpha, as whole processes, in one
// run:
//   ours       quillopix --mark mark.png ... photo.jpg (the copy keeps the
//              photo's blocks outside the mark)
//   reencode   the same with --reencode: decoded and encoded whole, as every
//              copy was made before
//   jpegtran   jpegtran -copy all photo.jpg (one pass over the coefficients,
//              every block decoded from and coded into the entropy data)
//   floor      libjpeg-turbo decoding and encoding the photo (djpeg | cjpeg
//              at quality 90, as the full path writes)
// The same photo with a restart marker after every MCU row (made from it by
// jpegtran -restart 1), as many cameras write them, is marked and passed
// over by jpegtran too: there only the intervals that the mark touches are
// read at all.
// Ours should take at most 0.7x jpegtran's time (ours / jpegtran <= 0.7),
// and at most 0.4x where the untouched coded data is copied as it stands.
//
// Build and run (Release, benchmarks only):
//   cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release
//         -DQPX_BUILD_TESTS=OFF -DQPX_BUILD_BENCH=ON      (one command)
//   cmake --build build/bench --target jpeg_blocks_bench quillopix
//   build/bench/bench/jpeg_blocks_bench
// QPX_BENCH_REPS sets the runs of each side (default 5). The sides
// alternate; the copies are removed between runs, unmeasured.
#include "BenchSupport.h"
#include "PhotoFiles.h"
#include "ProcessRun.h"

#include "picture/formats/PngWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QTemporaryDir>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {
constexpr int kWidth = 6000;
constexpr int kHeight = 4000;
constexpr int kQuality = 95;

// A 1500 x 600 mark of white on transparency, with soft edges.
[[nodiscard]] QImage AlphaMark()
{
    QImage mark(1500, 600, QImage::Format_ARGB32);
    mark.fill(Qt::transparent);
    QPainter painter(&mark);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, 230));
    painter.drawRoundedRect(QRectF(40, 40, 1420, 520), 120, 120);
    painter.setBrush(QColor(20, 60, 160, 200));
    painter.drawEllipse(QRectF(200, 150, 300, 300));
    painter.end();
    return mark;
}

void RemoveCopies(const QString& folder, const QStringList& keep)
{
    QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Files))
        if (!keep.contains(name))
            dir.remove(name);
}

using bench::Side;

void PrintRatio(const char* what, const Side& ours, const Side& peer, double wanted)
{
    const double ratio = ours.Wall() / peer.Wall();
    std::printf("%-44s wall %.2f  cpu %.2f", what, ratio, ours.Cpu() / peer.Cpu());
    if (wanted > 0)
        std::printf("  (at most %.2f wanted: %s)", wanted, ratio <= wanted ? "met" : "MISSED");
    std::printf("\n");
}
} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    QTemporaryDir folder;
    if (!folder.isValid())
        return 1;
    const QStringList keep{QStringLiteral("mark.png"), QStringLiteral("photo.jpg"), QStringLiteral("restarts.jpg")};
    const std::string photo = folder.filePath(QStringLiteral("photo.jpg")).toStdString();
    const std::string restarts = folder.filePath(QStringLiteral("restarts.jpg")).toStdString();
    const std::string mark = folder.filePath(QStringLiteral("mark.png")).toStdString();
    // Made in a child process, so that this one never holds a picture.
    const pid_t maker = fork();
    if (maker == 0) {
        bench::WriteJpegFile(bench::PhotoLike(kWidth, kHeight), photo, kQuality);
        QFile out(QString::fromStdString(mark));
        if (!out.open(QIODevice::WriteOnly))
            _exit(1);
        WritePng(AlphaMark(), {}, out);
        out.close();
        _exit(0);
    }
    int status = 0;
    if (maker < 0 || waitpid(maker, &status, 0) != maker || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "cannot make the input files\n");
        return 1;
    }
    try {
        (void)bench::RunProcess({"sh", "-c", "jpegtran -restart 1 '" + photo + "' > '" + restarts + "'"});
    } catch (const std::exception& e) {
        std::fprintf(stderr, "cannot make the photo with restart markers: %s\n", e.what());
        return 1;
    }

    // 1500 pixels wide on the 4000 of the shorter side: 37.5 %.
    const std::vector<std::string> markArgs{QPX_QUILLOPIX, "--mark", mark,  "--key",  "none",   "--anchor",
                                            "bottom-right", "--margin", "3", "--size", "37.5", "--jobs", "1"};
    Side ours{"ours", markArgs};
    ours.argv.push_back(photo);
    Side reencode{"reencode", markArgs};
    reencode.argv.push_back("--reencode");
    reencode.argv.push_back(photo);
    Side jpegtran{"jpegtran", {"sh", "-c", "jpegtran -copy all '" + photo + "' > '" + photo + ".tran.jpg'"}};
    Side floor{"djpeg|cjpeg",
               {"sh", "-c", "djpeg '" + photo + "' | cjpeg -quality 90 > '" + photo + ".floor.jpg'"}};
    Side oursRestarts{"ours, restarts", markArgs};
    oursRestarts.argv.push_back(restarts);
    Side jpegtranRestarts{"jpegtran, restarts",
                          {"sh", "-c", "jpegtran -copy all '" + restarts + "' > '" + restarts + ".tran.jpg'"}};
    std::vector<Side*> sides{&ours, &reencode, &jpegtran, &floor, &oursRestarts, &jpegtranRestarts};

    const QString dir = folder.path();
    benchmark::RegisterBenchmark("jpeg_blocks/6000x4000q95", [&](benchmark::State& state) {
        try {
            for (Side* side : sides) { // once unmeasured, to warm the page cache
                (void)bench::RunProcess(side->argv);
                RemoveCopies(dir, keep);
            }
        } catch (const std::exception& e) {
            state.SkipWithError(e.what());
            return;
        }
        std::size_t round = 0;
        for (auto _ : state) {
            std::vector<Side*> order = sides;
            std::rotate(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(round++ % order.size()),
                        order.end());
            for (Side* side : order) {
                side->runs.push_back(bench::RunProcess(side->argv));
                RemoveCopies(dir, keep);
            }
            state.SetIterationTime(ours.runs.back().wallMs / 1e3);
        }
    })->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(bench::Repetitions());
    benchmark::RunSpecifiedBenchmarks();

    if (ours.runs.empty())
        return 1;
    std::printf("\none %dx%d photo at q%d (%.1f MB), a 1500x600 mark with alpha; medians of %zu runs\n", kWidth,
                kHeight, kQuality, static_cast<double>(QFileInfo(QString::fromStdString(photo)).size()) / 1e6,
                ours.runs.size());
    for (const Side* s : sides)
        std::printf("%-18s wall %7.0f ms  cpu %7.0f ms  peak %6.0f MB\n", s->name.c_str(), s->Wall(), s->Cpu(),
                    s->Peak());
    PrintRatio("in its blocks against jpegtran, ours / peer:", ours, jpegtran, 0.7);
    PrintRatio("in its blocks against the codec floor:", ours, floor, 0);
    PrintRatio("re-encoded in full against jpegtran:", reencode, jpegtran, 0);
    PrintRatio("re-encoded in full against the codec floor:", reencode, floor, 0);
    PrintRatio("with restart markers, against jpegtran:", oursRestarts, jpegtranRestarts, 0.7);
    return 0;
}
