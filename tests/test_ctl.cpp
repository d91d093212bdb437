// chromik-ctl as a process, without a display, against simulated sensors over TCP, a
// serial device path and a COM number.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <netinet/in.h>
#include <unistd.h>

#include <csignal>
#include <cstring>

#include "files/paramtext.h"
#include "files/recordfile.h"
#include "link/sensorops.h"
#include "support/link_texts.h"
#include "support/rig.h"
#include "support/sensor_set.h"
#include "support/sim_process.h"

namespace {

// The three ways the tool reaches a simulated sensor; the parameterised Ctl tests run once for
// each.
enum class Via { Tcp, Device, Com };

const char* Name(Via via) {
    // Gives each parameterised test its suffix, such as IdentifyPrintsTheFirmwareText/com.
    return via == Via::Tcp ? "tcp" : via == Via::Device ? "device" : "com";
}

// COM<n> beside chromik-ctl, pointing at the simulated sensor's pseudo-terminal, for as
// long as the test runs: the program's own COM rule finds it.
class ComAlias {
  public:
    // Tries COM900 to COM999 beside the tool and keeps the first name that is not already a link
    // and where a new link to the simulated terminal can be made. QFile::link fails on an existing
    // name, so a name another run holds is skipped.
    explicit ComAlias(const SimProcess& sim) {
        const QDir dir = QFileInfo(CTL_PATH).dir();
        for (number_ = 900; number_ < 1000; ++number_) {
            path_ = dir.filePath(QString("COM%1").arg(number_));
            if (!QFileInfo(path_).isSymLink() && QFile::link(sim.SerialLink(), path_)) return;
        }
        // No free number was found: the path is emptied so the destructor removes nothing.
        path_.clear();
    }
    ~ComAlias() {
        // Only the link this object made is removed, when the test ends.
        if (!path_.isEmpty()) QFile::remove(path_);
    }
    int Number() const { return number_; }

  private:
    int number_ = 0;
    QString path_;
};

struct CtlRun {
    // Stays -1 unless the process ended normally, so a crash or a kill after the time-out never
    // looks like an exit code.
    int status = -1;
    QString out;
    QString err;
};

QProcess* StartCtl(QProcess& p, const QStringList& args) {
    // No display of any kind: the companion must not need one.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The display variables are removed from a copy of the environment, so a tool that needed a
    // display would fail here.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) env.remove(name);
    p.setProcessEnvironment(env);
    p.start(CTL_PATH, args);
    return &p;
}

// How a run's process is set up beyond its arguments.
struct RunSetup {
    QString stdoutFile;      // standard output into this file (a device) instead of a pipe
    qint64 fileSizeLimit = 0;  // bytes, as `ulimit -f` sets it; 0: none
};

CtlRun RunCtl(const QStringList& args, const RunSetup& setup = {}) {
    QProcess p;
    if (!setup.stdoutFile.isEmpty()) p.setStandardOutputFile(setup.stdoutFile);
    // setChildProcessModifier runs in the child after fork and before exec, so the limit binds
    // only the tool. The soft and hard limits are both set to it.
    if (setup.fileSizeLimit > 0)
        p.setChildProcessModifier([limit = setup.fileSizeLimit] {
            const rlimit rl{static_cast<rlim_t>(limit), static_cast<rlim_t>(limit)};
            setrlimit(RLIMIT_FSIZE, &rl);
        });
    StartCtl(p, args);
    // After 60 s the process is killed; its exit status is then not normal and the run reports -1.
    if (!p.waitForFinished(60000)) p.kill();
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromLatin1(p.readAllStandardOutput()),
            QString::fromLatin1(p.readAllStandardError())};
}

// Link options that reach the simulated sensor the chosen way.
QStringList LinkArgs(const SimProcess& sim, Via via, const ComAlias* alias = nullptr) {
    // Com has no address of its own: the alias supplies the number, and without an alias the tool
    // gets COM 0.
    switch (via) {
        case Via::Tcp:
            return {"--tcp", QString("127.0.0.1:%1").arg(sim.TcpPort())};
        case Via::Device:
            return {"--device", sim.SerialLink()};
        case Via::Com:
            break;
    }
    return {"--com", QString::number(alias ? alias->Number() : 0)};
}

// The file a case writes, in its sensor's folder; "%1" stands for it in the arguments.
QString CaseFile(const SimProcess& sim) { return sim.Dir() + "/out"; }

// chromik-ctl over TCP with a case's arguments, "%1" replaced by its file.
CtlRun RunCase(const SimProcess& sim, QStringList args) {
    // %1 is replaced wherever it occurs in any argument; the link is always TCP.
    args.replaceInStrings("%1", CaseFile(sim));
    return RunCtl(args + LinkArgs(sim, Via::Tcp));
}

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    // A file that cannot be opened reads as empty, the same as an empty file, so callers that
    // compare contents also check for emptiness.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Turns a multi-line message into the single line the tool prints; "A\nB\n" becomes "A B".
QString OneLine(QString text) { return text.replace('\n', ' ').trimmed(); }

// Thirteen tab-separated column names; a data line must have the same count.
const QString COLUMNS =
    "DATE\tTIME\tRED\tGREEN\tBLUE\tX s\tY i\tINT M\tdelta C\tCOLOR\tGROUP\tTRIGGER\tTEMP";
// A date, a time and exactly eleven signed integers, so 2 + 11 fields match the thirteen columns.
const QRegularExpression DATA_LINE(R"(^\d\d-\d\d-\d{4}\t\d\d:\d\d:\d\d(\t-?\d+){11}$)");

// The data lines after a record file's header, each checked for its CR LF.
QStringList DataLines(const QByteArray& file, const QByteArray& header) {
    // A wrong header, or a last line without CR LF, gives a single "bad file" entry. That entry
    // then fails any count or pattern check and shows the file in the message.
    if (!file.startsWith(header) || !file.endsWith("\r\n")) return {"bad file: " + file};
    QStringList lines = QString::fromLatin1(file.mid(header.size())).split("\r\n");
    // split leaves an empty string after the final CR LF. Dropping it gives ["a", "b"] for header
    // + "a\r\nb\r\n", and an empty list for the header alone.
    lines.removeLast();
    return lines;
}

