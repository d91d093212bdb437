// The record file byte for byte, the record time, and the four record modes against
// the simulated sensor.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include <QFile>
#include <QLabel>
#include <QDir>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>
#include <qcustomplot.h>

#include "files/recordfile.h"
#include "support/link_texts.h"
#include "support/rig.h"

namespace {

// The column header that closes every record header. DataFields finds the data by searching for
// these exact bytes, so it must match the written header byte for byte, including the trailing CR
// LF.
const QByteArray COLUMNS =
    "DATE\tTIME\tRED\tGREEN\tBLUE\tX s\tY i\tINT M\tdelta C\tCOLOR\tGROUP\tTRIGGER\tTEMP\r\n";

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    // A file that cannot be opened reads as an empty array. DataLines then gives -3 rather than 0,
    // so a missing file fails the line-count checks instead of passing them by accident.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

int DataLines(const QByteArray& file) {
    // Counts data lines as CR LF pairs minus those in the header. The title, the blank line and
    // the column line make three, and a PANEL ID line makes four. The leading bare LF is not
    // counted. Example: a header without a panel id plus two data lines holds 5 CR LF, giving 2.
    return static_cast<int>(file.count("\r\n")) - 3 - (file.contains("PANEL ID: ") ? 1 : 0);
}

// The fields of each data line, the header left out.
QList<QList<QByteArray>> DataFields(const QByteArray& file) {
    // indexOf gives -1 when the column line is absent, and then no lines are returned.
    const qsizetype columns = file.indexOf(COLUMNS);
    QList<QList<QByteArray>> lines;
    if (columns < 0) return lines;
    // Splitting on LF leaves an empty piece after the last line, which isEmpty skips. chopped(1)
    // assumes every data line ends in CR LF; a line without the CR would lose a real character.
    for (const QByteArray& line : file.mid(columns + COLUMNS.size()).split('\n'))
        if (!line.isEmpty()) lines << line.chopped(1).split('\t');  // without its CR
    return lines;
}

// A data line's DATE and TIME in whole seconds.
qint64 Stamp(const QList<QByteArray>& fields) {
    // The format matches the dates RecordLine writes, such as "03-07-2026" and "08:05:09". Stamps
    // therefore differ only in whole seconds.
    return QDateTime::fromString(QString::fromLatin1(fields[0] + " " + fields[1]),
                                 "MM-dd-yyyy HH:mm:ss")
        .toSecsSinceEpoch();
}

void SelectRecordMode(Ui::MAINP& m, int mode) {
    // setCurrentIndex alone does not emit activated, which Qt sends only for a user's choice. The
    // signal is emitted by hand so the program's handler runs as it would for the operator.
    m.EditSelectDataRec->setCurrentIndex(mode);
    emit m.EditSelectDataRec->activated(mode);
}

// A Rig connected over TCP with a fresh record file already chosen, ready for the mode tests.
struct RecordRig : Rig {
    explicit RecordRig(const QStringList& args = {}) : Rig(args) {
        // The TCP link is selected before connecting. ClearRequests then drops the connect's own
        // requests, so Count and Requests see only what the recording sends.
        SelectTcp();
        program.comm.TryToConnect();
        sim.ClearRequests();
        path = sim.Dir() + "/records.dat";
        // The dialog answer is queued before the click that consumes it. A click with an empty
        // queue would choose no file.
        platform.fileAnswers << FileChoice{FileChoice::New, path};
        m.ButtonSelRecFile->click();
    }
    void SelectMode(int mode) { SelectRecordMode(m, mode); }
    // Counts the requests whose text begins with head; the rest of each request may differ.
    int Count(const QString& head) const {
        int n = 0;
        for (const QString& r : sim.Requests()) n += r.startsWith(head) ? 1 : 0;
        return n;
    }
    // Member initialisers run before the constructor body, so m is bound when the body clicks,
    // while path is only assigned there.
    Ui::MAINP& m = program.panels.mainUi;
    QString path;
};

// A RecordRig's lines all carry the script's fixed moment; these carry the PC's clock.
// Connected as the program starts, over the sensor's COM1.
struct ClockedRecordRig {
    // Lets the program run on the real clock and notes, through Seconds(), each moment it asks for
    // the time.
    struct ClockPlatform : ScriptedPlatform {
        QDateTime Now() const override {
            moments.push_back(Seconds());  // once for each line
            return Platform::Now();
        }
        // mutable because Now is const and still has to record each call.
        mutable std::vector<double> moments;
    };
    // Unlike RecordRig there is no SelectTcp and no ClearRequests; the connect uses the program's
    // default link.
    ClockedRecordRig() {
        program.comm.TryToConnect();
        platform.fileAnswers << FileChoice{FileChoice::New, path};
        m.ButtonSelRecFile->click();
    }
    // Declaration order matters. program is built from platform and sim.Dir(), and path is set
    // before the constructor body queues it, so reordering these members would break construction.
    ClockPlatform platform;
    SimProcess sim;
    Program program{platform, sim.Dir()};
    Ui::MAINP& m = program.panels.mainUi;
    QString path = sim.Dir() + "/records.dat";
};

}  // namespace

