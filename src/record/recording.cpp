/*
 * Drives the recording page: it chooses and prepares the record file, shows the controls of the
 * four record modes, and runs the timed, manual and triggered recording loops that append one line
 * per measurement frame. The loops run inside the button handlers and end when
 * ProgramFlags::goRunning turns false, which the stop button, a mode change or a reached count
 * sets. Each received frame passes RecordFrame: length check, decoding, chart, live displays, then
 * the file line. Failed lines are counted through StartLossCount and NoteLoss and reported by
 * ReportEnd or ReportLost. The record file path is a shared reference, so the choice outlives this
 * page.
 */
#include "record/recording.h"

#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QLabel>

#include "core/operation.h"
#include "core/flags.h"
#include "core/wait.h"
#include "link/link.h"
#include "live/goloop.h"
#include "live/graphs.h"
#include "live/livedisplays.h"
#include "files/recordfile.h"
#include "ui/platform.h"

namespace {

const QString CLOSE_OTHERS =
    " Make sure, that the file is not opened by any other program. \n Otherwise it can not be "
    "saved.";
const QString RIGHT_FILE = "Are you sure, that you have selected the right file name?";
const QString NO_FILE = "No filename was selected! \nRecording will not be done! ";
const QString KEPT = "The record file selected before stays selected.";
const char* const RED_BUTTON = "background-color: #FF0000;";
const char* const GREY_BUTTON = "background-color: #E0E0E0;";

// A control and its label ("Label" and the control's name) go together.
void ShowControl(QWidget* control, bool shown) {
    control->setVisible(shown);
    // The label is looked up in the control's window by the name "Label" plus the control's name.
    // A control without such a label is only shown or hidden itself.
    if (auto* label = control->window()->findChild<QLabel*>("Label" + control->objectName()))
        label->setVisible(shown);
}

}  // namespace

Recording::Recording(Panels& panels, SensorLink& link, ProgramFlags& flags,
                     OperationToken& operations, AcquisitionLoop& acquisition,
                     LiveDisplays& displays, LiveGraphs& graphs, Platform& platform,
                     QString& recordFilePath)
    : panels_(panels),
      ui_(panels.mainUi),
      link_(link),
      flags_(flags),
      operations_(operations),
      acquisition_(acquisition),
      displays_(displays),
      graphs_(graphs),
      platform_(platform),
      recordFilePath_(recordFilePath) {
    connect(ui_.ButtonSelRecFile, &QPushButton::clicked, this, &Recording::SelectRecordFile);
    connect(ui_.ButtonStartRecord, &QPushButton::clicked, this, &Recording::OnButtonStartRecord);
    connect(ui_.ButtonStopRecord, &QPushButton::clicked, this,
            [this] { flags_.goRunning = false; });
    connect(ui_.ButtonStartTrigRec, &QPushButton::clicked, this,
            &Recording::OnButtonStartTrigRec);
    connect(ui_.ButtonManualRecord, &QPushButton::clicked, this, [this] {
        // Disabled while one record is taken, so a second click cannot start another. Each manual
        // record is its own loss count and is reported at once.
        ui_.ButtonManualRecord->setEnabled(false);
        StartLossCount();
        RecordManually();
        if (lostRecords_ > 0) ReportLost();
        ui_.ButtonManualRecord->setEnabled(true);
    });
    // Bound to activated, so only the operator's choice, not an index set by the program, stops a
    // recording.
    connect(ui_.EditSelectDataRec, &QComboBox::activated, this, &Recording::OnModeChanged);
    // Arrows and the wheel commit at once, typing on Enter; inputs that only show the
    // values of a running recording commit nothing.
    const auto committed = [this](QAbstractSpinBox* input) {
        // While a recording runs the inputs are read-only, so a value set by UpdateRecordTime does
        // not start it again. Outside a recording, the minimum clamp in UpdateRecordTime triggers
        // one more pass, which then finds the value in range.
        if (!input->isReadOnly()) UpdateRecordTime();
    };
    ui_.EditInterval->setKeyboardTracking(false);
    ui_.EditRecVal->setKeyboardTracking(false);
    connect(ui_.EditInterval, &QDoubleSpinBox::valueChanged, this,
            [=, this] { committed(ui_.EditInterval); });
    connect(ui_.EditRecVal, &QSpinBox::valueChanged, this,
            [=, this] { committed(ui_.EditRecVal); });
    ui_.EditRecVal->setMinimum(1);  // 0 values would only end after 65536 records
    ShowRecordControls();
    // Shown only once a record is lost.
    ui_.DispRecordLoss->setVisible(false);
}