class Ctl : public testing::TestWithParam<Via> {};

}  // namespace

// Each transport runs as its own named test.
INSTANTIATE_TEST_SUITE_P(Transports, Ctl, testing::Values(Via::Tcp, Via::Device, Via::Com),
                         [](const auto& info) { return Name(info.param); });

TEST_P(Ctl, IdentifyPrintsTheFirmwareText) {
    // The firmware text is printed followed by a single newline, with nothing on standard error.
    SimProcess sim({"--firmware", "LINE 7 SENSOR FW 3.1"});
    ASSERT_TRUE(sim.Started());
    const ComAlias alias(sim);
    const CtlRun run = RunCtl(QStringList{"identify"} + LinkArgs(sim, GetParam(), &alias));
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, "LINE 7 SENSOR FW 3.1\n");
    EXPECT_EQ(run.err, "");
}

TEST_P(Ctl, SilentSensorGivesTheTimeOutTextOnOneLine) {
    SimProcess sim({"--fault", "silent"});
    ASSERT_TRUE(sim.Started());
    const ComAlias alias(sim);
    const CtlRun run = RunCtl(QStringList{"identify"} + LinkArgs(sim, GetParam(), &alias));
    // A time-out exits with 1 and prints its text flattened to one line.
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, QString(ExpectedText::TIMEOUT).replace('\n', ' ') + "\n");
}

TEST_P(Ctl, GetThenSendOfTheSameFileLeavesTheSetUnchanged) {
    SimProcess sim;
    ASSERT_TRUE(sim.Started());
    const ComAlias alias(sim);
    const QStringList link = LinkArgs(sim, GetParam(), &alias);
    // The sensor's set is read directly before the tool touches it, to be compared byte for byte
    // afterwards.
    const ParameterSet before = SensorSet(sim);
    // Non-zero reserved words make a send that zeroed or dropped them show up in the memcmp below.
    ASSERT_NE(before.table[0].reserved, 0) << "the fixture needs reserved words to keep";
    // Clearing here leaves only the get's requests in the log.
    sim.ClearRequests();
    const QString path = sim.Dir() + "/line.ini";

    CtlRun run = RunCtl(QStringList{"get", "-o", path} + link);
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    // The get asks for the set in two requests, matched by their hex text.
    EXPECT_EQ(sim.Requests(), (QStringList{"55 02 00 00 00 00 aa b9", "55 02 02 00 00 00 aa 3a"}));
    sim.ClearRequests();
    // The same file goes back into EEPROM, and plausibility counts of zero are printed on standard
    // output.
    run = RunCtl(QStringList{"send", "--to", "eeprom", path} + link);
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, "PLAUSIBILITY COUNTS: PARAMETER 0, TEACH VECTORS 0\n");
    EXPECT_EQ(run.err, "");

    const QStringList requests = sim.Requests();
    // Five requests: the two reads of RAM, the two blocks and the store order. The last one is
    // matched whole.
    ASSERT_EQ(requests.size(), 5);
    EXPECT_TRUE(requests[2].startsWith("55 01 00 00 24 00"));  // 36 bytes of scalars
    EXPECT_TRUE(requests[3].startsWith("55 01 02 00 f0 01"));  // 496 bytes of the table
    EXPECT_EQ(requests[4], "55 03 00 00 00 00 aa 8e");
    const ParameterSet after = SensorSet(sim);
    EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
}

TEST_P(Ctl, RecordCountWritesTheRecordFile) {
    SimProcess sim;
    ASSERT_TRUE(sim.Started());
    const ComAlias alias(sim);
    const QString path = sim.Dir() + "/run.dat";
    {
        QFile old(path);  // an existing file is replaced, as on the recording page
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        // If the tool appended instead of replacing, the file would not start with the header, and
        // DataLines would report a bad file.
        old.write("old contents\r\n");
    }
    QElapsedTimer clock;
    clock.start();
    const CtlRun run = RunCtl(QStringList{"record", "--count", "3", "--interval", "0.25",
                                          "--panel-id", "Line 4", "-o", path} +
                              LinkArgs(sim, GetParam(), &alias));
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_GE(clock.elapsed(), 500) << "two intervals lie between three records";
    // The header starts with an empty line and names the panel id given on the command line,
    // followed by a blank line and the columns. Every line ends in CR LF.
    const QStringList lines = DataLines(ReadAll(path),
                                        "\nRECORD RESULTS OF: CHROMIK3-DLS-Scope V4.2\r\n"
                                        "PANEL ID: Line 4\r\n\r\n" +
                                            COLUMNS.toLatin1() + "\r\n");
    ASSERT_EQ(lines.size(), 3) << lines.join('|').toStdString();
    for (const QString& line : lines)
        EXPECT_TRUE(DATA_LINE.match(line).hasMatch()) << line.toStdString();
    // One identical request per record, three in all.
    EXPECT_EQ(sim.Requests(), QStringList(3, "55 08 00 00 00 00 aa 76"));
}

TEST_P(Ctl, TriggeredRecordEndsCleanlyOnCtrlC) {
    // Every frame comes in two pieces 150 ms apart, so Ctrl+C switches sending off while
    // a frame is half in: its rest is no answer to the stop order.
    SimProcess sim({"--trigger-period", "100", "--frame-fault", "split", "--frame-fault-every",
                    "1", "--fault-delay", "150"});
    ASSERT_TRUE(sim.Started());
    const ComAlias alias(sim);
    const QString path = sim.Dir() + "/triggered.dat";
    QProcess p;
    StartCtl(p,
             QStringList{"record", "--triggered", "-o", path} + LinkArgs(sim, GetParam(), &alias));
    ASSERT_TRUE(p.waitForStarted(5000));
    // The header holds four newlines, so six mean at least two data lines are in before Ctrl+C.
    ASSERT_TRUE(QTest::qWaitFor([&] { return ReadAll(path).count('\n') >= 6; }, 20000));
    ::kill(static_cast<pid_t>(p.processId()), SIGINT);
    // The process must finish on its own, with exit 0 and an empty standard error, not be killed.
    ASSERT_TRUE(p.waitForFinished(20000));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0);
    EXPECT_EQ(p.readAllStandardError(), "");

    const QStringList lines =
        DataLines(ReadAll(path), "\nRECORD RESULTS OF: CHROMIK3-DLS-Scope V4.2\r\n\r\n" +
                                     COLUMNS.toLatin1() + "\r\n");
    // Without a panel id the header has no panel-id line.
    ASSERT_GE(lines.size(), 2);
    for (const QString& line : lines)
        EXPECT_TRUE(DATA_LINE.match(line).hasMatch()) << line.toStdString();
    const QStringList requests = sim.Requests();
    // Exactly two requests: sending on, then off. The rest of the half-received frame must not be
    // taken as the answer to the off order.
    ASSERT_EQ(requests.size(), 2);
    EXPECT_TRUE(requests[0].startsWith("55 1e 01 00 00 00"));
    EXPECT_TRUE(requests[1].startsWith("55 1e 00 00 00 00")) << "triggered sending switched off";
}

