/*
 * Runs one chromik-ctl command on one sensor link, and acts as the sensor side of the publisher.
 * CtlSession owns the link, which is built on the session's flags and StderrReporter. Prepare
 * handles what needs no sensor, and Run opens the link and dispatches to a single command. The
 * record and watch loops request frames one after another and count each lost one for WithLosses.
 * Interrupt only sets interrupted_, which the loops test at frame boundaries, except while
 * EndedBySignal runs a step: then it also ends the link's wait and mutes its reports. The
 * reporter's held list gathers link reports for a failed device open and for commands from the
 * broker.
 */
#include "ctl/commands.h"

#include <fcntl.h>
#include <unistd.h>

#include <QDateTime>
#include <QFile>
#include <algorithm>
#include <cstdio>

#include "core/measurement.h"
#include "core/wait.h"
#include "files/hwinfotext.h"
#include "files/paramtext.h"
#include "files/recordfile.h"
#include "link/sensorops.h"

namespace {

// A text of the system on one line: its line breaks as blanks.
QString OneLine(const QString& text) {
    QString line = text;
    // A final line break becomes a trailing blank, which the loop below drops: "timeout\n" prints
    // as "timeout". A text of line breaks only ends up empty, and AppendLog then leaves it
    // unprinted.
    line.replace('\n', ' ');
    while (line.endsWith(' ')) line.chop(1);
    return line;
}

// Prints the text and yields the usage-or-file status, so a caller reports and returns in one
// statement.
ExitStatus FileError(const QString& text) {
    PrintError(text);
    return ExitStatus::UsageOrFile;
}

// A path that opens but is no terminal device (a file, /dev/null) is no serial port.
bool NotASerialPort(const QString& path) {
    // O_NONBLOCK keeps the open from waiting, as it would on a FIFO without a writer. O_NOCTTY
    // keeps a terminal from becoming the process's controlling terminal. The descriptor is used
    // only for isatty.
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    // A path that cannot be opened at all is not called a non-port here; OpenDevice then prints
    // the port's own reports instead.
    if (fd < 0) return false;
    const bool tty = ::isatty(fd);
    ::close(fd);
    return !tty;
}

// The answer to ORDER_GET_DATA and each triggered frame: two bytes for each measurement word.
constexpr int DATA_FRAME_BYTES = 2 * MEASUREMENT_WORDS;

}  // namespace

void PrintError(const QString& text) {
    // Each message goes out as a single line and is flushed at once.
    std::fputs(qPrintable(OneLine(text) + "\n"), stderr);
    std::fflush(stderr);
}

void StderrReporter::AppendLog(const QString& text) {
    // Reports are dropped while muted, or when nothing but blanks and line breaks is left. Held
    // reports are kept as the link wrote them and are flattened only when Held or OpenDevice
    // prints them.
    if (muted || OneLine(text).isEmpty()) return;
    if (held)
        held->append(text);
    else
        PrintError(text);
}

// link_ is built from flags_ and reporter_, which are declared before it in the class and are
// therefore constructed first.
CtlSession::CtlSession(const CtlOptions& options, const QString& programDir)
    : options_(options), link_(flags_, reporter_, programDir) {
    link_.policy = AnswerPolicy::Script;
    // "-" names standard output, as -o - does for the files.
    stdout_.Open("-");
    // The monotonic clock behind Seconds, which paces timed recording.
    clock_.start();
}

// Nanoseconds since construction, as seconds: 1 500 000 000 ns gives 1.5.
double CtlSession::Seconds() const { return static_cast<double>(clock_.nsecsElapsed()) / 1e9; }

CtlSession::~CtlSession() {
    // Both closers run, whatever kind of link was opened.
    link_.CloseTcp();
    link_.CloseComPort();
}

void CtlSession::Interrupt() {
    // Always noted, so record, watch and the triggered receive stop at the next frame boundary.
    interrupted_ = true;
    // Outside EndedBySignal nothing more happens: the running sequence finishes, so no parameter
    // set is left half sent.
    if (!waitEndsOnSignal_) return;
    flags_.closeRequested = true;  // ends the link's wait
    // The failure that the closing causes would otherwise be reported as the sensor's;
    // EndedBySignal reports it instead.
    reporter_.muted = true;
}

