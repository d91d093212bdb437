#include "link/link.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QScopedValueRollback>
#include <algorithm>
#include <cstring>
#include <unistd.h>

#include "core/flags.h"
#include "core/wait.h"

QString ComOpenErrorText(int code) {
    switch (code) {
        case -1:
            return "Unknown system error";
        case -2:
            return "Invalid port number";
        case -3:
            return "Port is not open";
        case -4:
            return "Unknown I/0 error";
        case -6:
            return "No serial port found";
        case -7:
            return "Cannot open port";
        case -14:
            return "Invalid Baudrate";
        case -99:
            return "Timeout";
        default:
            return "RS-232 error!";
    }
}

QString GroupAccessText(const QString& group) {
    if (group.isEmpty()) return {};
    const QString join = "sudo usermod -aG " + group + " $USER, then log in again.";
    if (group == "dialout") return "Serial ports belong to the group dialout: " + join;
    return "The device belongs to the group " + group + ": " + join;
}

QString RefusedOpenText(const QString& device) {
    // Qt reports a port another program holds (its lock file, an exclusive terminal) as
    // a permission error too: only the device's own mode tells them apart.
    if (!QFileInfo::exists(device)) return ComOpenErrorText(-7);
    if (access(QFile::encodeName(device).constData(), R_OK | W_OK) == 0)
        return ComOpenErrorText(-7) + "\n" + device + " is in use by another program.";
    const QFileInfo target(QFileInfo(device).canonicalFilePath());
    QString name = device;
    if (target.filePath() != device) name += " -> " + target.filePath();
    if (!target.group().isEmpty()) name += " (group " + target.group() + ")";
    QString text = ComOpenErrorText(-7) + "\nNo permission to use " + name + ".";
    const QString advice = GroupAccessText(target.group());
    return advice.isEmpty() ? text : text + "\n" + advice;
}

QString ErrorAnswerText(uint8_t order, uint16_t code) {
    return QString("ERROR ANSWER CODE %1 TO ORDER %2 (%3)").arg(code).arg(order).arg(OrderName(order));
}

QString TcpConnectErrorText(int code) {
    static const char* const texts[] = {"UnableToRegisterService",
                                        "UnableToEstablishConnection",
                                        "ExistingServer",
                                        "FailedToConnect",
                                        "ServerNotRegistered",
                                        "TooManyConversations",
                                        "ReadFailed",
                                        "WriteFailed",
                                        "InvalidParameter",
                                        "OutOfMemory",
                                        "TimeOutError",
                                        "NoConnectionEstablished",
                                        "GeneralIOErr",
                                        "ConnectionClosed",
                                        "UnableToLoadWinsockDLL",
                                        "IncorrectWinsockDLLVersion",
                                        "NetworkSubsystemNotReady",
                                        "ConnectionsStillOpen",
                                        "DisconnectPending",
                                        "InfoNotAvailable"};
    if (code <= -1 && code >= -20) return texts[-code - 1];
    return "Connection to server failed";
}

SensorLink::SensorLink(ProgramFlags& flags, LinkReporter& reporter, QString programDir)
    : flags_(flags),
      reporter_(reporter),
      programDir_(std::move(programDir)),
      serial_(buffers.receive),
      tcp_(buffers.receive),
      active_(&serial_) {
    connect(&tcp_, &Transport::Closed, this, [this] { OnTransportClosed(&tcp_); });
}

void SensorLink::Attach(Transport& transport) {
    active_ = &transport;
    handledBytes_ = 0;
    lossReported_ = false;
}

void SensorLink::OnTransportClosed(Transport* source) {
    if (source == &tcp_) flags_.tcpConnected = false;
    // A connection given up for the serial port must not stop the serial session.
    if (source != active_) return;
    ReportLinkError(LinkTexts::SERVER_CLOSED);
    lossReported_ = true;
}

bool SensorLink::Request(const SensorRequest& r) {
    const int wordCount = static_cast<int>(std::min<size_t>(r.words.size(), PAYLOAD_WORDS));
    std::copy_n(r.words.begin(), wordCount, buffers.payloadWords);
    const int count = BuildFrame(buffers, r.order, wordCount, r.param,
                                 static_cast<uint16_t>(2 * wordCount));
    if (!Transact(count) || !RequireAnswerLength(r.answerBytes)) return false;
    if (r.copy == AnswerCopy::PayloadWords) CopyToPayloadWords();
    if (r.copy == AnswerCopy::Measurement) CopyToMeasurement();
    return true;
}