TEST(CtlFiles, WritesTheSameFilesAsTheProgram) {
    // The program and the tool talk to the same simulated sensor, and the files each writes are
    // compared byte for byte.
    Rig rig({"--firmware", "SIM FW 9"});
    rig.SelectTcp();
    rig.program.comm.TryToConnect();
    ASSERT_TRUE(rig.program.flags.linkOk);
    const QString dir = rig.sim.Dir();
    // Answers queued for the program's file dialogs, taken in order: first the
    // hardware-information file, then the parameter file.
    rig.platform.fileAnswers = {{FileChoice::New, dir + "/program-hw.ini"},
                                {FileChoice::New, dir + "/program.ini"}};
    rig.program.hardwareInfo.WriteHardwareInfoFile();
    // With FILE selected, the send writes the parameter set into the second queued file.
    rig.program.flags.memorySelect = MemorySelect::File;
    rig.program.transfer.SendParameters();

    const QStringList link = LinkArgs(rig.sim, Via::Tcp);
    EXPECT_EQ(RunCtl(QStringList{"hwinfo", "-o", dir + "/ctl-hw.ini"} + link).status, 0);
    EXPECT_EQ(RunCtl(QStringList{"get", "-o", dir + "/ctl.ini"} + link).status, 0);
    EXPECT_EQ(ReadAll(dir + "/ctl-hw.ini"), ReadAll(dir + "/program-hw.ini"));
    EXPECT_EQ(ReadAll(dir + "/ctl.ini"), ReadAll(dir + "/program.ini"));
    // Two missing files would read as two equal empty arrays, hence this check.
    EXPECT_FALSE(ReadAll(dir + "/ctl.ini").isEmpty());

    // And the program's GET from FILE takes the file without a report.
    rig.platform.shown.clear();
    // The set is cleared first, so after the GET it can only hold what came from the tool's file.
    rig.program.parameterSet = ParameterSet{};
    rig.platform.fileAnswers = {{FileChoice::Existing, dir + "/ctl.ini"}};
    rig.program.transfer.GetParameters();
    EXPECT_TRUE(rig.platform.shown.isEmpty());
    // Rebuilding the file from the loaded set gives back the tool's bytes exactly.
    EXPECT_EQ(BuildParameterFile(rig.program.parameterSet).ToBytes(), ReadAll(dir + "/ctl.ini"));
}

TEST(CtlFiles, SendChecksTheFileBeforeTheSensor) {
    SimProcess sim;
    ASSERT_TRUE(sim.Started());
    // The good file is built from the sensor's own set, and every bad variant is one textual
    // change to it.
    const QByteArray good = BuildParameterFile(SensorSet(sim)).ToBytes();
    sim.ClearRequests();
    QByteArray otherType = good;
    otherType.replace("Parameter File", "Table Attributes");
    QByteArray otherVersion = good;
    otherVersion.replace("V4.2", "V4.1");
    QByteArray gaps = good;
    // "GAIN:" no longer reads as a key, and renaming CELL 0 of vector 4 leaves that cell missing:
    // one gap in each kind of section.
    gaps.replace("GAIN = ", "GAIN: ");
    gaps.replace("[TEACH VECTOR 4]\r\nCELL 0", "[TEACH VECTOR 4]\r\nCELL 9");
    const auto withValue = [&](const QString& pattern, const QString& replacement) {
        return QString::fromLatin1(good).replace(QRegularExpression(pattern), replacement).toLatin1();
    };
    // 65736 is above 65535, the largest word.
    const QByteArray outOfRange = withValue("\r\nPOWER = \\d+", "\r\nPOWER = 65736");
    const QByteArray negative =
        withValue("(\\[TEACH VECTOR 2\\]\r\nCELL 0 = )\\d+", "\\1-1");
    const QByteArray quoted = withValue("\r\nPOWER = \\d+", "\r\nPOWER = \"5\"");
    QByteArray repeated = good;
    repeated.replace("[PARAMETER]\r\n", "[PARAMETER]\r\nGAIN = 7\r\n");
    const QByteArray repeatedSection = good + "[TEACH VECTOR 3]\r\nCELL 0 = 1\r\n";
    // Everything before the first section, so the file keeps its header and has no sections at
    // all.
    const QByteArray headerOnly = good.left(good.indexOf("[PARAMETER]"));
    QString allMissing = "[PARAMETER]: missing\n";
    // With no sections, every one is reported missing: the parameter section and each of the
    // TEACH_ROWS teach vectors.
    for (int r = 0; r < TEACH_ROWS; ++r) allMissing += QString("[TEACH VECTOR %1]: missing\n").arg(r);
    const QString refusedMissing = "Nothing sent; --allow-defaults sends defaults for missing items.\n";
    // With --allow-defaults the tool prints the program's own default reports, each flattened to
    // one line.
    const QString defaultsReport =
        OneLine("Following parameter could not be read \nand where set to default value:\n\n"
                "GAIN\n") +
        "\n" +
        OneLine("Following teach vectors could not be read \nand where set to default "
                "value:\n\nTEACH VECTOR 4\n") +
        "\n";
    const struct {
        const char* name;
        QByteArray content;  // empty: no such file
        QStringList extraArgs;
        int status;
        QString err;
        bool sent;
    } cases[] = {
        {"no such file", "", {}, 2,
         "Parameter file could not be read: %1: No such file or directory\n", false},
        {"other type",
         otherType,
         {},
         2,
         "Selected file is not a parameter file!\nNo parameter where read!\n",
         false},
        {"other version",
         otherVersion,
         {},
         2,
         "Selected file and scope version do not match!\nNo parameter where read!\n",
         false},
        {"other version forced",
         otherVersion,
         {"--force"},
         0,
         "Selected file and scope version do not match!\n",
         true},
        {"items missing",
         gaps,
         {},
         2,
         "[PARAMETER] GAIN: missing\n[TEACH VECTOR 4] CELL 0: missing\n" + refusedMissing,
         false},
        {"items missing, defaults allowed", gaps, {"--allow-defaults"}, 0, defaultsReport, true},
        {"header only", headerOnly, {}, 2, allMissing + refusedMissing, false},
        {"a value above a word", outOfRange, {"--allow-defaults"}, 2,
         "[PARAMETER] POWER = 65736: not a value 0..65535\nNothing sent.\n", false},
        {"a negative value", negative, {}, 2,
         "[TEACH VECTOR 2] CELL 0 = -1: not a value 0..65535\nNothing sent.\n", false},
        {"a quoted number", quoted, {}, 2,
         "[PARAMETER] POWER = \"5\": not a value 0..65535\nNothing sent.\n", false},
        {"a key given twice", repeated, {}, 2,
         "[PARAMETER] GAIN: given more than once\nNothing sent.\n", false},
        {"a section given twice", repeatedSection, {}, 2,
         "[TEACH VECTOR 3]: given more than once\nNothing sent.\n", false},
        {"too large to be a parameter file", good + QByteArray(17 << 20, ';'), {}, 2,
         "Parameter file is too large to be a parameter file: %1\n", false},
    };
    // Each case removes the last file before writing its own, so "no such file" really has none.
    // Status 2 marks a file refused before any request; the oversized case appends 17 << 20 =
    // 17825792 semicolons.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = sim.Dir() + "/case.ini";
        QFile::remove(path);
        if (!c.content.isEmpty()) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.content);
        }
        const CtlRun run =
            RunCtl(QStringList{"send", path} + c.extraArgs + LinkArgs(sim, Via::Tcp));
        EXPECT_EQ(run.status, c.status);
        // Messages that name the file carry %1, filled in with this case's path.
        EXPECT_EQ(run.err, c.err.contains("%1") ? c.err.arg(path) : c.err);
        // Whether the sensor saw any request must match the sent flag; requests are then cleared
        // for the next case.
        EXPECT_EQ(!sim.Requests().isEmpty(), c.sent);
        sim.ClearRequests();
    }
}

