// chromik-ctl publish as a process, against a simulated sensor and a real Mosquitto
// broker, with mosquitto_sub as an independent subscriber.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <cstring>

#include "files/paramtext.h"
#include "link/link.h"
#include "link/sensorops.h"
#include "support/broker_process.h"
#include "support/sensor_set.h"
#include "support/sim_process.h"

namespace {

// Every topic is PREFIX, then the sensor id s1, then an end such as status or frame, as Topic
// builds it. Each Subscriber is given the same prefix.
const QString PREFIX = "test/line";


// Compares the two sets byte for byte over the whole struct.
bool SameSet(const ParameterSet& a, const ParameterSet& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// A payload that is not a JSON object gives an empty object, so a lookup in it yields an undefined
// value rather than failing.
QJsonObject Json(const QByteArray& payload) { return QJsonDocument::fromJson(payload).object(); }

// A publisher process; killed at the end of the test if it still runs.
class Publisher {
  public:
    // Starts the program at CTL_PATH with "publish" and args, in env minus the three display
    // variables, so the publisher gets no display from the test's session. It then waits up to 5 s
    // for the start.
    explicit Publisher(const QStringList& args,
                       const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment()) {
        QProcessEnvironment clean = env;
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) clean.remove(name);
        process_.setProcessEnvironment(clean);
        process_.start(CTL_PATH, QStringList{"publish"} + args);
        process_.waitForStarted(5000);
    }
    // A publisher still running when its owner goes out of scope is killed and reaped, so it does
    // not outlive the test.
    ~Publisher() {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(3000);
        }
    }
    // The exit status, -1 when it did not end normally within ms.
    int Finish(int ms = 60000) {
        // A timeout returns at once without reading stderr. The process keeps running until
        // Terminate, Kill or the destructor ends it.
        if (!process_.waitForFinished(ms)) return -1;
        err_ += QString::fromUtf8(process_.readAllStandardError());
        // An exit by signal or crash gives -1, whatever exitCode holds.
        return process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1;
    }
    // On Unix QProcess::terminate sends SIGTERM. The default 60 s wait then gives the publisher
    // time to finish and write its summary.
    int Terminate() {
        process_.terminate();
        return Finish();
    }
    void Kill() {
        ::kill(static_cast<pid_t>(process_.processId()), SIGKILL);
        // SIGKILL is sent past QProcess and cannot be caught, so the publisher can send nothing on
        // its way out. The wait reaps it, so the destructor finds it not running.
        process_.waitForFinished(5000);
    }
    // readAllStandardError drains the buffer, so text is gathered in err_. Each call returns
    // everything read so far, including what Finish collected.
    QString Err() {
        err_ += QString::fromUtf8(process_.readAllStandardError());
        return err_;
    }

  private:
    QProcess process_;
    QString err_;
};

// Gives the simulated sensor's TCP port on loopback, the broker, PREFIX and sensor id s1, followed
// by any extra options.
QStringList Args(const SimProcess& sim, const BrokerProcess& broker, const QStringList& more = {}) {
    return QStringList{"--tcp", QString("127.0.0.1:%1").arg(sim.TcpPort()), "--broker", broker.Url(),
                       "--prefix", PREFIX, "--sensor-id", "s1"} +
           more;
}

QString Topic(const QString& end) { return PREFIX + "/s1/" + end; }

// The "status" of every status message, in order.
QStringList Statuses(Subscriber& sub) {
    // Statuses come in arrival order. A payload without a status adds an empty string.
    QStringList statuses;
    for (const MqttMessage& m : sub.On("/status")) statuses << Json(m.payload)["status"].toString();
    return statuses;
}

// Returns false until a status message has arrived.
bool LastStatusIs(Subscriber& sub, const QString& status) {
    const QStringList s = Statuses(sub);
    return !s.isEmpty() && s.last() == status;
}

