#pragma once
// A real Eclipse Mosquitto broker for one test, on a free loopback port, with its own
// configuration file in a temporary folder; and mosquitto_sub as an independent
// subscriber that collects what arrives.

#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>

class BrokerProcess {
  public:
    // extraConfig: lines for the listener (TLS, password_file, allow_anonymous);
    // anonymous clients are allowed unless a line says otherwise.
    explicit BrokerProcess(const QStringList& extraConfig = {});
    ~BrokerProcess();

    bool Started() const { return started_; }
    quint16 Port() const { return port_; }
    QString Url() const;  // mqtt://127.0.0.1:PORT
    // Stops the broker (a crash of the plant's broker, its restart); Start again on the
    // same port with the same configuration.
    void Stop();
    // false, with the broker's own log on standard error, when it did not come up.
    bool Start();

  private:
    bool Launch();
    QTemporaryDir dir_;
    QProcess process_;
    quint16 port_ = 0;
    bool started_ = false;
};

struct MqttMessage {
    QString topic;
    bool retained = false;
    QByteArray payload;
};

class Subscriber {
  public:
    // Subscribes to filter (its probe topic is filter's prefix + "/probe") and waits until
    // a probe message of its own comes back, so nothing published after this is missed.
    Subscriber(const BrokerProcess& broker, const QString& prefix, const QStringList& extraArgs = {});
    ~Subscriber();
    bool Ready() const { return ready_; }
    // Everything received so far, probes left out.
    const QList<MqttMessage>& Messages();
    QList<MqttMessage> On(const QString& topicEnd);
    // Waits until done() holds on the messages, at most ms milliseconds.
    bool WaitFor(const std::function<bool(const QList<MqttMessage>&)>& done, int ms);

  private:
    void Read();
    QProcess process_;
    QByteArray pending_;
    QList<MqttMessage> messages_;
    bool ready_ = false;
};

// mosquitto_pub: one message to topic; true when the client succeeded.
bool PublishOnce(const BrokerProcess& broker, const QString& topic, const QByteArray& payload,
                 const QStringList& extraArgs = {});
