// Marking a folder: 20 photos of 6000x4000 at JPEG quality 90 and one
// 1500x600 PNG mark with alpha, as whole processes, in one run:
//   ours    quillopix --mark mark.png ... FILES (one process, one picture in
//           flight per core)
//   text    the same with a text mark, "© {artist} {year}" with an outline
//           and a shadow, its fields filled from each photo
//   tiled   the same picture mark tiled over the whole photo, turned by 30°
//   peer    ImageMagick, one composite per file as users script it:
//           composite -dissolve 70 -gravity southeast -geometry +120+120
//                     mark.png IN OUT
//   floor   libjpeg-turbo decoding and encoding the same files at quality 90
//           (djpeg | cjpeg), as many processes at once as ours has workers
// Each of ours should give at least 3x the peer's throughput (peer / ours
// >= 3) and take at most 1.25x the floor's time.
// The same folder into web copies (a second benchmark, web/...): each photo
// marked, 2048 pixels on its longer side, JPEG quality 90, into a folder of
// its own:
//   ours    quillopix --out web --long-side 2048 --format jpg --quality 90
//           --metadata web --mark mark.png ... FILES
//   peer    ImageMagick, one convert per file as users script it:
//           convert IN mark.png -gravity southeast -geometry +120+120
//                   -compose dissolve -define compose:args=70 -composite
//                   -resize 2048x2048 -quality 90 OUT
// Ours should be at least 5x as fast (peer / ours >= 5).
// --benchmark_filter=web runs it alone.
//
// Build and run (Release, benchmarks only):
//   cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release
//         -DQPX_BUILD_TESTS=OFF -DQPX_BUILD_BENCH=ON      (one command)
//   cmake --build build/bench --target batch_bench quillopix
//   build/bench/bench/batch_bench
// QPX_BENCH_REPS sets the runs of each side (default 5; the peer takes about
// a minute a run). The sides alternate; the copies are removed between runs,
// unmeasured.
#include "BenchSupport.h"
#include "PhotoFiles.h"
#include "ProcessRun.h"

#include "picture/formats/PngWriter.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <QThread>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {
constexpr int kFiles = 20;
constexpr int kWidth = 6000;
constexpr int kHeight = 4000;

// A 1500 x 600 mark of white text on transparency, with soft edges.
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

// Removes everything but the photos and the mark: the copies of a run.
void RemoveCopies(const QString& folder, const QStringList& keep)
{
    QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Files))
        if (!keep.contains(name))
            dir.remove(name);
}

