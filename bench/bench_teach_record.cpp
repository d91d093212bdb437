// Recorded-value teach throughput against the simulated sensor, printed as figures:
//  1. 60,000 frames over TCP with TEACHP2 visible at 1280x800: the rate and the CPU per
//     frame over the first and over the last 5,000 frames (a cloud that costs more as
//     it grows shows here), the overall rate next to a bare transaction loop in the
//     same run, and resident memory with the full store;
//  2. a cursor pick on the full store, from the click to the repainted views, and a
//     full replot of each view, the cloud painted again from all 60,000 points;
//  3. recording over the pseudo-terminal at 115200 Bd, next to the line-rate bound.
#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <qcustomplot.h>
#include <vector>

#include "cpu.h"
#include "platform.h"
#include "support/rig.h"

namespace {

constexpr int WINDOW_FRAMES = 5000;

// Store counts against the time and the CPU time since START, taken every few
// milliseconds.
struct Progress {
    struct Sample {
        double wall = 0;
        double cpu = 0;
        int count = 0;
    };
    std::vector<Sample> samples;
    double wall = 0;
    double cpu = 0;

    // The samples next to the counts lo and hi.
    std::pair<Sample, Sample> Between(int lo, int hi) const {
        auto at = [&](int count) {
            for (const Sample& s : samples)
                if (s.count >= count) return s;
            return samples.back();
        };
        return {lo == 0 ? Sample{} : at(lo), at(hi)};
    }
    double RateBetween(int lo, int hi) const {
        const auto [a, b] = Between(lo, hi);
        return (b.count - a.count) / std::max(1e-9, b.wall - a.wall);
    }
    double CpuMicrosPerFrameBetween(int lo, int hi) const {
        const auto [a, b] = Between(lo, hi);
        return 1e6 * (b.cpu - a.cpu) / std::max(1, b.count - a.count);
    }
};

Progress Record(Rig& rig, double seconds) {
    Program& p = rig.program;
    Progress progress;
    QElapsedTimer clock;
    QTimer sampler;
    const double cpu = CpuSeconds();
    auto sample = [&] {
        return Progress::Sample{clock.nsecsElapsed() / 1e9, CpuSeconds() - cpu,
                                p.recordTeach.Store().Count()};
    };
    QObject::connect(&sampler, &QTimer::timeout, [&] {
        progress.samples.push_back(sample());
        if (clock.elapsed() > seconds * 1000) p.flags.goRunning = false;
    });
    sampler.start(2);
    clock.start();
    p.panels.teachp2.ui.ButtonTP2Start->click();
    progress.samples.push_back(sample());
    progress.wall = progress.samples.back().wall;
    progress.cpu = progress.samples.back().cpu;
    return progress;
}

double BareRate(Program& p, double seconds) {
    QElapsedTimer clock;
    clock.start();
    long frames = 0;
    while (clock.elapsed() < seconds * 1000) {
        if (!p.link.Request({.order = ORDER_GET_DATA})) break;
        p.acquisition.DecodeDataFrame();
        ++frames;
    }
    return frames / (clock.nsecsElapsed() / 1e9);
}

// Connected over TCP or the pseudo-terminal, TEACHP2 shown at 1280x800.
void ShowTeachp2(Rig& rig, bool tcp) {
    tcp ? rig.SelectTcp() : rig.SelectSerial();
    rig.program.comm.TryToConnect();
    rig.program.window.resize(1280, 800);
    rig.program.window.show();
    rig.program.panels.mainUi.ButtonTeachRecVal->click();
    QCoreApplication::processEvents();
}

// From the click to the three views repainted; a click at the newest point makes the
// exact search run through the whole store.
double PickMillis(Program& p, bool atNewest) {
    QCustomPlot* xy = p.panels.teachp2.ui.GraphXYTP2;
    const TeachRecordStore& store = p.recordTeach.Store();
    const RecordedPoint& newest = store.At(store.Count() - 1);
    const QPoint at = atNewest ? QPoint(static_cast<int>(xy->xAxis->coordToPixel(newest.x)),
                                        static_cast<int>(xy->yAxis->coordToPixel(newest.y)))
                               : xy->axisRect()->rect().center();
    QElapsedTimer clock;
    clock.start();
    QTest::mouseClick(xy, Qt::LeftButton, {}, at);
    for (QCustomPlot* plot : {xy, p.panels.teachp2.ui.GraphXIntTP2, p.panels.teachp2.ui.GraphYIntTP2})
        plot->repaint();
    return clock.nsecsElapsed() / 1e6;
}

// Every view drawn anew, the cloud painted again from the whole store, as after a
// resize or a change of the axes.
void FullReplot(Program& p) {
    Ui::TEACHP2& ui = p.panels.teachp2.ui;
    constexpr int rounds = 20;
    for (QCustomPlot* plot : {ui.GraphXYTP2, ui.GraphXIntTP2, ui.GraphYIntTP2}) {
        QElapsedTimer clock;
        clock.start();
        for (int k = 0; k < rounds; ++k) {
            // A shift by a hair is a new axis range: the picture of the cloud is stale.
            const double shift = k % 2 ? 1e-6 : -1e-6;
            plot->xAxis->setRange(plot->xAxis->range().lower + shift, plot->xAxis->range().upper);
            plot->replot(QCustomPlot::rpImmediateRefresh);
        }
        std::printf("full replot of %s with %d recorded points (1280x800): %.2f ms (target < 16 ms)\n",
                    qPrintable(plot->objectName()), p.recordTeach.Store().Count(),
                    clock.nsecsElapsed() / 1e6 / rounds);
    }
}

void BenchTcp() {
    Rig rig;
    ShowTeachp2(rig, true);
    const Progress run = Record(rig, 600.0);
    const int total = rig.program.recordTeach.Store().Count();
    if (total != TeachRecordStore::CAPACITY)
        std::printf("WARNING: the recording ended early, the figures below mean little\n");
    const double first = run.RateBetween(0, WINDOW_FRAMES);
    const double last = run.RateBetween(total - WINDOW_FRAMES, total);
    const double overall = total / run.wall;
    const double bare = BareRate(rig.program, 3.0);
    std::printf("recorded %d frames over TCP, TEACHP2 visible at 1280x800, in %.2f s\n", total,
                run.wall);
    const double cpuFirst = run.CpuMicrosPerFrameBetween(0, WINDOW_FRAMES);
    const double cpuLast = run.CpuMicrosPerFrameBetween(total - WINDOW_FRAMES, total);
    std::printf("  first %d: %7.0f frames/s %6.1f us CPU/frame; last %d: %7.0f frames/s %6.1f us "
                "CPU/frame\n",
                WINDOW_FRAMES, first, cpuFirst, WINDOW_FRAMES, last, cpuLast);
    std::printf("  last / first: rate %.2f, CPU per frame %.2f (target <= 1.10)\n", last / first,
                cpuLast / cpuFirst);
    std::printf("  overall %7.0f frames/s %6.1f us CPU/frame; bare loop %7.0f frames/s; ratio %.2f "
                "(target >= 0.90)\n",
                overall, 1e6 * run.cpu / std::max(1, total), bare, overall / bare);
    std::printf("  resident memory with the full store: %.1f MiB\n", ResidentMiB());
    double worst = 0;
    for (int k = 0; k < 20; ++k) worst = std::max(worst, PickMillis(rig.program, k % 2 == 1));
    std::printf("cursor pick on the full store, click to three views repainted: %.2f ms worst of 20 "
                "(target < 16.7 ms)\n",
                worst);
    FullReplot(rig.program);
}

void BenchSerial() {
    Rig rig;
    ShowTeachp2(rig, false);
    const Progress run = Record(rig, 3.0);
    const double rate = rig.program.recordTeach.Store().Count() / run.wall;
    const double bound = SERIAL_FRAME_BOUND;
    std::printf("recording over the pseudo-terminal: %.1f frames/s, %.1f %% of the %.1f bound "
                "(target >= 95 %%)\n",
                rate, 100.0 * rate / bound, bound);
}

}  // namespace

int main(int argc, char** argv) {
    ChoosePlatform(argc, argv);
    QApplication app(argc, argv);
    BenchTcp();
    BenchSerial();
    return 0;
}
