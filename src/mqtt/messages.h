#pragma once
// The publisher's messages as JSON bytes, without a broker: one data frame, the status
// with its counts, the reply to a command, and the topics they go to. The format is
// described by docs/mqtt-messages.schema.json.

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <cstdint>

#include "core/measurement.h"

// The topics of one sensor under a prefix: <prefix>/<sensor-id>/frame and so on.
struct Topics {
    QString frame, status, identity, reply, cmdSend, cmdGet, commands;
    static Topics For(const QString& prefix, const QString& sensorId);
};

// A sensor id usable as one topic level: letters, digits, '.', '_' and '-' stay, every
// other character becomes '-' (no '/', '+', '#' that would split or widen a topic).
QString TopicLevel(const QString& text);
// A prefix of topic levels: empty levels and wildcards are refused (false).
bool ValidPrefix(const QString& prefix);

// A whole data frame read from the sensor. seq counts the frames read; utcMs is the
// wall clock in milliseconds since 1970 (UTC); elapsedMs is the reading host's steady
// clock since the publisher started (the frame carries no clock of its own).
struct FrameStamp {
    uint64_t seq = 0;
    int64_t utcMs = 0;
    int64_t elapsedMs = 0;
};
class FrameEncoder {
  public:
    explicit FrameEncoder(const QString& sensorId);
    QByteArray Encode(const MeasurementFrame& frame, const FrameStamp& stamp) const;

  private:
    QByteArray head_;  // the opening brace and the sensor id, encoded once
    // The time text up to its milliseconds, made once a second: it runs for every frame.
    mutable int64_t second_ = -1;
    mutable QByteArray secondText_;
};

enum class SensorStatus { Online, SensorLost, Offline };
QString StatusName(SensorStatus status);

// What became of the frames read so far.
struct FrameCounts {
    uint64_t read = 0;       // whole frames read from the sensor (the last seq)
    uint64_t published = 0;  // handed to the broker (QoS 0) or acknowledged by it (QoS 1)
    uint64_t dropped = 0;    // pushed out of the full buffer, or left in it at the end
    uint64_t skipped = 0;    // left out by --max-rate
    uint64_t lost = 0;       // requests that brought no whole frame
};
QByteArray StatusMessage(const QString& sensorId, SensorStatus status, const FrameCounts& counts,
                         const QDateTime& utc);
// The broker's last will: "offline" without counts, which it cannot know.
QByteArray WillMessage(const QString& sensorId);

enum class CommandKind { Send, Get };
struct CommandReply {
    CommandKind command = CommandKind::Send;
    bool ok = false;
    QString text;  // the result, or the system's error texts one a line
    QByteArray file;  // get: the parameter file
};
QByteArray ReplyMessage(const QString& sensorId, const CommandReply& reply);
