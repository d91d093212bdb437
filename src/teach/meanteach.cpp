/*
 * Runs TEACHP1, where measurement frames taken from the acquisition loop are captured into a
 * values grid, averaged, and written as one teach row into the main panel's GridCtt. The
 * captured-row count lives only as the text of DispTP1Counter. Capture, Undo, RESET and hand edits
 * in the grid all end in UpdateTeachMeans, which recomputes means_ and then the scatter displays.
 * Teach later reads both of these back. Open shows the panel and runs the GO loop under a Transfer
 * operation, unless GO is already running and feeding frames.
 */
#include "teach/meanteach.h"

#include <QHeaderView>
#include <QScopedValueRollback>

#include "core/operation.h"
#include "core/flags.h"
#include "live/goloop.h"
#include "live/graphs.h"
#include "params/paramcontrols.h"
#include "ui/grid.h"
#include "ui/platform.h"

namespace {

// When the evaluation mode is MIN_DIST, Teach writes this tolerance in place of the chosen colour
// tolerance.
constexpr int MIN_DIST_TOLERANCE = 40;

void SetDisplay(QLineEdit* display, int value) { display->setText(QString::number(value)); }

// Ring items and labels of TEACHP1 for one calculation mode.
struct PanelTexts {
    QStringList coordinates;                        // headers of columns 4 to 6
    QString colourValue, colourDistance;            // "VALUE CTO", "d (X/Y)"
    QString intensityValue, intensityDistance;      // "VALUE ITO", "d INT"
    QString colourChoice, intensityChoice;          // "TEACH CTO WITH", "TEACH ITO WITH"
};

// Indexed by the calculation mode, clamped to 0..3 in SetUpTeachPanels. The empty intensity texts
// of the last two entries are applied only when Is3D(mode) is false.
const PanelTexts PANEL_TEXTS[] = {
    {{"X", "Y", "INT"}, "VALUE CTO", "d (X/Y)", "VALUE ITO", "d INT", "TEACH CTO WITH",
     "TEACH ITO WITH"},
    {{"s", "i", "M"}, "VALUE siTO", "d (s/i)", "VALUE MTO", "d M", "TEACH siTO WITH",
     "TEACH MTO WITH"},
    {{"X", "Y", "INT"}, "VALUE TOL", "d (X/Y/INT)", "", "", "TEACH TOL WITH", ""},
    {{"s", "i", "M"}, "VALUE TOL", "d (s/i/INT)", "", "", "TEACH TOL WITH", ""},
};

// The item order matches ChosenTolerance's choices: 0 is the value, 1 the distance, 2 their sum
// (e.g. "d INT+VALUE ITO").
void SetRingTexts(QComboBox* ring, const QString& value, const QString& distance) {
    ring->setItemText(0, value);
    ring->setItemText(1, distance);
    ring->setItemText(2, distance + "+" + value);
}

}  // namespace

