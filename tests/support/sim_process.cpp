#include "support/sim_process.h"

#include <sys/prctl.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSet>
#include <csignal>

namespace {

// A test process that is killed runs no destructor. The sensors' folders of this process
// carry its pid in their names, and a detached shell (outside the process tree a test
// runner kills) removes them once the process is gone.
QString FolderTemplate(const QString& parentDir) {
    static QSet<QString> watched;
    const QString parent = parentDir.isEmpty() ? QDir::tempPath() : parentDir;
    const QString pid = QString::number(QCoreApplication::applicationPid());
    if (!watched.contains(parent)) {
        watched.insert(parent);
        QProcess::startDetached("sh", {"-c",
                                       "while kill -0 \"$0\" 2>/dev/null; do sleep 0.5; done; "
                                       "rm -rf -- \"$1\"/sim-\"$0\"-*",
                                       pid, parent});
    }
    return parent + "/sim-" + pid + "-XXXXXX";
}

}  // namespace

SimProcess::SimProcess(const QStringList& extraArgs, const QString& parentDir)
    : dir_(FolderTemplate(parentDir)) {
    args_ =
        QStringList{"--tcp",    "127.0.0.1:0", "--serial-link",  SerialLink(),
                    "--eeprom", EepromFile(),  "--log-requests", dir_.filePath("requests.log")} +
        extraArgs;
    // The sensor ends with the thread that started it (the test's main thread), also when
    // the test process is killed.
    const pid_t parent = getpid();
    process_.setChildProcessModifier([parent] {
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != parent) _exit(1);  // the test died before the line above
    });
    Start();
}

void SimProcess::Start() {
    tcpPort_ = 0;
    serialReady_ = false;
    process_.start(SIM_PATH, args_);
    if (!process_.waitForStarted(5000)) return;
    // The simulated sensor announces its TCP port, then its serial link.
    QByteArray out;
    while (!out.contains("serial ") && process_.waitForReadyRead(5000))
        out += process_.readAllStandardOutput();
    for (const QByteArray& line : out.split('\n')) {
        if (line.startsWith("tcp ")) tcpPort_ = static_cast<quint16>(line.mid(4).toUInt());
        if (line.startsWith("serial ")) serialReady_ = true;
    }
}

void SimProcess::Restart() {
    process_.terminate();
    process_.waitForFinished(3000);
    Start();
}

QStringList SimProcess::Requests() const {
    QFile log(dir_.filePath("requests.log"));
    if (!log.open(QIODevice::ReadOnly)) return {};
    return QString::fromLatin1(log.readAll()).split('\n', Qt::SkipEmptyParts);
}

void SimProcess::ClearRequests() const { QFile::remove(dir_.filePath("requests.log")); }

SimProcess::~SimProcess() {
    process_.terminate();
    if (!process_.waitForFinished(3000)) process_.kill();
}