bool CtlSession::EndedBySignal(const std::function<bool()>& step, const char* what) {
    // waitEndsOnSignal_ holds only while step runs, so Interrupt ends this step's wait and no
    // other.
    waitEndsOnSignal_ = true;
    const bool done = step();
    waitEndsOnSignal_ = false;
    // closeRequested shows that Interrupt cut the step short. The link's own texts were muted, so
    // this line is the only report.
    if (!done && flags_.closeRequested) PrintError(QString("chromik-ctl: interrupted while ") + what);
    return done;
}

bool CtlSession::OpenLink() {
    // Baud index and COM port are copied for every link kind. TCP also sets its protocol, host and
    // port. COM leaves the switch and reaches OpenComPort.
    LinkSettings& s = link_.settings;
    s.baudIndex = options_.baudIndex;
    s.comPort = options_.comPort;
    switch (options_.link) {
        case LinkKind::Tcp:
            s.protocol = PROTOCOL_TCP;
            s.ipAddress = options_.host;
            s.portNumber = options_.port;
            return link_.ConnectTcp();
        case LinkKind::Device:
            return OpenDevice();
        case LinkKind::Com:
            break;
    }
    return link_.OpenComPort();
}

bool CtlSession::OpenDevice() {
    // The port's own failure text would name a baud rate or a lock for a path that
    // is no serial port at all; that is looked at only after a failed open, so a
    // working port is not opened twice.
    reporter_.held = QStringList();
    const bool opened = link_.OpenSerialDevice(options_.device);
    // std::exchange takes the gathered reports and resets held to nullopt, so later reports print
    // directly again, whether or not the open succeeded.
    const QStringList reports = *std::exchange(reporter_.held, std::nullopt);
    if (opened) return true;
    // The path is probed only after a failure. If it opens but is no terminal, that single line
    // replaces the port's texts.
    if (NotASerialPort(options_.device))
        PrintError(options_.device + ": not a serial port");
    else
        for (const QString& report : reports) PrintError(report);
    return false;
}

ExitStatus CtlSession::Prepare() {
    // Publish checks its options and reads the password, and send reads and checks its file. The
    // other commands need nothing before the link.
    if (options_.command == Command::Publish) return PreparePublish();
    return options_.command == Command::Send ? ReadParameterFile() : ExitStatus::Ok;
}

ExitStatus CtlSession::PreparePublish() {
    const QString problem = CheckPublishOptions(options_.publish);
    // CheckPublishOptions gives a bare problem text, so it is prefixed; ReadPassword's error is
    // printed as it came.
    if (!problem.isEmpty()) return FileError("chromik-ctl: " + problem);
    QString error;
    const std::optional<QString> password = ReadPassword(options_.publish, &error);
    if (!password) return FileError(error);
    password_ = *password;
    return ExitStatus::Ok;
}

ExitStatus CtlSession::Run() {
    // The publisher opens the link itself, and again after the sensor was lost.
    if (options_.command == Command::Publish) return Publish();
    // Every other command needs the link, and a Ctrl+C while it opens ends the connect at once.
    if (!OpenLinkOrSignal()) return ExitStatus::LinkFailure;
    switch (options_.command) {
        case Command::Identify:
            return Identify();
        case Command::Get:
            return Get();
        case Command::Send:
            return Send();
        case Command::Record:
            // Record and watch return Ok after a loss; WithLosses turns that into a link failure.
            return WithLosses(Record());
        case Command::Watch:
            return WithLosses(Watch());
        case Command::HwInfo:
            return HwInfo();
        case Command::Publish:  // above
        case Command::None:
            break;
    }
    return ExitStatus::UsageOrFile;
}

ExitStatus CtlSession::Print(const QByteArray& bytes) {
    if (stdout_.Write(bytes)) return ExitStatus::Ok;
    return FileError("standard output: " + stdout_.Error());
}