MeanValueTeach::MeanValueTeach(Panels& panels, ProgramFlags& flags, const ParameterSet& record,
                               ParameterControls& controls, LiveGraphs& graphs,
                               AcquisitionLoop& acquisition, OperationToken& operations,
                               Platform& platform)
    : panels_(panels),
      ui_(panels.teachp1.ui),
      main_(panels.mainUi),
      flags_(flags),
      record_(record),
      controls_(controls),
      graphs_(graphs),
      acquisition_(acquisition),
      operations_(operations),
      platform_(platform) {
    // Every cell starts at word 0, so CellWord reads zeros from rows not captured yet.
    for (QTableWidget* grid : {ui_.GridTP1Values, ui_.GridTP1Mean}) {
        grid->setItemDelegate(new WordDelegate(grid));
        grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
        for (int r = 0; r < grid->rowCount(); ++r)
            for (int c = 0; c < grid->columnCount(); ++c) SetCellWord(grid, r, c, 0);
    }
    // Only the values grid stays editable. A committed edit there recomputes the means through the
    // connection below.
    ui_.GridTP1Mean->setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(main_.ButtonTeachMeanVal, &QPushButton::clicked, this, &MeanValueTeach::Open);
    connect(ui_.ButtonCloseTeachPanel, &QPushButton::clicked, this, &MeanValueTeach::Close);
    connect(ui_.ButtonTP1Capture, &QPushButton::clicked, this, &MeanValueTeach::Capture);
    connect(ui_.ButtonTP1Undo, &QPushButton::clicked, this, &MeanValueTeach::Undo);
    connect(ui_.ButtonTP1ResetTable, &QPushButton::clicked, this, &MeanValueTeach::ResetCaptures);
    connect(ui_.ButtonTP1Teach, &QPushButton::clicked, this, &MeanValueTeach::Teach);
    connect(ui_.GridTP1Values->itemDelegate(), &QAbstractItemDelegate::commitData, this,
            &MeanValueTeach::UpdateTeachMeans);
}

// The display's text is the only store of the count. CapturedFrames clamps it before use.
int MeanValueTeach::Counter() const { return ui_.DispTP1Counter->text().toInt(); }

void MeanValueTeach::SetCounter(int count) { SetDisplay(ui_.DispTP1Counter, count); }

void MeanValueTeach::Open() {
    // A running GO keeps feeding the frames; any other operation leaves no room for a loop.
    const bool goRuns = operations_.Busy() && operations_.Mode() == DimMode::Go;
    if (operations_.Busy() && !goRuns) return;
    panels_.ShowChildPanel(&panels_.teachp1.widget);
    SetUpTeachPanels();
    // With GO running the panel simply joins that loop. Otherwise the tolerances are drawn first
    // and the loop runs while the operation is held.
    if (goRuns) return;
    const RunningOperation operation(operations_, DimMode::Transfer);
    if (!operation) return;
    graphs_.DrawTeachTolerances();
    acquisition_.RunGoLoop();
}

// Clears the shared GO flag before returning to DATAP.
void MeanValueTeach::Close() {
    flags_.goRunning = false;
    panels_.ShowChildPanel(&panels_.datap.widget);
}

void MeanValueTeach::Capture() {
    // The counter stops at CAPTURE_ROWS. Once it is full, min gives CAPTURE_ROWS - 1, plus 1 gives
    // CAPTURE_ROWS again, so each further capture overwrites the last row. From 0 the count
    // becomes 1 and row 0 is filled.
    const int c = std::min(Counter(), CAPTURE_ROWS - 1) + 1;
    SetCounter(c);
    QTableWidget* grid = ui_.GridTP1Values;
    grid->setCurrentCell(c - 1, 0);
    const MeasurementFrame& f = acquisition_.frame;
    // Same column order as the grids: red, green, blue, then x, y, intensity.
    const uint16_t values[6] = {f.red, f.green, f.blue, f.x, f.y, f.intensity};
    for (int col = 0; col < 6; ++col) SetCellWord(grid, c - 1, col, values[col]);
    UpdateTeachMeans();
}

void MeanValueTeach::Undo() {
    // Clears the row just dropped from the count. For example, counter 9 becomes 8, row 8 is
    // zeroed, and row 2 is selected. At counter 0 it zeroes row 0 again.
    const int c = std::max(Counter() - 1, 0);
    SetCounter(c);
    ui_.GridTP1Values->setCurrentCell(c >= 6 ? c - 6 : 0, 0);
    for (int col = 0; col < 6; ++col) SetCellWord(ui_.GridTP1Values, c, col, 0);
    UpdateTeachMeans();
}

