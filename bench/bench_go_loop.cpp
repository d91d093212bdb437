// GO loop throughput against the simulated sensor, printed as figures:
//  1. TCP on 127.0.0.1 with every display live, next to a bare loop doing the same
//     transactions without any user interface, the two by turns in the same run; a GO's
//     rate runs from its first frame to its last, and its start and end are given apart;
//  2. the pseudo-terminal at 115200 Bd, next to the line-rate bound;
//  3. resident memory after 1,000 and after 100,000 frames;
//  4. the colour-space graphs: GO over TCP with the 2D or the 3D page visible at two
//     window sizes, next to the same loop with the graph pages hidden; GO over the
//     pseudo-terminal with each graph page and the big windows open, next to the bare
//     loop on the same line; the cost of one full replot of a page with 31 tolerance
//     ellipses in every graph.
#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <cstdio>
#include <qcustomplot.h>
#include <cstdlib>
#include <vector>

#include "core/wait.h"
#include "loops.h"
#include "platform.h"
#include "support/rig.h"

namespace {

// Runs the program's GO loop until `seconds` pass or `maxFrames` frames arrived. The
// loop's figures run from its first frame to its last (the CPU time to the end of the
// GO); the time before and after them is `around`.
Figures RunGo(Program& p, double seconds, long maxFrames) {
    QElapsedTimer clock;
    long arrived = 0;
    qint64 firstNs = -1, lastNs = 0;
    double firstCpu = 0;
    const auto counting = QObject::connect(&p.acquisition, &AcquisitionLoop::FrameArrived, [&] {
        lastNs = clock.nsecsElapsed();
        if (firstNs < 0) {
            firstNs = lastNs;
            firstCpu = CpuSeconds();
        }
        if (++arrived >= maxFrames) p.flags.goRunning = false;
    });
    QTimer::singleShot(static_cast<int>(seconds * 1000), &p, [&] { p.flags.goRunning = false; });
    clock.start();
    const double cpu = CpuSeconds();
    p.panels.mainUi.ButtonGo->click();
    const qint64 endNs = clock.nsecsElapsed();
    QObject::disconnect(counting);
    if (arrived < 2) return {0, endNs / 1e9, CpuSeconds() - cpu, 0};  // no rate to tell
    const double wall = (lastNs - firstNs) / 1e9;
    return {arrived - 1, wall, CpuSeconds() - firstCpu, endNs / 1e9 - wall};
}

constexpr int ROUNDS = 11;  // odd: the median is a round's own ratio
constexpr double ROUND_SECONDS = 0.5;

// GO and the bare loop by turns, so that a change of the machine's load or of where the
// scheduler puts the sensor's process falls on both alike. Each GO's rate is also taken
// against the bare loop's turn after it, and the median of those ratios kept: a burst
// of the machine's own work falls on a round or two, not on the median.
struct ByTurns {
    Figures go, bare;
    double medianRatio = 0;
};

ByTurns Alternating(Program& p, int rounds, double seconds) {
    ByTurns turns;
    std::vector<double> ratios;
    for (int k = 0; k < rounds; ++k) {
        const Figures go = RunGo(p, seconds, 1L << 40);
        const Figures bare = RunBare(p, seconds);
        ratios.push_back(go.Rate() / bare.Rate());
        turns.go += go;
        turns.bare += bare;
    }
    turns.medianRatio = Median(ratios);
    return turns;
}

void ConnectTcp(Rig& rig) {
    rig.SelectTcp();
    rig.program.comm.TryToConnect();
}

struct GraphPage {
    const char* name;
    int calculationMode;  // the mode the page needs, or KEEP_MODE
    int page;
};
constexpr int KEEP_MODE = -1;
const GraphPage GRAPH_PAGES[] = {{"2D", CALC_XYINT_2D, DATA_PAGE_2D},
                                 {"3D", CALC_XYINT_3D, DATA_PAGE_3D}};
const GraphPage DATA_PAGES[] = {{"RGB", KEEP_MODE, DATA_PAGE_RGB},
                                {"INT", KEEP_MODE, DATA_PAGE_INT},
                                GRAPH_PAGES[0],
                                GRAPH_PAGES[1]};

// The mode as the operator picks it, so the taught table is converted with it.
void ShowGraphPage(Program& p, const GraphPage& page, bool graphsVisible) {
    QComboBox* mode = p.panels.mainUi.EditCalcmode;
    if (page.calculationMode != KEEP_MODE && mode->currentIndex() != page.calculationMode) {
        mode->setCurrentIndex(page.calculationMode);
        emit mode->activated(page.calculationMode);
    }
    p.panels.datap.ui.TabDataP1->setCurrentIndex(page.page);
    p.panels.datap.ui.TabDataP1->setVisible(graphsVisible);
}

void BenchGraphsOverTcp() {
    for (QSize size : {QSize(790, 548), QSize(1280, 800)}) {
        for (const GraphPage& page : GRAPH_PAGES) {
            Rig rig;
            ConnectTcp(rig);
            Program& p = rig.program;
            p.window.resize(size);
            p.window.show();
            ShowGraphPage(p, page, true);
            const Figures shown = RunGo(p, 3.0, 1L << 40);
            ShowGraphPage(p, page, false);
            const Figures hidden = RunGo(p, 3.0, 1L << 40);
            std::printf(
                "GO over TCP %4dx%-4d %s page: %7.0f frames/s %6.1f us CPU/frame; graph pages "
                "hidden: %7.0f frames/s %6.1f us CPU/frame; ratio %.2f (target >= 0.90)\n",
                size.width(), size.height(), page.name, shown.Rate(), shown.CpuMicrosPerFrame(),
                hidden.Rate(), hidden.CpuMicrosPerFrame(), shown.Rate() / hidden.Rate());
        }
    }
}

// GO over the pseudo-terminal with each graph page of DATAP in turn and both big
// windows open, next to the bare loop on the same line in the same run.
void BenchGraphsOverSerial() {
    Rig rig;
    Program& p = rig.program;
    rig.SelectSerial();
    p.comm.TryToConnect();
    p.window.show();
    p.panels.colbigp.widget.show();
    p.panels.grpbigp.widget.show();
    const Figures bare = RunBare(p, 3.0);
    std::printf("bare loop over the pseudo-terminal: %.1f frames/s\n", bare.Rate());
    for (const GraphPage& page : DATA_PAGES) {
        ShowGraphPage(p, page, true);
        const Figures go = RunGo(p, 3.0, 1L << 40);
        std::printf("GO over the pseudo-terminal, %s page and big windows open: %.1f frames/s, "
                    "%.3f of the bare loop (target >= 0.95)\n",
                    page.name, go.Rate(), go.Rate() / bare.Rate());
    }
}

// 31 distinct counted rows, so every ellipse is drawn somewhere in the window.
void FillTable(Program& p) {
    for (int r = 0; r < TEACH_ROWS; ++r) {
        const uint16_t x = static_cast<uint16_t>(300 + 80 * r), y = static_cast<uint16_t>(2800 - 70 * r);
        p.parameterSet.table[r] = {{x, y, 1000, 60, 100}, 0, 0, 0};
    }
}

void BenchFullReplot() {
    Rig rig;
    Program& p = rig.program;
    p.window.resize(1280, 800);
    p.window.show();
    Ui::DATAP& d = p.panels.datap.ui;
    const struct {
        const GraphPage& page;
        QList<QCustomPlot*> plots;
    } pages[] = {{GRAPH_PAGES[0], {d.Graph2D, d.Graph2DInt}},
                 {GRAPH_PAGES[1], {d.Graph3DXY, d.Graph3DXInt, d.Graph3DYInt, d.GraphRGB3D}}};
    MeasurementFrame frame{};
    frame.x = 1500;
    frame.y = 1500;
    frame.intensity = 1000;
    for (const auto& [page, plots] : pages) {
        ShowGraphPage(p, page, true);
        FillTable(p);
        p.graphs.DrawTeachTolerances();
        for (int k = 0; k < 100; ++k) p.graphs.UpdateGraphHistories(frame);
        p.graphs.PlotLiveGraphs(frame);
        constexpr int rounds = 50;
        QElapsedTimer clock;
        clock.start();
        for (int k = 0; k < rounds; ++k)
            for (QCustomPlot* plot : plots) plot->replot(QCustomPlot::rpImmediateRefresh);
        std::printf(
            "full replot of the %s page (1280x800, 31 ellipses in every colour-space graph): "
            "%.2f ms (target < 5 ms)\n",
            page.name, clock.nsecsElapsed() / 1e6 / rounds);
    }
}

}  // namespace

