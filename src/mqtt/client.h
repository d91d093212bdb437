#pragma once
// One connection to an MQTT broker through libmosquitto, driven by the program's own
// event loop: no thread of its own, so its callbacks run in the waits of the sensor
// link like every other event. It reconnects by itself with back-off and starts every
// attempt with a fresh library session, so what was not acknowledged is the caller's
// to send again, never the library's.

#include <QObject>
#include <QSocketNotifier>
#include <QString>
#include <QTimer>
#include <memory>
#include <optional>
#include <vector>

struct mosquitto;
struct mosquitto_message;

struct BrokerAddress {
    QString host;
    quint16 port = 1883;
    bool tls = false;
};
// mqtt://HOST[:PORT] (1883) or mqtts://HOST[:PORT] (8883), an IPv6 address in brackets;
// nothing for anything else.
std::optional<BrokerAddress> ParseBrokerUrl(const QString& url);

struct MqttSettings {
    BrokerAddress broker;
    QString clientId;
    QString caFile, certFile, keyFile;  // TLS: the broker's CA, our certificate and key
    QString user, password;
    int keepAliveS = 10;
    QString willTopic;
    QByteArray willPayload;  // retained, QoS 1
};

class MqttClient : public QObject {
    Q_OBJECT
  public:
    explicit MqttClient(MqttSettings settings);
    ~MqttClient() override;

    // The first attempt; the next ones follow by themselves until Stop.
    void Start();
    // A clean disconnect (the broker drops the will), flushed while the event loop runs.
    void Stop();
    bool IsConnected() const { return connected_; }
    // The library holds bytes the socket did not take yet: the broker is behind.
    bool Busy() const;
    // Hands a message to the library; false without a connection or when refused.
    bool Publish(const QString& topic, const QByteArray& payload, int qos, bool retain,
                 int* mid = nullptr);
    bool Subscribe(const QString& topic, int qos);
    // Longest pause between two attempts.
    static constexpr int MAX_BACKOFF_MS = 30000;

  signals:
    void Connected();
    // The connection (or an attempt) failed; another attempt follows.
    void ConnectionLost(const QString& reason);
    // The broker refused the connection for a reason another attempt cannot mend (user
    // name, password, authorisation); no further attempt is made.
    void Refused(const QString& reason);
    // A message went out whole: written to the socket (QoS 0) or acknowledged by the
    // broker (QoS 1).
    void Delivered(int mid);
    void MessageArrived(const QString& topic, const QByteArray& payload);

  private:
    bool NewSession();
    void Attempt();
    // Runs the library on its socket: reads, writes, keep-alive.
    void Service();
    void WatchSocket();
    void Lose(const QString& reason);
    void UpdateWriteWatch();
    QString Address() const;
    void TellDelivered();

    static void OnConnect(mosquitto*, void* self, int rc);
    static void OnDisconnect(mosquitto*, void* self, int rc);
    static void OnPublish(mosquitto*, void* self, int mid);
    static void OnMessage(mosquitto*, void* self, const mosquitto_message* message);
    static void OnLog(mosquitto*, void* self, int level, const char* text);

    MqttSettings settings_;
    mosquitto* mosq_ = nullptr;
    int socket_ = -1;
    std::unique_ptr<QSocketNotifier> readable_, writable_;
    QTimer tick_;   // keep-alive and the attempt's time limit
    QTimer retry_;  // the next attempt after a back-off
    int backoffMs_ = 1000;
    qint64 attemptStarted_ = 0;
    bool connected_ = false;
    bool stopped_ = false;
    QString lostReason_;    // set by a callback, acted on once the library returned
    QString refusedReason_;
    QString lastError_;     // the library's last error log line (TLS reasons)
    std::vector<int> delivered_;  // mids written or acknowledged, not yet told
};