QList<qint64> Seqs(Subscriber& sub) {
    // A frame without a numeric seq adds 0, since toInteger on an undefined value gives 0.
    QList<qint64> seqs;
    for (const MqttMessage& m : sub.On("/frame")) seqs << Json(m.payload)["seq"].toInteger();
    return seqs;
}

// The counts of the publisher's last line on standard error.
struct Counts {
    // Each count stays -1 when no summary line is found.
    qint64 read = -1, published = -1, dropped = -1, skipped = -1, lost = -1;
};
// The pattern is anchored to the end of stderr, so it matches only when the summary is the last
// line and ends in a newline. For example, "frames read 300, published 300, dropped 0, skipped 0,
// lost 0\n" gives those five numbers in that order. Otherwise every count stays -1.
Counts FinalCounts(const QString& err) {
    static const QRegularExpression line(
        R"(frames read (\d+), published (\d+), dropped (\d+), skipped (\d+), lost (\d+)\n$)");
    const QRegularExpressionMatch m = line.match(err);
    if (!m.hasMatch()) return {};
    return {m.captured(1).toLongLong(), m.captured(2).toLongLong(), m.captured(3).toLongLong(),
            m.captured(4).toLongLong(), m.captured(5).toLongLong()};
}

// Every payload checked against the schema in docs/ by python3-jsonschema; the
// messages that fail, with the reason.
QString SchemaErrors(const QList<MqttMessage>& messages) {
    // The temporary folder and the message file are removed when this returns, after the validator
    // has read them.
    QTemporaryDir dir;
    QFile lines(dir.filePath("messages.jsonl"));
    if (!lines.open(QIODevice::WriteOnly)) return "cannot write the messages";
    // Identity payloads are plain text, not JSON, so they are left out. Every other payload gets a
    // line of its own.
    for (const MqttMessage& m : messages)
        if (!m.topic.endsWith("/identity")) lines.write(m.payload + '\n');
    lines.close();
    QProcess python;
    // The script loads the schema at SCHEMA_PATH and checks each line. For each error it prints
    // the line number and the first 200 characters of the message, so no output means every
    // message passed.
    python.start("/usr/bin/python3",
                 {"-c",
                  "import json, sys, jsonschema\n"
                  "v = jsonschema.Draft202012Validator(json.load(open(sys.argv[1])))\n"
                  "for n, line in enumerate(open(sys.argv[2]), 1):\n"
                  "    for e in v.iter_errors(json.loads(line)):\n"
                  "        print(n, e.message[:200])\n",
                  SCHEMA_PATH, lines.fileName()});
    // A validator that is missing, times out or exits non-zero yields a non-empty text. The
    // caller's comparison with "" then fails instead of passing.
    if (!python.waitForFinished(60000) || python.exitCode() != 0)
        return "validator failed: " + QString::fromUtf8(python.readAllStandardError());
    return QString::fromUtf8(python.readAllStandardOutput());
}

// A simulated sensor, a broker and a subscriber to everything under the prefix, all
// running when the test begins.
class PublishLine : public ::testing::Test {
  protected:
    // Asserting here stops the test before its body when the sensor, the broker or the subscriber
    // is not up.
    void SetUp() override {
        ASSERT_TRUE(sim.Started() && broker.Started());
        ASSERT_TRUE(sub.Ready());
    }
    // Members are built in declaration order, so the broker exists before sub connects to it.
    SimProcess sim;
    BrokerProcess broker;
    Subscriber sub{broker, PREFIX};
};

}  // namespace