RecordMode Recording::Mode() const {
    // An index outside 0 to 3 is clamped, so -1 on an empty ring reads as FixedCount.
    return static_cast<RecordMode>(std::clamp(ui_.EditSelectDataRec->currentIndex(), 0, 3));
}

void Recording::ShowCount(QLineEdit* display, double value) {
    // Rounded to no decimals, so the double frame counter shows as a whole number and 2.6 would
    // show as 3.
    display->setText(QString::number(value, 'f', 0));
}

void Recording::PageShown() {
    ShowRecordControls();
    // The record time is recomputed only in FixedCount, the one mode that shows it.
    if (Mode() == RecordMode::FixedCount) UpdateRecordTime();
}

void Recording::ShowRecordControls() {
    const RecordMode mode = Mode();
    const bool fixed = mode == RecordMode::FixedCount;
    // FixedCount shows the interval, count, record time, recorded and remaining values. Continuous
    // shows the interval and the frame counter, Manual the recorded values and its button, and
    // Triggered the frame counter and its start button. Every mode but Manual has the stop button.
    const bool timed = fixed || mode == RecordMode::Continuous;
    const bool counted = mode == RecordMode::Continuous || mode == RecordMode::Triggered;
    ShowControl(ui_.EditInterval, timed);
    ShowControl(ui_.EditRecVal, fixed);
    ShowControl(ui_.DispRecordTime, fixed);
    // This label's name is not "Label" plus DispRecordTime, so ShowControl would not find it.
    ui_.LabelRecordTime->setVisible(fixed);
    ShowControl(ui_.DispRecordedValues, fixed || mode == RecordMode::Manual);
    ShowControl(ui_.DispRemaining, fixed);
    ShowControl(ui_.DispFrameCounter, counted);
    ShowControl(ui_.ButtonStartRecord, timed);
    ShowControl(ui_.ButtonStopRecord, mode != RecordMode::Manual);
    ShowControl(ui_.ButtonStartTrigRec, mode == RecordMode::Triggered);
    ShowControl(ui_.ButtonManualRecord, mode == RecordMode::Manual);
}

void Recording::UpdateRecordTime() {
    // A fresh plan starts the displays at 0 recorded, with all values remaining.
    ShowCount(ui_.DispRecordedValues, 0);
    ShowCount(ui_.DispRemaining, ui_.EditRecVal->value());
    // An interval under MIN_RECORD_INTERVAL is raised to it before the time is computed, so the
    // shown time matches the interval the loop will use.
    if (ui_.EditInterval->value() < MIN_RECORD_INTERVAL)
        ui_.EditInterval->setValue(MIN_RECORD_INTERVAL);
    const RecordTime t = RecordTimeOf(ui_.EditInterval->value(), ui_.EditRecVal->value());
    ui_.DispRecordTimeDays->setText(QString::number(t.days));
    ui_.DispRecordTimeHours->setText(QString::number(t.hours));
    ui_.DispRecordTimeMinutes->setText(QString::number(t.minutes));
    ui_.DispRecordTimeSeconds->setText(QString::number(t.seconds));
    ui_.DispRecordTime->setAccessibleName("record time " + RecordTimeText(t));
}