TEST(CtlFiles, ImplausibleParametersFailTheSend) {
    // Every answer reports three implausible items, so both counts read 3, the RAM warning appears
    // twice and the send exits with 1.
    SimProcess sim({"--fault", "count", "--fault-every", "1"});
    ASSERT_TRUE(sim.Started());
    const QString path = sim.Dir() + "/p.ini";
    ASSERT_EQ(RunCtl(QStringList{"get", "-o", path} + LinkArgs(sim, Via::Tcp)).status, 0);
    const CtlRun run = RunCtl(QStringList{"send", path} + LinkArgs(sim, Via::Tcp));
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "PLAUSIBILITY COUNTS: PARAMETER 3, TEACH VECTORS 3\n");
    const QString report =
        "INFO! 3 PARAMETER IN RAM DID NOT PASS PLAUSIBILITY CHECK AND WERE SET TO DEFAULT VALUE!\n";
    EXPECT_EQ(run.err, report + report);
}

TEST(CtlFiles, ImplausibleEepromFailsTheGetButKeepsTheFile) {
    SimProcess sim({"--fault", "count"});  // the first answer, to the EEPROM load, counts 3
    ASSERT_TRUE(sim.Started());
    const QString path = sim.Dir() + "/p.ini";
    const CtlRun run =
        RunCtl(QStringList{"get", "--from", "eeprom", "-o", path} + LinkArgs(sim, Via::Tcp));
    // The get exits with 1, but the file is still written from what the sensor sent.
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err,
              "INFO! 3 PARAMETER FROM EEPROM DID NOT PASS PLAUSIBILITY CHECK AND WERE SET TO "
              "DEFAULT VALUE!\n");
    // The first request, matched whole, is the EEPROM load.
    EXPECT_EQ(sim.Requests().value(0), "55 04 00 00 00 00 aa 0b");
    EXPECT_TRUE(ReadAll(path).startsWith("[GENERAL INFO]")) << "what the sensor has is kept";
}

TEST(CtlFiles, AFailedEepromSaveFailsTheSend) {
    SimProcess source;
    // The store order is the fifth request of the send: read RAM (2), send blocks (2), store.
    SimProcess sensor({"--fault", "silent", "--fault-every", "5"});
    ASSERT_TRUE(source.Started() && sensor.Started());
    const QString path = source.Dir() + "/p.ini";
    // A healthy sensor supplies the file, so only the store on the second sensor can fail.
    ASSERT_EQ(RunCtl(QStringList{"get", "-o", path} + LinkArgs(source, Via::Tcp)).status, 0);
    const CtlRun run =
        RunCtl(QStringList{"send", "--to", "eeprom", path} + LinkArgs(sensor, Via::Tcp));
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, OneLine(LinkTexts::TIMEOUT) + "\n");
    // The store order was the last request, so the failure came at the store and not earlier.
    EXPECT_TRUE(sensor.Requests().last().startsWith("55 03")) << "the store order was sent";
}

TEST(CtlWatch, PrintsOneTabSeparatedLinePerFrame) {
    SimProcess sim;
    ASSERT_TRUE(sim.Started());
    // watch prints the columns line, then one line per frame.
    const CtlRun run = RunCtl(QStringList{"watch", "--count", "3"} + LinkArgs(sim, Via::Tcp));
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    QStringList lines = run.out.split('\n');
    // The header, three data lines and the empty string after the final newline make five parts.
    ASSERT_EQ(lines.size(), 5);
    EXPECT_EQ(lines.takeFirst(), COLUMNS);
    EXPECT_EQ(lines.takeLast(), "");
    for (const QString& line : lines)
        EXPECT_TRUE(DATA_LINE.match(line).hasMatch()) << line.toStdString();
}