TEST(Publish, EveryFrameOnceInOrderValidAgainstTheSchema) {
    SimProcess sim({"--firmware", "LINE 4 SENSOR FW 2.0"});
    BrokerProcess broker;
    ASSERT_TRUE(sim.Started() && broker.Started());
    Subscriber sub(broker, PREFIX);
    ASSERT_TRUE(sub.Ready());
    // Requests are cleared so that the count below holds only the publisher's.
    sim.ClearRequests();

    // The publisher reads 300 frames, publishes at QoS 1 and exits by itself.
    Publisher pub(Args(sim, broker, {"--count", "300", "--qos", "1"}));
    ASSERT_EQ(pub.Finish(), 0) << pub.Err().toStdString();
    // Waits for "offline", the last status of a clean run, before anything that arrived is
    // counted.
    ASSERT_TRUE(sub.WaitFor([&](const auto&) { return LastStatusIs(sub, "offline"); }, 10000));

    // Every frame the sensor sent: one data request each, one message each, in order.
    const qsizetype dataRequests = sim.Requests().filter(QRegularExpression("^55 08 ")).size();
    EXPECT_EQ(dataRequests, 300);
    QList<qint64> expected;
    for (qint64 seq = 1; seq <= 300; ++seq) expected << seq;
    // seq starts at 1 and rises by 1 for each frame read.
    EXPECT_EQ(Seqs(sub), expected);
    EXPECT_EQ(Statuses(sub), (QStringList{"online", "offline"}));
    // The final status carries the run's read, published and dropped counts.
    const QJsonObject last = Json(sub.On("/status").last().payload);
    EXPECT_EQ(last["read"].toInteger(), 300);
    EXPECT_EQ(last["published"].toInteger(), 300);
    EXPECT_EQ(last["dropped"].toInteger(), 0);
    const QList<MqttMessage> identity = sub.On("/identity");
    ASSERT_EQ(identity.size(), 1);
    EXPECT_EQ(identity[0].payload, "LINE 4 SENSOR FW 2.0");
    // A subscriber that comes afterwards is told the end and the sensor by the broker.
    Subscriber late(broker, PREFIX);
    // Status and identity are retained, so the broker hands them to a subscriber that connects
    // after the publisher has gone.
    ASSERT_TRUE(late.WaitFor([&](const auto&) {
        return !late.On("/status").isEmpty() && !late.On("/identity").isEmpty();
    }, 5000));
    const MqttMessage lateStatus = late.On("/status").last();
    EXPECT_TRUE(lateStatus.retained);
    EXPECT_EQ(Json(lateStatus.payload)["status"].toString(), "offline");
    EXPECT_EQ(Json(lateStatus.payload)["read"].toInteger(), 300);
    EXPECT_EQ(Json(lateStatus.payload)["published"].toInteger(), 300);
    EXPECT_EQ(Json(lateStatus.payload)["dropped"].toInteger(), 0);
    EXPECT_TRUE(late.On("/identity").last().retained);
    EXPECT_EQ(late.On("/identity").last().payload, "LINE 4 SENSOR FW 2.0");
    // The summary on stderr must agree with the counts in the final status.
    const Counts c = FinalCounts(pub.Err());
    EXPECT_EQ(c.read, 300);
    EXPECT_EQ(c.published, 300);
    EXPECT_EQ(c.dropped, 0);
    EXPECT_EQ(SchemaErrors(sub.Messages()), "");
    // The schema is no rubber stamp: a frame without its sequence number fails it.
    QByteArray broken = sub.On("/frame").first().payload;
    broken.replace("\"seq\":", "\"sequence\":");
    // Only the payload is validated. The frame topic merely keeps the message from being skipped
    // as an identity.
    EXPECT_NE(SchemaErrors({{Topic("frame"), false, broken}}), "");
}

TEST_F(PublishLine, MaxRateThinsTheStreamAndTheSequenceShowsTheGaps) {
    // With --max-rate 20, some of the 400 frames read are skipped rather than published.
    Publisher pub(Args(sim, broker, {"--count", "400", "--max-rate", "20"}));
    ASSERT_EQ(pub.Finish(), 0) << pub.Err().toStdString();
    ASSERT_TRUE(sub.WaitFor([&](const auto&) { return LastStatusIs(sub, "offline"); }, 10000));
    const QList<qint64> seqs = Seqs(sub);
    const Counts c = FinalCounts(pub.Err());
    EXPECT_EQ(c.read, 400);
    EXPECT_EQ(c.published, seqs.size());
    // Every frame read is either published or skipped.
    EXPECT_EQ(c.published + c.skipped, c.read);
    EXPECT_GT(c.skipped, 0);
    ASSERT_FALSE(seqs.isEmpty());
    // seq numbers frames read, not frames published. After skips the published seqs rise with
    // holes, but they still start at 1.
    EXPECT_EQ(seqs.first(), 1);
    for (qsizetype i = 1; i < seqs.size(); ++i) EXPECT_GT(seqs[i], seqs[i - 1]);
}