ExitStatus CtlSession::SaveIni(const IniText& ini, const QString& what) {
    QString reason;
    // A regular file goes through WriteToFile, which replaces it whole or leaves it as it was. A
    // stream target is opened and written in place, with interrupted_ handed to the open as its
    // check.
    if (!IsStreamTarget(options_.file)) {
        if (ini.WriteToFile(options_.file, &reason)) return ExitStatus::Ok;
    } else {
        Output out;
        if (out.Open(options_.file, [this] { return interrupted_; }) && out.Write(ini.ToBytes()))
            return ExitStatus::Ok;
        reason = out.Error();
    }
    // Both ways end here with the system's reason, as in "Parameter file could not be saved:
    // out.ini: " followed by that reason.
    return FileError(what + " could not be saved: " + options_.file + ": " + reason);
}

bool CtlSession::ReadFirmware() {
    // ReadFirmwareId reports its own failures. An answer that passed but left the text empty is
    // reported here instead.
    if (!ReadFirmwareId(link_)) return false;
    if (!link_.firmwareId.isEmpty()) return true;
    // An answer without its text identifies nothing.
    link_.ReportLinkError(LinkTexts::SHORT_ANSWER);
    return false;
}

ExitStatus CtlSession::Identify() {
    if (!ReadFirmware()) return ExitStatus::LinkFailure;
    return Print(link_.firmwareId.toLatin1() + '\n');
}

ExitStatus CtlSession::Get() {
    ParameterSet set{};
    const TransferResult result =
        ReadParameterBlocks(link_, set, options_.setIndex, options_.memory);
    if (!result.ok) return ExitStatus::LinkFailure;
    const ExitStatus saved = SaveIni(BuildParameterFile(set), "Parameter file");
    // A failed write outranks the plausibility: exit status 2 rather than 1.
    if (saved != ExitStatus::Ok) return saved;
    // The file holds what the sensor has; replaced values are still a sensor failure.
    return result.Plausible() ? ExitStatus::Ok : ExitStatus::LinkFailure;
}

ExitStatus CtlSession::ReadParameterFile() {
    IniText ini;
    QString reason;
    // Each of Load's three results is handled, and only Ok goes on to the checks.
    switch (ini.Load(options_.file, &reason)) {
        case IniText::ReadResult::Ok:
            break;
        case IniText::ReadResult::CannotOpen:
            return FileError("Parameter file could not be read: " + options_.file + ": " + reason);
        case IniText::ReadResult::TooLarge:
            return FileError("Parameter file is too large to be a parameter file: " +
                             options_.file);
    }
    const FileCheck check = TakeParameterFile(ini);
    // Every report goes to standard error, also when the file is accepted.
    for (const QString& report : check.reports) PrintError(report);
    return check.refused ? ExitStatus::UsageOrFile : ExitStatus::Ok;
}

namespace {

// Whether ini holds no parameter section at all, as an empty file.
bool NoParameterSection(const QList<ParameterProblem>& problems) {
    // Computed on the first call: how many problems CheckParameterFile finds in an empty file. A
    // file counts as holding no section when its problems of kind Missing with no key number at
    // least that many.
    static const qsizetype sections = CheckParameterFile(IniText::FromBytes({})).size();
    return std::count_if(problems.begin(), problems.end(), [](const ParameterProblem& p) {
               return p.kind == ParameterProblem::Kind::Missing && p.key.isEmpty();
           }) >= sections;
}

}  // namespace

CtlSession::FileCheck CtlSession::TakeParameterFile(const IniText& ini, FileOrigin origin) {
    const bool command = origin == FileOrigin::Command;
    FileCheck check{.reports = HeaderProblems(ini, PARAMETER_FILE_TYPE, NOT_A_PARAMETER_FILE)};
    // Header problems always refuse a file from the broker, and refuse a local file unless --force
    // is given. With --force they stay in the reports and the checks go on.
    if (!check.reports.isEmpty() && (command || !options_.force)) {
        check.reports << NOTHING_READ;
        check.refused = true;
        return check;
    }
    // A file that is refused never reaches the sensor.
    bool missing = false;
    const QList<ParameterProblem> problems = CheckParameterFile(ini);
    // Only a broker's file is refused for holding no section. An empty local file goes on, and is
    // refused below for its missing items unless --allow-defaults is given.
    if (command && NoParameterSection(problems)) {
        check.reports << "No parameter item in the file." << "Nothing sent.";
        check.refused = true;
        return check;
    }
    for (const ParameterProblem& problem : problems) {
        const bool isMissing = problem.kind == ParameterProblem::Kind::Missing;
        // missing is noted even for skipped items, but the hint below names --allow-defaults only
        // when it was not given.
        missing |= isMissing;
        // With --allow-defaults a missing item is neither a refusal nor a report here; every other
        // problem refuses the file and is listed.
        if (isMissing && options_.allowDefaults) continue;
        check.refused = true;
        check.reports << problem.Text();
    }
    if (check.refused) {
        check.reports << (missing && !options_.allowDefaults
                              ? "Nothing sent; --allow-defaults sends defaults for missing items."
                              : "Nothing sent.");
        return check;
    }
    // Only an accepted file reaches toSend_, and the reports GapReports makes from
    // ReadParameterValues's result are added to the list.
    check.reports += GapReports(ReadParameterValues(ini, toSend_));
    return check;
}

