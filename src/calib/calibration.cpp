/*
 * Runs white-light calibration and offset compensation on the main panel. Each button handler
 * takes the operation token in Transfer mode before any order, so only one of them at a time
 * reaches the sensor. Factors are either calculated here, from 100 averaged data frames checked by
 * CheckCalibration and then sent, or come from the sensor's self-calibration and wait for SEND CF.
 * Offsets are measured by the sensor and read back together with the factors. values_ holds what
 * was last read, accepted or self-calibrated, and the spin boxes show it.
 */
#include "calib/calibration.h"

#include <QCoreApplication>
#include <algorithm>

#include "core/flags.h"
#include "core/operation.h"
#include "link/link.h"
#include "link/sensorops.h"
#include "live/goloop.h"
#include "live/livedisplays.h"
#include "ui/platform.h"

namespace {

constexpr int CALIBRATION_FRAMES = 100;
constexpr int MAX_FACTOR = 4096;
// MeasureOffsets also passes OFFSETS as the param of ORDER_CALC_OFFSET.
constexpr uint16_t FACTORS = 0, OFFSETS = 1;  // params of ORDER_SEND_CALIBRATION
const QString RED_BUTTON = "background-color: #FF0000;";
const QString GREY_BUTTON = "background-color: #E0E0E0;";

void ShowInputs(const ColourInputs& inputs, const ColourWords& values) {
    for (int i = 0; i < 3; ++i) inputs[i]->setValue(values[i]);
}

// The casts keep the low 16 bits, so an input's range must lie within 0 to 65535 for the sent word
// to equal the shown value.
ColourWords InputValues(const ColourInputs& inputs) {
    return {static_cast<uint16_t>(inputs[0]->value()), static_cast<uint16_t>(inputs[1]->value()),
            static_cast<uint16_t>(inputs[2]->value())};
}

}  // namespace

ColourInputs FactorInputs(Ui::MAINP& ui) { return {ui.EditCFR, ui.EditCFG, ui.EditCFB}; }

ColourInputs OffsetInputs(Ui::MAINP& ui) {
    return {ui.EditRedOffset, ui.EditGreenOffset, ui.EditBlueOffset};
}

bool GetCalibration(SensorLink& link, CalibrationValues& values, Ui::MAINP& ui) {
    if (!ReadCalibrationValues(link, values)) return false;
    ShowInputs(FactorInputs(ui), values.factors);
    ShowInputs(OffsetInputs(ui), values.offsets);
    return true;
}

// Example: set value 800 with averages 400, 512 and 1024 gives factors 2048, 1600 and 800. An
// average of 150 would give 5461, above 4096, and fail. The spread is checked first, so a delta
// above maxDelta fails even when every factor would fit.
CalibrationResult CheckCalibration(const RawAverages& averages, int setValue, int maxDelta) {
    if (averages.delta > maxDelta) return {CalibrationCheck::DeltaTooHigh};
    CalibrationResult result{CalibrationCheck::Passed};
    for (int i = 0; i < 3; ++i) {
        // Integer division truncates. std::max also raises a negative average to 1 before the
        // unsigned cast.
        const uint32_t factor = static_cast<uint32_t>(setValue) * 1024u /
                                static_cast<uint32_t>(std::max(averages.raw[i], 1));
        // The first colour out of range ends the check, and the factors computed before it are
        // dropped with the result.
        if (factor > MAX_FACTOR) return {CalibrationCheck::FactorOutOfRange};
        result.factors[i] = static_cast<uint16_t>(factor);
    }
    return result;
}