TEST(RecordFile, HeaderAndLinesByteForByte) {
    // An empty panel id leaves the PANEL ID line out entirely rather than writing it blank.
    EXPECT_EQ(RecordHeader(""), "\nRECORD RESULTS OF: CHROMIK3-DLS-Scope V4.2\r\n\r\n" + COLUMNS);
    EXPECT_EQ(RecordHeader("Line 4"),
              "\nRECORD RESULTS OF: CHROMIK3-DLS-Scope V4.2\r\nPANEL ID: Line 4\r\n\r\n" + COLUMNS);
    uint16_t words[MEASUREMENT_WORDS] = {};
    words[0] = 40000;
    // The expected line shows 65535 as -1, so the delta C word is read as a signed 16-bit value.
    words[6] = 65535;  // delta C on the wire
    MeasurementFrame f{};
    DecodeMeasurementFrame(words, f);
    const QDateTime at(QDate(2026, 3, 7), QTime(8, 5, 9));
    EXPECT_EQ(RecordLine(f, at), "03-07-2026\t08:05:09\t40000\t0\t0\t0\t0\t0\t-1\t0\t0\t0\t0\r\n");
    // The frame is reset and deltaC is set directly, testing how a negative value is formatted
    // without going through the decoder.
    f = MeasurementFrame{};
    f.deltaC = -5;
    EXPECT_TRUE(RecordLine(f, at).endsWith("\t0\t0\t0\t0\t0\t0\t-5\t0\t0\t0\t0\r\n"));
}

TEST(RecordFile, EveryValueInItsOwnColumn) {
    // Words as they come off the wire, no two alike, so a swapped pair of columns shows;
    // the raw and min/max words behind them must not reach the line.
    const uint16_t words[MEASUREMENT_WORDS] = {4001, 3002, 2003, 1504, 1205, 2806, 65529,
                                               17,   3,    1,    35,   901,  902,  903,
                                               904,  905,  906,  907,  908,  909};
    MeasurementFrame f{};
    DecodeMeasurementFrame(words, f);
    const QDateTime at(QDate(2026, 3, 7), QTime(8, 5, 9));
    // The trace runs word 0 to 5 into RED, GREEN, BLUE, X s, Y i and INT M, word 6 (65529) into
    // delta C as -7, and words 7 to 10 into COLOR, GROUP, TRIGGER and TEMP. Words 11 to 19 appear
    // nowhere.
    EXPECT_EQ(RecordLine(f, at),
              "03-07-2026\t08:05:09\t4001\t3002\t2003\t1504\t1205\t2806\t-7\t17\t3\t1\t35\r\n");
}

// Duration is interval times values, split into days, hours, minutes and seconds. Example: 0.25 ×
// 65535 = 16383.75 s = 14400 + 1980 + 3.75, giving 4 h 33 min 3.75 s. Leading zero units are left
// out of the text.
TEST(RecordFile, RecordTime) {
    const struct {
        double interval;
        int values;
        RecordTime time;
        const char* text;
    } cases[] = {{0.25, 65535, {0, 4, 33, 3.75}, "4 h 33 min 3.75 s"},
                 {0.25, 1000, {0, 0, 4, 10}, "4 min 10 s"},
                 {1.0, 90061, {1, 1, 1, 1}, "1 d 1 h 1 min 1 s"},
                 {1.0, 59, {0, 0, 0, 59}, "59 s"},
                 {0.25, 2, {0, 0, 0, 0.5}, "0.5 s"},
                 // Split unrounded, these left 2.3e-13 s and 59.99999 s (shown as 60).
                 {1.1, 1800, {0, 0, 33, 0}, "33 min 0 s"},
                 {0.35, 10800, {0, 1, 3, 0}, "1 h 3 min 0 s"}};
    // SCOPED_TRACE names the failing case by its expected text.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const RecordTime t = RecordTimeOf(c.interval, c.values);
        EXPECT_EQ(t.days, c.time.days);
        EXPECT_EQ(t.hours, c.time.hours);
        EXPECT_EQ(t.minutes, c.time.minutes);
        EXPECT_DOUBLE_EQ(t.seconds, c.time.seconds);
        EXPECT_EQ(RecordTimeText(t), c.text);
    }
    // On the panel, 0.1 s comes back as 0.25 s. The time shown is then 0.25 × 1000 = 250 s, which
    // is 4 min 10 s.
    Rig rig;
    Ui::MAINP& m = rig.program.panels.mainUi;
    m.EditInterval->setValue(0.1);
    m.EditRecVal->setValue(1000);
    rig.program.recording.UpdateRecordTime();
    EXPECT_EQ(m.EditInterval->value(), 0.25);
    EXPECT_EQ(m.DispRecordTimeMinutes->text(), "4");
    EXPECT_EQ(m.DispRecordTimeSeconds->text(), "10");
}