ExitStatus CtlSession::Send() {
    QString counts;
    // counts is empty when SendSet failed before the blocks went; then only its status is
    // returned. Otherwise the counts line is printed, and a failed print outranks the send's own
    // status.
    const ExitStatus sent = SendSet(counts);
    if (counts.isEmpty()) return sent;
    const ExitStatus printed = Print(counts.toLatin1() + '\n');
    return printed != ExitStatus::Ok ? printed : sent;
}

ExitStatus CtlSession::SendSet(QString& counts) {
    // No file holds the reserved words: they go back as the sensor's RAM holds them, as
    // after the program's connect, which reads the set before any SEND.
    ParameterSet set = toSend_;
    ParameterSet current{};
    // Read from RAM with the same set index, before anything is sent; a failure here sends
    // nothing.
    if (!ReadParameterBlocks(link_, current, options_.setIndex, MemorySelect::Ram).ok)
        return ExitStatus::LinkFailure;
    // Only each row's reserved word is taken from the sensor; every other value stays as the file
    // gave it.
    for (int r = 0; r < TEACH_ROWS; ++r) set.table[r].reserved = current.table[r].reserved;
    const TransferResult result =
        SendParameterBlocks(link_, set, options_.setIndex, options_.memory);
    if (!result.ok) return ExitStatus::LinkFailure;
    counts = QString("PLAUSIBILITY COUNTS: PARAMETER %1, TEACH VECTORS %2")
                 .arg(result.scalarCount)
                 .arg(result.tableCount);
    // counts is set before the status is judged, so Send prints it even on a failure. Ok needs
    // both the plausibility and saved to hold.
    return result.Plausible() && result.saved ? ExitStatus::Ok : ExitStatus::LinkFailure;
}

bool CtlSession::RequestFrame() {
    // Counted before the request, so a failed request still counts as a frame asked for in the
    // losses' total.
    ++frames_;
    if (!link_.Request({.order = ORDER_GET_DATA, .answerBytes = DATA_FRAME_BYTES})) return false;
    TakeDataFrame(link_, frame_);
    return true;
}

bool CtlSession::NoteLostFrame() {
    ++lost_;
    // The command goes on only with --keep-going and while the link is not lost; a lost link ends
    // it even then.
    return options_.keepGoing && !link_.Lost();
}

ExitStatus CtlSession::WithLosses(ExitStatus status) {
    // Example: 3 of 100 frames lost prints "3 of 100 frames lost" and turns Ok into 1, while a
    // write failure's 2 is kept.
    if (lost_ == 0) return status;
    PrintError(QString("%1 of %2 frames lost").arg(lost_).arg(frames_));
    return status == ExitStatus::Ok ? ExitStatus::LinkFailure : status;
}

bool CtlSession::AppendRecord() {
    // Stamped with the local date and time of the write.
    if (record_.Write(RecordLine(frame_, QDateTime::currentDateTime()))) return true;
    PrintError(RecordFileError());
    return false;
}

QString CtlSession::RecordFileError() const {
    return "Record file could not be written: " + options_.file + ": " + record_.Error();
}

