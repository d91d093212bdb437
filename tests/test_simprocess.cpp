// A test process that is killed (by a test runner's time limit, say) takes its simulated
// sensor and the sensor's folder with it.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <cstdio>

#include "core/flags.h"
#include "link/link.h"
#include "support/sensor_set.h"
#include "support/sim_process.h"

namespace {

// Whether a simulated sensor runs with its files in dir.
bool SensorRunsIn(const QString& dir) {
    // Every directory under /proc is tried, whether or not it is a process; entries without a
    // readable cmdline, including processes that exited during the scan, are skipped.
    const QStringList pids = QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& pid : pids) {
        QFile file("/proc/" + pid + "/cmdline");
        if (!file.open(QIODevice::ReadOnly)) continue;
        // cmdline holds the arguments separated by NUL bytes, so split gives one entry per
        // argument. A process counts only when its first argument equals SIM_PATH and some
        // argument, joined with spaces, contains dir.
        const QList<QByteArray> args = file.readAll().split('\0');
        if (args.value(0) == SIM_PATH && args.join(' ').contains(dir.toLocal8Bit())) return true;
    }
    return false;
}

// Sensor folders are directories named sim-* directly inside dir. The kill test expects one while
// the child runs and none after it is killed.
QStringList SensorFolders(const QString& dir) { return QDir(dir).entryList({"sim-*"}, QDir::Dirs); }

}  // namespace

// The process the test below kills: a sensor that would live for a minute.
TEST(SimProcess, DISABLED_HoldsASensor) {
    SimProcess sim;
    // A failed start ends the child run before it prints the marker, so the parent's first
    // assertion fails with the child's output attached.
    ASSERT_TRUE(sim.Started());
    // The parent waits for this exact line. The flush is needed because stdout to a pipe is
    // buffered: without it, the line could stay in the buffer until the parent gives up after 20
    // s.
    std::puts("sensor started");
    std::fflush(stdout);
    // qWait keeps the event loop running for the full minute; the parent kills the child long
    // before that.
    QTest::qWait(60000);
}

TEST(SimProcess, AKilledTestLeavesNoSensorAndNoFolder) {
    QTemporaryDir tmp;
    QProcess test;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // TMPDIR points the child, and so its sensor, at tmp, where the sensor's process and folder
    // can be found and counted.
    env.insert("TMPDIR", tmp.path());
    test.setProcessEnvironment(env);
    // The child is this same test binary. Disabled tests are switched on, but the filter leaves
    // only HoldsASensor to run.
    test.start(
        QCoreApplication::applicationFilePath(),
        {"--gtest_also_run_disabled_tests", "--gtest_filter=SimProcess.DISABLED_HoldsASensor"});
    QByteArray out;
    // waitForReadyRead returns false after 20 s without output or once the child has exited, which
    // ends the loop without the marker.
    while (!out.contains("sensor started") && test.waitForReadyRead(20000))
        out += test.readAllStandardOutput();
    ASSERT_TRUE(out.contains("sensor started")) << out.toStdString();
    ASSERT_TRUE(SensorRunsIn(tmp.path()));
    ASSERT_EQ(SensorFolders(tmp.path()).size(), 1);

    ::kill(static_cast<pid_t>(test.processId()), SIGKILL);
    test.waitForFinished();
    // Both conditions are polled for up to 5 s because the sensor and its folder disappear some
    // time after the kill.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !SensorRunsIn(tmp.path()); }, 5000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return SensorFolders(tmp.path()).isEmpty(); }, 5000));
}

// Without --eeprom the sensor's memory is the user's own: two users never share it.
TEST(SimProcess, KeepsItsEepromInTheUsersStateFolder) {
    // Each case sets one environment, and folder is the path under tmp where that environment
    // should place the sensor's EEPROM files.
    const struct {
        const char* name;
        bool stateHome;  // XDG_STATE_HOME set, or only HOME
        const char* folder;
    } cases[] = {
        {"XDG_STATE_HOME", true, "state/chromik-sensor-sim"},
        {"HOME only", false, "home/.local/state/chromik-sensor-sim"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir tmp;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The inherited XDG_STATE_HOME is always removed, so the HOME-only case cannot fall back
        // to the runner's own state folder.
        env.remove("XDG_STATE_HOME");
        if (c.stateHome) env.insert("XDG_STATE_HOME", tmp.filePath("state"));
        env.insert("HOME", tmp.filePath("home"));
        QProcess sim;
        sim.setProcessEnvironment(env);
        // Port 0 lets the system choose a free port. The sensor reports the port on its first
        // output as "tcp <port>".
        sim.start(SIM_PATH, {"--tcp", "127.0.0.1:0"});
        ASSERT_TRUE(sim.waitForReadyRead(5000));
        const QByteArray announced = sim.readAllStandardOutput();
        ASSERT_TRUE(announced.startsWith("tcp ")) << announced.toStdString();

        ProgramFlags flags;
        QuietReporter reporter;
        SensorLink link(flags, reporter, tmp.path());
        link.settings.ipAddress = "127.0.0.1";
        // mid(4) skips the "tcp " prefix and trimmed drops the line end, leaving only the port
        // number.
        link.settings.portNumber = QString::fromLatin1(announced.mid(4).trimmed());
        ASSERT_TRUE(link.ConnectTcp());
        // These two requests are the ones expected to leave eeprom.bin and eeprom.bin.calibration
        // in the folder checked below. The reporter's log is printed if either request fails.
        EXPECT_TRUE(link.Request({.order = ORDER_SAVE_EEPROM}) &&
                    link.Request({.order = ORDER_CALC_OFFSET, .param = 1}))
            << reporter.log.toStdString();
        link.CloseTcp();
        // terminate sends SIGTERM. Waiting up to 3 s lets the sensor exit before its folder is
        // inspected.
        sim.terminate();
        sim.waitForFinished(3000);

        const QDir folder(tmp.filePath(c.folder));
        EXPECT_TRUE(folder.exists("eeprom.bin"));
        EXPECT_TRUE(folder.exists("eeprom.bin.calibration"));
        // The group and other read bits must both be clear, so only the owner can list the folder.
        EXPECT_EQ(QFileInfo(folder.path()).permissions() & (QFile::ReadOther | QFile::ReadGroup), 0)
            << "a folder of the user's own";
    }
}