TEST(RecordFile, ExistingFileIsReplacedOnlyWhenConfirmed) {
    // Both answers to the overwrite question are tried, each in a fresh rig.
    for (bool yes : {true, false}) {
        Rig rig;
        const QString path = rig.sim.Dir() + "/old.dat";
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("old contents");
        file.close();
        // A previous choice is set first, so the declined case can show that it survives.
        rig.program.paths.recordFile = rig.sim.Dir() + "/previous.dat";
        rig.platform.fileAnswers << FileChoice{FileChoice::Existing, path};
        rig.platform.confirmAnswers = {yes};
        rig.program.panels.mainUi.ButtonSelRecFile->click();
        // Only when confirmed is the old content replaced by a record header; declined, "old
        // contents" stays.
        EXPECT_EQ(ReadAll(path).startsWith("\nRECORD RESULTS OF: "), yes);
        EXPECT_EQ(rig.program.paths.recordFile, yes ? path : rig.sim.Dir() + "/previous.dat");
    }
}

// The start click returns only once the recording has ended, so the file and the displays can be
// checked right after it.
TEST(Recording, FixedCountWritesItsLines) {
    RecordRig r;
    r.SelectMode(0);
    r.m.EditInterval->setValue(0.25);
    r.m.EditRecVal->setValue(3);
    // Answers the question about the file name that each start asks; its text appears in the
    // declined-start test.
    r.platform.confirmAnswers = {true};
    r.m.ButtonStartRecord->click();
    // Each of the three fixed-count records goes with one request with this head, one file line
    // and one chart point.
    EXPECT_EQ(r.Count("55 08"), 3);
    EXPECT_EQ(DataLines(ReadAll(r.path)), 3);
    EXPECT_EQ(r.m.DispRecordedValues->text(), "3");
    EXPECT_EQ(r.m.DispRemaining->text(), "0");
    EXPECT_EQ(r.platform.shown.last().text, "File has been saved!");
    EXPECT_EQ(r.program.graphs.recordChart.Points(), 3);
}

TEST(Recording, StopEndsTheIntervalWaitAtOnce) {
    RecordRig r;
    r.SelectMode(1);
    // A 60 s interval makes a wait that only the stop can cut short. The timer fires during the
    // start click's run.
    r.m.EditInterval->setValue(60);
    r.platform.confirmAnswers = {true};
    QTimer::singleShot(200, &r.program, [&] { r.m.ButtonStopRecord->click(); });
    QElapsedTimer clock;
    clock.start();
    r.m.ButtonStartRecord->click();
    // Any time well below the minute shows that the stop ended the wait.
    EXPECT_LT(clock.elapsed(), 30000) << "not the minute of the interval";
    // One line is written before the first wait begins.
    EXPECT_EQ(DataLines(ReadAll(r.path)), 1);
    EXPECT_EQ(r.m.DispFrameCounter->text(), "1");
}

// In mode 2 each click writes one line. No confirm answer is queued, and no request reaches the
// sensor.
TEST(Recording, ManualRecordsWithoutAnOrder) {
    RecordRig r;
    r.SelectMode(2);
    for (int k = 0; k < 3; ++k) r.m.ButtonManualRecord->click();
    EXPECT_EQ(r.m.DispRecordedValues->text(), "3");
    EXPECT_EQ(DataLines(ReadAll(r.path)), 3);
    EXPECT_EQ(r.sim.Requests(), QStringList{});
}

TEST(Recording, TriggeredRecordsEveryFrameAndSwitchesSendingOff) {
    // Each trigger period runs in its own rig. With "5", more than 20 frames must arrive in 600
    // ms; with "0", only the file and the counter are compared.
    for (const char* period : {"5", "0"}) {
        SCOPED_TRACE(period);
        RecordRig r({"--trigger-period", period});
        r.SelectMode(3);
        r.platform.confirmAnswers = {true};
        QTimer::singleShot(600, &r.program, [&] { r.m.ButtonStopRecord->click(); });
        r.m.ButtonStartTrigRec->click();
        const QStringList requests = r.sim.Requests();
        ASSERT_GE(requests.size(), 2);
        // The first and last requests must start with these two sequences, which differ only in
        // their third byte.
        EXPECT_TRUE(requests.first().startsWith("55 1e 01 00 00 00 aa"));
        EXPECT_TRUE(requests.last().startsWith("55 1e 00 00 00 00 aa"));
        const int frames = r.m.DispFrameCounter->text().toInt();
        // Every counted frame must have its own line in the file.
        EXPECT_EQ(DataLines(ReadAll(r.path)), frames);
        if (QByteArray(period) == "5") {
            EXPECT_GT(frames, 20);
        }
        EXPECT_EQ(r.platform.shown.last().text, "File has been saved!");
    }
}

