/*
 * Runs one libmosquitto session from the Qt event loop. Start starts a once-a-second tick and
 * makes the first Attempt, which builds a fresh session, connects without blocking and watches its
 * socket with notifiers. Service runs the library whenever the socket is readable or writable or
 * the tick fires. The static callbacks only set connected_, record a lost or refused reason, or
 * queue signals, and Service acts on those reasons after the library has returned. Lose schedules
 * the next Attempt with a doubling back-off, a refusal ends the attempts, and Stop ends them with
 * a flushed DISCONNECT.
 */
#include "mqtt/client.h"

#include <mosquitto.h>

#include <QDateTime>
#include <QUrl>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <utility>

std::optional<BrokerAddress> ParseBrokerUrl(const QString& url) {
    const QUrl parsed(url, QUrl::StrictMode);
    BrokerAddress address;
    if (parsed.scheme() == "mqtts")
        address.tls = true;
    else if (parsed.scheme() != "mqtt")
        return std::nullopt;
    address.host = parsed.host();
    // port() returns the given default only when the URL names no port, so an explicit port 0
    // reaches the port < 1 check and is refused.
    const int port = parsed.port(address.tls ? 8883 : 1883);
    const bool bare = parsed.path().isEmpty() && !parsed.hasQuery() && !parsed.hasFragment() &&
                      parsed.userInfo().isEmpty();
    if (!parsed.isValid() || address.host.isEmpty() || port < 1 || !bare) return std::nullopt;
    address.port = static_cast<quint16>(port);
    return address;
}

namespace {

// The tick calls Service even when the socket is quiet, so keep-alive pings and the
// ATTEMPT_LIMIT_MS check still run.
constexpr int TICK_MS = 1000;
// An attempt that has no answer of the broker after this long is given up.
constexpr qint64 ATTEMPT_LIMIT_MS = 10000;

// The user data is the MqttClient that NewSession passed to mosquitto_new.
MqttClient* Self(void* self) { return static_cast<MqttClient*>(self); }

// Signals from inside the library's callbacks are delivered once it has returned: a
// message published in reply is then written at once, never left queued inside a
// callback (with TLS the library may not ask for the socket's writability for it).
template <typename F>
void Later(MqttClient* client, F emitSignal) {
    QMetaObject::invokeMethod(client, emitSignal, Qt::QueuedConnection);
}

}  // namespace

// mosquitto_lib_init runs once per process, however many clients are built. retry_ is single-shot,
// so each Lose schedules exactly one Attempt.
MqttClient::MqttClient(MqttSettings settings) : settings_(std::move(settings)) {
    static std::once_flag initialised;
    std::call_once(initialised, [] { mosquitto_lib_init(); });
    tick_.setInterval(TICK_MS);
    connect(&tick_, &QTimer::timeout, this, &MqttClient::Service);
    retry_.setSingleShot(true);
    connect(&retry_, &QTimer::timeout, this, &MqttClient::Attempt);
}

// The notifiers go before the session that owns their socket is destroyed.
MqttClient::~MqttClient() {
    readable_.reset();
    writable_.reset();
    if (mosq_) mosquitto_destroy(mosq_);
}

// An IPv6 host contains ':' and gets brackets so the port stays separable: host ::1 with port 1883
// gives "broker [::1]:1883".
QString MqttClient::Address() const {
    const QString host =
        settings_.broker.host.contains(':') ? '[' + settings_.broker.host + ']' : settings_.broker.host;
    return QString("broker %1:%2").arg(host).arg(settings_.broker.port);
}

// stopped_ is cleared before Attempt, which returns at once while it is set. The tick keeps
// running across attempts.
void MqttClient::Start() {
    stopped_ = false;
    tick_.start();
    Attempt();
}

// Each call destroys the previous session, with whatever it still held, and builds a new one with
// clean session on and this client as user data. The notifiers are dropped first so none watches a
// socket that is about to close. Returns false when the library rejects any setting.
bool MqttClient::NewSession() {
    readable_.reset();
    writable_.reset();
    socket_ = -1;
    if (mosq_) mosquitto_destroy(mosq_);
    mosq_ = mosquitto_new(settings_.clientId.toUtf8().constData(), true, this);
    if (!mosq_) return false;
    mosquitto_connect_callback_set(mosq_, &MqttClient::OnConnect);
    mosquitto_disconnect_callback_set(mosq_, &MqttClient::OnDisconnect);
    mosquitto_publish_callback_set(mosq_, &MqttClient::OnPublish);
    mosquitto_message_callback_set(mosq_, &MqttClient::OnMessage);
    mosquitto_log_callback_set(mosq_, &MqttClient::OnLog);
    const auto utf8 = [](const QString& s) { return s.toUtf8(); };
    // An empty setting is passed as a null pointer, so the library treats the field as absent.
    const auto orNull = [](const QByteArray& b) { return b.isEmpty() ? nullptr : b.constData(); };
    const QByteArray user = utf8(settings_.user), password = utf8(settings_.password);
    // A password is only passed along with a user name. A non-zero result is a library error.
    if (!user.isEmpty() && mosquitto_username_pw_set(mosq_, user.constData(), orNull(password)))
        return false;
    const QByteArray will = utf8(settings_.willTopic);
    // The will is QoS 1 and retained, so a subscriber arriving later still finds the offline
    // state.
    if (!will.isEmpty() &&
        mosquitto_will_set(mosq_, will.constData(), static_cast<int>(settings_.willPayload.size()),
                           settings_.willPayload.constData(), 1, true))
        return false;
    if (!settings_.broker.tls) return true;
    // Without --cafile the system's trusted authorities vouch for the broker.
    const QByteArray ca = utf8(settings_.caFile), cert = utf8(settings_.certFile),
                     key = utf8(settings_.keyFile);
    // With a CA file, only that file is trusted. Without one, the system certificate directory is
    // passed as the CA path.
    return mosquitto_tls_set(mosq_, orNull(ca), ca.isEmpty() ? "/etc/ssl/certs" : nullptr,
                             orNull(cert), orNull(key), nullptr) == MOSQ_ERR_SUCCESS;
}

