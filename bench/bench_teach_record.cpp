// Recorded-value teach throughput against the simulated sensor, printed as figures:
//  1. 60,000 frames over TCP with TEACHP2 visible at 1280x800, five times over: the rate
//     and the CPU per frame over the first and over the last 5,000 frames (a cloud that
//     costs more as it grows shows here), recorded in rounds with a bare transaction
//     loop taking turns, the two rates side by side (a round from its first recorded
//     frame to its end, START's own start and end given apart), and resident memory
//     with the full store;
//  2. a cursor pick on the full store, from the click to the repainted views, and a
//     full replot of each view, the cloud painted again from all 60,000 points;
//  3. recording over the pseudo-terminal at 115200 Bd, next to the line-rate bound.
#include <qcustomplot.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

#include "core/wait.h"
#include "loops.h"
#include "platform.h"
#include "support/rig.h"

namespace {

constexpr int WINDOW_FRAMES = 5000;

// The store's counts against the recording's own time and CPU time (the bare loop's
// turns left out), taken every few milliseconds.
struct Progress {
    struct Sample {
        double wall = 0;
        double cpu = 0;
        int count = 0;
    };
    std::vector<Sample> samples;
    Figures recording;
    int aroundRounds = 0;  // the rounds that `recording.around` holds

    // The time and CPU time at the counts lo and hi, each interpolated between the two
    // samples around it.
    std::pair<Sample, Sample> Between(int lo, int hi) const {
        auto at = [&](int count) {
            Sample before;
            for (const Sample& s : samples) {
                if (s.count >= count) {
                    const double f = s.count == before.count
                                         ? 1.0
                                         : double(count - before.count) / (s.count - before.count);
                    return Sample{before.wall + f * (s.wall - before.wall),
                                  before.cpu + f * (s.cpu - before.cpu), count};
                }
                before = s;
            }
            return samples.back();
        };
        return {at(lo), at(hi)};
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

constexpr double ROUND_SECONDS = 0.4;
// A timer every 2 ms cost the recording 4 us a frame here (the waits for the sensor
// wake up for it), more than the displays do: the samples are taken seldom and the
// windows' ends interpolated between them.
constexpr int SAMPLE_MS = 20;

// Records with START in rounds until the store is full, the bare loop taking a turn
// after each, so that a change of the machine's load or of where the scheduler puts
// the sensor's process falls on both alike. A round's recording runs from its first
// recorded frame to the stop; what START does before (the buttons dimmed, the views
// prepared) and after (the last point shown, the buttons undimmed) is `around`. The
// round that fills the store stops itself: it ends at the click's return, its own end
// counted as recording, and it is left out of `around`.
std::pair<Progress, Figures> RecordByTurns(Rig& rig) {
    Program& p = rig.program;
    const TeachRecordStore& store = p.recordTeach.Store();
    Progress progress;
    Figures bare;
    QElapsedTimer round;
    int before = 0;
    std::optional<Progress::Sample> first, end;  // in the round's own time
    auto now = [&] {
        return Progress::Sample{round.nsecsElapsed() / 1e9, CpuSeconds(), store.Count()};
    };
    auto onRecording = [&](const Progress::Sample& s) {
        return Progress::Sample{progress.recording.wall + s.wall - first->wall,
                                progress.recording.cpu + s.cpu - first->cpu, s.count};
    };
    // Polls every pass of the event loop until the round's first frame is in: its time is
    // known to one transaction, and the poll stops before the recording's pace counts.
    QTimer firstPoll;
    firstPoll.setInterval(0);
    QObject::connect(&firstPoll, &QTimer::timeout, [&] {
        if (store.Count() == before) return;
        first = now();
        progress.samples.push_back(onRecording(*first));
        firstPoll.stop();
    });
    QTimer sampler;
    QObject::connect(&sampler, &QTimer::timeout, [&] {
        const Progress::Sample s = now();
        if (first) progress.samples.push_back(onRecording(s));
        if (s.wall > ROUND_SECONDS) {
            end = s;
            p.flags.goRunning = false;
        }
    });
    while (!store.Full()) {
        before = store.Count();
        first.reset();
        end.reset();
        round.start();
        firstPoll.start();
        sampler.start(SAMPLE_MS);
        p.panels.teachp2.ui.ButtonTP2Start->click();
        sampler.stop();
        firstPoll.stop();
        const Progress::Sample returned = now();
        if (!first) break;  // no frame: the link is gone
        // Stopped in its first transaction's wait: no time between its first frame and
        // its end to count.
        if (end && end->wall < first->wall) continue;
        // The sampler keeps the stop's sample; a round that filled the store adds its end.
        const bool filled = !end;
        if (filled) {
            end = returned;
            progress.samples.push_back(onRecording(*end));
        }
        progress.recording.frames += end->count - first->count;
        progress.recording.wall = progress.samples.back().wall;
        progress.recording.cpu = progress.samples.back().cpu;
        if (!filled) {
            progress.recording.around += first->wall + returned.wall - end->wall;
            ++progress.aroundRounds;
        }
        if (!store.Full()) bare += RunBare(p, ROUND_SECONDS);
    }
    return {progress, bare};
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
    Plot* xy = p.panels.teachp2.ui.GraphXYTP2;
    const TeachRecordStore& store = p.recordTeach.Store();
    const RecordedPoint& newest = store.At(store.Count() - 1);
    const QPoint at = atNewest ? QPoint(static_cast<int>(xy->xAxis->coordToPixel(newest.x)),
                                        static_cast<int>(xy->yAxis->coordToPixel(newest.y)))
                               : xy->axisRect()->rect().center();
    QElapsedTimer clock;
    clock.start();
    QTest::mouseClick(xy, Qt::LeftButton, {}, at);
    for (QCustomPlot* plot :
         {xy, p.panels.teachp2.ui.GraphXIntTP2, p.panels.teachp2.ui.GraphYIntTP2})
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
        std::printf(
            "full replot of %s with %d recorded points (1280x800): %.2f ms (target < 16 ms)\n",
            qPrintable(plot->objectName()), p.recordTeach.Store().Count(),
            clock.nsecsElapsed() / 1e6 / rounds);
    }
}

// The last 5,000 frames' CPU against the first 5,000's is measured over a fraction of
// a second with a showing every 40 ms in it: one showing more or less in a window moves
// it by a tenth. The store is filled RECORDINGS times; the median counts.
constexpr int RECORDINGS = 5;

void BenchTcp() {
    Rig rig;
    ShowTeachp2(rig, true);
    std::vector<double> cpuRatios, rateRatios;
    Figures recording, bare;
    int aroundRounds = 0;
    for (int k = 0; k < RECORDINGS; ++k) {
        if (k > 0) {
            rig.platform.confirmAnswers = {true};
            rig.program.panels.teachp2.ui.ButtonTP2Reset->click();
        }
        const auto [run, bareTurns] = RecordByTurns(rig);
        if (run.samples.empty()) {
            std::printf("the recording got no frame: no figures\n");
            return;
        }
        const int total = rig.program.recordTeach.Store().Count();
        if (total != TeachRecordStore::CAPACITY)
            std::printf("WARNING: the recording ended early, the figures below mean little\n");
        const double cpuFirst = run.CpuMicrosPerFrameBetween(0, WINDOW_FRAMES);
        const double cpuLast = run.CpuMicrosPerFrameBetween(total - WINDOW_FRAMES, total);
        const double rateFirst = run.RateBetween(0, WINDOW_FRAMES);
        const double rateLast = run.RateBetween(total - WINDOW_FRAMES, total);
        std::printf(
            "recording %d of %d frames over TCP in %.2f s: first %d %7.0f frames/s "
            "%6.1f us CPU/frame, last %d %7.0f frames/s %6.1f us CPU/frame\n",
            k + 1, total, run.recording.wall, WINDOW_FRAMES, rateFirst, cpuFirst, WINDOW_FRAMES,
            rateLast, cpuLast);
        cpuRatios.push_back(cpuLast / cpuFirst);
        rateRatios.push_back(rateLast / rateFirst);
        recording += run.recording;
        aroundRounds += run.aroundRounds;
        bare += bareTurns;
    }
    std::printf(
        "TEACHP2 visible at 1280x800, %d recordings in rounds of %.1f s, the bare loop by "
        "turns\n",
        RECORDINGS, ROUND_SECONDS);
    std::printf(
        "  last / first, median of the recordings: rate %.2f, CPU per frame %.2f (target "
        "<= 1.10)\n",
        Median(rateRatios), Median(cpuRatios));
    std::printf(
        "  recording, first frame to last %7.0f frames/s %6.1f us CPU/frame; bare loop "
        "%7.0f frames/s %6.1f us CPU/frame; ratio %.2f (target >= 0.90)\n",
        recording.Rate(), recording.CpuMicrosPerFrame(), bare.Rate(), bare.CpuMicrosPerFrame(),
        recording.Rate() / bare.Rate());
    std::printf(
        "  START's own start and end, around the recording: %.1f ms a round; counting "
        "them in the rounds: ratio %.2f\n",
        1e3 * recording.around / std::max(1, aroundRounds),
        recording.RateWithAround() / bare.Rate());
    std::printf("  resident memory with the full store: %.1f MiB\n", ResidentMiB());
    double worst = 0;
    for (int k = 0; k < 20; ++k) worst = std::max(worst, PickMillis(rig.program, k % 2 == 1));
    std::printf(
        "cursor pick on the full store, click to three views repainted: %.2f ms worst of 20 "
        "(target < 16.7 ms)\n",
        worst);
    FullReplot(rig.program);
}

void BenchSerial() {
    Rig rig;
    ShowTeachp2(rig, false);
    QElapsedTimer clock;
    clock.start();
    QTimer::singleShot(3000, &rig.program, [&] { rig.program.flags.goRunning = false; });
    rig.program.panels.teachp2.ui.ButtonTP2Start->click();
    const double rate = rig.program.recordTeach.Store().Count() / (clock.nsecsElapsed() / 1e9);
    const double bound = SERIAL_FRAME_BOUND;
    std::printf(
        "recording over the pseudo-terminal: %.1f frames/s, %.1f %% of the %.1f bound "
        "(target >= 95 %%)\n",
        rate, 100.0 * rate / bound, bound);
}

}  // namespace

int main(int argc, char** argv) {
    ChoosePlatform(argc, argv);
    UseQtEventDispatcher();  // as the program does
    QApplication app(argc, argv);
    BenchTcp();
    BenchSerial();
    return 0;
}
