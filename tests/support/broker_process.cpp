/*
 * Runs a mosquitto broker on a free localhost port with a config file written into dir_, a
 * mosquitto_sub subscriber that collects every message under a topic prefix, and one-shot
 * publishing through mosquitto_pub. Both child processes are told to end with the test process.
 * The broker's constructor writes the config and starts it, and Launch waits until the port takes
 * connections. The subscriber publishes probe messages until one comes back, so messages published
 * after it is constructed reach it. Read turns its output lines into topic, retain flag and
 * payload.
 */
#include "support/broker_process.h"

#include <pwd.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <QDeadlineTimer>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <csignal>
#include <cstdio>

namespace {

quint16 FreePort() {
    QTcpServer server;
    // Port 0 lets the system pick a free port; the server closes on return, leaving it for the
    // broker. A failed listen gives 0, which Launch treats as no broker.
    return server.listen(QHostAddress::LocalHost, 0) ? server.serverPort() : 0;
}

// The broker and the subscriber end with the test process, also when it is killed.
void DieWithTest(QProcess& process) {
    const pid_t parent = getpid();
    process.setChildProcessModifier([parent] {
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        // The modifier runs in the child before exec; if the test process died before prctl took
        // effect, no signal would ever come, so the child exits here instead.
        if (getppid() != parent) _exit(1);
    });
}

bool Accepts(quint16 port) {
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    // One try of up to 200 ms; Launch repeats it until its deadline.
    return socket.waitForConnected(200);
}

}  // namespace

BrokerProcess::BrokerProcess(const QStringList& extraConfig) : port_(FreePort()) {
    // Run as root it would switch to a user that cannot read this folder; as anyone
    // else the line does nothing.
    const passwd* user = getpwuid(geteuid());
    QStringList lines = {QString("listener %1 127.0.0.1").arg(port_), "persistence false",
                         "log_dest file " + dir_.filePath("broker.log"),
                         QString("user ") + (user ? user->pw_name : "root")};
    // Anonymous clients are allowed unless some extra line sets allow_anonymous itself.
    if (!extraConfig.join('\n').contains("allow_anonymous")) lines << "allow_anonymous true";
    lines += extraConfig;
    {
        QFile conf(dir_.filePath("mosquitto.conf"));
        if (!conf.open(QIODevice::WriteOnly) || conf.write(lines.join('\n').toUtf8() + '\n') < 0)
            port_ = 0;  // never a broker on its default port
    }
    DieWithTest(process_);
    process_.setStandardErrorFile(dir_.filePath("broker.err"));
    process_.setStandardOutputFile(QProcess::nullDevice());
    Start();
}

BrokerProcess::~BrokerProcess() { Stop(); }

QString BrokerProcess::Url() const { return QString("mqtt://127.0.0.1:%1").arg(port_); }

bool BrokerProcess::Start() {
    if (Launch()) return true;
    // Why it failed is in its log (a bad line, a port taken), not in the test's output.
    for (const char* name : {"broker.err", "broker.log"}) {
        QFile log(dir_.filePath(name));
        if (log.open(QIODevice::ReadOnly))
            std::fprintf(stderr, "mosquitto %s:\n%s\n", name, log.readAll().constData());
    }
    return false;
}

bool BrokerProcess::Launch() {
    started_ = false;
    if (port_ == 0) return false;
    process_.start("mosquitto", {"-c", dir_.filePath("mosquitto.conf")});
    if (!process_.waitForStarted(5000)) return false;
    const QDeadlineTimer deadline(5000);
    // The loop also stops when the broker exits early, such as on a bad config line.
    while (!deadline.hasExpired() && process_.state() == QProcess::Running)
        if (Accepts(port_)) return started_ = true;
    return false;
}

void BrokerProcess::Stop() {
    if (process_.state() == QProcess::NotRunning) return;
    process_.terminate();
    // SIGTERM first, then SIGKILL if it has not ended within 3 s.
    if (!process_.waitForFinished(3000)) process_.kill();
    process_.waitForFinished(1000);
    started_ = false;
}

Subscriber::Subscriber(const BrokerProcess& broker, const QString& prefix,
                       const QStringList& extraArgs) {
    DieWithTest(process_);
    // The -F format gives one line per message: topic, retain flag and payload separated by tabs.
    process_.start("mosquitto_sub", QStringList{"-h", "127.0.0.1", "-p",
                                                QString::number(broker.Port()), "-t", prefix + "/#",
                                                "-q", "1", "-F", "%t\t%r\t%p"} +
                                        extraArgs);
    if (!process_.waitForStarted(5000)) return;
    const QString probe = prefix + "/probe";
    // Up to 50 rounds, each publishing a probe and waiting up to 100 ms for output.
    for (int i = 0; i < 50 && !ready_; ++i) {
        PublishOnce(broker, probe, "probe", extraArgs);
        process_.waitForReadyRead(100);
        Read();
    }
}

Subscriber::~Subscriber() {
    process_.terminate();
    if (!process_.waitForFinished(3000)) process_.kill();
}

void Subscriber::Read() {
    pending_ += process_.readAllStandardOutput();
    // Only complete lines are consumed; a partial last line stays in pending_ for the next Read.
    for (qsizetype end; (end = pending_.indexOf('\n')) >= 0; pending_.remove(0, end + 1)) {
        // Only the topic and flag come from split; the payload is cut from the line after topic,
        // flag and two tabs, so "a/b\t0\tx\ty" gives payload "x\ty".
        const QList<QByteArray> parts = pending_.left(end).split('\t');
        if (parts.size() < 3) continue;
        const QString topic = QString::fromUtf8(parts[0]);
        // Probes, also late ones, never enter messages_.
        if (topic.endsWith("/probe")) {
            ready_ = true;
            continue;
        }
        // A payload with a tab in it stays whole.
        messages_.append({topic, parts[1] == "1", pending_.mid(parts[0].size() + parts[1].size() + 2,
                                                               end - parts[0].size() - parts[1].size() - 2)});
    }
}

const QList<MqttMessage>& Subscriber::Messages() {
    // Reading first makes the list include every line that has arrived by now.
    Read();
    return messages_;
}

QList<MqttMessage> Subscriber::On(const QString& topicEnd) {
    QList<MqttMessage> on;
    for (const MqttMessage& m : Messages())
        if (m.topic.endsWith(topicEnd)) on.append(m);
    return on;
}

bool Subscriber::WaitFor(const std::function<bool(const QList<MqttMessage>&)>& done, int ms) {
    const QDeadlineTimer deadline(ms);
    // done is checked before the first wait, so a condition already met returns at once.
    while (!done(Messages())) {
        if (deadline.hasExpired()) return false;
        // Waits at most 100 ms at a time so done is checked again even without output.
        process_.waitForReadyRead(static_cast<int>(std::min<qint64>(100, deadline.remainingTime())));
    }
    return true;
}

bool PublishOnce(const BrokerProcess& broker, const QString& topic, const QByteArray& payload,
                 const QStringList& extraArgs) {
    QProcess pub;
    // -s refuses an empty message; -n sends one.
    pub.start("mosquitto_pub", QStringList{"-h", "127.0.0.1", "-p", QString::number(broker.Port()),
                                           "-q", "1", "-t", topic, payload.isEmpty() ? "-n" : "-s"} +
                                   extraArgs);
    pub.write(payload);
    // Closing stdin ends the message that -s reads.
    pub.closeWriteChannel();
    // True only when mosquitto_pub exits normally with code 0 within 5 s.
    return pub.waitForFinished(5000) && pub.exitStatus() == QProcess::NormalExit &&
           pub.exitCode() == 0;
}