// Reasons and the error log line left from the previous attempt are cleared, so they are not
// reported for this one. attemptStarted_ starts the time limit that Service checks.
void MqttClient::Attempt() {
    if (stopped_) return;
    lostReason_.clear();
    lastError_.clear();
    attemptStarted_ = QDateTime::currentMSecsSinceEpoch();
    // A session that cannot be built goes straight to Refused, and retry_ is not started, so no
    // further attempt follows.
    if (!NewSession()) {
        refusedReason_ = "the MQTT library refused the TLS or login settings";
        emit Refused(Address() + ": " + refusedReason_);
        return;
    }
    const int rc = mosquitto_connect_async(mosq_, settings_.broker.host.toUtf8().constData(),
                                           settings_.broker.port, settings_.keepAliveS);
    if (rc != MOSQ_ERR_SUCCESS) {
        // MOSQ_ERR_ERRNO means the real cause is in errno, for example a socket or resolver
        // failure. Lose then schedules the next attempt as for any loss.
        Lose(rc == MOSQ_ERR_ERRNO ? QString::fromLocal8Bit(std::strerror(errno))
                                  : QString::fromUtf8(mosquitto_strerror(rc)));
        return;
    }
    WatchSocket();
}

void MqttClient::WatchSocket() {
    // A negative socket leaves the notifiers unset, and Service does nothing until a new attempt.
    socket_ = mosquitto_socket(mosq_);
    if (socket_ < 0) return;
    readable_ = std::make_unique<QSocketNotifier>(socket_, QSocketNotifier::Read);
    writable_ = std::make_unique<QSocketNotifier>(socket_, QSocketNotifier::Write);
    connect(readable_.get(), &QSocketNotifier::activated, this, &MqttClient::Service);
    connect(writable_.get(), &QSocketNotifier::activated, this, &MqttClient::Service);
    // The write notifier is enabled only while the library has queued bytes. An always-enabled one
    // would fire on every pass for a writable socket.
    UpdateWriteWatch();
}

void MqttClient::UpdateWriteWatch() {
    if (writable_) writable_->setEnabled(mosquitto_want_write(mosq_));
}

// Called by both notifiers and the tick. mosquitto_loop with timeout 0 never blocks and makes one
// pass of reads, writes and keep-alive. Callbacks fired inside it only set flags and reasons,
// which the code below acts on.
void MqttClient::Service() {
    if (!mosq_ || socket_ < 0) return;
    int rc = mosquitto_loop(mosq_, 0, 1);
    // What a callback queued goes out now, whatever the library says it wants.
    if (rc == MOSQ_ERR_SUCCESS && connected_) rc = mosquitto_loop_write(mosq_, 1);
    // A refusal is checked before a loss, and it stops the notifiers and the tick without starting
    // retry_, so only a new Start tries again.
    if (!refusedReason_.isEmpty()) {
        readable_.reset();
        writable_.reset();
        socket_ = -1;
        tick_.stop();
        emit Refused(Address() + ": " + refusedReason_);
        return;
    }
    // A failing loop with no reason from a callback still counts as a loss, named by the library's
    // error text.
    if (lostReason_.isEmpty() && rc != MOSQ_ERR_SUCCESS)
        lostReason_ = QString::fromUtf8(mosquitto_strerror(rc));
    // Connecting is asynchronous, so a broker that never sends CONNACK is given up on. The check
    // runs on the tick, so an attempt started at t is dropped at the first tick after t+10 s, e.g.
    // at t+10.4 s.
    if (lostReason_.isEmpty() && !connected_ &&
        QDateTime::currentMSecsSinceEpoch() - attemptStarted_ > ATTEMPT_LIMIT_MS)
        lostReason_ = "no answer";
    if (!lostReason_.isEmpty())
        Lose(lostReason_);
    else
        UpdateWriteWatch();
}