TEST(Recording, StoppingWhileAFrameIsOnItsWayIsNoFault) {
    // The same split-frame timing is run over TCP and then over serial.
    for (const bool serial : {false, true}) {
        SCOPED_TRACE(serial ? "serial" : "tcp");
        // Every frame comes in two pieces 150 ms apart, three frames on their way at a
        // time: the stop order goes out while one is half in.
        RecordRig r({"--trigger-period", "50", "--frame-fault", "split", "--frame-fault-every",
                     "1", "--fault-delay", "150"});
        if (serial) {
            // Switching to serial needs a new connect, and the requests from it are cleared again.
            r.SelectSerial();
            r.program.comm.TryToConnect();
            r.sim.ClearRequests();
        }
        r.SelectMode(static_cast<int>(RecordMode::Triggered));
        r.platform.confirmAnswers = {true};
        QTimer::singleShot(700, &r.program, [&] { r.m.ButtonStopRecord->click(); });
        r.m.ButtonStartTrigRec->click();
        // A frame cut short by the stop must not be reported as a fault or a timeout, and the link
        // must stay usable.
        EXPECT_FALSE(r.Log().contains("ATTENTION!")) << r.Log().toStdString();
        EXPECT_FALSE(r.Log().contains("TIMEOUT!")) << r.Log().toStdString();
        EXPECT_EQ(r.platform.shown.last().text, "File has been saved!");
        EXPECT_TRUE(r.sim.Requests().last().startsWith("55 1e 00 00 00 00 aa"));
        EXPECT_GT(DataLines(ReadAll(r.path)), 0);
        EXPECT_TRUE(r.program.flags.linkOk);
    }
}

TEST(Recording, NeverStartsOnAFileItCannotWrite) {
    // RecordRig has already created records.dat as a file, so no path beneath it can be created.
    const QString blocked = "/records.dat/inside.dat";  // inside a file: cannot be created
    for (const char* start : {"ButtonStartRecord", "ButtonStartTrigRec"}) {
        SCOPED_TRACE(start);
        RecordRig r;
        r.program.paths.recordFile = r.sim.Dir() + blocked;
        r.SelectMode(0);
        r.platform.confirmAnswers = {true};
        // Each start button is looked up by object name, so both start paths are tested with the
        // same checks.
        r.program.window.findChild<QPushButton*>(start)->click();
        // The write is tested before any order goes out: no request at all is sent.
        EXPECT_EQ(r.sim.Requests(), QStringList{}) << "nothing is recorded";
        EXPECT_EQ(r.platform.shown.last().title, "ATTENTION!");
        EXPECT_TRUE(r.platform.shown.last().text.contains(r.sim.Dir() + blocked));
        EXPECT_TRUE(r.platform.shown.last().text.endsWith(
            "No filename was selected! \nRecording will not be done! "));
        for (const auto& shown : r.platform.shown) EXPECT_NE(shown.text, "File has been saved!");
    }
}

TEST(Recording, AFileThatCannotBeChosenIsNotSelected) {
    RecordRig r;
    const QString chosen = r.path;
    // A header that cannot be written: the old choice stays, and the failure says why.
    r.platform.fileAnswers << FileChoice{FileChoice::New, r.path + "/inside.dat"};
    r.m.ButtonSelRecFile->click();
    EXPECT_EQ(r.program.paths.recordFile, chosen);
    EXPECT_TRUE(r.platform.shown.last().text.contains(r.path + "/inside.dat"));
    EXPECT_TRUE(r.platform.shown.last().text.endsWith("stays selected."));
}

