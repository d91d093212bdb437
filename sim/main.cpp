// chromik-sensor-sim: a simulated colour sensor speaking the frame protocol over
// TCP and over a pseudo-terminal.

#include <sys/prctl.h>
#include <unistd.h>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTextStream>
#include <cstdio>
#include <memory>

#include "endpoint.h"
#include "paramstore.h"
#include "sensormodel.h"
#include "serialline.h"
#include "core/termination.h"

namespace {

// Flushing at once lets a parent reading stdout through a pipe see each line, such as the chosen
// TCP port, while the program runs.
void Print(const QString& line) {
    std::fputs(qPrintable(line + "\n"), stdout);
    std::fflush(stdout);
}

// Exit status 2 for every refused option or setup failure.
void Fail(const QString& message) {
    std::fputs(qPrintable("chromik-sensor-sim: " + message + "\n"), stderr);
    std::exit(2);
}

bool ParseHostPort(const QString& text, QString& host, quint16& port) {
    // Splitting at the last colon keeps bracketed IPv6 working: "[::1]:5000" gives host ::1 and
    // port 5000. Without a colon the whole text is the port and the host is the loopback default.
    const int colon = text.lastIndexOf(':');
    host = colon >= 0 ? text.left(colon) : "127.0.0.1";
    if (host.startsWith('[') && host.endsWith(']')) host = host.mid(1, host.size() - 2);  // [::1]
    bool ok = false;
    // An empty or non-numeric port fails; 70000 parses but is refused by the range check.
    const uint value = text.mid(colon + 1).toUInt(&ok);
    port = static_cast<quint16>(value);
    return ok && value <= 65535;
}

// Where the EEPROM is kept without --eeprom: a folder of the user's own, so two users
// never share one sensor memory. The XDG state folder (it outlives a reboot, as an
// EEPROM does), else the runtime folder.
QString DefaultEepromFile() {
    // A relative value counts as unset, and the next folder in the chain is tried.
    const auto absolute = [](const char* name) {
        const QString dir = qEnvironmentVariable(name);
        return QDir::isAbsolutePath(dir) ? dir : QString();
    };
    QString base = absolute("XDG_STATE_HOME");
    if (base.isEmpty() && QDir::isAbsolutePath(qEnvironmentVariable("HOME")))
        base = qEnvironmentVariable("HOME") + "/.local/state";
    if (base.isEmpty()) base = absolute("XDG_RUNTIME_DIR");
    // Last resort: for example, uid 1000 gets a folder ending in -1000 under the temp folder.
    if (base.isEmpty()) base = QDir::temp().filePath(QString("chromik-sensor-sim-%1").arg(getuid()));
    return base + "/chromik-sensor-sim/eeprom.bin";
}

// The folder of the EEPROM file, private to the user when it is made here.
void MakeFolderFor(const QString& file) {
    const QString dir = QFileInfo(file).absolutePath();
    // An existing folder keeps its own permissions.
    if (QDir(dir).exists()) return;
    if (!QDir().mkpath(dir)) Fail("cannot create " + dir);
    // Only the last folder becomes owner-only (read, write, enter); parents made by mkpath keep
    // the default mode.
    QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// ORDER:CODE, both decimal: an order number and the error code to answer it with.
bool ParseErrorAnswer(const QString& text, int& order, uint16_t& code) {
    const QStringList parts = text.split(':');
    bool orderOk = false, codeOk = false;
    const uint orderValue = parts.value(0).toUInt(&orderOk);
    const uint codeValue = parts.value(1).toUInt(&codeOk);
    // Exactly one colon is needed, so "5:3:1" and "5" are refused, and so is an order above 255 or
    // a code above 65535.
    if (parts.size() != 2 || !orderOk || !codeOk || orderValue > 255 || codeValue > 65535)
        return false;
    order = static_cast<int>(orderValue);
    code = static_cast<uint16_t>(codeValue);
    return true;
}

// A TCP connection as the place an endpoint's answers go; lives as long as the socket.
class TcpPeer : public QObject, public EndpointPeer {
  public:
    // Parented to the socket, so the peer is deleted with it.
    explicit TcpPeer(QTcpSocket* socket) : QObject(socket), socket_(socket) {}
    void Write(const QByteArray& bytes) override { socket_->write(bytes); }
    bool CanClose() const override { return true; }
    void Close() override { socket_->disconnectFromHost(); }
    void SwitchBaud(int) override {}  // a TCP connection has no line rate

  private:
    QTcpSocket* socket_;
};

void ServeTcp(QTcpServer& server, SimSensor& sensor, SimConfig config) {
    QObject::connect(&server, &QTcpServer::newConnection, [&server, &sensor, config] {
        // Takes every pending connection, since one signal can stand for several.
        while (QTcpSocket* socket = server.nextPendingConnection()) {
            auto* peer = new TcpPeer(socket);
            // Each connection gets its own endpoint and assembler, but the copied config points at
            // the same FaultPlans, so fault counting runs across all connections and the serial
            // line.
            auto* endpoint = new Endpoint(sensor, config, *peer, socket);
            QObject::connect(socket, &QTcpSocket::readyRead, endpoint,
                             [socket, endpoint] { endpoint->Receive(socket->readAll()); });
            // deleteLater on the socket also removes its child peer and endpoint; an endpoint's
            // own Close disconnects and so ends up on this path too.
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName("chromik-sensor-sim");
    // Quitting the loop on a signal lets main return normally, so its locals are destroyed in
    // order.
    OnTerminationSignal([] { QCoreApplication::quit(); });
    // Line pacing sleeps for fractions of a millisecond: keep the kernel's slack small.
    prctl(PR_SET_TIMERSLACK, 1000UL);

    QCommandLineParser parser;
    parser.setApplicationDescription(
        "Simulated colour sensor. Serves the sensor's frame protocol on TCP and/or on a "
        "pseudo-terminal. Without --tcp or --serial-link it listens on TCP 127.0.0.1:10001.");
    parser.addHelpOption();
    parser.addOptions({
        {"tcp", "Listen on TCP [HOST:]PORT (port 0 picks a free one).", "host:port"},
        {"serial-link", "Create a pseudo-terminal reachable through the symlink PATH.", "path"},
        {"firmware", "Firmware identification text.", "text", "SIMULATED COLOUR SENSOR FW 1.00"},
        {"fault", "Fault to inject: " + FaultNames().join(", ") + ".", "kind", "none"},
        {"fault-every", "Apply the fault to every Nth answer (default: the first only).", "n", "0"},
        {"fault-delay", "Delay in ms of the split and delay faults.", "ms", "500"},
        {"frame-fault",
         "Fault to inject into unrequested frames (triggered data frames, scope frames), "
         "one of the --fault kinds.",
         "kind", "none"},
        {"frame-fault-every",
         "Apply the frame fault to every Nth unrequested frame (default: the first only).", "n",
         "0"},
        {"error-answer",
         "Answer every request of order ORDER with an error answer carrying CODE "
         "(0..65535) instead of carrying it out.",
         "order:code"},
        {"eeprom",
         "File that keeps the EEPROM contents across restarts (the calibration goes beside "
         "it, as FILE.calibration).",
         "file", DefaultEepromFile()},
        {"log-requests", "Append every request frame received, in hex, to FILE.", "file"},
        {"white", "Show one white surface instead of the coloured ones (for calibration)."},
        {"trigger-period", "Triggered sending every MS milliseconds instead of on IN0.", "ms", "0"},
        {"ignore-stop",
         "Neither answer nor obey the order that switches triggered sending off: the frames "
         "keep coming."},
    });
    parser.process(app);

    FaultKind kind;
    if (!ParseFault(parser.value("fault"), kind)) Fail("unknown fault " + parser.value("fault"));
    // A non-numeric --fault-every gives 0, which is the first-answer-only plan.
    FaultPlan faults(kind, parser.value("fault-every").toInt());
    FaultKind frameKind;
    if (!ParseFault(parser.value("frame-fault"), frameKind))
        Fail("unknown fault " + parser.value("frame-fault"));
    FaultPlan frameFaults(frameKind, parser.value("frame-fault-every").toInt());
    // The aggregate order is plan, fault delay, request log, trigger period, frame plan. Both
    // plans live in main for the whole run, so the pointers stay valid.
    SimConfig config{&faults, parser.value("fault-delay").toInt(), parser.value("log-requests"),
                     parser.value("trigger-period").toInt(), &frameFaults};
    if (parser.isSet("error-answer") &&
        !ParseErrorAnswer(parser.value("error-answer"), config.errorOrder, config.errorCode))
        Fail("bad --error-answer value " + parser.value("error-answer"));
    config.ignoreStop = parser.isSet("ignore-stop");
    // Only the default path gets its folder made here; a file given with --eeprom is used where it
    // is.
    if (!parser.isSet("eeprom")) MakeFolderFor(parser.value("eeprom"));
    ParamStore store(parser.value("eeprom"));
    Calibration calibration;
    // The calibration is kept beside the EEPROM file, under its name plus .calibration.
    calibration.Load(parser.value("eeprom") + ".calibration");
    SensorModel model(store, calibration);
    model.whiteTarget = parser.isSet("white");
    SimSensor sensor(parser.value("firmware"), store, model, calibration);

    QString tcpSpec = parser.value("tcp");
    // With neither option given, the default TCP listener is used.
    if (tcpSpec.isEmpty() && !parser.isSet("serial-link")) tcpSpec = "127.0.0.1:10001";

    QTcpServer server;
    if (!tcpSpec.isEmpty()) {
        QString host;
        quint16 port;
        if (!ParseHostPort(tcpSpec, host, port)) Fail("bad --tcp value " + tcpSpec);
        // Port 0 lets the system choose, and the port actually bound is what gets printed.
        if (!server.listen(QHostAddress(host), port))
            Fail("cannot listen on " + tcpSpec + ": " + server.errorString());
        ServeTcp(server, sensor, config);
        Print(QString("tcp %1").arg(server.serverPort()));
    }
    std::unique_ptr<SerialLine> serial;
    if (parser.isSet("serial-link")) {
        // The serial line gets its own copy of config but shares the fault plans with the TCP
        // side.
        serial = std::make_unique<SerialLine>(sensor, config);
        QString error;
        if (!serial->Open(parser.value("serial-link"), error)) Fail(error);
        Print("serial " + parser.value("serial-link"));
    }
    return app.exec();
}