// Bad command lines exit with 2 and print to standard error; help exits with 0 and prints to
// standard output.
TEST(CtlUsage, BadCommandLinesExitWithTwoAndHelpWithZero) {
    const struct {
        QStringList args;
        int status;
        QString start;  // of standard output (0) or standard error (2)
    } cases[] = {
        {{}, 2, "chromik-ctl: no command given\n"},
        {{"flash"}, 2, "chromik-ctl: unknown command 'flash'\n"},
        {{"get", "--tcp", "127.0.0.1"}, 2, "chromik-ctl: get needs -o FILE\n"},
        {{"send"}, 2, "chromik-ctl: send needs the parameter FILE\n"},
        {{"identify", "--baud", "4800"}, 2, "chromik-ctl: bad value '4800' for --baud\n"},
        {{"identify", "--tcp", "host:70000"}, 2, "chromik-ctl: bad value 'host:70000' for --tcp\n"},
        {{"identify", "--tcp", "host:+10001"}, 2,
         "chromik-ctl: bad value 'host:+10001' for --tcp\n"},
        {{"identify", "--tcp", "[::1"}, 2, "chromik-ctl: bad value '[::1' for --tcp\n"},
        {{"watch", "--allow-defaults"}, 2,
         "chromik-ctl: unknown option '--allow-defaults' for watch\n"},
        {{"identify", "--com", "2", "--tcp", "h"},
         2,
         "chromik-ctl: give only one of --com, --device, --tcp\n"},
        {{"identify", "--set", "1"}, 2, "chromik-ctl: unknown option '--set' for identify\n"},
        {{"record", "--triggered", "--count", "3", "-o", "f"},
         2,
         "chromik-ctl: record takes --triggered or --count/--interval, not both\n"},
        {{"--help"}, 0, "Usage: chromik-ctl COMMAND"},
        {{"record", "--help"}, 0, "Usage: chromik-ctl record"},
        {{"send", "-h"}, 0, "Usage: chromik-ctl send"},
    };
    // Among the cases, port 70000 exceeds 65535, a sign before the port is refused, and an
    // unclosed IPv6 bracket is refused.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const CtlRun run = RunCtl(c.args);
        EXPECT_EQ(run.status, c.status);
        // Only the start of the text is compared, so the rest of a usage text may differ.
        EXPECT_TRUE((c.status == 0 ? run.out : run.err).startsWith(c.start))
            << (run.out + run.err).toStdString();
    }
}

namespace {

QString Named(int code, int order, const char* name) {
    // The expected text for an error answer: its code, the order number and the order's name, on
    // one line.
    return QString("ERROR ANSWER CODE %1 TO ORDER %2 (%3)\n").arg(code).arg(order).arg(name);
}

bool Exists(const QString& path) { return QFileInfo::exists(path); }

}  // namespace

TEST(CtlFailures, AnErrorAnswerFailsWhateverItsCode) {
    SimProcess source;
    ASSERT_TRUE(source.Started());
    // A healthy sensor writes the file that the send case needs; the failing sensors below only
    // answer.
    const QString ini = source.Dir() + "/p.ini";
    ASSERT_EQ(RunCtl(QStringList{"get", "-o", ini} + LinkArgs(source, Via::Tcp)).status, 0);
    // Code 1 is expected to bring the invalid-order text before the error answer line, and the
    // other codes only the line itself.
    const QString invalid = OneLine(ExpectedText::INVALID_ORDER) + " ";
    const struct {
        const char* errorAnswer;  // ORDER:CODE of the simulated sensor
        QStringList args;         // "%1": a file of the case's own
        QString err;
        QString out;
    } cases[] = {
        {"3:5", {"send", "--to", "eeprom", ini}, Named(5, 3, "SAVE EEPROM"),
         "PLAUSIBILITY COUNTS: PARAMETER 0, TEACH VECTORS 0\n"},
        {"7:0", {"identify"}, Named(0, 7, "GET FIRMWARE"), ""},
        {"7:1", {"identify"}, invalid + Named(1, 7, "GET FIRMWARE"), ""},
        {"2:9", {"get", "-o", "%1"}, Named(9, 2, "GET PARAMETERS"), ""},
        {"194:3", {"hwinfo", "-o", "%1"}, Named(3, 194, "GET HARDWARE INFO"), ""},
        {"8:4", {"watch", "--count", "3"}, Named(4, 8, "GET DATA") + "1 of 1 frames lost\n",
         COLUMNS + "\n"},
        {"8:4", {"record", "--count", "3", "-o", "%1"},
         Named(4, 8, "GET DATA") + "1 of 1 frames lost\n", ""},
        {"30:6", {"record", "--triggered", "-o", "%1"},
         Named(6, 30, "TRIGGERED SEND") + Named(6, 30, "TRIGGERED SEND"), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString() + " " + c.errorAnswer);
        // The simulated sensor answers the given order with the given code, and each case starts
        // its own sensor.
        SimProcess sim({"--error-answer", c.errorAnswer});
        ASSERT_TRUE(sim.Started());
        const QString file = CaseFile(sim);
        const CtlRun run = RunCase(sim, c.args);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, c.err);
        EXPECT_EQ(run.out, c.out);
        // A failed record keeps its file with the header and no data lines; every other command
        // leaves no file at all.
        if (c.args.first() == "record") {
            EXPECT_EQ(DataLines(ReadAll(file), RecordHeader({})), QStringList{});
        } else {
            EXPECT_FALSE(Exists(file));
        }
    }
}

