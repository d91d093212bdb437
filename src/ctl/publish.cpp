/*
 * Reads measurement frames from a sensor session in a loop and publishes them to an MQTT broker,
 * together with a retained status and identity, and answers send and get commands that arrive on
 * command topics. Run drives the loop: it either revives a lost sensor with growing backoff or
 * reads one frame, then runs the queued commands, until Ended holds. Frames pass through the
 * outbox, which counts them and holds them until Pump hands them to the client in bursts, at most
 * WINDOW in flight. Client signals (Connected, Delivered, ConnectionLost) restart pumping, status
 * and pending replies. Finish flushes, says goodbye and prints the frame counts.
 */
#include "ctl/publish.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>
#include <algorithm>
#include <utility>

#include "core/wait.h"
#include "ctl/commands.h"
#include "ctl/options.h"
#include "files/ini.h"

namespace {

// Frames handed to the library and not yet out; more would only queue inside it.
constexpr int WINDOW = 64;
// Frames go to the broker in bursts: the broker and its subscribers then wake once for
// many frames instead of once for each, which leaves the sensor's round trips the CPU
// they need. A frame waits at most BURST_DELAY_MS for its burst.
constexpr int BURST = 64;
constexpr int BURST_DELAY_MS = 20;
// The status is also republished on this period, so its counts stay current even when the status
// itself does not change.
constexpr int STATUS_PERIOD_MS = 10000;
// After SensorLost the first retry comes in 1 s; each failed Connect doubles the wait within these
// bounds: 1000, 2000, 4000, 8000, 16000, then 30000 ms from there on.
constexpr int FIRST_SENSOR_BACKOFF_MS = 1000;
constexpr int MAX_SENSOR_BACKOFF_MS = 30000;
// Requests in a row that brought garbage: the sensor is taken for lost and reconnected.
constexpr int FAILURES_FOR_LOST = 3;
// A flush of what is buffered, and the goodbye, at the end.
constexpr double FLUSH_SECONDS = 3.0;
constexpr double GOODBYE_SECONDS = 2.0;
// Commands that wait for their turn; more are refused with a reply.
constexpr std::size_t MAX_COMMANDS = 8;
// Replies kept while the broker is away; the oldest go first (each is on stderr too).
constexpr std::size_t MAX_REPLIES = 16;

QString Unreadable(const QString& what, const QString& path) {
    return what + " cannot be read: " + path;
}

}  // namespace

// The link gives the default id: TCP host sensor1 on port 10001 gives
// TopicLevel("tcp-sensor1-10001"), device /dev/ttyUSB0 gives only its file name, "device-ttyUSB0",
// and COM port 1 gives "com-1".
QString DefaultSensorId(const CtlOptions& o) {
    switch (o.link) {
        case LinkKind::Tcp:
            return TopicLevel("tcp-" + o.host + '-' + o.port);
        case LinkKind::Device:
            return TopicLevel("device-" + QFileInfo(o.device).fileName());
        case LinkKind::Com:
            break;
    }
    return QString("com-%1").arg(o.comPort);
}

// Without a password file the environment variable is used, which yields an empty string when it
// is unset. From a file, only the first line, at most 4096 bytes, is taken, with its line ending
// removed; nullopt only when the file cannot be opened.
std::optional<QString> ReadPassword(const PublishOptions& options, QString* error) {
    if (options.passwordFile.isEmpty()) return qEnvironmentVariable(PASSWORD_VARIABLE);
    QFile file(options.passwordFile);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = Unreadable("Password file", options.passwordFile) + ": " + file.errorString();
        return std::nullopt;
    }
    return QString::fromUtf8(file.readLine(4096)).remove('\n').remove('\r');
}

