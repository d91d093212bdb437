// Recording figures against the simulated sensor:
//  1. CONTINUOUS at 0.25 s for 60 s: lines written, the largest deviation of the
//     interval between two lines from 0.25 s, and the program's CPU while it waits;
//  2. TRIGGERED over TCP with the sensor triggering every millisecond for 20 s: frames
//     received next to lines written (nothing may be lost) and CPU per line;
//  3. the record chart's memory: resident memory (VmRSS) after 10,000 records and after
//     many more, with GRAPHP showing the chart. Over TCP the sensor triggers at most
//     once a millisecond, so a million frames take about 17 minutes: the triggered run
//     records the frames given as the first argument (default 100,000), and a million
//     records go through MANUAL RECORD, which extends the same chart and appends to
//     the same file as every recorded frame, with a different frame each time.
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "core/wait.h"
#include "cpu.h"
#include "platform.h"
#include "support/rig.h"

namespace {

// Notes the moment of every record line (the line takes the date and time once).
class TimedPlatform : public ScriptedPlatform {
  public:
    QDateTime Now() const override {
        moments.push_back(clock.nsecsElapsed() / 1e9);
        return QDateTime::currentDateTime();
    }
    mutable std::vector<double> moments;
    QElapsedTimer clock;
};

struct BenchRig {
    explicit BenchRig(const QStringList& args) : sim(args), program(platform, sim.Dir()) {
        platform.clock.start();
        Ui::MAINP& m = program.panels.mainUi;
        m.EditCommunicationProtocol->setCurrentIndex(PROTOCOL_TCP);
        m.StringIpAdress->setCurrentText("127.0.0.1");
        m.StringPortNumber->setText(QString::number(sim.TcpPort()));
        program.comm.TryToConnect();
        path = sim.Dir() + "/bench.dat";
        platform.fileAnswers << FileChoice{FileChoice::New, path};
        m.ButtonSelRecFile->click();
    }
    int Lines() const {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? static_cast<int>(f.readAll().count("\r\n")) - 3 : 0;
    }
    TimedPlatform platform;
    SimProcess sim;
    Program program;
    QString path;
};

void SelectMode(Program& p, int mode) {
    p.panels.mainUi.EditSelectDataRec->setCurrentIndex(mode);
    emit p.panels.mainUi.EditSelectDataRec->activated(mode);
}

constexpr int FIRST_MARK = 10000;

// The chart draws at the screen's pace: the events of a moment let it catch up.
void Settle() {
    QEventLoop loop;
    QTimer::singleShot(100, &loop, &QEventLoop::quit);
    loop.exec();
}

void ShowRecordChart(Program& p) {
    p.panels.ShowChildPanel(&p.panels.graphp.widget);
    p.window.show();
}

void PrintGrowth(const char* path, int records, double atMark, double atEnd, int lines) {
    std::printf(
        "record chart memory, %s: resident %.2f MiB after %d records, %.2f MiB after %d, "
        "growth %.2f MiB (target: a few MiB); %d lines in the file\n",
        path, atMark, FIRST_MARK, atEnd, records, atEnd - atMark, lines);
}

void Continuous() {
    BenchRig r({});
    Ui::MAINP& m = r.program.panels.mainUi;
    SelectMode(r.program, 1);
    m.EditInterval->setValue(0.25);
    r.platform.confirmAnswers = {true};
    r.platform.moments.clear();
    // A precise timer: a coarse one of a minute may fire seconds early.
    QTimer::singleShot(60000 + 100, Qt::PreciseTimer, &r.program,
                       [&] { m.ButtonStopRecord->click(); });
    const double cpu = CpuSeconds();
    m.ButtonStartRecord->click();
    const double cpuUsed = CpuSeconds() - cpu;
    double worst = 0;
    for (size_t k = 1; k < r.platform.moments.size(); ++k)
        worst = std::max(worst, std::abs(r.platform.moments[k] - r.platform.moments[k - 1] - 0.25));
    std::printf(
        "CONTINUOUS 0.25 s for 60 s: %d lines (target 240 +- 1), largest interval deviation "
        "%.2f ms, CPU %.2f %% of one core\n",
        r.Lines(), worst * 1000, 100.0 * cpuUsed / 60.0);
}

void Triggered() {
    BenchRig r({"--trigger-period", "1"});
    Ui::MAINP& m = r.program.panels.mainUi;
    SelectMode(r.program, 3);
    r.platform.confirmAnswers = {true};
    QTimer::singleShot(20000, &r.program, [&] { m.ButtonStopRecord->click(); });
    const double cpu = CpuSeconds();
    m.ButtonStartTrigRec->click();
    const double cpuUsed = CpuSeconds() - cpu;
    const int frames = m.DispFrameCounter->text().toInt();
    const int lines = r.Lines();
    std::printf(
        "TRIGGERED over TCP, a trigger every 1 ms for 20 s: %d frames received, %d lines "
        "written (lost %d), %.1f us CPU per line\n",
        frames, lines, frames - lines, 1e6 * cpuUsed / std::max(1, lines));
}

// One replot of the shown pane of the record chart, the line drawn from all records.
void PrintChartReplot(Program& p, int records) {
    QCustomPlot* pane = nullptr;
    for (QCustomPlot* plot : p.panels.graphp.widget.findChildren<QCustomPlot*>())
        if (plot->isVisible()) pane = plot;
    if (!pane) return;
    constexpr int rounds = 10;
    QElapsedTimer clock;
    clock.start();
    for (int k = 0; k < rounds; ++k) pane->replot(QCustomPlot::rpImmediateRefresh);
    std::printf("  replot of the record chart with %d records: %.2f ms\n", records,
                clock.nsecsElapsed() / 1e6 / rounds);
}

void TriggeredMemory(int frames) {
    BenchRig r({"--trigger-period", "1"});
    Ui::MAINP& m = r.program.panels.mainUi;
    ShowRecordChart(r.program);
    SelectMode(r.program, 3);
    r.platform.confirmAnswers = {true};
    double atMark = 0, atEnd = 0;
    QObject::connect(m.DispFrameCounter, &QLineEdit::textChanged, &r.program,
                     [&](const QString& counter) {
                         const int n = counter.toInt();
                         if (n == FIRST_MARK) atMark = ResidentMiB();
                         if (n < frames) return;
                         atEnd = ResidentMiB();
                         m.ButtonStopRecord->click();
                     });
    QElapsedTimer clock;
    clock.start();
    m.ButtonStartTrigRec->click();
    const double seconds = clock.elapsed() / 1000.0;
    PrintGrowth("TRIGGERED over TCP, a trigger every 1 ms", frames, atMark, atEnd, r.Lines());
    std::printf("  %d frames recorded in %.1f s: %.0f frames/s (the sensor triggers 1000 a "
                "second)\n",
                r.Lines(), seconds, r.Lines() / seconds);
    PrintChartReplot(r.program, r.Lines());
}

void ManualMemory(int records) {
    BenchRig r({});
    Ui::MAINP& m = r.program.panels.mainUi;
    ShowRecordChart(r.program);
    SelectMode(r.program, 2);
    MeasurementFrame& f = r.program.acquisition.frame;
    double atMark = 0;
    for (int k = 1; k <= records; ++k) {
        // A drifting, noisy signal, so the chart has a line to thin out.
        const auto value = [k](int base, int prime) {
            return static_cast<uint16_t>(base + k / 1000 % 500 + k * prime % 37);
        };
        f = MeasurementFrame{};
        f.red = value(3000, 7);
        f.green = value(900, 11);
        f.blue = value(700, 13);
        f.x = value(2000, 17);
        f.y = value(1500, 19);
        f.intensity = value(1200, 23);
        f.temperature = value(34, 29);
        m.ButtonManualRecord->click();
        if (k % 1000 == 0) QCoreApplication::processEvents();
        if (k == FIRST_MARK) {
            Settle();
            atMark = ResidentMiB();
        }
    }
    Settle();
    PrintGrowth("MANUAL RECORD (chart and file only)", records, atMark, ResidentMiB(), r.Lines());
    PrintChartReplot(r.program, r.Lines());
}

}  // namespace

// bench_record [TRIGGERED-FRAMES]: 1000000 runs the full million over the link.
int main(int argc, char** argv) {
    ChoosePlatform(argc, argv);
    UseQtEventDispatcher();  // as the program does
    QApplication app(argc, argv);
    const int triggeredFrames = argc > 1 ? std::max(FIRST_MARK, std::atoi(argv[1])) : 100000;
    Continuous();
    Triggered();
    TriggeredMemory(triggeredFrames);
    ManualMemory(1000000);
    return 0;
}
