// The publisher's messages and its buffer, without a broker or a sensor.
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>

#include "mqtt/client.h"
#include "mqtt/messages.h"
#include "mqtt/outbox.h"

namespace {

// Parses a message as JSON and records a failure showing the raw bytes if it is not valid; the
// object is still returned, empty when the document holds no object, so the checks that follow
// fail on missing keys.
QJsonObject Parse(const QByteArray& bytes) {
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << bytes.toStdString();
    return doc.object();
}

}  // namespace

// Each column gets a distinct value so a swapped key shows. The sequence 4294967301 is 2^32 + 5,
// so a counter cut to 32 bits would read 5. The time falls on a leap day with 7 ms, which must
// appear zero-padded as ".007".
TEST(MqttMessages, FrameCarriesTheRecordColumnsTheSequenceAndUtcTime) {
    MeasurementFrame f{};
    f.red = 4095;
    f.green = 17;
    f.blue = 0;
    f.x = 65535;
    f.y = 2;
    f.intensity = 3;
    f.deltaC = -12;
    f.colorNumber = 255;
    f.groupNumber = 4;
    f.trigger = 1;
    f.temperature = 31;
    const QDateTime utc(QDate(2024, 2, 29), QTime(23, 59, 58, 7), Qt::UTC);
    // An id that would break a hand-written string is escaped.
    const QByteArray bytes = FrameEncoder("a\"b\\c").Encode(
        f, {.seq = 4294967301ULL, .utcMs = utc.toMSecsSinceEpoch(), .elapsedMs = 1234});
    const QJsonObject o = Parse(bytes);
    EXPECT_EQ(o["sensor"].toString(), "a\"b\\c");
    EXPECT_EQ(o["seq"].toInteger(), 4294967301LL);
    EXPECT_EQ(o["time"].toString(), "2024-02-29T23:59:58.007Z");
    EXPECT_EQ(o["elapsed_ms"].toInteger(), 1234);
    // Each pair maps a record column name to the value set on the frame above.
    const std::pair<const char*, int> expected[] = {
        {"RED", 4095}, {"GREEN", 17}, {"BLUE", 0},    {"X s", 65535}, {"Y i", 2},  {"INT M", 3},
        {"delta C", -12}, {"COLOR", 255}, {"GROUP", 4}, {"TRIGGER", 1}, {"TEMP", 31}};
    // toInt(-1) yields -1 for a missing or non-numeric key, and no expected value is -1, so an
    // absent column fails.
    for (const auto& [key, value] : expected) EXPECT_EQ(o[key].toInt(-1), value) << key;
    // 15 is the four message keys (sensor, seq, time, elapsed_ms) plus the eleven columns, so any
    // extra key fails.
    EXPECT_EQ(o.size(), 15);
}

TEST(MqttMessages, TheFrameTimeIsTheUtcTextOfEveryMillisecond) {
    // One encoder across seconds, days and a leap day: its cache never shows a stale second.
    const FrameEncoder encoder("s");
    const QDateTime start(QDate(2024, 2, 28), QTime(23, 59, 59, 998), Qt::UTC);
    // From 23:59:59.998, step 2 reaches 00:00:00.000 of the leap day; one day on gives
    // 23:59:59.998 of Feb 29, then .999 one millisecond later. 365 days on lands on Feb 27 of the
    // next year, because the span includes Feb 29.
    for (const qint64 step : {0LL, 1LL, 2LL, 3LL, 999LL, 1000LL, 86400000LL, 86400001LL, 31536000000LL}) {
        const qint64 ms = start.toMSecsSinceEpoch() + step;
        const QJsonObject o = Parse(encoder.Encode({}, {.seq = 1, .utcMs = ms, .elapsedMs = 0}));
        EXPECT_EQ(o["time"].toString(),
                  QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(Qt::ISODateWithMs));
    }
}