// The checks run in order and the first failure is returned; an empty string means the options are
// usable.
QString CheckPublishOptions(const PublishOptions& o) {
    const std::optional<BrokerAddress> broker = ParseBrokerUrl(o.broker);
    if (!broker) return "bad broker address '" + o.broker + "': mqtt://HOST[:PORT] or mqtts://HOST[:PORT]";
    if (!ValidPrefix(o.prefix)) return "bad topic prefix '" + o.prefix + "'";
    // The id must already be a valid topic level: if TopicLevel would change it, it is refused
    // rather than rewritten.
    if (TopicLevel(o.sensorId) != o.sensorId)
        return "bad sensor id '" + o.sensorId + "': letters, digits, '.', '_' and '-' only";
    const bool tlsFiles = !o.caFile.isEmpty() || !o.certFile.isEmpty() || !o.keyFile.isEmpty();
    if (tlsFiles && !broker->tls) return "--cafile, --cert and --key need an mqtts:// broker";
    if (o.certFile.isEmpty() != o.keyFile.isEmpty()) return "--cert and --key go together";
    const std::pair<const char*, QString> files[] = {{"CA file", o.caFile},
                                                     {"Certificate file", o.certFile},
                                                     {"Key file", o.keyFile}};
    for (const auto& [what, path] : files)
        if (!path.isEmpty() && !QFileInfo(path).isReadable()) return Unreadable(what, path);
    const bool password = !o.passwordFile.isEmpty() || qEnvironmentVariableIsSet(PASSWORD_VARIABLE);
    if (password && o.user.isEmpty()) return "a password needs --user";
    // A user name alone proves nothing: a login counts with its password.
    const bool authenticated = (!o.user.isEmpty() && password) || !o.certFile.isEmpty();
    if (o.acceptCommands && !o.insecure && !(broker->tls && authenticated))
        return "--accept-commands needs an mqtts:// broker and a --user with its password or "
               "a client certificate; --insecure accepts commands without them";
    return {};
}

// The broker address is dereferenced without a check, so the options must have passed
// CheckPublishOptions first. The will goes to the status topic, so subscribers learn of an
// unexpected disconnect there.
Publisher::Publisher(const PublishOptions& options, const QString& sensorId,
                     const QString& password, SensorSession& sensor, int count)
    : options_(options),
      sensorId_(sensorId),
      topics_(Topics::For(options.prefix, sensorId)),
      encoder_(sensorId),
      sensor_(sensor),
      count_(count),
      client_({.broker = *ParseBrokerUrl(options.broker),
               .clientId = "chromik-ctl-" + sensorId,
               .caFile = options.caFile,
               .certFile = options.certFile,
               .keyFile = options.keyFile,
               .user = options.user,
               .password = password,
               .keepAliveS = options.keepAlive,
               .willTopic = topics_.status,
               .willPayload = WillMessage(sensorId)}),
      outbox_(options.buffer) {
    connect(&client_, &MqttClient::Connected, this, &Publisher::OnConnected);
    connect(&client_, &MqttClient::ConnectionLost, this, [this](const QString& reason) {
        outbox_.TakeBack();
        PrintError(reason);
    });
    connect(&client_, &MqttClient::Refused, this, [this](const QString& reason) {
        // A refusal ends the Run loop through Ended and makes Run return false.
        refused_ = true;
        PrintError(reason);
    });
    // A delivered status message completes the goodbye that Finish waits for; each delivery also
    // frees a window slot, so pumping resumes.
    connect(&client_, &MqttClient::Delivered, this, [this](int mid) {
        if (mid == statusMid_) statusDelivered_ = true;
        outbox_.Delivered(mid);
        PumpSoon();
    });
    connect(&client_, &MqttClient::MessageArrived, this, &Publisher::OnMessage);
    burstTimer_.setSingleShot(true);
    burstTimer_.setInterval(BURST_DELAY_MS);
    connect(&burstTimer_, &QTimer::timeout, this, &Publisher::Pump);
    statusTimer_.setInterval(STATUS_PERIOD_MS);
    connect(&statusTimer_, &QTimer::timeout, this, &Publisher::PublishStatus);
}

// A count of 0 sets no frame limit; otherwise the publisher ends once the outbox has counted
// count_ frames read.
bool Publisher::Ended() const {
    return refused_ || stop_() || (count_ > 0 && outbox_.Counts().read >= uint64_t(count_));
}

bool Publisher::Run(const std::function<bool()>& stop) {
    stop_ = stop;
    clock_.start();
    client_.Start();
    statusTimer_.start();
    while (!Ended()) {
        if (!sensorUp_)
            ReviveSensor();
        else
            ReadOneFrame();
        RunCommands();
    }
    Finish();
    return !refused_;
}

void Publisher::Wait(double seconds) {
    // A waiting command ends the wait early, so RunCommands answers it without waiting out a
    // backoff.
    WaitUntil([this] { return refused_ || stop_() || !commands_.empty(); }, seconds);
}