TEST(CtlFailures, AnAnswerWithoutItsPayloadInventsNoData) {
    // The short-answer text flattened to one line; the cases expect it once per lost frame.
    const QString incomplete = OneLine(ExpectedText::SHORT_ANSWER) + "\n";
    const struct {
        const char* name;
        QStringList sim;
        QStringList args;  // "%1": the case's file
        int lines;         // data lines on standard output or in the file; -1: no file
        QString err;
    } cases[] = {
        {"empty firmware answer", {"--fault", "empty"}, {"identify"}, 0, incomplete},
        {"hwinfo, empty firmware answer", {"--fault", "empty"}, {"hwinfo", "-o", "%1"}, -1,
         incomplete},
        // Firmware, two parameter blocks, then the calibration answer comes short.
        {"hwinfo, short calibration", {"--fault", "short", "--fault-every", "4"},
         {"hwinfo", "-o", "%1"}, -1, incomplete},
        {"watch ends at the first short frame", {"--fault", "short", "--fault-every", "3"},
         {"watch", "--count", "5"}, 2, incomplete + "1 of 3 frames lost\n"},
        {"watch --keep-going", {"--fault", "short", "--fault-every", "3"},
         {"watch", "--count", "6", "--keep-going"}, 4, incomplete + incomplete + "2 of 6 frames lost\n"},
        {"record --keep-going", {"--fault", "empty", "--fault-every", "2"},
         {"record", "--count", "4", "--interval", "0.25", "--keep-going", "-o", "%1"}, 2,
         incomplete + incomplete + "2 of 4 frames lost\n"},
        {"triggered record ends at the first short frame",
         {"--trigger-period", "50", "--frame-fault", "short", "--frame-fault-every", "3"},
         {"record", "--triggered", "-o", "%1"}, 2, incomplete + "1 of 3 frames lost\n"},
        {"triggered record ends at an error answer in the stream",
         {"--trigger-period", "50", "--frame-fault", "error0", "--frame-fault-every", "3"},
         {"record", "--triggered", "-o", "%1"}, 2, Named(0, 30, "TRIGGERED SEND") + "1 of 3 frames lost\n"},
    };
    // With short every 3, watch gets two good frames, loses the third and stops, giving "1 of 3".
    // With --keep-going and six frames, the third and sixth are lost, leaving four lines.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SimProcess sim(c.sim);
        ASSERT_TRUE(sim.Started());
        const QString file = CaseFile(sim);
        const CtlRun run = RunCase(sim, c.args);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, c.err);
        QStringList lines;
        if (c.args.first() == "record") {
            lines = DataLines(ReadAll(file), RecordHeader({}));
        } else if (c.args.first() == "watch") {
            // watch's first line is the column header, which is dropped before counting.
            lines = run.out.split('\n', Qt::SkipEmptyParts).mid(1);
        } else {
            lines = run.out.split('\n', Qt::SkipEmptyParts);
        }
        if (c.lines < 0) {
            EXPECT_FALSE(Exists(file)) << "no file with empty fields";
        } else {
            EXPECT_EQ(lines.size(), c.lines) << lines.join('|').toStdString();
        }
        for (qsizetype k = 0; k < lines.size(); ++k) {
            EXPECT_TRUE(DATA_LINE.match(lines[k]).hasMatch()) << lines[k].toStdString();
            // From the third field on, neighbouring lines must differ, so a lost frame is never
            // filled by repeating the previous values.
            if (k > 0) EXPECT_NE(lines[k].section('\t', 2), lines[k - 1].section('\t', 2));
        }
        // A triggered record must have switched sending off as its last request, even when it
        // ended on a fault.
        if (c.args.contains("--triggered")) {
            EXPECT_TRUE(sim.Requests().last().startsWith("55 1e 00 00")) << "sending is off";
        }
    }
}

TEST(CtlFailures, AConnectionClosedBetweenFramesIsToldOnce) {
    // The first frame's answer goes out whole, then the sensor closes the connection.
    const QString told = OneLine(ExpectedText::SERVER_CLOSED) + "\n1 of 2 frames lost\n";
    // Only one frame is counted lost and only two attempted, even with --keep-going, and the
    // closing is told once with no time-out text after it.
    const QStringList cases[] = {  // "%1": the case's file
        {"record", "--count", "3", "--interval", "0.25", "-o", "%1"},
        {"record", "--count", "3", "--interval", "0.25", "--keep-going", "-o", "%1"},
        {"watch", "--count", "3"},
    };
    for (const QStringList& c : cases) {
        SCOPED_TRACE(c.join(' ').toStdString());
        SimProcess sim({"--fault", "close-after"});
        ASSERT_TRUE(sim.Started());
        const QString file = CaseFile(sim);
        const CtlRun run = RunCase(sim, c);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, told) << "no time-out text behind the closing";
        const QStringList lines = c.first() == "record"
                                      ? DataLines(ReadAll(file), RecordHeader({}))
                                      : run.out.split('\n', Qt::SkipEmptyParts).mid(1);
        // In every case one line, the first frame's, survives.
        EXPECT_EQ(lines.size(), 1) << lines.join('|').toStdString();
    }
}

TEST(CtlOutput, DevicesAndFifosAreWrittenIntoNeverReplaced) {
    SimProcess sim;
    ASSERT_TRUE(sim.Started());
    const QStringList link = LinkArgs(sim, Via::Tcp);
    const QString fifo = sim.Dir() + "/fifo";
    // A named pipe in the sensor's folder, open to its owner only.
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    for (const QStringList& command :
         {QStringList{"get", "-o", fifo}, QStringList{"hwinfo", "-o", fifo},
          QStringList{"record", "--count", "1", "-o", fifo}}) {
        SCOPED_TRACE(command.first().toStdString());
        QProcess reader;
        // cat is started first so the tool's open for writing finds a reader and does not block.
        reader.start("cat", {fifo});
        ASSERT_TRUE(reader.waitForStarted());
        const CtlRun run = RunCtl(command + link);
        EXPECT_EQ(run.status, 0) << run.err.toStdString();
        ASSERT_TRUE(reader.waitForFinished(10000));
        const QByteArray read = reader.readAllStandardOutput();
        // get and hwinfo files start with [GENERAL INFO], and a record starts with its leading
        // empty line.
        EXPECT_TRUE(read.startsWith(command.first() == "record" ? "\nRECORD" : "[GENERAL INFO]"));
        // After each command the path is still a FIFO: the tool wrote into it instead of replacing
        // it with a regular file.
        EXPECT_EQ(QFileInfo(fifo).isFile(), false) << "still the FIFO";
    }

    // "-" is standard output.
    CtlRun run = RunCtl(QStringList{"get", "-o", "-"} + link);
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(run.out.startsWith("[GENERAL INFO]\r\n"));
    run = RunCtl(QStringList{"record", "--count", "1", "-o", "-"} + link);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(DataLines(run.out.toLatin1(), RecordHeader({})).size(), 1);
    // "-" means standard output, so no file of that name may appear in the working folder.
    EXPECT_FALSE(Exists(QDir::current().filePath("-")));

    // A device node, made where the test may make one.
    if (geteuid() != 0) GTEST_SKIP() << "mknod needs root";
    // Only root reaches this point; the checks above have run either way.
    const QString node = sim.Dir() + "/null";
    ASSERT_EQ(mknod(QFile::encodeName(node).constData(), S_IFCHR | 0666, makedev(1, 3)), 0);
    run = RunCtl(QStringList{"get", "-o", node} + link);
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    struct stat st {};
    ASSERT_EQ(stat(QFile::encodeName(node).constData(), &st), 0);
    // The node keeps its character-device type after the get wrote into it.
    EXPECT_TRUE(S_ISCHR(st.st_mode)) << "still the device node";
}