// The CPU one showing of a frame costs (every display, the graphs, the repaint): GO
// shows a frame every DisplayPace::INTERVAL_MS whatever the rate, so this is what the
// displays take from the link in each second.
void ShowingCost(Rig& rig) {
    Program& p = rig.program;
    constexpr int rounds = 200;
    const double cpu = CpuSeconds();
    QElapsedTimer clock;
    clock.start();
    for (int k = 0; k < rounds; ++k) {
        MeasurementFrame f = p.acquisition.frame;
        const uint16_t step = static_cast<uint16_t>(k % 50);  // every display changes
        for (uint16_t* v : {&f.red, &f.green, &f.blue, &f.x, &f.y, &f.intensity, &f.rawRed,
                            &f.rawGreen, &f.rawBlue})
            *v = static_cast<uint16_t>(*v + step);
        p.displays.UpdateFrame(f, p.acquisition.EvaluationMode());
        p.displays.Flush();
        QCoreApplication::processEvents();
    }
    const double millis = 1000.0 * (CpuSeconds() - cpu) / rounds;
    std::printf("one showing (every display and the graphs of the page, repainted): %.2f ms CPU, "
                "%.2f ms wall; at one showing every %d ms: %.1f %% of a core\n",
                millis, clock.nsecsElapsed() / 1e6 / rounds, DisplayPace::INTERVAL_MS,
                100.0 * millis / DisplayPace::INTERVAL_MS);
}