// lostReason_ is cleared so the next Service does not report the same loss again. A stopped client
// is only torn down, with no retry and no signal.
void MqttClient::Lose(const QString& reason) {
    readable_.reset();
    writable_.reset();
    socket_ = -1;
    const bool was = connected_;
    connected_ = false;
    lostReason_.clear();
    if (stopped_) return;
    QString text = Address() + ": " + reason;
    // The library's last error log line, often the TLS cause, is appended unless the reason
    // already contains it.
    if (!lastError_.isEmpty() && !reason.contains(lastError_)) text += " (" + lastError_ + ")";
    // A connection that had worked restarts the pause at 1 s. Consecutive failures wait 1, 2, 4, 8
    // and 16 s, then MAX_BACKOFF_MS from then on.
    if (was) backoffMs_ = 1000;
    retry_.start(backoffMs_);
    backoffMs_ = std::min(2 * backoffMs_, MAX_BACKOFF_MS);
    emit ConnectionLost(text);
}

void MqttClient::Stop() {
    stopped_ = true;
    retry_.stop();
    tick_.stop();
    // Without a connection there is nothing to flush. The session itself stays until the next
    // attempt or the destructor.
    if (!mosq_ || !connected_) return;
    connected_ = false;
    mosquitto_disconnect(mosq_);
    // The DISCONNECT goes out before the socket is closed, so the broker drops the will.
    for (int i = 0; i < 10 && mosquitto_want_write(mosq_); ++i) mosquitto_loop(mosq_, 100, 1);
}

// True while the library still holds unwritten bytes.
bool MqttClient::Busy() const { return mosq_ && mosquitto_want_write(mosq_); }

// mid receives the library's message id, the same id OnPublish later hands to Delivered. The write
// watch is updated so the queued bytes go out on the next writable event.
bool MqttClient::Publish(const QString& topic, const QByteArray& payload, int qos, bool retain,
                         int* mid) {
    if (!connected_) return false;
    const int rc = mosquitto_publish(mosq_, mid, topic.toUtf8().constData(),
                                     static_cast<int>(payload.size()), payload.constData(), qos,
                                     retain);
    UpdateWriteWatch();
    return rc == MOSQ_ERR_SUCCESS;
}

bool MqttClient::Subscribe(const QString& topic, int qos) {
    if (!connected_) return false;
    const bool ok = mosquitto_subscribe(mosq_, nullptr, topic.toUtf8().constData(), qos) ==
                    MOSQ_ERR_SUCCESS;
    UpdateWriteWatch();
    return ok;
}

// Runs inside mosquitto_loop during Service. rc 0 is an accepted CONNACK: connected_ and the
// back-off reset take effect at once, and the signal arrives later.
void MqttClient::OnConnect(mosquitto*, void* self, int rc) {
    MqttClient* client = Self(self);
    if (rc == 0) {
        client->connected_ = true;
        client->backoffMs_ = 1000;
        Later(client, [client] { emit client->Connected(); });
        return;
    }
    // Any refusal code other than 4 and 5 becomes a loss, so the next attempt follows after the
    // back-off.
    const QString text = "connection refused: " + QString::fromUtf8(mosquitto_connack_string(rc));
    // 4: bad user name or password, 5: not authorised; no retry mends either.
    if (rc == 4 || rc == 5)
        client->refusedReason_ = text;
    else
        client->lostReason_ = text;
}

// A reason already set by OnConnect or a refusal wins. After Stop nothing is recorded, so no retry
// is triggered.
void MqttClient::OnDisconnect(mosquitto*, void* self, int rc) {
    MqttClient* client = Self(self);
    client->connected_ = false;
    if (client->lostReason_.isEmpty() && client->refusedReason_.isEmpty() && !client->stopped_)
        client->lostReason_ =
            rc == 0 ? QString("disconnected") : QString::fromUtf8(mosquitto_strerror(rc));
}

// Only the first mid of a batch queues TellDelivered. Later ones join delivered_, so one queued
// call reports them all.
void MqttClient::OnPublish(mosquitto*, void* self, int mid) {
    MqttClient* client = Self(self);
    // Also written at once inside Publish: told once the caller knows the message's id,
    // many with one event.
    if (client->delivered_.empty()) Later(client, [client] { client->TellDelivered(); });
    client->delivered_.push_back(mid);
}

void MqttClient::TellDelivered() {
    // std::exchange empties delivered_ before any signal is emitted, so a publish acknowledged
    // during a handler starts a new batch with its own queued call.
    for (int mid : std::exchange(delivered_, {})) emit Delivered(mid);
}

void MqttClient::OnMessage(mosquitto*, void* self, const mosquitto_message* message) {
    // A retained command would run again at every start of the publisher.
    if (message->retain || message->payloadlen < 0) return;
    MqttClient* client = Self(self);
    // Topic and payload are copied into the lambda because the library's message does not outlive
    // the callback.
    Later(client, [client, topic = QString::fromUtf8(message->topic),
                   payload = QByteArray(static_cast<const char*>(message->payload),
                                        message->payloadlen)] {
        emit client->MessageArrived(topic, payload);
    });
}

void MqttClient::OnLog(mosquitto*, void* self, int level, const char* text) {
    // Only error-level lines are kept, each replacing the last. Lose appends the most recent one
    // to its text.
    if (level & MOSQ_LOG_ERR) Self(self)->lastError_ = QString::fromUtf8(text);
}