bool SensorLink::RefuseNested() {
    // One started from inside another one's wait would overwrite the frames that one
    // waits on: it is refused (the operation token keeps the buttons from asking), and
    // the loops stop rather than ask again and again.
    if (!transacting_) return false;
    flags_.goRunning = false;
    reporter_.AppendLog(LinkTexts::NESTED_ORDER + "\n\n");
    return true;
}

void SensorLink::StartTransaction(int byteCount, StaleInput stale) {
    if (stale == StaleInput::Drop) {
        std::memset(buffers.receive, 0, sizeof buffers.receive);
        handledBytes_ = 0;
    } else {
        active_->Consume(std::exchange(handledBytes_, 0));
    }
    active_->Send(buffers.transmit, std::clamp(byteCount, 0, FRAME_BYTES), stale);
}

bool SensorLink::FinishAnswer(bool ok) {
    if (ok && answer.length > 0) ok = ReadData();
    // What follows a good answer (the first frames of a scope scan) is kept; after a
    // failed one nothing that arrived belongs to a frame that can be trusted.
    handledBytes_ = ok ? HEADER_BYTES + answer.length : active_->Take(FRAME_BYTES);
    return ok;
}

bool SensorLink::Transact(int byteCount) {
    // A script has been told of the loss; an order on the dead link would only repeat it.
    if (policy == AnswerPolicy::Script && Lost() && lossReported_) return false;
    if (RefuseNested()) return false;
    const QScopedValueRollback busy(transacting_, true);
    StartTransaction(byteCount, StaleInput::Drop);
    return FinishAnswer(WaitForHeader());
}

bool SensorLink::StopTriggeredSending() {
    // An order on a lost link would only wait out its time-out and report the loss again.
    if (Lost() || RefuseNested()) return false;
    const QScopedValueRollback busy(transacting_, true);
    StartTransaction(BuildFrame(buffers, ORDER_TRIGGERED_SEND, 0, 0, 0), StaleInput::Keep);
    // The answer is a bare header; a frame with a payload is one that was on its way.
    // A sensor that goes on sending gets one answer time-out in all, not one per frame.
    const QDeadlineTimer deadline(static_cast<qint64>(answerTimeout * 1000.0), Qt::PreciseTimer);
    const auto left = [&] { return static_cast<double>(deadline.remainingTime()) / 1000.0; };
    bool ok = ReceiveHeader(left());
    while (ok && answer.length > 0 && answer.order != ERROR_ANSWER) {
        ok = ReadData(left());
        if (!ok) break;
        active_->Consume(HEADER_BYTES + answer.length);
        if (deadline.hasExpired()) {
            ReportTimeout();
            ok = false;
            break;
        }
        ok = ReceiveHeader(left());
    }
    return FinishAnswer(ok && AcceptAnswer());
}

bool SensorLink::WaitForBytes(int count, double seconds) {
    Transport& t = *active_;
    // A dead device cannot deliver: give up at once instead of sitting out the time-out.
    WaitUntil([&] { return t.Received() >= count || t.Failed() || flags_.closeRequested; },
              seconds);
    return t.Received() >= count && t.Take(count) >= count;
}

void SensorLink::ReportTimeout() {
    // The loss has been told as it happened; for a script a time-out behind it adds nothing.
    if (policy == AnswerPolicy::Script && lossReported_) return;
    ReportLinkError(LinkTexts::TIMEOUT);
    if (active_->Failed()) lossReported_ = true;
}

bool SensorLink::ReceiveHeader(double seconds) {
    if (WaitForBytes(HEADER_BYTES, seconds)) return CheckHeader();
    ReportTimeout();
    return false;
}

bool SensorLink::WaitForHeader() { return ReceiveHeader(answerTimeout) && AcceptAnswer(); }

bool SensorLink::AcceptAnswer() {
    if (answer.order != ERROR_ANSWER) return true;
    const QString named = ErrorAnswerText(buffers.transmit[1], answer.param);
    const QString known = answer.param == ERROR_UNKNOWN_ORDER  ? LinkTexts::INVALID_ORDER
                          : answer.param == ERROR_CONTROL_UNIT ? LinkTexts::CONTROL_UNIT_ERROR
                                                               : QString();
    if (policy == AnswerPolicy::Script) {
        ReportLinkError(known.isEmpty() ? named : known + "\n" + named);
        return false;
    }
    if (!known.isEmpty()) {
        ReportLinkError(known);
        return false;
    }
    // The program takes any other code as success; the log still shows it.
    reporter_.AppendLog(named + "\n\n");
    return true;
}