using bench::Side;
} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    QTemporaryDir folder;
    if (!folder.isValid())
        return 1;
    QStringList keep{QStringLiteral("mark.png")};
    std::vector<std::string> photos;
    for (int i = 0; i < kFiles; ++i) {
        keep << QStringLiteral("photo%1.jpg").arg(i, 2, 10, QLatin1Char('0'));
        photos.push_back(folder.filePath(keep.last()).toStdString());
    }
    const std::string mark = folder.filePath(QStringLiteral("mark.png")).toStdString();
    // The inputs are made in a child process, so that this one never holds a
    // picture (a started process reports at least the peak memory of the
    // process it was started from).
    const pid_t maker = fork();
    if (maker == 0) {
        const QImage photo = bench::PhotoLike(kWidth, kHeight);
        for (const std::string& p : photos)
            bench::WriteJpegFile(photo, p, 90);
        {
            // Closed before _exit, which runs no destructors.
            QFile out(QString::fromStdString(mark));
            if (!out.open(QIODevice::WriteOnly))
                _exit(1);
            WritePng(AlphaMark(), {}, out);
            out.close();
        }
        _exit(0);
    }
    int status = 0;
    if (maker < 0 || waitpid(maker, &status, 0) != maker || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "cannot make the input files\n");
        return 1;
    }

    const int workers = std::max(1, QThread::idealThreadCount());
    std::string files;
    for (const std::string& p : photos)
        files += " '" + p + "'";
    Side ours{"ours", {QPX_QUILLOPIX, "--mark", mark, "--key", "none", "--opacity", "178", "--anchor", "bottom-right",
                       "--margin", "3", "--size", "37.5", "--jobs", std::to_string(workers)}};
    ours.argv.insert(ours.argv.end(), photos.begin(), photos.end());
    Side text{"ours text", {QPX_QUILLOPIX, "--text", "© {artist} {year}", "--font", "DejaVu Sans:Bold", "--outline",
                            "202020,5", "--shadow", "000000", "--opacity", "178", "--anchor", "bottom-right",
                            "--margin", "3", "--size", "37.5", "--jobs", std::to_string(workers)}};
    text.argv.insert(text.argv.end(), photos.begin(), photos.end());
    Side tiled{"ours tiled", {QPX_QUILLOPIX, "--mark", mark, "--key", "none", "--opacity", "178", "--size", "12",
                              "--tile", "60,120", "--angle", "30", "--jobs", std::to_string(workers)}};
    tiled.argv.insert(tiled.argv.end(), photos.begin(), photos.end());
    const std::vector<Side*> oursEachWay{&ours, &text, &tiled};
    Side peer{"ImageMagick",
              {"sh", "-c",
               "for f in" + files +
                   "; do composite -dissolve 70 -gravity southeast -geometry +120+120 '" + mark +
                   "' \"$f\" \"${f%.jpg}.im.jpg\" || exit 1; done"}};
    Side floor{"djpeg|cjpeg",
               {"sh", "-c",
                "printf '%s\\n'" + files + " | xargs -P " + std::to_string(workers) +
                    " -I{} sh -c 'djpeg \"{}\" | cjpeg -quality 90 > \"{}.floor.jpg\"'"}};

    // The same folder into web copies, 2048 pixels on the longer side, in a
    // folder of their own: the mark laid at full size, then the picture
    // resized and written at quality 90.
    const std::string web = folder.filePath(QStringLiteral("web")).toStdString();
    Side oursWeb{"ours", ours.argv};
    oursWeb.argv.insert(oursWeb.argv.begin() + 1, {"--out", web, "--long-side", "2048", "--format", "jpg",
                                                   "--quality", "90", "--metadata", "web"});
    Side peerWeb{"ImageMagick",
                 {"sh", "-c",
                  "mkdir -p '" + web + "' && for f in" + files + "; do b=${f##*/}; convert \"$f\" '" + mark +
                      "' -gravity southeast -geometry +120+120 -compose dissolve -define compose:args=70"
                      " -composite -resize 2048x2048 -quality 90 '" + web + "'/\"${b%.jpg}.im.jpg\" || exit 1; done"}};

    const QString dir = folder.path();
    const auto removeWeb = [&] { QDir(QString::fromStdString(web)).removeRecursively(); };
    const auto compare = [&](const std::string& name, const std::vector<Side*>& sides) {
        benchmark::RegisterBenchmark(name.c_str(), [&, sides](benchmark::State& state) {
            try {
                for (Side* side : sides) { // once unmeasured, to warm the page cache
                    (void)bench::RunProcess(side->argv);
                    RemoveCopies(dir, keep);
                    removeWeb();
                }
            } catch (const std::exception& e) {
                state.SkipWithError(e.what());
                return;
            }
            int round = 0;
            for (auto _ : state) {
                std::vector<Side*> order = sides;
                std::rotate(order.begin(), order.begin() + (round++ % static_cast<int>(order.size())), order.end());
                for (Side* side : order) {
                    side->runs.push_back(bench::RunProcess(side->argv));
                    RemoveCopies(dir, keep);
                    removeWeb();
                }
                state.SetIterationTime(sides.front()->runs.back().wallMs / 1e3);
            }
        })->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(bench::Repetitions());
    };
    compare("batch/20x6000x4000", {&ours, &text, &tiled, &peer, &floor});
    compare("web/20x6000x4000-to-2048", {&oursWeb, &peerWeb});
    benchmark::RunSpecifiedBenchmarks();

    if (!ours.runs.empty()) {
        std::printf("\n%d files of %dx%d, q90, a 1500x600 mark with alpha; %d workers; medians of %zu runs\n",
                    kFiles, kWidth, kHeight, workers, ours.runs.size());
        for (const Side* s : {&ours, &text, &tiled, &peer, &floor})
            std::printf("%-12s wall %9.0f ms  cpu %9.0f ms  peak %7.0f MB\n", s->name.c_str(), s->Wall(), s->Cpu(),
                        s->Peak());
        for (const Side* s : oursEachWay) {
            const double throughput = peer.Wall() / s->Wall();
            const double overFloor = s->Wall() / floor.Wall();
            std::printf("%s: throughput against ImageMagick, peer / ours: %.2f (at least 3 wanted: %s)\n",
                        s->name.c_str(), throughput, throughput >= 3 ? "met" : "MISSED");
            std::printf("%s: time against the codec floor, ours / floor: %.2f (at most 1.25 wanted: %s)\n",
                        s->name.c_str(), overFloor, overFloor <= 1.25 ? "met" : "MISSED");
        }
    }
    if (!oursWeb.runs.empty()) {
        std::printf("\nthe same files into web copies of 2048 px on the longer side, q90, in a folder of their own;"
                    " medians of %zu runs\n",
                    oursWeb.runs.size());
        for (const Side* s : {&oursWeb, &peerWeb})
            std::printf("%-12s wall %9.0f ms  cpu %9.0f ms  peak %7.0f MB\n", s->name.c_str(), s->Wall(), s->Cpu(),
                        s->Peak());
        const double speed = peerWeb.Wall() / oursWeb.Wall();
        std::printf("web copies against ImageMagick, peer / ours: %.2f (at least 5 wanted: %s)\n", speed,
                    speed >= 5 ? "met" : "MISSED");
    }
    if (ours.runs.empty() && oursWeb.runs.empty())
        return 1;
    return 0;
}