TEST(CtlOutput, AFullStandardOutputIsAFileError) {
    SimProcess sim;
    ASSERT_TRUE(sim.Started());
    const QString path = sim.Dir() + "/p.ini";
    ASSERT_EQ(RunCtl(QStringList{"get", "-o", path} + LinkArgs(sim, Via::Tcp)).status, 0);
    for (const QStringList& command : {QStringList{"identify"}, QStringList{"watch", "--count", "2"},
                                       QStringList{"send", path}}) {
        SCOPED_TRACE(command.first().toStdString());
        // /dev/full refuses every write with "No space left on device". Each command must exit
        // with 2 and name standard output in its message.
        const CtlRun run = RunCtl(command + LinkArgs(sim, Via::Tcp), {.stdoutFile = "/dev/full"});
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.err, "standard output: No space left on device\n");
    }
}

TEST(CtlOutput, AFileSizeLimitIsAWriteErrorAndLeavesWholeLines) {
    // The header the tool writes without a panel id.
    const QByteArray header = RecordHeader({});
    for (const bool triggered : {false, true}) {
        SCOPED_TRACE(triggered ? "triggered" : "timed");
        // A trigger period of 50 ms keeps frames coming for the triggered pass.
        SimProcess sim({"--trigger-period", "50"});
        ASSERT_TRUE(sim.Started());
        const QString path = sim.Dir() + "/run.dat";
        const QStringList args = triggered ? QStringList{"record", "--triggered", "-o", path}
                                           : QStringList{"record", "--count", "5", "--interval",
                                                         "0.25", "-o", path};
        // Room for the header and one line of about 60 bytes, not for two.
        const CtlRun run = RunCtl(args + LinkArgs(sim, Via::Tcp),
                                  {.fileSizeLimit = header.size() + 90});
        // Exit 2 with the system's reason. The file ends at a whole line: the line cut by the
        // limit is removed, and one data line remains.
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.err, "Record file could not be written: " + path + ": File too large\n");
        EXPECT_EQ(DataLines(ReadAll(path), header).size(), 1) << "the cut line is gone";
        if (triggered) {
            // The triggered pass must still switch sending off on its way out.
            EXPECT_TRUE(sim.Requests().last().startsWith("55 1e 00 00")) << "sending is off";
        }
    }
}

TEST(CtlOutput, AFileThatCannotBeSavedIsToldWithTheSystemsReason) {
    SimProcess sim;
    ASSERT_TRUE(sim.Started());
    const QString path = sim.Dir() + "/out.ini";
    // Each pass first rewrites the old file, so both commands start from the same 14-byte file.
    for (const auto& [command, what] : {std::pair{"get", "Parameter file"},
                                        std::pair{"hwinfo", "Hardware information file"}}) {
        SCOPED_TRACE(command);
        {
            QFile old(path);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write("old contents\r\n");
        }
        // Room for the old file, not for the new one.
        const CtlRun run = RunCtl(QStringList{command, "-o", path} + LinkArgs(sim, Via::Tcp),
                                  {.fileSizeLimit = 100});
        // The new file does not fit into 100 bytes. The tool fails with 2 and names the system's
        // reason, and the old contents survive untouched.
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.err, QString(what) + " could not be saved: " + path + ": File too large\n");
        EXPECT_EQ(ReadAll(path), "old contents\r\n") << "the old file stays whole";
    }
}

TEST_P(Ctl, AClosedPipeEndsWatchCleanly) {
    SimProcess sim;
    ASSERT_TRUE(sim.Started());
    const ComAlias alias(sim);
    QProcess shell;
    // bash runs the tool through "$@", with "sh" as $0, and pipes it into head, which exits after
    // two lines and closes the pipe. PIPESTATUS[0] passes on the tool's own exit code, expected to
    // be 0, with nothing on standard error.
    shell.start("bash", QStringList{"-c", "\"$@\" | head -n 2 >/dev/null; exit ${PIPESTATUS[0]}",
                                    "sh", CTL_PATH, "watch"} +
                            LinkArgs(sim, GetParam(), &alias));
    ASSERT_TRUE(shell.waitForFinished(30000));
    EXPECT_EQ(shell.exitCode(), 0) << shell.readAllStandardError().toStdString();
    EXPECT_EQ(shell.readAllStandardError(), "");
}