TEST(Recording, ALineLostOnTheWayIsReportedAtOnceAndAtTheEnd) {
    RecordRig r;
    r.SelectMode(1);
    r.m.EditInterval->setValue(0.25);
    r.platform.confirmAnswers = {true};
    // Set inside the timer at 1300 ms, while the recording still runs; checking it after the run
    // would not prove the loss was shown at once.
    bool shownAtOnce = false;
    // The file turns into a folder while the recording runs.
    QTimer::singleShot(400, &r.program, [&] {
        QFile::remove(r.path);
        QDir(r.sim.Dir()).mkdir("records.dat");
    });
    QTimer::singleShot(1300, &r.program, [&] {
        shownAtOnce = !r.m.DispRecordLoss->isHidden() &&
                      r.Log().contains("ATTENTION! A record was not saved: ");
        r.m.ButtonStopRecord->click();
    });
    r.m.ButtonStartRecord->click();
    EXPECT_TRUE(shownAtOnce);
    // Only the first loss is logged; the rest are counted and reported together at the end.
    EXPECT_EQ(r.Log().count("A record was not saved"), 1) << "later losses are counted";
    // Records lost are the requests sent minus the frames counted. From 400 ms to 1300 ms at 0.25
    // s the interval fails several times, hence at least 2.
    const int lost = r.Count("55 08") - r.m.DispFrameCounter->text().toInt();
    EXPECT_GE(lost, 2);
    EXPECT_TRUE(r.platform.shown.last().text.startsWith(
        QString("%1 records could not be saved!\n").arg(lost)));
}

TEST(Recording, EachModeShowsItsControls) {
    Rig rig;
    Program& p = rig.program;
    Ui::MAINP& m = p.panels.mainUi;
    // The window is shown and the tab selected because isVisible is false for any widget in a
    // hidden window.
    p.window.show();
    m.TabMain1->setCurrentIndex(PAGE_RECORDING);
    QWidget* controls[] = {m.EditInterval,       m.EditRecVal,       m.DispRecordTime,
                           m.DispRecordedValues, m.DispRemaining,    m.DispFrameCounter,
                           m.ButtonStartRecord,  m.ButtonStopRecord, m.ButtonStartTrigRec,
                           m.ButtonManualRecord};
    // Rows follow the mode indices 0 to 3, and columns follow the order of the controls above.
    const std::array<bool, 10> shown[] = {
        {true, true, true, true, true, false, true, true, false, false},     // FIXED COUNT
        {true, false, false, false, false, true, true, true, false, false},  // CONTINUOUS
        {false, false, false, true, false, false, false, false, false, true},  // MANUAL
        {false, false, false, false, false, true, false, true, true, false},   // TRIGGERED
    };
    for (int mode = 0; mode < 4; ++mode) {
        m.EditSelectDataRec->setCurrentIndex(mode);
        emit m.EditSelectDataRec->activated(mode);
        for (int i = 0; i < 10; ++i) {
            EXPECT_EQ(controls[i]->isVisible(), shown[mode][i])
                << "mode " << mode << " " << controls[i]->objectName().toStdString();
            // A control's label, found by the name "Label" plus the control's name, must show and
            // hide with it when present.
            if (auto* label = p.window.findChild<QLabel*>("Label" + controls[i]->objectName())) {
                EXPECT_EQ(label->isVisible(), shown[mode][i]) << label->objectName().toStdString();
            }
        }
    }
}

TEST(Recording, DeclinedStartSendsNothingAndLostManualRecordsAreReported) {
    RecordRig r;
    r.SelectMode(0);
    // The file question is answered no, so the recording never starts.
    r.platform.confirmAnswers = {false};
    r.m.ButtonStartRecord->click();
    EXPECT_EQ(r.Count("55 08"), 0);
    EXPECT_EQ(r.platform.shown.last().text, "Are you sure, that you have selected the right file name?");
    // The interval stays editable, so a declined start leaves the panel as it was.
    EXPECT_FALSE(r.m.EditInterval->isReadOnly());

    r.SelectMode(2);
    // In manual mode an unwritable file is reported at once, with one lost record.
    r.program.paths.recordFile = r.sim.Dir() + "/records.dat/inside.dat";
    r.m.ButtonManualRecord->click();
    EXPECT_EQ(r.platform.shown.last().title, "ATTENTION!");
    EXPECT_TRUE(r.platform.shown.last().text.startsWith("1 records could not be saved!\n"));
}