ExitStatus CtlSession::Record() {
    // As on the recording page an existing file is replaced by the header; truncated,
    // not removed, so a device or FIFO named by mistake is not unlinked.
    if (!record_.Open(options_.file, [this] { return interrupted_; }) ||
        !record_.Write(RecordHeader(options_.panelId)))
        return FileError(RecordFileError());
    // The header is already written, so an interrupted recording still leaves a file with its
    // header.
    return options_.triggered ? RecordTriggered() : RecordTimed();
}

ExitStatus CtlSession::RecordTimed() {
    // A zero or short --interval is raised to MIN_RECORD_INTERVAL.
    const double interval = std::max(options_.interval, MIN_RECORD_INTERVAL);
    // The first cycle starts before the first request, so the interval runs from start to start.
    double start = Seconds();
    for (int n = 1; !interrupted_; ++n) {
        if (RequestFrame()) {
            if (!AppendRecord()) return ExitStatus::UsageOrFile;
        } else if (!NoteLostFrame()) {
            break;
        }
        // n counts lost frames too: --count 5 ends after five requests, whatever came back. A
        // count that n never meets runs until an interrupt or a loss ends the loop.
        if (n == options_.count) break;
        // WaitForNextCycle returns the planned start, not the wake-up. With a 1 s interval and a
        // start of 0, the next start is 1.0 even if the wait woke at 1.001. A cycle that took 1.3
        // s starts the next at once, at 1.3.
        start = WaitForNextCycle(
            start, interval, [this] { return Seconds(); }, [this] { return interrupted_; });
    }
    // A loss that ended the loop still gives Ok here; WithLosses fails the command.
    return ExitStatus::Ok;
}

ExitStatus CtlSession::RecordTriggered() {
    // Param 1 switches triggered sending on. If that fails, nothing is received, but the stop
    // below is sent all the same.
    const ExitStatus status = link_.Request({.order = ORDER_TRIGGERED_SEND, .param = 1})
                                  ? ReceiveTriggered()
                                  : ExitStatus::LinkFailure;
    // The sensor stops sending, whatever ended the recording.
    const bool stopped = EndedBySignal([this] { return link_.StopTriggeredSending(); },
                                       "switching triggered sending off");
    // A failed stop turns success into a link failure, while an earlier failure's status is kept.
    return status == ExitStatus::Ok && !stopped ? ExitStatus::LinkFailure : status;
}

bool CtlSession::TriggeredFrameWhole() {
    // The sensor's error answer in the stream is named as every other one.
    if (link_.answer.order == ERROR_ANSWER) {
        link_.ReportLinkError(ErrorAnswerText(ORDER_TRIGGERED_SEND, link_.answer.param));
        return false;
    }
    // Any other answer must have a data frame's length; RequireAnswerLength reports it otherwise.
    return link_.RequireAnswerLength(DATA_FRAME_BYTES);
}

ExitStatus CtlSession::ReceiveTriggered() {
    for (;;) {
        // The receive is handed interrupted_ as its stop test. Stopped ends the recording with Ok,
        // and a lost link ends it with a link failure.
        const ReceiveResult r = link_.ReceiveFrame([this] { return interrupted_; });
        if (r == ReceiveResult::Stopped) return ExitStatus::Ok;
        if (r == ReceiveResult::LinkLost) return ExitStatus::LinkFailure;
        // Every other result counts as a frame, whole or not.
        ++frames_;
        if (r == ReceiveResult::Frame && TriggeredFrameWhole()) {
            TakeDataFrame(link_, frame_);
            if (!AppendRecord()) return ExitStatus::UsageOrFile;
        } else if (!NoteLostFrame()) {
            return ExitStatus::Ok;  // the loss fails the recording at its end
        }
    }
}

ExitStatus CtlSession::OutputEnded() {
    // A reader that has gone (head, a closed pipe) ends the watch like Ctrl+C.
    if (stdout_.ReaderGone()) return ExitStatus::Ok;
    return FileError("standard output: " + stdout_.Error());
}