TEST(Publish, TheLastWillSaysOfflineWhenThePublisherIsKilled) {
    SimProcess sim;
    BrokerProcess broker;
    ASSERT_TRUE(sim.Started() && broker.Started());
    Publisher pub(Args(sim, broker, {"--keepalive", "5"}));
    {
        // This subscriber only waits for "online" and is gone before the kill. The check below
        // therefore rests on retained messages alone.
        Subscriber sub(broker, PREFIX);
        ASSERT_TRUE(sub.Ready());
        ASSERT_TRUE(sub.WaitFor([&](const auto&) { return LastStatusIs(sub, "online"); }, 10000))
            << pub.Err().toStdString();
    }
    pub.Kill();
    // A subscriber that comes later is told by the retained status.
    Subscriber late(broker, PREFIX);
    ASSERT_TRUE(late.WaitFor([&](const auto&) { return LastStatusIs(late, "offline"); }, 5000));
    // The offline left after a kill holds only sensor and status, without the counts a clean end
    // reports.
    EXPECT_EQ(Json(late.On("/status").last().payload),
              (QJsonObject{{"sensor", "s1"}, {"status", "offline"}}));
}

TEST(Publish, ABrokerRestartLosesNothingUncounted) {
    SimProcess sim;
    BrokerProcess broker;
    ASSERT_TRUE(sim.Started() && broker.Started());
    // QoS 1 with a buffer of 200 frames for while the broker is away.
    Publisher pub(Args(sim, broker, {"--qos", "1", "--buffer", "200"}));
    {
        Subscriber sub(broker, PREFIX);
        ASSERT_TRUE(sub.Ready());
        // Waits for more than 50 messages of any kind, so the publisher is steadily publishing
        // before the outage.
        ASSERT_TRUE(sub.WaitFor([](const auto& m) { return m.size() > 50; }, 10000));
    }
    // The broker stays down for 1.5 s. The test expects the frames read in that time to overflow
    // the 200-frame buffer.
    broker.Stop();
    QTest::qWait(1500);
    ASSERT_TRUE(broker.Start());
    // A fresh subscriber is needed, since the earlier connection ended with the broker.
    Subscriber sub(broker, PREFIX);
    ASSERT_TRUE(sub.Ready());
    // Frames flow again after the publisher reconnected by itself.
    ASSERT_TRUE(sub.WaitFor([&](const auto&) { return Seqs(sub).size() > 50; }, 15000))
        << pub.Err().toStdString();
    // After SIGTERM the publisher exits with 1 when frames were dropped.
    EXPECT_EQ(pub.Terminate(), 1) << "frames were dropped: " << pub.Err().toStdString();
    const Counts c = FinalCounts(pub.Err());
    EXPECT_GT(c.read, 0);
    EXPECT_GT(c.dropped, 0) << "the outage should outlast a 200-frame buffer";
    // Every frame read counts either as published or as dropped, so none goes missing uncounted.
    EXPECT_EQ(c.published + c.dropped, c.read);
    // stderr names the broker by address when the connection to it breaks.
    EXPECT_TRUE(pub.Err().contains("broker 127.0.0.1:")) << pub.Err().toStdString();
}