void MeanValueTeach::ResetCaptures() {
    // Events are served while RESET asks (a press queued behind it included): a second
    // press must not ask again on top of the first question.
    if (resetting_) return;
    const QScopedValueRollback busy(resetting_, true);
    QPushButton* button = ui_.ButtonTP1ResetTable;
    // The red colour is painted before the modal question, and the grey is restored whether or not
    // the reset is confirmed.
    button->setStyleSheet("background-color: #FF0000;");
    QCoreApplication::processEvents();
    if (platform_.Confirm("ATTENTION!", "Do you really want to reset the table?")) {
        SetCounter(0);
        for (int r = 0; r < CAPTURE_ROWS; ++r)
            for (int col = 0; col < 6; ++col) SetCellWord(ui_.GridTP1Values, r, col, 0);
        ui_.GridTP1Values->setCurrentCell(0, 0);
        UpdateTeachMeans();
    }
    button->setStyleSheet("background-color: #E0E0E0;");
}

std::vector<CapturedFrame> MeanValueTeach::CapturedFrames() const {
    // Only the first Counter() rows count. The clamp keeps a hand-typed or out-of-range counter
    // between 0 and CAPTURE_ROWS rows.
    std::vector<CapturedFrame> frames(static_cast<size_t>(std::clamp(Counter(), 0, CAPTURE_ROWS)));
    for (size_t r = 0; r < frames.size(); ++r)
        for (int col = 0; col < 6; ++col)
            frames[r][col] = CellWord(ui_.GridTP1Values, static_cast<int>(r), col);
    return frames;
}

void MeanValueTeach::UpdateTeachMeans() {
    // means_ must be set before the scatter, which measures deviations from it.
    means_ = MeanOf(CapturedFrames());
    for (int col = 0; col < 6; ++col) SetCellWord(ui_.GridTP1Mean, 0, col, means_[col]);
    UpdateTeachScatter();
}

void MeanValueTeach::UpdateTeachScatter() {
    // The 3D choice comes from the main panel's calculation-mode ring.
    const Scatter s =
        ScatterOf(CapturedFrames(), means_, Is3D(RingCode(main_.EditCalcmode)));
    SetDisplay(ui_.DispTP1MaxDeltaXY, s.colour);
    SetDisplay(ui_.DispTP1MaxDeltaInt, s.intensity);
}

// Choice 2 wraps to 16 bits, e.g. 65000 + 1000 gives 464. Any other index, such as -1 with nothing
// chosen, rewrites the tolerance already in GridCtt at the EditNo row and this column, unchanged.
int MeanValueTeach::ChosenTolerance(int choice, int value, int distance, int column) const {
    switch (choice) {
        case 0:
            return value;
        case 1:
            return distance;
        case 2:
            return static_cast<uint16_t>(value + distance);
        default:
            return CellWord(main_.GridCtt, std::clamp(main_.EditNo->value(), 0, TEACH_ROWS - 1),
                            column);
    }
}

// Row layout: in 3D, X, Y, INT and one tolerance in columns 0 to 3. Otherwise X, Y, colour
// tolerance, INT and intensity tolerance in columns 0 to 4. The column passed to ChosenTolerance
// is where that tolerance sits.
void MeanValueTeach::Teach() {
    const int calculation = RingCode(main_.EditCalcmode);
    const bool threeD = Is3D(calculation);
    const bool minDist = RingCode(main_.EditEvalmode) == MIN_DIST;
    const int n = std::clamp(main_.EditNo->value(), 0, TEACH_ROWS - 1);
    const CapturedFrame& m = means_;
    const int ct = ChosenTolerance(ui_.EditTP1TeachCtoWith->currentIndex(),
                                   ui_.EditTP1ValueCto->value(),
                                   ui_.DispTP1MaxDeltaXY->text().toInt(), threeD ? 3 : 2);
    const int it = ChosenTolerance(ui_.EditTP1TeachItoWith->currentIndex(),
                                   ui_.EditTP1ValueIto->value(),
                                   ui_.DispTP1MaxDeltaInt->text().toInt(), threeD ? 3 : 4);
    QTableWidget* grid = main_.GridCtt;
    const auto put = [&](int column, int value) {
        SetCellWord(grid, n, column, static_cast<uint16_t>(value));
    };
    put(0, m[CAPTURED_X]);
    put(1, m[CAPTURED_Y]);
    // Under MIN_DIST the colour choice is ignored. SetUpTeachPanels dims its controls to match.
    const int tolerance = minDist ? MIN_DIST_TOLERANCE : ct;
    if (threeD) {
        put(2, m[CAPTURED_INTENSITY]);
        put(3, tolerance);
    } else {
        put(2, tolerance);
        put(3, m[CAPTURED_INTENSITY]);
        put(4, it);
    }
    // INC advances to the next teach row but stays on the last one.
    if (main_.RadioInc->isChecked() && n < TEACH_ROWS - 1) main_.EditNo->setValue(n + 1);
    // The edited grid reaches the parameter set before the tolerances are redrawn from it.
    controls_.ControlsToParameterSet();
    graphs_.DrawTeachTolerances();
}