TEST(MqttMessages, StatusWillAndReply) {
    const QDateTime utc(QDate(2025, 1, 2), QTime(3, 4, 5, 600), Qt::UTC);
    // Each count gets a distinct value so a count written under the wrong key shows.
    const QJsonObject status =
        Parse(StatusMessage("s1", SensorStatus::SensorLost,
                            {.read = 10, .published = 7, .dropped = 2, .skipped = 1, .lost = 3}, utc));
    EXPECT_EQ(status["status"].toString(), "sensor-lost");
    EXPECT_EQ(status["time"].toString(), "2025-01-02T03:04:05.600Z");
    for (const auto& [key, value] :
         {std::pair{"read", 10}, {"published", 7}, {"dropped", 2}, {"skipped", 1}, {"lost", 3}})
        EXPECT_EQ(status[key].toInt(-1), value) << key;
    // Compares the whole object, so the will carries exactly these two keys and nothing else.
    EXPECT_EQ(Parse(WillMessage("s1")), (QJsonObject{{"sensor", "s1"}, {"status", "offline"}}));

    const QJsonObject reply = Parse(ReplyMessage(
        "s1", {.command = CommandKind::Get, .ok = true, .text = "", .file = "[A]\r\nB = 1\r\n"}));
    EXPECT_EQ(reply["command"].toString(), "get");
    EXPECT_TRUE(reply["ok"].toBool());
    EXPECT_EQ(reply["file"].toString(), "[A]\r\nB = 1\r\n");
    // A failed reply with an empty file value must carry no "file" key at all.
    EXPECT_FALSE(Parse(ReplyMessage("s1", {.command = CommandKind::Send, .ok = false, .text = "x", .file = {}})).contains("file"));
}

TEST(MqttMessages, TopicsAndTheirLevels) {
    const Topics t = Topics::For("plant/line4", "tcp-10.0.0.5-10001");
    EXPECT_EQ(t.frame, "plant/line4/tcp-10.0.0.5-10001/frame");
    EXPECT_EQ(t.status, "plant/line4/tcp-10.0.0.5-10001/status");
    EXPECT_EQ(t.cmdSend, "plant/line4/tcp-10.0.0.5-10001/cmd/send");
    EXPECT_EQ(t.commands, "plant/line4/tcp-10.0.0.5-10001/cmd/+");
    // The slash, the space, '#' and '+' each become one '-', so a device name can add no topic
    // level or wildcard.
    EXPECT_EQ(TopicLevel("/dev/ttyUSB0 #+"), "-dev-ttyUSB0---");
    // Prefixes are rejected when empty, when they contain an empty level (a//b, a trailing slash)
    // or when they contain a wildcard.
    for (const auto& [prefix, valid] :
         {std::pair{"chromik", true}, {"plant/line4", true}, {"", false}, {"a//b", false},
          {"a/", false}, {"a/+", false}, {"#", false}})
        EXPECT_EQ(ValidPrefix(prefix), valid) << prefix;
}

TEST(MqttMessages, BrokerUrls) {
    struct Case {
        const char* url;
        bool ok;
        const char* host;
        int port;
        bool tls;
    };
    const Case cases[] = {
        {"mqtt://broker.plant", true, "broker.plant", 1883, false},
        {"mqtts://broker.plant", true, "broker.plant", 8883, true},
        {"mqtt://127.0.0.1:18830", true, "127.0.0.1", 18830, false},
        {"mqtts://[::1]:9000", true, "::1", 9000, true},
        {"http://broker", false, "", 0, false},
        {"mqtt://", false, "", 0, false},
        {"mqtt://host:99999", false, "", 0, false},
        {"mqtt://host/path", false, "", 0, false},
        {"mqtt://user:pw@host", false, "", 0, false},  // a password never on the command line
        {"broker.plant:1883", false, "", 0, false},
    };
    for (const Case& c : cases) {
        const auto parsed = ParseBrokerUrl(c.url);
        // ASSERT ends the test at the first mismatch, so parsed is never dereferenced when it is
        // empty.
        ASSERT_EQ(parsed.has_value(), c.ok) << c.url;
        if (!c.ok) continue;
        EXPECT_EQ(parsed->host, c.host);
        EXPECT_EQ(parsed->port, c.port);
        EXPECT_EQ(parsed->tls, c.tls);
    }
}