TEST_F(PublishLine, ASilencedSensorIsReportedLostAndOnlineWhenItAnswersAgain) {
    // Without --count the publisher keeps running until Terminate or the destructor.
    Publisher pub(Args(sim, broker));
    ASSERT_TRUE(sub.WaitFor([&](const auto&) { return LastStatusIs(sub, "online"); }, 10000));
    ::kill(static_cast<pid_t>(sim.Pid()), SIGSTOP);
    // SIGSTOP freezes the simulated sensor without closing its socket, so the publisher sees a
    // sensor that simply stops answering.
    const bool lost =
        sub.WaitFor([&](const auto&) { return LastStatusIs(sub, "sensor-lost"); }, 10000);
    // Frames are counted while the sensor is still stopped. It is resumed right after, before any
    // ASSERT can end the test, so teardown never meets a stopped process.
    const qsizetype framesBefore = Seqs(sub).size();
    ::kill(static_cast<pid_t>(sim.Pid()), SIGCONT);
    ASSERT_TRUE(lost) << pub.Err().toStdString();
    ASSERT_TRUE(sub.WaitFor([&](const auto&) { return LastStatusIs(sub, "online"); }, 15000))
        << pub.Err().toStdString();
    // More than ten further frames show that data flows again, not just the status.
    ASSERT_TRUE(sub.WaitFor([&](const auto&) { return Seqs(sub).size() > framesBefore + 10; }, 10000));
    // The first three statuses are online, then sensor-lost, then online again.
    EXPECT_EQ(Statuses(sub).mid(0, 3), (QStringList{"online", "sensor-lost", "online"}));
    // The sequence counts frames read: it goes on across the gap without a hole.
    const QList<qint64> seqs = Seqs(sub);
    // Frames the sensor could not send while frozen were never read, so seq goes on across the gap
    // without a hole.
    for (qsizetype i = 1; i < seqs.size(); ++i) ASSERT_EQ(seqs[i], seqs[i - 1] + 1);
}

namespace {

// A certificate authority, a broker certificate for 127.0.0.1 and a password file, made
// for the test.
class TlsFiles {
  public:
    // ok_ is and-ed through each step and each Run, so one failure makes Ok() false for good.
    // Later steps still run, but their outcome no longer matters.
    TlsFiles() {
        const QString d = dir_.path();
        QFile ext(d + "/san.ext");
        ok_ = ext.open(QIODevice::WriteOnly) && ext.write("subjectAltName=IP:127.0.0.1\n") > 0;
        ext.close();
        // P-256 keys are made, and -nodes writes them without a pass phrase, so the broker can
        // load its key without a prompt.
        const QStringList ec = {"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"};
        // A self-signed CA certificate, valid for two days.
        Run("openssl", QStringList{"req", "-x509"} + ec +
                           QStringList{"-keyout", d + "/ca.key", "-out", Ca(), "-days", "2", "-subj",
                                       "/CN=chromik test CA"});
        Run("openssl", QStringList{"req"} + ec +
                           QStringList{"-keyout", d + "/server.key", "-out", d + "/server.csr",
                                       "-subj", "/CN=127.0.0.1"});
        // The CA signs the server request and adds the subjectAltName from san.ext.
        // -CAcreateserial makes the serial file the first signing needs.
        Run("openssl", {"x509", "-req", "-in", d + "/server.csr", "-CA", Ca(), "-CAkey",
                        d + "/ca.key", "-CAcreateserial", "-out", d + "/server.crt", "-days", "2",
                        "-extfile", d + "/san.ext"});
        // -c creates the broker's password file, and -b takes the user and password from the
        // command line.
        Run("mosquitto_passwd", {"-b", "-c", d + "/passwords", "line4", "right horse"});
        // The same password goes in plain text into the file the publisher reads with
        // --password-file.
        QFile password(PasswordFile());
        ok_ = ok_ && password.open(QIODevice::WriteOnly) && password.write("right horse\n") > 0;
    }
    bool Ok() const { return ok_; }
    QString Ca() const { return dir_.filePath("ca.crt"); }
    QString PasswordFile() const { return dir_.filePath("password"); }
    // These are config lines for the broker: its TLS files, the password file, and a refusal of
    // anonymous clients.
    QStringList BrokerConfig() const {
        return {"cafile " + Ca(), "certfile " + dir_.filePath("server.crt"),
                "keyfile " + dir_.filePath("server.key"), "password_file " + dir_.filePath("passwords"),
                "allow_anonymous false"};
    }
    // The subscriber gets the CA and the same login as the publisher.
    QStringList ClientArgs() const { return {"--cafile", Ca(), "-u", "line4", "-P", "right horse"}; }