CalibrationPage::CalibrationPage(Panels& panels, SensorLink& link, ProgramFlags& flags,
                                 CalibrationValues& values, OperationToken& operations,
                                 AcquisitionLoop& acquisition, LiveDisplays& displays,
                                 Platform& platform)
    : panels_(panels),
      ui_(panels.mainUi),
      link_(link),
      flags_(flags),
      values_(values),
      operations_(operations),
      acquisition_(acquisition),
      displays_(displays),
      platform_(platform) {
    // transfer wraps a member action so that the click first takes the token in Transfer mode and
    // does nothing while another operation holds it. The guard gives the token back when the
    // action returns.
    const auto transfer = [this](void (CalibrationPage::*action)()) {
        return [this, action] {
            const RunningOperation operation(operations_, DimMode::Transfer);
            if (!operation) return;
            (this->*action)();
        };
    };
    connect(ui_.ButtonSendCF, &QPushButton::clicked, this,
            transfer(&CalibrationPage::SendCalibrationFactors));
    // GET OFFSET reads the same answer as GET CF: factors and offsets together.
    for (QPushButton* get : {ui_.ButtonGetCF, ui_.ButtonGetOffset})
        connect(get, &QPushButton::clicked, this, transfer(&CalibrationPage::ReadCalibration));
    connect(ui_.ButtonCalcCF, &QPushButton::clicked, this, &CalibrationPage::OnButtonCalcCF);
    // The confirmation comes before the token, so a declined dialog never dims the buttons.
    connect(ui_.ButtonStartSelfCalibration, &QPushButton::clicked, this, [this] {
        if (!platform_.Confirm("SEND POWER", CalibrationTexts::SEND_POWER)) return;
        const RunningOperation operation(operations_, DimMode::Transfer);
        if (!operation) return;
        RunSelfCalibration();
    });
    connect(ui_.ButtonCalcOffset, &QPushButton::clicked, this, [this] {
        if (!platform_.Confirm("CALCULATE OFFSET",
                               "Make sure, that the receiver of the sensor is covered!"))
            return;
        const RunningOperation operation(operations_, DimMode::Transfer);
        if (!operation) return;
        MeasureOffsets();
    });
    connect(ui_.ButtonSendOffset, &QPushButton::clicked, this,
            transfer(&CalibrationPage::SendOffsets));
    connect(ui_.ButtonCloseOffsetCompensation, &QPushButton::clicked, this, [this] {
        // The parameter page first: hiding the current page would make Qt select its
        // neighbour, the scope page, which stops GO.
        ui_.TabMain1->setCurrentIndex(PAGE_PARAMETER);
        ui_.TabMain1->setTabVisible(PAGE_OFFSET_COMPENSATION, false);
    });
}

// The && skips the count when the request failed. True only when the count reported for
// TransferTexts::RAM_COUNT is 0.
bool CalibrationPage::SendCalibration(uint16_t param, const ColourWords& words) {
    return link_.Request({.order = ORDER_SEND_CALIBRATION, .param = param, .words = words}) &&
           ReportSensorCount(link_, TransferTexts::RAM_COUNT) == 0;
}

// The result is dropped: a failure has already been reported, and the inputs keep what they
// showed.
void CalibrationPage::ReadCalibration() { GetCalibration(link_, values_, ui_); }

void CalibrationPage::SendCalibrationFactors() {
    SendCalibration(FACTORS, InputValues(FactorInputs(ui_)));
}

void CalibrationPage::SendOffsets() { SendCalibration(OFFSETS, InputValues(OffsetInputs(ui_))); }

void CalibrationPage::OnButtonCalcCF() {
    if (!platform_.Confirm("SEND POWER", CalibrationTexts::SEND_POWER)) return;
    const RunningOperation operation(operations_, DimMode::Transfer);
    if (!operation) return;
    const Calculation calculation = CalculateCalibrationFactors();
    // After a failed frame every further order would only wait out another time-out,
    // and after STOP or the close the operator wants nothing more.
    if (calculation.interrupted) return;
    // New factors, or after a declined or failed check those shown, go to the sensor and
    // GO follows. New factors count as passed only once the sensor has taken them; a
    // failed send (reported) ends it all with the old factors in place.
    if (!SendCalibration(FACTORS, calculation.factors.value_or(InputValues(FactorInputs(ui_)))))
        return;
    if (calculation.factors) AcceptFactors(*calculation.factors);
    // GO runs inside the token taken in Transfer mode, so the command bar stays dimmed as for a
    // transfer until the loop returns.
    acquisition_.RunGoLoop();
}

void CalibrationPage::AcceptFactors(const ColourWords& factors) {
    values_.factors = factors;
    ShowInputs(FactorInputs(ui_), factors);
    platform_.Message("CALIBRATION PASSED!", CalibrationTexts::PASSED);
}

void CalibrationPage::ShowProgress(int frame) {
    // The button changes colour every five frames, starting red, and counts the frames.
    if (frame % 5 == 0)
        ui_.ButtonCalcCF->setStyleSheet((frame / 5) % 2 == 0 ? RED_BUTTON : GREY_BUTTON);
    ui_.ButtonCalcCF->setText(QString("%1 / %2").arg(frame + 1).arg(CALIBRATION_FRAMES));
}

