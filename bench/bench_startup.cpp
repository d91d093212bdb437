// Start-up against the simulated sensor over the pseudo-terminal, measured from the
// moment the process is launched:
//  - the program: its window painted first, and the sensor's firmware text painted on
//    the status line (the sensor identified);
//  - a minimal Qt Widgets program: its one window painted first.
// Each is launched several times as a new process (dynamic loading and the platform
// plugin count too), the two by turns; the medians are printed with their ratio.
#include <QApplication>
#include <QCoreApplication>
#include <QLineEdit>
#include <QProcess>
#include <QTimer>
#include <cstdio>
#include <ctime>
#include <vector>

#include "app/program.h"
#include "core/wait.h"
#include "cpu.h"
#include "platform.h"
#include "support/sim_process.h"
#include "ui/platform.h"

namespace {

constexpr int LAUNCHES = 11;

long long NowNanos() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000000000LL + t.tv_nsec;
}

// Reports the milliseconds since `launched` at the first paint of a watched widget.
class FirstPaint : public QObject {
  public:
    FirstPaint(long long launched, std::function<bool(QObject*)> ready)
        : launched_(launched), ready_(std::move(ready)) {}
    std::optional<double> millis;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!millis && event->type() == QEvent::Paint && ready_(watched))
            millis = (NowNanos() - launched_) / 1e6;
        return false;
    }

  private:
    long long launched_;
    std::function<bool(QObject*)> ready_;
};

// The child: prints "WINDOW-MS FIRMWARE-MS" (the minimal program prints its window
// twice) and ends.
int RunMinimal(int argc, char** argv, long long launched) {
    QApplication app(argc, argv);
    QWidget window;
    window.resize(790, 548);
    FirstPaint painted(launched, [](QObject*) { return true; });
    window.installEventFilter(&painted);
    window.show();
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (painted.millis) app.quit();
    });
    poll.start(1);
    app.exec();
    std::printf("%.1f %.1f\n", *painted.millis, *painted.millis);
    return 0;
}

int RunProgram(int argc, char** argv, long long launched, const QString& dir) {
    UseQtEventDispatcher();  // as the program does; the minimal program keeps Qt's default
    QApplication app(argc, argv);
    QtPlatform platform;
    Program program(platform, dir);
    platform.SetParent(&program.window);
    QLineEdit* status = program.panels.datap.ui.DispStatus;
    FirstPaint window(launched, [](QObject*) { return true; });
    FirstPaint identified(launched, [&](QObject*) {
        return !program.link.firmwareId.isEmpty() && status->text() == program.link.firmwareId;
    });
    program.window.installEventFilter(&window);
    status->installEventFilter(&identified);
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (window.millis && identified.millis) app.quit();
    });
    poll.start(1);
    QTimer::singleShot(0, &program, &Program::StartUp);
    app.exec();
    std::printf("%.1f %.1f\n", *window.millis, *identified.millis);
    return 0;
}

struct Launch {
    double window = 0;
    double identified = 0;
};

// One launch of the child `args` names; a failed one is told on the output.
std::optional<Launch> LaunchChild(const QString& self, const QStringList& args) {
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const long long launched = NowNanos();
    child.start(self, QStringList{"--child", QString::number(launched)} + args);
    const auto fail = [&](const char* why) -> std::optional<Launch> {
        std::printf("launch of the %s failed: %s\n", qPrintable(args.first()), why);
        return std::nullopt;
    };
    if (!child.waitForFinished(30000)) return fail("no end within 30 s");
    if (child.exitStatus() != QProcess::NormalExit) return fail("it crashed");
    if (child.exitCode() != 0) return fail("it ended with an error");
    const QStringList figures = QString::fromLatin1(child.readAllStandardOutput()).split(' ');
    if (figures.size() != 2) return fail("no figures on its output");
    return Launch{figures[0].toDouble(), figures[1].trimmed().toDouble()};
}

struct Medians {
    double minimalWindow = 0;
    Launch program;
    double pairRatio = 0;  // the median of each pair's identified / minimal window
};

// Launches the minimal program and the program by turns, LAUNCHES times each, the first
// of a pair alternating, so that a change of the machine's load falls on both alike.
std::optional<Medians> MedianLaunches(const QString& self, const QString& simDir) {
    const QStringList minimalArgs{"minimal"}, programArgs{"program", simDir};
    std::vector<double> minimal, windows, identified, ratios;
    for (int k = 0; k < LAUNCHES; ++k) {
        const bool minimalFirst = k % 2 == 0;
        const std::optional<Launch> first =
            LaunchChild(self, minimalFirst ? minimalArgs : programArgs);
        const std::optional<Launch> second =
            LaunchChild(self, minimalFirst ? programArgs : minimalArgs);
        if (!first || !second) return std::nullopt;
        const Launch& m = minimalFirst ? *first : *second;
        const Launch& p = minimalFirst ? *second : *first;
        minimal.push_back(m.window);
        windows.push_back(p.window);
        identified.push_back(p.identified);
        ratios.push_back(p.identified / m.window);
    }
    return Medians{Median(minimal), {Median(windows), Median(identified)}, Median(ratios)};
}

int RunParent(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QString self = QCoreApplication::applicationFilePath();
    SimProcess sim;
    if (!sim.Started()) {
        std::printf("the simulated sensor did not start\n");
        return 1;
    }
    const std::optional<Medians> medians = MedianLaunches(self, sim.Dir());
    if (!medians) return 1;
    const Launch& program = medians->program;
    std::printf("minimal Qt Widgets program, launch to first window: %.1f ms (median of %d)\n",
                medians->minimalWindow, LAUNCHES);
    std::printf("program, launch to first window: %.1f ms; to the sensor identified (firmware "
                "text shown): %.1f ms (median of %d)\n",
                program.window, program.identified, LAUNCHES);
    std::printf("ratio identified / minimal window: %.2f of the medians, %.2f the median of "
                "the pairs (target <= 2.00)\n",
                program.identified / medians->minimalWindow, medians->pairRatio);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 4 && QByteArray(argv[1]) == "--child") {
        const long long launched = QByteArray(argv[2]).toLongLong();
        if (QByteArray(argv[3]) == "minimal") return RunMinimal(argc, argv, launched);
        if (argc >= 5) return RunProgram(argc, argv, launched, QString::fromLocal8Bit(argv[4]));
        return 2;
    }
    ChoosePlatform(argc, argv);
    return RunParent(argc, argv);
}