namespace {

// The payload is the sequence in decimal, so every message can be told apart by its bytes.
OutMessage Frame(uint64_t seq) { return {seq, QByteArray::number(static_cast<qulonglong>(seq))}; }

struct HandedOver {
    QList<int> mids;
    QList<uint64_t> seqs;
};
// Hands every waiting message over, mids 100, 101, ...
HandedOver HandOverAll(Outbox& box) {
    // The loop ends only because HandedOver takes the oldest message out of the waiting ones. Mids
    // count up from 100, so 7, used later as a non-frame mid, never matches one of them.
    HandedOver out;
    while (box.HasWaiting()) {
        out.seqs << box.Oldest().seq;
        out.mids << 100 + static_cast<int>(out.mids.size());
        box.HandedOver(out.mids.last());
    }
    return out;
}

}  // namespace

TEST(MqttOutbox, AFullBufferDropsTheOldestAndCountsThem) {
    Outbox box(3);
    // With three places, adding frames 4 and 5 drops frames 1 and 2. Read counts all five adds,
    // dropped ones included.
    for (uint64_t seq = 1; seq <= 5; ++seq) box.Add(Frame(seq));
    EXPECT_EQ(box.Counts().read, 5u);
    EXPECT_EQ(box.Counts().dropped, 2u);
    EXPECT_EQ(box.Oldest().seq, 3u);
    const QList<int> mids = HandOverAll(box).mids;
    ASSERT_EQ(mids.size(), 3);
    for (int mid : mids) box.Delivered(mid);
    // A repeated mid and an unknown mid must leave the published count at 3.
    box.Delivered(mids[0]);  // once only
    box.Delivered(7);        // a status: no frame
    EXPECT_EQ(box.Counts().published, 3u);
    EXPECT_TRUE(box.Empty());
}

TEST(MqttOutbox, WhatWasNotConfirmedWaitsAgainInOrder) {
    Outbox box(4);
    for (uint64_t seq = 1; seq <= 3; ++seq) box.Add(Frame(seq));
    const QList<int> mids = HandOverAll(box).mids;
    box.Delivered(mids[1]);  // 2 out, 1 and 3 not
    box.Add(Frame(4));
    box.Add(Frame(5));
    // Frames 1 and 3 were handed over but never confirmed. TakeBack makes them wait again, ahead
    // of 4 and 5.
    box.TakeBack();
    // 1, 3, 4, 5 fit the four places; nothing is dropped.
    const HandedOver again = HandOverAll(box);
    EXPECT_EQ(again.seqs, (QList<uint64_t>{1, 3, 4, 5}));
    for (int mid : again.mids) box.Delivered(mid);
    const FrameCounts& c = box.Counts();
    EXPECT_EQ(c.published, 5u);
    EXPECT_EQ(c.dropped, 0u);
    // Holds here because nothing was skipped or lost.
    EXPECT_EQ(c.published + c.dropped, c.read);
}

TEST(MqttOutbox, TakenBackFramesComeFirstAndTheEndDropsTheRest) {
    Outbox box(3);
    box.Add(Frame(1));
    box.Add(Frame(2));
    HandOverAll(box);
    box.Add(Frame(3));
    // Frames 1 and 2, handed over but unconfirmed, wait again ahead of frame 3, as the Oldest
    // check shows.
    box.TakeBack();
    EXPECT_EQ(box.Oldest().seq, 1u);
    box.Add(Frame(4));  // one too many: frame 1 goes
    EXPECT_EQ(box.Oldest().seq, 2u);
    box.Skip();
    box.Lose();
    box.DropAll();
    const FrameCounts& c = box.Counts();
    EXPECT_EQ(c.read, 5u);
    EXPECT_EQ(c.dropped, 4u);
    EXPECT_EQ(c.skipped, 1u);
    EXPECT_EQ(c.lost, 1u);
    EXPECT_TRUE(box.Empty());
}