int main(int argc, char** argv) {
    ChoosePlatform(argc, argv);
    UseQtEventDispatcher();  // as the program does
    QApplication app(argc, argv);
    {
        Rig rig;
        ConnectTcp(rig);
        rig.program.window.show();
        const auto [go, bare, medianRatio] = Alternating(rig.program, ROUNDS, ROUND_SECONDS);
        std::printf("GO loop over TCP, displays live: %8.0f frames/s  %6.1f us CPU/frame\n",
                    go.Rate(), go.CpuMicrosPerFrame());
        std::printf("bare loop over TCP, no interface: %8.0f frames/s  %6.1f us CPU/frame\n",
                    bare.Rate(), bare.CpuMicrosPerFrame());
        std::printf("ratio GO / bare: %.2f, the median of the %d rounds' %.2f (target >= 0.95); "
                    "counting each GO's start and end in its %.1f s round: %.2f\n",
                    go.Rate() / bare.Rate(), ROUNDS, medianRatio, ROUND_SECONDS,
                    go.RateWithAround() / bare.Rate());
        std::printf("GO's start and end, around the loop: %.1f ms a GO\n",
                    1000 * go.around / ROUNDS);
        ShowingCost(rig);
    }
    {
        Rig rig;
        rig.SelectSerial();
        rig.program.comm.TryToConnect();
        rig.program.window.show();
        const Figures go = RunGo(rig.program, 3.0, 1L << 40);
        const Figures bare = RunBare(rig.program, 3.0);
        const double bound = SERIAL_FRAME_BOUND;
        std::printf(
            "GO loop over the pseudo-terminal at 115200 Bd: %.1f frames/s, bound %.1f, "
            "%.1f %% (target >= 95 %%)\n",
            go.Rate(), bound, 100.0 * go.Rate() / bound);
        std::printf("bare loop over the pseudo-terminal: %.1f frames/s, %.1f %% of the bound\n",
                    bare.Rate(), 100.0 * bare.Rate() / bound);
    }
    {
        Rig rig;
        ConnectTcp(rig);
        rig.program.window.show();
        RunGo(rig.program, 600.0, 1000);
        const double after1k = ResidentMiB();
        RunGo(rig.program, 600.0, 99000);
        const double after100k = ResidentMiB();
        std::printf(
            "resident memory: %.2f MiB after 1,000 frames, %.2f MiB after 100,000 frames, "
            "growth %.2f MiB (target <= 1 MiB)\n",
            after1k, after100k, after100k - after1k);
    }
    BenchGraphsOverTcp();
    BenchGraphsOverSerial();
    BenchFullReplot();
    return 0;
}
