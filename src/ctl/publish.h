#pragma once
// chromik-ctl publish: every data frame of one sensor as a JSON message to an MQTT
// broker, a retained status the broker turns to "offline" when the publisher dies, and,
// when asked for, parameter files from the control room. One transaction at a time on
// the link: frames are read back to back, broker traffic runs inside the link's waits,
// commands run between two frames.

#include <QByteArray>
#include <QElapsedTimer>
#include <QString>
#include <QTimer>
#include <deque>
#include <optional>

#include "core/measurement.h"
#include "ctl/publishoptions.h"
#include "mqtt/client.h"
#include "mqtt/messages.h"
#include "mqtt/outbox.h"

// What the publisher needs of the sensor; chromik-ctl's session provides it with the
// same orders, checks and texts as its other commands.
class SensorSession {
  public:
    // Opens the link and reads the firmware text; false (reported) when it failed.
    virtual bool Connect() = 0;
    virtual void Disconnect() = 0;
    virtual QString Firmware() const = 0;
    // One whole data frame; false (reported) when none came.
    virtual bool ReadFrame(MeasurementFrame& frame) = 0;
    // No order can get through any more (the port failed, the connection closed).
    virtual bool Lost() const = 0;
    // A parameter file checked and sent as chromik-ctl send does it.
    virtual CommandReply SendFile(const QByteArray& file) = 0;
    // The current set as chromik-ctl get writes it.
    virtual CommandReply GetFile() = 0;

  protected:
    ~SensorSession() = default;
};

struct CtlOptions;
// The sensor's topic level when --sensor-id is not given: tcp-HOST-PORT, com-N,
// device-NAME.
QString DefaultSensorId(const CtlOptions& options);

// Why the publisher cannot start (a usage or file error), empty when it can: the broker
// address, the sensor id, the TLS files, the password, commands without TLS or
// authentication.
QString CheckPublishOptions(const PublishOptions& options);
// The broker password: the first line of --password-file or $CHROMIK_MQTT_PASSWORD;
// nothing (with *error set) when the file cannot be read.
std::optional<QString> ReadPassword(const PublishOptions& options, QString* error);

class Publisher : public QObject {
    Q_OBJECT
  public:
    // sensorId: the topic level of this sensor; count: frames to read, 0 until stop.
    Publisher(const PublishOptions& options, const QString& sensorId, const QString& password,
              SensorSession& sensor, int count);
    // Runs until stop() holds, count frames are read or the broker refuses us; false
    // when the broker refused (already reported).
    bool Run(const std::function<bool()>& stop);
    const FrameCounts& Counts() const { return outbox_.Counts(); }

  private:
    bool Ended() const;
    void ReviveSensor();
    void ReadOneFrame();
    void SensorLost();
    void SetStatus(SensorStatus status);
    void PublishStatus();
    // Hands waiting frames to the library: at once when a burst is full, else soon.
    void PumpSoon();
    void Pump();
    void RunCommands();
    // Every command's result goes to standard error at once and to the broker as soon
    // as it is there: a connection lost during a command does not lose its reply.
    void Answer(const CommandReply& reply);
    void FlushReplies();
    void Finish();
    void OnConnected();
    void OnMessage(const QString& topic, const QByteArray& payload);
    void Wait(double seconds);

    const PublishOptions& options_;
    const QString sensorId_;
    const Topics topics_;
    const FrameEncoder encoder_;
    SensorSession& sensor_;
    const int count_;
    MqttClient client_;
    Outbox outbox_;
    std::function<bool()> stop_;
    std::optional<SensorStatus> status_;  // none before the first try of the sensor
    bool sensorUp_ = false;
    bool refused_ = false;
    int failures_ = 0;        // frame requests failed in a row
    int sensorBackoffMs_ = 0;  // pause before the next try of a lost sensor
    qint64 nextSensorTryMs_ = 0;
    uint64_t seq_ = 0;
    qint64 lastPublishedNs_ = -1;
    QElapsedTimer clock_;
    QTimer statusTimer_;
    QTimer burstTimer_;
    int statusMid_ = -1;
    bool statusDelivered_ = false;
    std::deque<std::pair<CommandKind, QByteArray>> commands_;
    std::deque<QByteArray> replies_;  // answered, not yet handed to the broker
};