ExitStatus CtlSession::Watch() {
    // The column names go first, and a reader already gone ends the watch before any frame is
    // requested.
    if (!stdout_.Write(RecordColumns() + '\n')) return OutputEnded();
    for (int n = 1; !interrupted_; ++n) {
        if (RequestFrame()) {
            QByteArray line = RecordLine(frame_, QDateTime::currentDateTime());
            line.chop(2);  // CR LF of the file
            // Lines on standard output end in a bare line break.
            if (!stdout_.Write(line + '\n')) return OutputEnded();
        } else if (!NoteLostFrame()) {
            break;
        }
        if (n == options_.count) break;
    }
    return ExitStatus::Ok;
}

ExitStatus CtlSession::HwInfo() {
    ParameterSet set{};
    CalibrationValues calibration;
    // Firmware, the parameter set from RAM, the calibration values and the hardware words are read
    // in this order. The first failure stops the rest, and nothing is written.
    if (!ReadFirmware() ||
        !ReadParameterBlocks(link_, set, options_.setIndex, MemorySelect::Ram).ok ||
        !ReadCalibrationValues(link_, calibration) || !ReadHardwareWords(link_))
        return ExitStatus::LinkFailure;
    // The words are those that the link's buffers hold after ReadHardwareWords.
    return SaveIni(BuildHardwareInfoFile({.firmwareId = link_.firmwareId,
                                          .words = link_.buffers.measurementWords,
                                          .calibration = calibration,
                                          .parameters = set}),
                   "Hardware information file");
}

bool CtlSession::OpenLinkOrSignal() {
    return EndedBySignal([this] { return OpenLink(); }, "connecting");
}

// The publisher's connect: the link opens under EndedBySignal, then the firmware text must come.
bool CtlSession::Connect() { return OpenLinkOrSignal() && ReadFirmware(); }

void CtlSession::Disconnect() {
    link_.CloseTcp();
    link_.CloseComPort();
}

bool CtlSession::ReadFrame(MeasurementFrame& frame) {
    // The publisher gets its own copy of the frame, and frames_ counts it as it does for watch.
    if (!RequestFrame()) return false;
    frame = frame_;
    return true;
}

QStringList CtlSession::Held() {
    QStringList lines;
    // value_or covers a held list that was never set. Either way held is unset afterwards, so
    // reports print directly again. Each report is printed and also returned as one line.
    for (const QString& text : std::exchange(reporter_.held, std::nullopt).value_or(QStringList())) {
        PrintError(text);
        lines << OneLine(text);
    }
    return lines;
}

CommandReply CtlSession::SendFile(const QByteArray& file) {
    // From here until Held runs, the link's reports are gathered for the reply.
    reporter_.held = QStringList();
    const FileCheck check = TakeParameterFile(IniText::FromBytes(file), FileOrigin::Command);
    QString counts;
    // A refused file is never sent: SendSet is not called.
    const bool sent = !check.refused && SendSet(counts) == ExitStatus::Ok;
    QStringList lines;
    for (const QString& report : check.reports) lines << OneLine(report);
    lines += Held();
    if (!counts.isEmpty()) lines << counts;
    // The reply's text holds the file check's reports, then the link's reports, then the counts
    // line once the blocks went.
    return {.command = CommandKind::Send, .ok = sent, .text = lines.join('\n'), .file = {}};
}

CommandReply CtlSession::GetFile() {
    reporter_.held = QStringList();
    ParameterSet set{};
    // Always the RAM of --set; --from belongs to get alone.
    const TransferResult result =
        ReadParameterBlocks(link_, set, options_.setIndex, MemorySelect::Ram);
    return {.command = CommandKind::Get,
            .ok = result.ok && result.Plausible(),
            .text = Held().join('\n'),
            .file = result.ok ? BuildParameterFile(set).ToBytes() : QByteArray()};
}

ExitStatus CtlSession::Publish() {
    Publisher publisher(options_.publish,
                        options_.publish.sensorId.isEmpty() ? DefaultSensorId(options_)
                                                            : options_.publish.sensorId,
                        password_, *this, options_.count);
    // Run is handed interrupted_ as its stop test, and a false return is a link failure.
    if (!publisher.Run([this] { return interrupted_; })) return ExitStatus::LinkFailure;
    // Nothing lost silently: a script sees dropped or lost frames in the exit status.
    const FrameCounts& c = publisher.Counts();
    return c.dropped == 0 && c.lost == 0 ? ExitStatus::Ok : ExitStatus::LinkFailure;
}