  private:
    // A program that fails to start, runs past 30 s or exits non-zero clears ok_.
    void Run(const QString& program, const QStringList& args) {
        QProcess p;
        p.start(program, args);
        ok_ = ok_ && p.waitForFinished(30000) && p.exitCode() == 0;
    }
    QTemporaryDir dir_;
    bool ok_ = false;
};

QString TlsUrl(const BrokerProcess& broker) { return QString("mqtts://127.0.0.1:%1").arg(broker.Port()); }

}  // namespace

TEST(Publish, TlsWithLoginAndAWrongPassword) {
    const TlsFiles tls;
    ASSERT_TRUE(tls.Ok());
    SimProcess sim;
    BrokerProcess broker(tls.BrokerConfig());
    ASSERT_TRUE(sim.Started() && broker.Started());
    Subscriber sub(broker, PREFIX, tls.ClientArgs());
    ASSERT_TRUE(sub.Ready());
    // The options both publishers share: TLS to the broker with the test CA, user line4, and a run
    // of 50 frames.
    const QStringList common = {"--tcp", QString("127.0.0.1:%1").arg(sim.TcpPort()), "--broker",
                                TlsUrl(broker), "--prefix", PREFIX, "--sensor-id", "s1",
                                "--cafile", tls.Ca(), "--user", "line4", "--count", "50"};

    // The password from a file.
    Publisher good(common + QStringList{"--password-file", tls.PasswordFile()});
    EXPECT_EQ(good.Finish(), 0) << good.Err().toStdString();
    EXPECT_TRUE(sub.WaitFor([&](const auto&) { return Seqs(sub).size() == 50; }, 10000));

    // A wrong one from the environment: refused at once, not retried for ever.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The password comes from the environment, since there is no --password option.
    env.insert("CHROMIK_MQTT_PASSWORD", "wrong horse");
    Publisher bad(common, env);
    // Exit 1 within 20 s: a refused login ends the publisher instead of being retried.
    EXPECT_EQ(bad.Finish(20000), 1);
    EXPECT_TRUE(bad.Err().contains(QString("broker 127.0.0.1:%1: connection refused: ").arg(broker.Port())))
        << bad.Err().toStdString();
    // Accepts any of these wordings of the broker's refusal.
    EXPECT_TRUE(bad.Err().contains(QRegularExpression("not authori[sz]ed|bad user name or password",
                                                      QRegularExpression::CaseInsensitiveOption)))
        << bad.Err().toStdString();
}

TEST(Publish, OptionsThatCannotWorkAreRefusedBeforeAnything) {
    const struct {
        QStringList args;
        QString err;
    } cases[] = {
        {{"--broker", "tcp://127.0.0.1"}, "bad broker address 'tcp://127.0.0.1'"},
        {{"--broker", "mqtt://127.0.0.1", "--accept-commands"}, "--accept-commands needs an mqtts:// broker"},
        {{"--broker", "mqtts://127.0.0.1", "--accept-commands"}, "--accept-commands needs an mqtts:// broker"},
        {{"--broker", "mqtts://127.0.0.1", "--accept-commands", "--user", "u"},
         "--accept-commands needs an mqtts:// broker and a --user with its password"},
        {{"--broker", "mqtt://127.0.0.1", "--password-file", "/dev/null"}, "a password needs --user"},
        {{"--broker", "mqtts://127.0.0.1", "--cafile", "/nonexistent/ca.crt"},
         "CA file cannot be read: /nonexistent/ca.crt"},
        {{"--broker", "mqtt://127.0.0.1", "--cafile", "/etc/hostname"}, "need an mqtts:// broker"},
        {{"--broker", "mqtt://127.0.0.1", "--prefix", "a/+/b"}, "bad topic prefix"},
        {{"--broker", "mqtt://127.0.0.1", "--user", "u", "--password", "x"}, "unknown option '--password'"},
    };
    for (const auto& c : cases) {
        Publisher pub(QStringList{"--tcp", "127.0.0.1:1"} + c.args);
        EXPECT_EQ(pub.Finish(), 2) << c.args.join(' ').toStdString();
        EXPECT_TRUE(pub.Err().contains(c.err)) << pub.Err().toStdString();
    }
}