std::optional<RawAverages> CalibrationPage::MeasureWhite() {
    // The caption is kept so the button gets its own text back after the progress counter.
    const QString caption = ui_.ButtonCalcCF->text();
    // Four sums: red, green, blue and each frame's delta. 100 frames of 16-bit words reach at most
    // 6,553,500, well within 32 bits.
    uint32_t sums[4] = {};
    int received = 0;
    // The measurement's run flag: STOP, leaving for the communication or scope settings
    // page, the close and a link error clear it.
    flags_.goRunning = true;
    while (received < CALIBRATION_FRAMES && flags_.goRunning) {
        ShowProgress(received);
        // The first failed frame ends it: its report is the one the operator needs.
        // A short frame would mix stale words into the averages: it fails the measurement.
        if (!link_.Request({.order = ORDER_GET_DATA, .answerBytes = 2 * MEASUREMENT_WORDS}))
            break;
        // DecodeDataFrame fills acquisition_.frame from the answer just received, and the raw
        // values are shown on every frame.
        acquisition_.DecodeDataFrame();
        const MeasurementFrame& f = acquisition_.frame;
        displays_.UpdateRawValues(f);
        const uint16_t raw[4] = {f.rawRed, f.rawGreen, f.rawBlue, RawDelta(f)};
        for (int k = 0; k < 4; ++k) sums[k] += raw[k];
        ++received;
    }
    flags_.goRunning = false;
    ui_.ButtonCalcCF->setText(caption);
    ui_.ButtonCalcCF->setStyleSheet(GREY_BUTTON);
    displays_.Flush();
    // A STOP or a failed frame before the hundredth returns nothing, so no partial average is ever
    // used.
    if (received < CALIBRATION_FRAMES) return std::nullopt;
    RawAverages a;
    // Truncating averages: a red sum of 12,345 over 100 frames gives 123.
    for (int k = 0; k < 3; ++k) a.raw[k] = static_cast<int>(sums[k] / CALIBRATION_FRAMES);
    a.delta = static_cast<int>(sums[3] / CALIBRATION_FRAMES);
    return a;
}

CalibrationPage::Calculation CalibrationPage::CalculateCalibrationFactors() {
    flags_.goRunning = false;
    if (!platform_.Confirm("CONFIRM CALCULATION!",
                           "Are you sure, that you have selected the right calibration "
                           "parameters? ")) {
        platform_.Message("INFO!",
                          "Please insert the right values and press \n CALCULATE CALIBRATION "
                          "FACTORS again.");
        // A declined confirmation is neither interrupted nor gives factors, so OnButtonCalcCF
        // sends the shown factors and starts GO.
        return {};
    }
    const std::optional<RawAverages> averages = MeasureWhite();
    if (!averages) return {.interrupted = true};
    const CalibrationResult r =
        CheckCalibration(*averages, ui_.EditSetValue->value(), ui_.EditMaxDelta->value());
    if (r.check == CalibrationCheck::Passed) return {.factors = r.factors};
    // A failed check is reported here and gives no factors; the caller then sends the shown
    // factors, as after a declined confirmation.
    platform_.Message("ATTENTION!", r.check == CalibrationCheck::DeltaTooHigh
                                        ? CalibrationTexts::DELTA_TOO_HIGH
                                        : CalibrationTexts::OUT_OF_RANGE);
    return {};
}

void CalibrationPage::RunSelfCalibration() {
    flags_.linkOk = true;  // from here on: no error has happened yet
    constexpr int SELF_CALIBRATION_WORDS = 5;
    // Both the request and linkOk must hold. The five payload words are then three factors, the
    // set value and the maximum delta, in that order.
    if (!link_.Request({.order = ORDER_SELF_CALIBRATION,
                        .answerBytes = 2 * SELF_CALIBRATION_WORDS,
                        .copy = AnswerCopy::PayloadWords}) ||
        !flags_.linkOk)
        return;
    const uint16_t* w = link_.buffers.payloadWords;
    // The factors go into values_ and the inputs without being sent; SEND CF sends them.
    std::copy_n(w, 3, values_.factors.begin());
    ShowInputs(FactorInputs(ui_), values_.factors);
    ui_.EditSetValue->setValue(w[3]);
    ui_.EditMaxDelta->setValue(w[4]);
    platform_.Message("ATTENTION!", "Confirm calibration factors with SEND CF.");
}

void CalibrationPage::MeasureOffsets() {
    // The sensor measures its offsets first. They are then read back with the factors, so the
    // factor inputs are refreshed too.
    if (!link_.Request({.order = ORDER_CALC_OFFSET, .param = OFFSETS})) return;
    if (!GetCalibration(link_, values_, ui_)) return;
    QLineEdit* displays[3] = {ui_.DispRedOffset, ui_.DispGreenOffset, ui_.DispBlueOffset};
    for (int i = 0; i < 3; ++i) displays[i]->setText(QString::number(values_.offsets[i]));
}
