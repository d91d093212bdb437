#pragma once
// chromik-ctl's commands on one sensor link: the orders the program's pages send and
// the files they write, with the link's reports on standard error. A script trusts
// the exit status, so no command reports a success that did not happen.

#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "core/flags.h"
#include "core/measurement.h"
#include "core/parameterset.h"
#include "ctl/options.h"
#include "ctl/output.h"
#include "ctl/publish.h"
#include "link/link.h"

class IniText;

enum class ExitStatus { Ok = 0, LinkFailure = 1, UsageOrFile = 2 };

// The link's reports as single lines on standard error ("\n" of a text as a blank).
class StderrReporter : public LinkReporter {
  public:
    void ShowStatus(const QString&) override {}
    void AppendLog(const QString& text) override;
    void DimLinkButtons() override {}
    void ShowCommunicationPage() override {}
    bool muted = false;  // an interrupted connect: its failure is no news
    std::optional<QStringList> held;  // when set, reports are kept here, not printed
};

class CtlSession : public SensorSession {
  public:
    CtlSession(const CtlOptions& options, const QString& programDir);
    // Closes the link before it goes, so its closing is not reported as the sensor's.
    ~CtlSession();

    // What needs no sensor, before anything is sent: the file of send is read and
    // checked. Runs before Ctrl+C is taken over, so a read from a FIFO ends at once.
    ExitStatus Prepare();
    // Opens the link and runs the command.
    ExitStatus Run();
    // Ctrl+C or SIGTERM: a connect and the stop of triggered sending end at once, record
    // and watch at the next frame boundary; the other commands finish their sequence, so
    // no set is left half sent.
    void Interrupt();

    // The sensor side of publish: the same orders, checks and texts as the commands.
    bool Connect() override;
    void Disconnect() override;
    QString Firmware() const override { return link_.firmwareId; }
    bool ReadFrame(MeasurementFrame& frame) override;
    bool Lost() const override { return link_.Lost(); }
    CommandReply SendFile(const QByteArray& file) override;
    CommandReply GetFile() override;

  private:
    bool OpenLink();
    // step() with a wait that Ctrl+C or SIGTERM ends at once; its failure then is told
    // as "interrupted while `what`", not with the link's texts.
    bool EndedBySignal(const std::function<bool()>& step, const char* what);
    bool OpenLinkOrSignal();
    // --device: a path that is no serial port is told so.
    bool OpenDevice();
    ExitStatus Identify();
    ExitStatus Get();
    // The file for send, with the program's header checks and the file's own checks.
    ExitStatus ReadParameterFile();
    // ini checked as send checks it and, when it may be sent, read into toSend_.
    struct FileCheck {
        QStringList reports;  // the texts send prints, one a line
        bool refused = false;
    };
    // A file from the control room is refused when it fails the header check or holds no
    // item of the set, whatever --force and --allow-defaults say: junk changes nothing.
    enum class FileOrigin { Local, Command };
    FileCheck TakeParameterFile(const IniText& ini, FileOrigin origin = FileOrigin::Local);
    ExitStatus Send();
    // toSend_ to the sensor; the plausibility counts' line in counts once the blocks went.
    ExitStatus SendSet(QString& counts);
    ExitStatus PreparePublish();
    ExitStatus Publish();
    // The link's reports while a command from the broker runs, also for its reply.
    QStringList Held();
    ExitStatus Record();
    ExitStatus RecordTimed();
    ExitStatus RecordTriggered();
    ExitStatus ReceiveTriggered();
    // The triggered frame just received is a whole data frame; false after a report.
    bool TriggeredFrameWhole();
    ExitStatus Watch();
    ExitStatus HwInfo();
    // ORDER_GET_FIRMWARE with a text in its answer; false on a failure (reported).
    bool ReadFirmware();
    // ORDER_GET_DATA with a whole data frame into the measurement frame; false on a
    // failure (reported).
    bool RequestFrame();
    // A frame that did not come whole is counted; false when it ends the command.
    bool NoteLostFrame();
    // Lost frames fail the command and are counted once more at its end.
    ExitStatus WithLosses(ExitStatus status);
    // The current frame as a record line; false when it could not be written (reported).
    bool AppendRecord();
    // The record file's write failure with the system's reason.
    QString RecordFileError() const;
    // bytes on standard output; a failed write is a file error with the system's reason.
    ExitStatus Print(const QByteArray& bytes);
    // Standard output failed during a watch.
    ExitStatus OutputEnded();
    // An INI file at -o: a regular file is replaced whole (or kept as it was), a device,
    // a FIFO or "-" is written into.
    ExitStatus SaveIni(const IniText& ini, const QString& what);
    double Seconds() const;

    const CtlOptions& options_;
    bool interrupted_ = false;
    bool waitEndsOnSignal_ = false;
    ProgramFlags flags_;
    StderrReporter reporter_;
    SensorLink link_;
    MeasurementFrame frame_{};
    ParameterSet toSend_{};
    Output stdout_;
    Output record_;
    int frames_ = 0;  // data frames asked for or arrived
    int lost_ = 0;    // of them, not recorded or shown
    QElapsedTimer clock_;
    QString password_;  // publish: the broker password
};

// Writes a message line of chromik-ctl itself to standard error.
void PrintError(const QString& text);
