#pragma once
// White-light calibration and offset compensation: the factors and offsets in the
// pages' inputs, their transfers, the factors calculated on the PC from 100 frames of
// a white target or by the sensor itself, and the sensor's offset measurement.

#include <QObject>
#include <array>
#include <optional>

#include "core/calibrationvalues.h"
#include "ui/panels.h"

struct ProgramFlags;
class SensorLink;
class OperationToken;
class AcquisitionLoop;
class LiveDisplays;
class Platform;

using ColourInputs = std::array<QSpinBox*, 3>;  // red, green, blue
using ColourWords = std::array<uint16_t, 3>;    // red, green, blue
// The factor inputs of the calibration page and the offset inputs of the
// offset-compensation page.
ColourInputs FactorInputs(Ui::MAINP& ui);
ColourInputs OffsetInputs(Ui::MAINP& ui);

// Reads the calibration factors and offsets from the sensor into values, and shows the
// factors in the calibration page's inputs and the offsets in the offset-compensation
// page's inputs. False when the transaction failed (already reported).
bool GetCalibration(SensorLink& link, CalibrationValues& values, Ui::MAINP& ui);

namespace CalibrationTexts {
inline const QString DELTA_TOO_HIGH =
    "The maximum delta of the raw data values RED,GREEN and BLUE is to high. \nCalibration is "
    "not possible. \nVerify, that the sensor shines on a WHITE target! \nIncrease MAXIMUM DELTA "
    "OF RAW DATAS! ";
inline const QString OUT_OF_RANGE =
    "One of the calibration factor is out of range. \nCalibration is not possible. \nVerify, "
    "that the senor shines on a WHITE target! \nChoose a proper POWER value. ";
inline const QString PASSED =
    "Calibration successful! \nCalibration factors were sent to the EEPROM of the sensor. \nGO "
    "mode will be activated. ";
inline const QString SEND_POWER =
    "Make sure, that the sensor shines on a WHITE target! \nSelect a proper POWER value that the "
    "RAW DATAS are within the dynamic range.  \nRepeat as long as the intensity for the RAW "
    "DATAS is NOT OK.";
}  // namespace CalibrationTexts

// The averages of a calibration measurement.
struct RawAverages {
    std::array<int, 3> raw{};  // red, green, blue
    int delta = 0;
};

enum class CalibrationCheck { Passed, DeltaTooHigh, FactorOutOfRange };
struct CalibrationResult {
    CalibrationCheck check;
    ColourWords factors{};  // valid when passed
};
// Factor = set value x 1024 / average (an average of 0 counts as 1), each at most 4096;
// the spread is checked first.
CalibrationResult CheckCalibration(const RawAverages& averages, int setValue, int maxDelta);

class CalibrationPage : public QObject {
    Q_OBJECT
  public:
    CalibrationPage(Panels& panels, SensorLink& link, ProgramFlags& flags,
                    CalibrationValues& values, OperationToken& operations,
                    AcquisitionLoop& acquisition, LiveDisplays& displays, Platform& platform);

    // How a calculation ended.
    struct Calculation {
        // A failed frame (already reported), STOP or the close ended the measurement.
        bool interrupted = false;
        // Factors that passed the check, not yet sent; none: the inputs keep theirs.
        std::optional<ColourWords> factors{};
    };

    void SendCalibrationFactors();
    Calculation CalculateCalibrationFactors();
    void RunSelfCalibration();
    void MeasureOffsets();
    void SendOffsets();

  private:
    void OnButtonCalcCF();
    void ReadCalibration();
    // Sends three values with ORDER_SEND_CALIBRATION and reports a plausibility count.
    // True when the sensor took them all.
    bool SendCalibration(uint16_t param, const ColourWords& words);
    // Stores and shows factors the sensor took.
    void AcceptFactors(const ColourWords& factors);
    // The 100-frame measurement; nothing when it did not receive all of them.
    std::optional<RawAverages> MeasureWhite();
    void ShowProgress(int frame);

    Panels& panels_;
    Ui::MAINP& ui_;
    SensorLink& link_;
    ProgramFlags& flags_;
    CalibrationValues& values_;
    OperationToken& operations_;
    AcquisitionLoop& acquisition_;
    LiveDisplays& displays_;
    Platform& platform_;
};