TEST(Recording, TheCountersAgreeWithTheFileWhateverTheSensorSends) {
    const struct Case {
        const char* name;
        RecordMode mode;
        QStringList sim;
        // A silent sensor loses the link instead of delivering bad frames, so nothing is counted
        // as lost there.
        bool lossExpected;  // an incomplete frame is not recorded but counted as lost
    } cases[] = {
        // The connect takes the sensor's first three answers; the fourth is the first frame.
        {"fixed count, short answers", RecordMode::FixedCount,
         {"--fault", "short", "--fault-every", "4"}, true},
        {"fixed count, header-only answers", RecordMode::FixedCount,
         {"--fault", "empty", "--fault-every", "4"}, true},
        {"fixed count, the sensor falls silent", RecordMode::FixedCount,
         {"--fault", "silent", "--fault-every", "6"}, false},
        {"continuous, short answers", RecordMode::Continuous,
         {"--fault", "short", "--fault-every", "4"}, true},
        {"triggered, short frames", RecordMode::Triggered,
         {"--trigger-period", "20", "--frame-fault", "short", "--frame-fault-every", "3"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordRig r(c.sim);
        // A short answer timeout lets the silent case end well inside the 2 s stop.
        r.program.link.answerTimeout = 0.3;
        r.SelectMode(static_cast<int>(c.mode));
        r.m.EditInterval->setValue(0.25);
        r.m.EditRecVal->setValue(5);
        r.platform.confirmAnswers = {true};
        // The stop ends the modes that do not end on their own.
        QTimer::singleShot(2000, &r.program, [&] { r.m.ButtonStopRecord->click(); });
        const bool fixed = c.mode == RecordMode::FixedCount;
        (c.mode == RecordMode::Triggered ? r.m.ButtonStartTrigRec : r.m.ButtonStartRecord)->click();
        const int lines = DataLines(ReadAll(r.path));
        // Fixed count is checked on DispRecordedValues, the other modes on DispFrameCounter;
        // either must equal the lines in the file.
        EXPECT_EQ((fixed ? r.m.DispRecordedValues : r.m.DispFrameCounter)->text().toInt(), lines);
        EXPECT_GT(lines, 0);
        const QString end = r.platform.shown.last().text;
        if (!c.lossExpected) {
            EXPECT_LT(lines, 5) << "a lost link ends the recording";
            EXPECT_EQ(end, "File has been saved!");
            continue;
        }
        if (fixed) {
            EXPECT_EQ(lines, 5) << "the count is of records written";
        }
        // Triggered losses are read from the number that begins the final message. The other modes
        // take requests sent minus lines written.
        const int lost = c.mode == RecordMode::Triggered ? end.section(' ', 0, 0).toInt()
                                                         : r.Count("55 08") - lines;
        EXPECT_GT(lost, 0);
        // Every third triggered frame was short: a third of all that came is lost.
        if (c.mode == RecordMode::Triggered) {
            // Example: 20 lines and 10 lost make 30 frames, and 30 / 3 = 10, within the allowed 1.
            EXPECT_NEAR(lost, (lines + lost) / 3, 1);
        }
        EXPECT_EQ(end, QString("%1 records could not be saved!\nRecord file: %2").arg(lost).arg(r.path));
        // Only the first incomplete frame is logged at once; later ones appear only in the final
        // count.
        EXPECT_EQ(r.Log().count("incomplete data frame"), 1) << "the first one at once";
    }
}

TEST(Recording, ALostLinkEndsATriggeredRecording) {
    const struct {
        const char* name;
        QStringList sim;
    } cases[] = {
        {"while frames arrive", {"--trigger-period", "20", "--frame-fault", "close",
                                 "--frame-fault-every", "5"}},
        // Closed right behind the answer that switches sending on.
        {"as sending is switched on", {"--fault", "close-after", "--fault-every", "4"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecordRig r(c.sim);
        r.SelectMode(static_cast<int>(RecordMode::Triggered));
        r.platform.confirmAnswers = {true};
        // A recording that did not end would be stopped here, and fail below.
        QTimer::singleShot(3000, &r.program, [&] { r.m.ButtonStopRecord->click(); });
        QElapsedTimer clock;
        clock.start();
        r.m.ButtonStartTrigRec->click();
        EXPECT_LT(clock.elapsed(), 2500);
        // The closed link is logged exactly once. No order is sent on it afterwards, so no timeout
        // appears.
        EXPECT_EQ(r.Log().count(ExpectedText::SERVER_CLOSED), 1);
        EXPECT_FALSE(r.Log().contains("TIMEOUT!")) << "no order on the closed link";
        EXPECT_EQ(DataLines(ReadAll(r.path)), r.m.DispFrameCounter->text().toInt());
        // Connect is enabled again, and goRunning is cleared, after the lost link.
        EXPECT_TRUE(r.m.ButtonTryToConnect->isEnabled());
        EXPECT_FALSE(r.program.flags.goRunning);
    }
}

TEST(Recording, EveryTriggeredStartCountsFromZero) {
    RecordRig r({"--trigger-period", "20"});
    r.SelectMode(static_cast<int>(RecordMode::Triggered));
    QStringList shown;
    // Every change of the frame counter is collected, so the first value of each run can be
    // checked.
    QObject::connect(r.m.DispFrameCounter, &QLineEdit::textChanged,
                     [&](const QString& text) { shown << text; });
    for (int run = 0; run < 2; ++run) {
        shown.clear();
        // Lines from earlier runs are taken off, leaving only the lines added in this run.
        const int linesBefore = DataLines(ReadAll(r.path));
        r.platform.confirmAnswers = {true};
        QTimer::singleShot(500, &r.program, [&] { r.m.ButtonStopRecord->click(); });
        r.m.ButtonStartTrigRec->click();
        ASSERT_GT(shown.size(), 1) << "run " << run;
        // The first run's first change is to "1"; the second run's first change is back to "0", so
        // its count starts fresh.
        EXPECT_EQ(shown.first(), run == 0 ? "1" : "0") << "run " << run;
        EXPECT_EQ(shown.last().toInt(), DataLines(ReadAll(r.path)) - linesBefore);
    }
}

TEST(RecordChart, LinesWithoutMarkersAndBoundedMemory) {
    Rig rig;
    RecordChart& chart = rig.program.graphs.recordChart;
    rig.program.panels.ShowChildPanel(&rig.program.panels.graphp.widget);
    rig.program.window.show();
    QCustomPlot* plot = rig.program.panels.graphp.ui.PanelGraphGraph0;
    // Waits for a redraw, then hands back the plot's first graph.
    const auto drawn = [&] {
        QTest::qWait(100);  // the chart draws at the screen's pace
        return plot->graph(0);
    };
    chart.AppendRecord(0, {1, 2, 3, 4, 5, 6, 7});
    // A single record is drawn as a dot, since one point makes no line. From the second record on,
    // markers are off.
    EXPECT_EQ(drawn()->scatterStyle().shape(), QCPScatterStyle::ssDot) << "a first record shows";
    chart.AppendRecord(1, {2, 3, 4, 5, 6, 7, 8});
    EXPECT_EQ(drawn()->scatterStyle().shape(), QCPScatterStyle::ssNone);
    // A spike deep inside a long recording survives the thinning.
    for (int k = 2; k < 200000; ++k)
        chart.AppendRecord(k, {k == 123457 ? 4000.0 : 100.0, 0, 0, 0, 0, 0, 0});
    drawn();
    // Points counts every record, while LinePoints counts only those drawn, which stay at or below
    // RECORD_CHART_POINTS.
    EXPECT_EQ(chart.Points(), 200000);
    EXPECT_LE(chart.LinePoints(0), RECORD_CHART_POINTS);
    EXPECT_DOUBLE_EQ(plot->yAxis->range().upper, 4010);
    bool spike = false;
    for (auto it = plot->graph(0)->data()->constBegin(); it != plot->graph(0)->data()->constEnd(); ++it)
        spike |= it->value == 4000.0;
    EXPECT_TRUE(spike);
}

// Records that came while the chart was never shown: at its first opening the plot must
// be laid out before the line is drawn, or a few points would count as a dense line.
TEST(RecordChart, RecordsBeforeTheFirstOpeningAreDrawnAsAFewPoints) {
    RecordRig r;
    r.program.window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&r.program.window));
    r.SelectMode(2);
    for (int k = 0; k < 10; ++k) r.m.ButtonManualRecord->click();
    QTest::qWait(100);  // the recording is over: its last showing has passed
    QCustomPlot* plot = r.program.panels.graphp.ui.PanelGraphGraph0;
    // The chart panel is still closed; the button on datap is its first opening.
    ASSERT_FALSE(plot->isVisible());
    r.program.panels.datap.ui.ButtonShowGraph->click();
    ASSERT_TRUE(plot->isVisible());
    QTest::qWait(100);  // the chart draws at the screen's pace
    // All ten manual records are drawn, with the pen width and antialiasing the test expects for
    // so few points.
    EXPECT_EQ(plot->graph(0)->dataCount(), 10);
    EXPECT_DOUBLE_EQ(plot->graph(0)->pen().widthF(), 1.5);
    EXPECT_TRUE(plot->graph(0)->antialiased());
}

TEST(Recording, TheIntervalSpacesTheLinesOnTheClock) {
    // Each line here carries the PC's time, so the spacing of the stamps can be measured.
    ClockedRecordRig r;
    SelectRecordMode(r.m, static_cast<int>(RecordMode::FixedCount));
    r.m.EditInterval->setValue(1.0);
    r.m.EditRecVal->setValue(3);
    r.platform.confirmAnswers = {true};
    QElapsedTimer clock;
    clock.start();
    r.m.ButtonStartRecord->click();
    // Two intervals: the third record ends the run without a wait after it.
    EXPECT_GE(clock.elapsed(), 2000);
    EXPECT_LE(clock.elapsed(), 3000);
    const QList<QList<QByteArray>> lines = DataFields(ReadAll(r.path));
    ASSERT_EQ(lines.size(), 3);
    // Whole seconds: one interval reads as 1 s, or 2 s when it spans a second boundary.
    for (int k = 1; k < 3; ++k) {
        const qint64 step = Stamp(lines[k]) - Stamp(lines[k - 1]);
        EXPECT_TRUE(step == 1 || step == 2) << "line " << k << ": " << step << " s";
    }
    const qint64 span = Stamp(lines[2]) - Stamp(lines[0]);
    // Two intervals read as 2 s, or 3 s when both cross a second boundary.
    EXPECT_TRUE(span == 2 || span == 3) << span << " s";
}

// A wake-up comes a little after its time; the next line still keeps to the interval
// from the first line, so a long CONTINUOUS recording has every line it should.
TEST(Recording, ContinuousLinesKeepToTheIntervalWithoutDrift) {
    ClockedRecordRig r;
    SelectRecordMode(r.m, static_cast<int>(RecordMode::Continuous));
    r.m.EditInterval->setValue(0.25);
    r.platform.confirmAnswers = {true};
    // Moments from the setup are dropped, so t[0] is the first time taken after the start.
    r.platform.moments.clear();
    // PreciseTimer keeps the 5.1 s stop close to its time, giving about 20 lines at 0.25 s.
    QTimer::singleShot(5100, Qt::PreciseTimer, &r.program,
                       [&] { r.m.ButtonStopRecord->click(); });
    r.m.ButtonStartRecord->click();
    const std::vector<double>& t = r.platform.moments;
    ASSERT_GE(t.size(), 20u);
    // How late a few lines are against the interval's grid from the first line, as the
    // median (one late wake-up may stand out).
    const auto lateMs = [&](size_t from) {
        std::vector<double> late;
        // Each line's lateness is its time after the first line, minus k × 0.25 s, in
        // milliseconds.
        for (size_t k = from; k < from + 5; ++k)
            late.push_back(1000 * (t[k] - t[0] - 0.25 * static_cast<double>(k)));
        std::sort(late.begin(), late.end());
        return late[2];
    };
    EXPECT_LT(lateMs(t.size() - 5) - lateMs(1), 3.0) << "ms more, after " << t.size() << " lines";
}

TEST(Recording, ThreeDimensionalModesKeepTheColumnsAndNameTheChartsSignals) {
    const struct {
        int calculationMode;
        QStringList names;
    } cases[] = {{CALC_XYINT_3D, {"X", "Y", "INT"}}, {CALC_SIM_3D, {"s", "i", "M"}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.calculationMode);
        RecordRig r;
        // Committed and sent as the operator does it, so the sensor measures in the mode.
        r.m.EditCalcmode->setCurrentIndex(c.calculationMode);
        emit r.m.EditCalcmode->activated(c.calculationMode);
        r.m.ButtonSend->click();
        r.program.panels.datap.ui.ButtonShowGraph->click();
        r.program.window.show();
        r.SelectMode(static_cast<int>(RecordMode::FixedCount));
        r.m.EditInterval->setValue(0.25);
        r.m.EditRecVal->setValue(2);
        r.platform.confirmAnswers = {true};
        r.m.ButtonStartRecord->click();

        const QByteArray file = ReadAll(r.path);
        // The column line stays the same in every calculation mode.
        EXPECT_TRUE(file.contains("\r\n\r\n" + COLUMNS)) << "the columns do not follow the mode";
        const QList<QList<QByteArray>> lines = DataFields(file);
        ASSERT_EQ(lines.size(), 2);
        // Only the chart's labels and signal names follow the mode.
        Ui::GRAPHP& g = r.program.panels.graphp.ui;
        EXPECT_EQ((QStringList{g.LabelGp3->text(), g.LabelGp4->text(), g.LabelGp5->text()}),
                  c.names);
        QLineEdit* displays[] = {g.DispGp3, g.DispGp4, g.DispGp5};
        for (int k = 0; k < 3; ++k) {
            const int signal = 3 + k;
            // The fields run DATE, TIME, RED, GREEN, BLUE, so index 5 + k is X s, Y i or INT M.
            const QByteArray written = lines.last()[5 + k];  // X s, Y i, INT M
            EXPECT_EQ(g.EditSignal->itemText(signal), c.names[k]);
            EXPECT_EQ(displays[k]->text(), written) << c.names[k].toStdString();
            // Picked on GRAPHP, the signal's line ends at the value in the file.
            g.EditSignal->setCurrentIndex(signal);
            emit g.EditSignal->activated(signal);
            const QCPGraph* line =
                r.program.panels.graphp.widget
                    .findChild<QCustomPlot*>(QString("PanelGraphGraph%1").arg(signal))
                    ->graph(0);
            ASSERT_EQ(line->dataCount(), 2) << c.names[k].toStdString();
            EXPECT_EQ(line->data()->at(1)->value, written.toDouble()) << c.names[k].toStdString();
        }
    }
}
