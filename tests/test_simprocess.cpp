// A test process that is killed (by a test runner's time limit, say) takes its simulated
// sensor and the sensor's folder with it.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <cstdio>

#include "support/sim_process.h"

namespace {

// Whether a simulated sensor runs with its files in dir.
bool SensorRunsIn(const QString& dir) {
    const QStringList pids = QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& pid : pids) {
        QFile file("/proc/" + pid + "/cmdline");
        if (!file.open(QIODevice::ReadOnly)) continue;
        const QList<QByteArray> args = file.readAll().split('\0');
        if (args.value(0) == SIM_PATH && args.join(' ').contains(dir.toLocal8Bit())) return true;
    }
    return false;
}

QStringList SensorFolders(const QString& dir) { return QDir(dir).entryList({"sim-*"}, QDir::Dirs); }

}  // namespace

// The process the test below kills: a sensor that would live for a minute.
TEST(SimProcess, DISABLED_HoldsASensor) {
    SimProcess sim;
    ASSERT_TRUE(sim.Started());
    std::puts("sensor started");
    std::fflush(stdout);
    QTest::qWait(60000);
}

TEST(SimProcess, AKilledTestLeavesNoSensorAndNoFolder) {
    QTemporaryDir tmp;
    QProcess test;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TMPDIR", tmp.path());
    test.setProcessEnvironment(env);
    test.start(
        QCoreApplication::applicationFilePath(),
        {"--gtest_also_run_disabled_tests", "--gtest_filter=SimProcess.DISABLED_HoldsASensor"});
    QByteArray out;
    while (!out.contains("sensor started") && test.waitForReadyRead(20000))
        out += test.readAllStandardOutput();
    ASSERT_TRUE(out.contains("sensor started")) << out.toStdString();
    ASSERT_TRUE(SensorRunsIn(tmp.path()));
    ASSERT_EQ(SensorFolders(tmp.path()).size(), 1);

    ::kill(static_cast<pid_t>(test.processId()), SIGKILL);
    test.waitForFinished();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !SensorRunsIn(tmp.path()); }, 5000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return SensorFolders(tmp.path()).isEmpty(); }, 5000));
}