void Recording::OnModeChanged() {
    // A mode change ends any running loop at its next check, and the chart starts empty for the
    // new mode.
    flags_.goRunning = false;
    if (Mode() == RecordMode::Manual) {
        recordedCount_ = 0;
        ShowCount(ui_.DispRecordedValues, 0);
    }
    if (Mode() == RecordMode::FixedCount) UpdateRecordTime();
    ClearRecordChart();
    ShowRecordControls();
}

void Recording::SelectRecordFile() {
    const QFileInfo current(recordFilePath_);
    // The dialog opens in the folder of the file chosen before, with RecordFile.dat as the
    // proposed name.
    const QString start = (recordFilePath_.isEmpty() ? QString() : current.dir().path());
    const FileChoice choice = platform_.SelectFile(
        {"FILENAME!", QDir(start).filePath("RecordFile.dat"), "*.dat", true});
    // Cancelling drops the previous choice too, so no recording starts until a file is chosen
    // again.
    if (choice.kind == FileChoice::None) {
        platform_.Message("ATTENTION!", NO_FILE);
        recordFilePath_.clear();
        return;
    }
    if (choice.kind == FileChoice::Existing) {
        // Declining keeps the earlier choice.
        if (!platform_.Confirm("ATTENTION!",
                               "File already exist! \nDo you want to select existing file?"))
            return;
        platform_.Message("ATTENTION!", CLOSE_OTHERS);
        QFile old(choice.path);
        // Kept, the old records would pass for the new ones: the choice fails instead.
        if (!old.remove()) return ReportFileFailure(choice.path, old.errorString(), KEPT);
    }
    QString error;
    // A new file starts with a header naming the sensor shown. If that fails, the path is not
    // taken over.
    if (!AppendToFile(choice.path, RecordHeader(ui_.DispRecSensorId->text()), &error))
        return ReportFileFailure(choice.path, error, KEPT);
    // Only a file that took its header becomes the record file.
    recordFilePath_ = choice.path;
    ui_.DispRecFile->setText(recordFilePath_);
}

void Recording::ReportFileFailure(const QString& path, const QString& reason,
                                  const QString& consequence) {
    platform_.Message("ATTENTION!",
                      QString("The record file can not be written: \n%1\n%2\n").arg(path, reason) +
                          consequence);
}

bool Recording::RecordFileReady() {
    // Without a chosen file no recording starts.
    if (recordFilePath_.isEmpty()) {
        platform_.Message("ATTENTION!", NO_FILE);
        return false;
    }
    // A file removed since it was chosen gets its header again.
    const QByteArray start =
        QFile::exists(recordFilePath_) ? QByteArray() : RecordHeader(ui_.DispRecSensorId->text());
    QString error;
    // When the file still exists nothing is appended, but the call still has to succeed for the
    // recording to start.
    if (AppendToFile(recordFilePath_, start, &error)) return true;
    ReportFileFailure(recordFilePath_, error, NO_FILE);
    return false;
}

bool Recording::AppendRecordLine() {
    QString error;
    // Writes one line from the frame decoded last, stamped with the current time.
    if (AppendToFile(recordFilePath_, RecordLine(acquisition_.frame, platform_.Now()), &error))
        return true;
    NoteLoss("the record file can not be written: " + error);
    return false;
}

void Recording::StartLossCount() {
    lostRecords_ = 0;
    ui_.DispRecordLoss->setVisible(false);
}

void Recording::NoteLoss(const QString& reason) {
    ++lostRecords_;
    // The display counts every loss while the recording goes on.
    ui_.DispRecordLoss->setText(QString("%1 records not saved").arg(lostRecords_));
    ui_.DispRecordLoss->setVisible(true);
    // The first one at once, so a long recording is not found wanting hours later.
    if (lostRecords_ == 1)
        link_.AppendLog("ATTENTION! A record was not saved: " + reason +
                        ". Further losses are counted and reported at the end.\n\n");
}