TEST(CtlSignals, ASignalEndsAConnectAndAFifoWaitAtOnce) {
    // A listening socket whose backlog is full: a connect to it waits for an answer that
    // does not come before the connect's own time-out of 5 s.
    const int server = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    ASSERT_EQ(bind(server, reinterpret_cast<sockaddr*>(&address), size), 0);
    // A backlog of 0 plus the three non-blocking connects below fill the queue, so the tool's
    // connect is left waiting.
    ASSERT_EQ(listen(server, 0), 0);
    // The bind used port 0, so getsockname reads back the port the system chose.
    ASSERT_EQ(getsockname(server, reinterpret_cast<sockaddr*>(&address), &size), 0);
    std::vector<int> fillers;
    for (int k = 0; k < 3; ++k) {
        fillers.push_back(socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0));
        connect(fillers.back(), reinterpret_cast<sockaddr*>(&address), size);
    }
    SimProcess sim;
    ASSERT_TRUE(sim.Started());
    // FIFOs without a writer or a reader.
    const QString in = sim.Dir() + "/p.ini";
    const QString out = CaseFile(sim);
    // Neither FIFO gets a writer or a reader, so opening either one blocks.
    for (const QString& fifo : {in, out})
        ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString port = QString::number(ntohs(address.sin_port));
    const QString noReader = ": interrupted while waiting for a reader\n";
    const struct {
        QStringList args;
        int signal;
        int status;   // -1: ended by the signal itself
        QString err;  // checked with a status
    } cases[] = {
        {{"identify", "--tcp", "127.0.0.1:" + port}, SIGINT, 1,
         "chromik-ctl: interrupted while connecting\n"},
        // SIGTERM: a test run in the background may have SIGINT ignored, and reading
        // the file keeps the system's handling of signals.
        {{"send", in}, SIGTERM, -1, ""},
        {QStringList{"get", "-o", out} + LinkArgs(sim, Via::Tcp), SIGINT, 2,
         "Parameter file could not be saved: " + out + noReader},
        {QStringList{"record", "--count", "1", "-o", out} + LinkArgs(sim, Via::Tcp), SIGTERM, 2,
         "Record file could not be written: " + out + noReader},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        QProcess p;
        StartCtl(p, c.args);
        ASSERT_TRUE(p.waitForStarted(5000));
        QTest::qWait(500);  // in the connect, or in the open of the FIFO
        // Still running after half a second, so the signal lands during the wait.
        ASSERT_EQ(p.state(), QProcess::Running);
        ::kill(static_cast<pid_t>(p.processId()), c.signal);
        EXPECT_TRUE(p.waitForFinished(3000)) << "ends at once, not in a time-out";
        // For the case ended by the signal itself, only that it ended in time is checked.
        if (c.status >= 0) {
            EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(p.exitCode(), c.status);
            EXPECT_EQ(p.readAllStandardError(), c.err);
        }
        // Killing after the checks ensures no process outlives its case.
        p.kill();
        p.waitForFinished();
    }
    // Two requests in all: get fetches its two blocks before blocking on the output FIFO, while
    // record blocks before asking anything.
    EXPECT_EQ(sim.Requests().size(), 2) << "get's two blocks; record never asked";
    for (int fd : fillers) ::close(fd);
    ::close(server);
}

TEST(CtlSignals, ASensorThatIgnoresTheStopEndsInOneTimeOut) {
    // A first Ctrl+C ends the recording; the sensor neither answers the stop order nor
    // stops, so frames keep coming. A second signal ends the wait at once.
    const struct {
        const char* name;
        std::vector<int> sent;  // in this order
        QString err;
    } cases[] = {
        {"one Ctrl+C", {SIGINT}, OneLine(ExpectedText::TIMEOUT) + "\n"},
        {"Ctrl+C, then SIGTERM", {SIGINT, SIGTERM},
         "chromik-ctl: interrupted while switching triggered sending off\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // --ignore-stop: the sensor neither answers the stop order nor stops sending.
        SimProcess sim({"--trigger-period", "50", "--ignore-stop"});
        ASSERT_TRUE(sim.Started());
        const QString path = sim.Dir() + "/triggered.dat";
        QProcess p;
        StartCtl(p, QStringList{"record", "--triggered", "-o", path} + LinkArgs(sim, Via::Tcp));
        ASSERT_TRUE(p.waitForStarted(5000));
        // Six newlines again mean the header plus at least two data lines.
        ASSERT_TRUE(QTest::qWaitFor([&] { return ReadAll(path).count('\n') >= 6; }, 20000));
        for (const int signal : c.sent) {
            if (signal != c.sent.front()) QTest::qWait(300);  // the stop order is out
            ::kill(static_cast<pid_t>(p.processId()), signal);
        }
        // Well within the 3 s time-out once the second signal is in.
        EXPECT_TRUE(p.waitForFinished(c.sent.size() == 1 ? 20000 : 2000));
        // The kill only ensures the process is gone. Had it been needed, the exit status would not
        // be normal and the next check would fail.
        p.kill();
        p.waitForFinished();
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        // Both ways end with 1: one signal ends after the time-out, two signals end at once with
        // the interruption text.
        EXPECT_EQ(p.exitCode(), 1);
        EXPECT_EQ(p.readAllStandardError(), c.err);
        EXPECT_TRUE(sim.Requests().last().startsWith("55 1e 00 00")) << "the stop was asked for";
    }
}

TEST(CtlAddresses, AddressesAndTheirFailuresInPlainWords) {
    // A sensor that closes the connection, for the last case.
    SimProcess closing({"--fault", "close"});
    ASSERT_TRUE(closing.Started());
    // An empty regular file passed as a device; the tool must refuse it just as it refuses
    // /dev/null.
    const QString notSerial = closing.Dir() + "/requests.log";
    QFile(notSerial).open(QIODevice::WriteOnly);
    const struct {
        QStringList args;
        QString err;
    } cases[] = {
        // Refused by the resolver itself, without a query on the network.
        {{"identify", "--tcp", "bad..name"}, "Cannot connect to bad..name port 10001: Host not found\n"},
        {{"identify", "--device", "/dev/null"}, "/dev/null: not a serial port\n"},
        {{"identify", "--device", notSerial}, notSerial + ": not a serial port\n"},
        {QStringList{"identify"} + LinkArgs(closing, Via::Tcp),
         OneLine(ExpectedText::SERVER_CLOSED) + "\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        // Each case ends with 1 and its one message on standard error.
        const CtlRun run = RunCtl(c.args);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, c.err);
    }
}

TEST(CtlAddresses, BracketedIpv6Addresses) {
    // A sensor on the IPv6 loopback with a port the system chooses; if it cannot start, the test
    // is skipped.
    SimProcess ipv6({"--tcp", "[::1]:0"});
    if (!ipv6.Started()) GTEST_SKIP() << "no IPv6 loopback on this machine";
    const struct {
        QString address;
        int status;
        QString out;
        QString err;
    } cases[] = {
        {QString("[::1]:%1").arg(ipv6.TcpPort()), 0, "SIMULATED COLOUR SENSOR FW 1.00\n", ""},
        // The default port, where no sensor listens.
        {"[::1]", 1, "", "Cannot connect to ::1 port 10001: Connection refused\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address.toStdString());
        // Brackets enclose the address. Without a port the tool uses 10001, where nothing listens,
        // so the connect is refused.
        const CtlRun run = RunCtl({"identify", "--tcp", c.address});
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.out, c.out);
        EXPECT_EQ(run.err, c.err);
    }
}