void Publisher::ReviveSensor() {
    // Commands that come meanwhile are answered at once, without moving the next try.
    const qint64 wait = nextSensorTryMs_ - clock_.elapsed();
    if (wait > 0) {
        Wait(static_cast<double>(wait) / 1000.0);
        return;
    }
    if (!sensor_.Connect()) {
        sensor_.Disconnect();
        // Clamping from a backoff of 0 also starts a never-connected sensor at 1000 ms.
        sensorBackoffMs_ = std::clamp(2 * sensorBackoffMs_, FIRST_SENSOR_BACKOFF_MS,
                                      MAX_SENSOR_BACKOFF_MS);
        nextSensorTryMs_ = clock_.elapsed() + sensorBackoffMs_;
        SetStatus(SensorStatus::SensorLost);
        return;
    }
    sensorUp_ = true;
    failures_ = 0;
    sensorBackoffMs_ = 0;
    // Without a broker connection the identity is not published here; OnConnected publishes it
    // once the connection is up.
    if (client_.IsConnected())
        client_.Publish(topics_.identity, sensor_.Firmware().toUtf8(), 1, true);
    SetStatus(SensorStatus::Online);
}

void Publisher::ReadOneFrame() {
    MeasurementFrame frame{};
    QElapsedTimer took;
    took.start();
    if (!sensor_.ReadFrame(frame)) {
        outbox_.Lose();
        // Silence for the whole answer time, or a link that has gone, is a lost sensor;
        // a garbled answer is one lost frame until it happens again and again.
        const bool silent = took.elapsed() >= static_cast<qint64>(ANSWER_TIMEOUT_S * 1000);
        if (sensor_.Lost() || silent || ++failures_ >= FAILURES_FOR_LOST) SensorLost();
        return;
    }
    failures_ = 0;
    const qint64 now = clock_.nsecsElapsed();
    // With maxRate 10 a frame must come at least 1e9 / 10 ns = 100 ms after the last published
    // one; one read 60 ms later is counted as skipped. seq_ still advances, so published sequence
    // numbers show the gap.
    const bool thin = options_.maxRate > 0 && lastPublishedNs_ >= 0 &&
                      static_cast<double>(now - lastPublishedNs_) < 1e9 / options_.maxRate;
    ++seq_;
    if (thin) {
        outbox_.Skip();
        return;
    }
    lastPublishedNs_ = now;
    outbox_.Add({seq_, encoder_.Encode(frame, {.seq = seq_,
                                               .utcMs = QDateTime::currentMSecsSinceEpoch(),
                                               .elapsedMs = now / 1000000})});
    PumpSoon();
}

void Publisher::SensorLost() {
    sensorUp_ = false;
    sensor_.Disconnect();
    sensorBackoffMs_ = FIRST_SENSOR_BACKOFF_MS;
    nextSensorTryMs_ = clock_.elapsed() + sensorBackoffMs_;
    SetStatus(SensorStatus::SensorLost);
}

void Publisher::SetStatus(SensorStatus status) {
    const bool changed = status != status_;
    status_ = status;
    if (changed) PublishStatus();
}

void Publisher::PublishStatus() {
    statusDelivered_ = false;
    // Before the first status is set nothing is published; statusMid_ is -1 whenever nothing went
    // out, so Finish does not wait for a goodbye delivery.
    if (!status_ || !client_.Publish(topics_.status,
                         StatusMessage(sensorId_, *status_, outbox_.Counts(),
                                       QDateTime::currentDateTimeUtc()),
                         1, true, &statusMid_))
        statusMid_ = -1;
}

// Once BURST frames wait they go out at once; otherwise the timer is started only if idle, so the
// first waiting frame bounds the delay to BURST_DELAY_MS.
void Publisher::PumpSoon() {
    if (outbox_.Waiting() >= BURST)
        Pump();
    else if (outbox_.HasWaiting() && !burstTimer_.isActive())
        burstTimer_.start();
}

// Handing over stops when the window is full, the client is disconnected or busy, or a publish
// fails; a delivery, a reconnect or the timer starts it again.
void Publisher::Pump() {
    burstTimer_.stop();
    while (outbox_.HasWaiting() && outbox_.InFlight() < WINDOW && client_.IsConnected() &&
           !client_.Busy()) {
        int mid = 0;
        if (!client_.Publish(topics_.frame, outbox_.Oldest().payload, options_.qos, false, &mid))
            return;
        outbox_.HandedOver(mid);
    }
}

void Publisher::OnConnected() {
    // The subscription is repeated on every connect, also after a reconnect.
    if (options_.acceptCommands) client_.Subscribe(topics_.commands, 1);
    if (sensorUp_) client_.Publish(topics_.identity, sensor_.Firmware().toUtf8(), 1, true);
    PublishStatus();
    FlushReplies();
    Pump();
}

