/*
 * Builds the publisher's payloads and topic names as plain bytes. Topics::For lays out one
 * sensor's topics, and TopicLevel and ValidPrefix check the parts that go into them. FrameEncoder
 * writes data frames by hand, while the status, will and reply messages go through QJsonObject in
 * compact form. Status and will share StatusName, so the will's status text matches the status
 * messages.
 */
#include "mqtt/messages.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

// Prefix "lab" and id "s1" give "lab/s1/frame" and so on, up to "lab/s1/cmd/+". That last topic
// covers both command topics with one subscription. The list order follows the struct's field
// order.
Topics Topics::For(const QString& prefix, const QString& sensorId) {
    const QString base = prefix + '/' + sensorId + '/';
    return {base + "frame",    base + "status",   base + "identity", base + "reply",
            base + "cmd/send", base + "cmd/get", base + "cmd/+"};
}

// Works per UTF-16 unit, so every non-ASCII letter also becomes '-': "Kü 1/2" gives "K--1-2".
// Empty text gives an empty level.
QString TopicLevel(const QString& text) {
    QString level;
    for (QChar c : text) {
        const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                          (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-';
        level += keep ? c : QChar('-');
    }
    return level;
}

// Splitting on '/' exposes empty levels, so "a//b", "/a" and "a/" are all refused, as is any
// prefix containing NUL.
bool ValidPrefix(const QString& prefix) {
    if (prefix.isEmpty() || prefix.contains('+') || prefix.contains('#') ||
        prefix.contains(QChar(0)))
        return false;
    for (const QString& level : prefix.split('/'))
        if (level.isEmpty()) return false;
    return true;
}

namespace {

QString UtcText(const QDateTime& utc) { return utc.toUTC().toString(Qt::ISODateWithMs); }

// Compact output has no spaces or line breaks.
QByteArray Compact(const QJsonObject& object) {
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

}  // namespace

// head_ is the compact object {"sensor":...} with its closing brace chopped off, so Encode can
// append keys. Compact also takes care of escaping the sensor id.
FrameEncoder::FrameEncoder(const QString& sensorId)
    : head_(Compact({{"sensor", sensorId}}).chopped(1)) {}

QByteArray FrameEncoder::Encode(const MeasurementFrame& f, const FrameStamp& stamp) const {
    // Keys in the record file's column order, so a reader sees the file's line. Written
    // by hand: it runs once per frame, and every value is a number or a plain text.
    const std::pair<const char*, long long> columns[] = {
        {"RED", f.red},         {"GREEN", f.green},     {"BLUE", f.blue},
        {"X s", f.x},           {"Y i", f.y},           {"INT M", f.intensity},
        {"delta C", f.deltaC},  {"COLOR", f.colorNumber}, {"GROUP", f.groupNumber},
        {"TRIGGER", f.trigger}, {"TEMP", f.temperature}};
    // The text for the current second is cached: frames within the same second reuse it, and only
    // the milliseconds are written. chopped(4) removes the whole second's "000Z", leaving the text
    // ending in the dot.
    const int64_t second = stamp.utcMs / 1000;
    if (second != second_) {
        second_ = second;
        // "2024-02-29T23:59:58." from the same calendar as every other time text.
        secondText_ = UtcText(QDateTime::fromSecsSinceEpoch(second, Qt::UTC)).toLatin1().chopped(4);
    }
    const int ms = static_cast<int>(stamp.utcMs % 1000);
    // Three millisecond digits, then 'Z' and the closing quote: 45 ms gives 0, 4, 5. The array has
    // no terminating NUL, so sizeof is 5.
    const char millis[] = {char('0' + ms / 100), char('0' + ms / 10 % 10), char('0' + ms % 10), 'Z', '"'};
    QByteArray json = head_ + ",\"seq\":" + QByteArray::number(static_cast<qulonglong>(stamp.seq));
    json += ",\"time\":\"" + secondText_ + QByteArray(millis, sizeof millis);
    json += ",\"elapsed_ms\":" + QByteArray::number(static_cast<qlonglong>(stamp.elapsedMs));
    for (const auto& [name, value] : columns)
        json += ",\"" + QByteArray(name) + "\":" + QByteArray::number(value);
    // The closing brace that head_ lacked.
    return json + '}';
}

// Offline is also the fallback for any value outside the three named ones.
QString StatusName(SensorStatus status) {
    switch (status) {
        case SensorStatus::Online:
            return "online";
        case SensorStatus::SensorLost:
            return "sensor-lost";
        case SensorStatus::Offline:
            break;
    }
    return "offline";
}

QByteArray StatusMessage(const QString& sensorId, SensorStatus status, const FrameCounts& c,
                         const QDateTime& utc) {
    // The counts are stored as qint64 because QJsonValue has no unsigned 64-bit form.
    const auto n = [](uint64_t v) { return static_cast<qint64>(v); };
    return Compact({{"sensor", sensorId},
                    {"status", StatusName(status)},
                    {"time", UtcText(utc)},
                    {"read", n(c.read)},
                    {"published", n(c.published)},
                    {"dropped", n(c.dropped)},
                    {"skipped", n(c.skipped)},
                    {"lost", n(c.lost)}});
}

QByteArray WillMessage(const QString& sensorId) {
    return Compact({{"sensor", sensorId}, {"status", StatusName(SensorStatus::Offline)}});
}

QByteArray ReplyMessage(const QString& sensorId, const CommandReply& reply) {
    QJsonObject object{{"sensor", sensorId},
                       {"command", reply.command == CommandKind::Send ? "send" : "get"},
                       {"ok", reply.ok},
                       {"text", reply.text}};
    // The parameter file is Latin-1 with CR LF lines; as a JSON string it stays readable.
    if (!reply.file.isEmpty()) object.insert("file", QString::fromLatin1(reply.file));
    return Compact(object);
}