namespace {

// One command on cmd/COMMAND and the reply it got (empty when none came).
QJsonObject Command(const BrokerProcess& broker, Subscriber& sub, Publisher& pub,
                    const QString& command, const QByteArray& payload) {
    // Replies are counted before publishing, so an earlier reply is never taken for this one.
    const qsizetype before = sub.On("/reply").size();
    EXPECT_TRUE(PublishOnce(broker, Topic("cmd/" + command), payload));
    // EXPECT rather than ASSERT: a missing reply gives an empty object, and the caller's own
    // checks on it then fail with their messages.
    EXPECT_TRUE(sub.WaitFor([&](const auto&) { return sub.On("/reply").size() > before; }, 15000))
        << pub.Err().toStdString();
    return sub.On("/reply").size() > before ? Json(sub.On("/reply").last().payload) : QJsonObject();
}

}  // namespace

TEST_F(PublishLine, ParameterFilesFromTheControlRoom) {
    // Plain MQTT without a login takes commands only when told so.
    Publisher pub(Args(sim, broker, {"--accept-commands", "--insecure"}));
    ASSERT_TRUE(sub.WaitFor([&](const auto&) { return LastStatusIs(sub, "online"); }, 10000))
        << pub.Err().toStdString();
    // Binds Command to this test's broker, subscriber and publisher.
    const auto reply = [&](const QString& command, const QByteArray& payload) {
        return Command(broker, sub, pub, command, payload);
    };

    // get: the current set, as chromik-ctl get writes it.
    const ParameterSet before = SensorSet(sim);
    // get replies with ok and the file text of the sensor's current set, byte for byte what
    // BuildParameterFile makes of it.
    QJsonObject r = reply("get", "");
    EXPECT_TRUE(r["ok"].toBool()) << r["text"].toString().toStdString();
    EXPECT_EQ(r["file"].toString().toLatin1(), BuildParameterFile(before).ToBytes());

    // Malformed commands get their reasons and leave the sensor as it was.
    QByteArray outOfRange = BuildParameterFile(before).ToBytes();
    // Finds the POWER line whatever its value and puts 65736 there, above the 65535 a 16-bit word
    // can hold.
    outOfRange.replace(QRegularExpression("\r\nPOWER = \\d+").match(QString::fromLatin1(outOfRange))
                           .captured(0).toLatin1(),
                       "\r\nPOWER = 65736");
    const struct {
        const char* name;
        QByteArray payload;
        QString text;
    } malformed[] = {
        {"not a file", "\x01\x02 hello", "not a parameter file"},
        {"out of range", outOfRange, "[PARAMETER] POWER = 65736"},
    };
    // Each malformed send fails with its reason, such as the section and line of the bad value,
    // and leaves the sensor's set unchanged byte for byte.
    for (const auto& m : malformed) {
        r = reply("send", m.payload);
        EXPECT_FALSE(r["ok"].toBool()) << m.name;
        EXPECT_TRUE(r["text"].toString().contains(m.text)) << m.name << ": " << r["text"].toString().toStdString();
        EXPECT_TRUE(SameSet(SensorSet(sim), before)) << m.name;
    }

    // send: the file's set in the sensor, its reserved words as they were.
    ParameterSet changed = before;
    // Flips cell 0 of the first four rows, so the sent set differs from the sensor's.
    for (int r = 0; r < 4; ++r) changed.table[r].cell[0] ^= 1;
    changed.table[0].reserved = 0;  // in no file
    const QByteArray file = BuildParameterFile(changed).ToBytes();
    r = reply("send", file);
    EXPECT_TRUE(r["ok"].toBool()) << r["text"].toString().toStdString();
    // A successful send replies with the plausibility counts, here both zero.
    EXPECT_EQ(r["text"].toString(), "PLAUSIBILITY COUNTS: PARAMETER 0, TEACH VECTORS 0");
    const ParameterSet after = SensorSet(sim);
    // Reading the sensor back and building its file gives exactly the file that was sent.
    EXPECT_EQ(BuildParameterFile(after).ToBytes(), file);
    // The zero put in reserved never reached the sensor, which kept its own word.
    EXPECT_EQ(after.table[0].reserved, before.table[0].reserved);
    EXPECT_FALSE(SameSet(after, before));

    // Frames flowed around the commands, none missing.
    const qsizetype framesNow = Seqs(sub).size();
    // Waits for more than ten frames after the commands, then checks the whole sequence.
    ASSERT_TRUE(sub.WaitFor([&](const auto&) { return Seqs(sub).size() > framesNow + 10; }, 10000));
    const QList<qint64> seqs = Seqs(sub);
    // seq rises by one throughout, so the commands lost no frames.
    for (qsizetype i = 1; i < seqs.size(); ++i) ASSERT_EQ(seqs[i], seqs[i - 1] + 1);
    // Reply payloads must match the schema as well.
    EXPECT_EQ(SchemaErrors(sub.On("/reply")), "");

    // Each command and its result is on standard error too, one line each, in order.
    pub.Terminate();
    // Matches one line per command, such as "command get: done" or "command send: failed: reason".
    static const QRegularExpression line("^command (get|send): (done|failed)(: .*)?$",
                                         QRegularExpression::MultilineOption);
    QStringList results;
    for (auto it = line.globalMatch(pub.Err()); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        results << m.captured(1) + ' ' + m.captured(2);
    }
    // Four commands in the order they were given: get, two malformed sends, and the good send.
    EXPECT_EQ(results, (QStringList{"get done", "send failed", "send failed", "send done"}))
        << pub.Err().toStdString();
    EXPECT_TRUE(pub.Err().contains("command send: done: PLAUSIBILITY COUNTS: PARAMETER 0"))
        << pub.Err().toStdString();
}