// Only the send and get topics lead to a command; other topics are ignored without a reply.
// Oversized payloads are refused for both kinds.
void Publisher::OnMessage(const QString& topic, const QByteArray& payload) {
    const std::optional<CommandKind> kind =
        topic == topics_.cmdSend  ? std::optional(CommandKind::Send)
        : topic == topics_.cmdGet ? std::optional(CommandKind::Get)
                                  : std::nullopt;
    if (!kind) return;
    QString refusal;
    if (payload.size() > IniText::MAX_FILE_BYTES)
        refusal = "Parameter file is too large to be a parameter file; nothing sent.";
    else if (commands_.size() >= MAX_COMMANDS)
        refusal = "Refused: too many commands wait for the sensor.";
    if (refusal.isEmpty()) {
        commands_.emplace_back(*kind, payload);
        return;
    }
    Answer({.command = *kind, .ok = false, .text = refusal, .file = {}});
}

void Publisher::RunCommands() {
    // Between two frames, one at a time: never inside another order's wait.
    while (!commands_.empty()) {
        // Each command runs alone; after it the sensor's state is checked, so a link lost during
        // the command goes through SensorLost.
        const auto [kind, payload] = std::move(commands_.front());
        commands_.pop_front();
        CommandReply reply{.command = kind, .ok = false, .text = {}, .file = {}};
        if (!sensorUp_)
            reply.text = "The sensor does not answer (status sensor-lost); nothing was done.";
        else
            reply = kind == CommandKind::Send ? sensor_.SendFile(payload) : sensor_.GetFile();
        // The kind is set again because the reply returned by SendFile or GetFile replaces the
        // whole struct.
        reply.command = kind;
        Answer(reply);
        if (sensorUp_ && sensor_.Lost()) SensorLost();
    }
}

void Publisher::Answer(const CommandReply& reply) {
    QString text = reply.text;
    // Newlines become "; " so each reply is one line on standard error.
    PrintError(QString("command %1: %2%3")
                   .arg(reply.command == CommandKind::Send ? "send" : "get",
                        reply.ok ? "done" : "failed",
                        text.isEmpty() ? QString() : ": " + text.replace('\n', "; ")));
    // At MAX_REPLIES the oldest reply waiting for the broker is dropped to make room for the new
    // one.
    if (replies_.size() >= MAX_REPLIES) {
        replies_.pop_front();
        PrintError("A command reply was dropped: too many wait for the broker.");
    }
    replies_.push_back(ReplyMessage(sensorId_, reply));
    FlushReplies();
}

// Sending stops at the first failed publish, so replies keep their order for the next try.
void Publisher::FlushReplies() {
    while (!replies_.empty() && client_.IsConnected() &&
           client_.Publish(topics_.reply, replies_.front(), 1, false))
        replies_.pop_front();
}

// The order matters: queued commands are answered first, buffered frames get FLUSH_SECONDS, the
// rest is dropped, then Offline is published and waited for up to GOODBYE_SECONDS before the
// client stops and the counts are printed.
void Publisher::Finish() {
    statusTimer_.stop();
    // Commands that came too late are answered, not left without a word.
    for (const auto& [kind, payload] : std::exchange(commands_, {}))
        Answer({.command = kind, .ok = false, .text = "The publisher stops; nothing was done.",
                .file = {}});
    // What is buffered gets a short chance to go out, also over a connection still on
    // its way; what then remains is dropped.
    WaitUntil([this] { return outbox_.Empty() || refused_; }, FLUSH_SECONDS);
    outbox_.DropAll();
    // An MQTT will is not sent on a clean disconnect, so the retained Offline status is what
    // subscribers see after a normal stop.
    status_ = SensorStatus::Offline;
    PublishStatus();
    if (statusMid_ >= 0)
        WaitUntil([this] { return statusDelivered_ || !client_.IsConnected(); }, GOODBYE_SECONDS);
    client_.Stop();
    if (sensorUp_) sensor_.Disconnect();
    const FrameCounts& c = outbox_.Counts();
    PrintError(QString("frames read %1, published %2, dropped %3, skipped %4, lost %5")
                   .arg(c.read)
                   .arg(c.published)
                   .arg(c.dropped)
                   .arg(c.skipped)
                   .arg(c.lost));
}