void Recording::PlotRecordChart() {
    const MeasurementFrame& f = acquisition_.frame;
    // Seven signals in a fixed order: red, green, blue, x, y, intensity and temperature. The
    // displays DispGp0 to DispGp6 follow the same order.
    const std::array<double, RECORD_SIGNALS> values = {
        double(f.red), double(f.green), double(f.blue), double(f.x),
        double(f.y),   double(f.intensity), double(f.temperature)};
    Ui::GRAPHP& g = panels_.graphp.ui;
    QLineEdit* displays[RECORD_SIGNALS] = {g.DispGp0, g.DispGp1, g.DispGp2, g.DispGp3,
                                           g.DispGp4, g.DispGp5, g.DispGp6};
    for (int s = 0; s < RECORD_SIGNALS; ++s) ShowCount(displays[s], values[s]);
    // One growing line per signal: the new point joins the previous one.
    graphs_.recordChart.AppendRecord(chartIndex_, values);
    // chartIndex_ is the x of the next point; ClearRecordChart sets it back to 0.
    ++chartIndex_;
}

void Recording::ClearRecordChart() {
    chartIndex_ = 0;
    graphs_.recordChart.ClearRecordChart();
}

void Recording::RecordManually() {
    // Takes no new frame and records the one decoded last. The frame is charted even when its line
    // cannot be written, and only a written line is counted.
    PlotRecordChart();
    if (!AppendRecordLine()) return;
    ++recordedCount_;
    ShowCount(ui_.DispRecordedValues, recordedCount_);
}

bool Recording::RecordFrame() {
    // A short answer would write the previous frame's words under a fresh time stamp.
    if (link_.answer.length < 2 * MEASUREMENT_WORDS) {
        NoteLoss(QString("the sensor sent an incomplete data frame (%1 bytes)")
                     .arg(link_.answer.length));
        return false;
    }
    // Decoding comes first because the chart, the displays and the file line all read
    // acquisition_.frame.
    acquisition_.DecodeDataFrame();
    PlotRecordChart();
    displays_.UpdateLiveDisplays(acquisition_.frame, acquisition_.EvaluationMode());
    return AppendRecordLine();
}

void Recording::CountRecord(int values) {
    // Any mode but FixedCount only counts frames.
    if (Mode() != RecordMode::FixedCount) {
        ShowCount(ui_.DispFrameCounter, ++frameCounter_);
        return;
    }
    ++recordedCount_;
    ShowCount(ui_.DispRecordedValues, recordedCount_);
    ShowCount(ui_.DispRemaining, values - recordedCount_);
    // With values 10, the tenth written record shows 10 recorded and 0 remaining and clears the
    // running flag, so the loop ends at its next check.
    if (recordedCount_ >= values) flags_.goRunning = false;
}

void Recording::OnButtonStartRecord() {
    // The operation is held until this handler returns, through the whole recording; when it
    // cannot start, the click does nothing.
    const RunningOperation operation(operations_, DimMode::Transfer);
    if (!operation) return;
    // The chart is cleared even when the operator then declines.
    ClearRecordChart();
    if (!platform_.Confirm("ATTENTION!", RIGHT_FILE)) return;
    platform_.Message("ATTENTION!", CLOSE_OTHERS);
    if (!RecordFileReady()) return;
    // Interval and count are read-only while the loop runs, so the operator cannot change them,
    // and the committed handler ignores changes made to them.
    for (QAbstractSpinBox* input : {static_cast<QAbstractSpinBox*>(ui_.EditInterval),
                                    static_cast<QAbstractSpinBox*>(ui_.EditRecVal)})
        input->setReadOnly(true);
    ui_.ButtonStartRecord->setStyleSheet(RED_BUTTON);
    // Blocks here until the running flag is cleared.
    RunRecording();
    ReportEnd();
    for (QAbstractSpinBox* input : {static_cast<QAbstractSpinBox*>(ui_.EditInterval),
                                    static_cast<QAbstractSpinBox*>(ui_.EditRecVal)})
        input->setReadOnly(false);
    ui_.ButtonStartRecord->setStyleSheet(GREY_BUTTON);
}