bool SensorLink::CheckHeader() {
    const uint8_t* header = buffers.receive;
    const AnswerHeader decoded = DecodeHeader(header);
    // An announced payload larger than the receive frame cannot be a valid answer. Over
    // TCP it simply never completes (the wait ends in the time-out); a serial port
    // would hand it out, so there it is rejected here and every read stays in the frame.
    const bool tooLong = decoded.length > MAX_PAYLOAD_BYTES && active_ != &tcp_;
    if (!HeaderIsCorrect(header) || tooLong) {
        ReportLinkError(LinkTexts::BAD_HEADER);
        return false;
    }
    answer = decoded;
    return true;
}

bool SensorLink::ReadData() { return ReadData(answerTimeout); }

bool SensorLink::ReadData(double seconds) {
    if (!WaitForBytes(HEADER_BYTES + answer.length, seconds)) {
        ReportTimeout();
        return false;
    }
    if (Crc8(buffers.receive, HEADER_BYTES, answer.length) == answer.dataCrc) return true;
    ReportLinkError(LinkTexts::BAD_DATA);
    return false;
}

ReceiveResult SensorLink::ReceiveFrame(const std::function<bool()>& stop) {
    Transport& t = *active_;
    t.Consume(std::exchange(handledBytes_, 0));
    const auto stopped = [&] { return stop() || flags_.closeRequested; };
    WaitUntil([&] { return stopped() || t.Received() >= HEADER_BYTES || t.Failed(); },
              WAIT_FOREVER);
    if (stopped()) return ReceiveResult::Stopped;
    if (t.Received() < HEADER_BYTES) {
        // A closed connection has been reported when it closed.
        if (!t.PeerClosed()) ReportLinkError(LinkTexts::PORT_ERROR);
        lossReported_ = true;
        return ReceiveResult::LinkLost;
    }
    t.Take(HEADER_BYTES);
    // A bad header is dropped; the next call looks at what follows it.
    handledBytes_ = HEADER_BYTES;
    if (!CheckHeader()) return ReceiveResult::BadFrame;
    const bool ok = answer.length == 0 || ReadData();
    // Also what arrived of a payload that failed is dropped, on either transport.
    const int frameBytes = HEADER_BYTES + answer.length;
    handledBytes_ = std::min(t.Take(frameBytes), frameBytes);
    return ok ? ReceiveResult::Frame : ReceiveResult::BadFrame;
}

void SensorLink::ReportLinkError(const QString& text) {
    messageText = text;
    ShowLinkError();
}

void SensorLink::ShowLinkError() {
    flags_.goRunning = false;
    flags_.linkOk = false;
    reporter_.ShowStatus(LinkTexts::STATUS_TIMEOUT);
    reporter_.AppendLog(messageText + "\n\n");
    reporter_.DimLinkButtons();
    reporter_.ShowCommunicationPage();
}

bool SensorLink::RequireAnswerLength(int bytes) {
    if (answer.length >= bytes) return true;
    ReportLinkError(LinkTexts::SHORT_ANSWER);
    return false;
}

void SensorLink::CopyToPayloadWords() {
    UnpackWords(buffers.receive + HEADER_BYTES, answer.length, buffers.payloadWords, PAYLOAD_WORDS);
}

void SensorLink::CopyToMeasurement() {
    UnpackWords(buffers.receive + HEADER_BYTES, answer.length, buffers.measurementWords,
                PAYLOAD_WORDS);
}

bool SensorLink::OpenComPort() {
    return OpenSerialDevice(ComPortDevice(settings.comPort, programDir_));
}

bool SensorLink::OpenSerialDevice(const QString& device) {
    flags_.goRunning = false;
    CloseTcp();
    serial_.Close();
    Attach(serial_);
    const int code = serial_.Open(device, BaudRate(settings.baudIndex));
    if (code < 0)
        ReportLinkError(serial_.PermissionDenied() ? RefusedOpenText(device)
                                                   : ComOpenErrorText(code));
    return code >= 0;
}

bool SensorLink::ConnectTcp() {
    CloseTcp();
    serial_.Close();
    Attach(tcp_);
    const int port = PortNumberValue(settings.portNumber);
    const int code = port > 65535 ? -9
                                  : tcp_.Connect(settings.ipAddress, static_cast<quint16>(port),
                                                 TCP_CONNECT_TIMEOUT_MS,
                                                 [this] { return flags_.closeRequested; });
    flags_.tcpConnected = code >= 0;
    if (code >= 0) return true;
    // The program shows its code's name; a script's log needs the reason.
    ReportLinkError(policy == AnswerPolicy::Program
                        ? TcpConnectErrorText(code)
                        : QString("Cannot connect to %1 port %2: %3")
                              .arg(settings.ipAddress, settings.portNumber, tcp_.ConnectError()));
    return false;
}

void SensorLink::CloseTcp() {
    tcp_.Close();
    flags_.tcpConnected = false;
}