void MeanValueTeach::SetUpTeachPanels() {
    const int evaluation = RingCode(main_.EditEvalmode);
    // THD_RGB hides the row selector and reports teaching unavailable; nothing else is set up.
    const bool threshold = evaluation == THD_RGB;
    emit TeachAvailabilityChanged(!threshold);
    main_.EditNo->setVisible(!threshold);
    main_.LabelEditNo->setVisible(!threshold);
    main_.RadioInc->setVisible(!threshold);
    if (threshold) return;
    const bool minDist = evaluation == MIN_DIST;
    ui_.EditTP1TeachCtoWith->setEnabled(!minDist);
    ui_.EditTP1ValueCto->setEnabled(!minDist);
    // The clamp keeps the index within PANEL_TEXTS's four entries.
    const int mode = std::clamp<int>(record_.scalars.calculationMode, 0, 3);
    emit TeachPanelsSetUp(mode);
    const PanelTexts& t = PANEL_TEXTS[mode];
    for (QTableWidget* grid : {ui_.GridTP1Values, ui_.GridTP1Mean})
        for (int k = 0; k < 3; ++k) {
            // A grid without a header item in that column gets one before it is labelled.
            if (!grid->horizontalHeaderItem(3 + k))
                grid->setHorizontalHeaderItem(3 + k, new QTableWidgetItem);
            grid->horizontalHeaderItem(3 + k)->setText(t.coordinates[k]);
        }
    SetRingTexts(ui_.EditTP1TeachCtoWith, t.colourValue, t.colourDistance);
    ui_.LabelTP1TeachCtoWith->setText(t.colourChoice);
    ui_.LabelTP1ValueCto->setText(t.colourValue);
    ui_.LabelTP1MaxDeltaXY->setText(t.colourDistance);
    // In 3D only the colour tolerance is taught, so every intensity control is hidden and its
    // texts are left as they were.
    const bool intensityShown = !Is3D(mode);
    for (QWidget* w : {static_cast<QWidget*>(ui_.DispTP1MaxDeltaInt),
                       static_cast<QWidget*>(ui_.LabelTP1MaxDeltaInt),
                       static_cast<QWidget*>(ui_.EditTP1TeachItoWith),
                       static_cast<QWidget*>(ui_.LabelTP1TeachItoWith),
                       static_cast<QWidget*>(ui_.EditTP1ValueIto),
                       static_cast<QWidget*>(ui_.LabelTP1ValueIto)})
        w->setVisible(intensityShown);
    if (!intensityShown) return;
    SetRingTexts(ui_.EditTP1TeachItoWith, t.intensityValue, t.intensityDistance);
    ui_.LabelTP1TeachItoWith->setText(t.intensityChoice);
    ui_.LabelTP1ValueIto->setText(t.intensityValue);
    ui_.LabelTP1MaxDeltaInt->setText(t.intensityDistance);
}