TEST_F(PublishLine, AMalformedCommandChangesNothingWhateverTheOptions) {
    // --force and --allow-defaults are the operator's for a file of their own; a payload
    // from the network is never sent on their word.
    Publisher pub(Args(sim, broker, {"--accept-commands", "--insecure", "--force", "--allow-defaults"}));
    ASSERT_TRUE(sub.WaitFor([&](const auto&) { return LastStatusIs(sub, "online"); }, 10000))
        << pub.Err().toStdString();
    const QByteArray headerOnly = BuildParameterFile(SensorSet(sim)).ToBytes().split('[').first();
    // Requests are cleared before each payload, so the check below sees only that command's
    // requests.
    for (const QByteArray& payload : {QByteArray("hello"), headerOnly}) {
        sim.ClearRequests();
        const QJsonObject r = Command(broker, sub, pub, "send", payload);
        EXPECT_FALSE(r["ok"].toBool()) << payload.toStdString();
        // Either refusal text counts, depending on how far the payload got.
        EXPECT_TRUE(r["text"].toString().contains(QRegularExpression("Nothing sent\\.|No parameter where read!")))
            << r["text"].toString().toStdString();
        // During a refused send, no request starting with 55 01 or 55 03 reaches the simulated
        // sensor.
        for (const QString& request : sim.Requests())
            EXPECT_FALSE(request.startsWith("55 01 ") || request.startsWith("55 03 "))
                << payload.toStdString() << ": " << request.toStdString();
    }
}