void Recording::RunRecording() {
    // Set before the loop; the stop button, a mode change or CountRecord clears it.
    flags_.goRunning = true;
    recordedCount_ = 0;
    StartLossCount();
    UpdateRecordTime();
    frameCounter_ = 0;
    ShowCount(ui_.DispFrameCounter, 0);
    // The count is read once per recording.
    const int values = ui_.EditRecVal->value();
    // Only written records count: the displays always agree with the file.
    double start = platform_.Seconds();
    while (flags_.goRunning) {
        // A failed request or an unrecorded frame counts nothing, but the loop still waits out the
        // interval.
        if (link_.Request({.order = ORDER_GET_DATA}) && RecordFrame()) CountRecord(values);
        // Passing the returned start on spaces the cycles by the interval from their starts, not
        // from the end of each frame's work.
        start = WaitForInterval(start);
    }
    // Runs once the loop has ended.
    displays_.Flush();
}

double Recording::WaitForInterval(double start) {
    // The interval is read again each cycle, and the wait ends early once running is cleared.
    return WaitForNextCycle(
        start, ui_.EditInterval->value(), [this] { return platform_.Seconds(); },
        [this] { return !flags_.goRunning; });
}

void Recording::OnButtonStartTrigRec() {
    // Here the file name is confirmed before the operation is taken, the reverse of
    // OnButtonStartRecord.
    if (!platform_.Confirm("ATTENTION!", RIGHT_FILE)) return;
    const RunningOperation operation(operations_, DimMode::Transfer);
    if (!operation) return;
    platform_.Message("ATTENTION!", CLOSE_OTHERS);
    if (!RecordFileReady()) return;
    ui_.ButtonStartTrigRec->setStyleSheet(RED_BUTTON);
    RunTriggeredRecording();
    // The sensor stops sending, whatever ended the loop (not on a lost link).
    link_.StopTriggeredSending();
    ReportEnd();
    ui_.ButtonStartTrigRec->setStyleSheet(GREY_BUTTON);
}

void Recording::RunTriggeredRecording() {
    StartLossCount();
    frameCounter_ = 0;
    ShowCount(ui_.DispFrameCounter, 0);
    // Running before the order goes out: a link lost while it waits clears it for good.
    flags_.goRunning = true;
    // When the order is refused, the recording ends at once with nothing recorded.
    if (!link_.Request({.order = ORDER_TRIGGERED_SEND, .param = 1})) return;
    while (flags_.goRunning) {
        // Receiving also stops waiting once running is cleared.
        const ReceiveResult r = link_.ReceiveFrame([this] { return !flags_.goRunning; });
        // A lost link leaves the loop. Any other result that is not a frame is skipped, and the
        // wait goes on.
        if (r == ReceiveResult::LinkLost) break;
        // The frame counter advances only for frames that were recorded.
        if (r == ReceiveResult::Frame && RecordFrame()) ShowCount(ui_.DispFrameCounter, ++frameCounter_);
    }
    displays_.Flush();
}

void Recording::ReportEnd() {
    if (lostRecords_ == 0)
        platform_.Message("INFO!", "File has been saved!");
    else
        ReportLost();
}

void Recording::ReportLost() {
    // The message names the record file, or says that none was selected.
    const QString where = recordFilePath_.isEmpty() ? QString("No record file was selected.")
                                                    : "Record file: " + recordFilePath_;
    const QString text = QString("%1 records could not be saved!\n").arg(lostRecords_) + where;
    // The loss goes both to the link's log and to a message box.
    link_.AppendLog("ATTENTION! " + text + "\n\n");
    platform_.Message("ATTENTION!", text);
}
