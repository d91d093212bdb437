/*
 * Records data frames while goRunning is set, appends each kept one to the store and to the three
 * cloud views, and widens the axes so no kept point falls off a graph. ShowPoint is reached only
 * through pace_, and Flush forces it at the end of a recording, on each selection and before
 * teaching. A cursor or key selection sets current_ from the store, and TEACH passes the shown
 * numbers to the teach table. A TeachPanelsSetUp signal relabels the panel and drops the axes back
 * to the mode's ranges before widening them again for the stored points.
 */
#include "teach/recordteach.h"

#include "core/operation.h"
#include "core/flags.h"
#include "link/link.h"
#include "live/goloop.h"
#include "live/graphs.h"
#include "params/paramcontrols.h"
#include "teach/meanteach.h"
#include "teach/teachtable.h"
#include "ui/platform.h"

namespace {

// The axes start on the signals' ranges: 12 bits for every coordinate but M, which
// reaches 10000. A point beyond widens its axis to the next power of two.
const Range COORDINATE_RANGE{0, 4096};
const Range M_RANGE{0, 10000};
// Axes never widen past 65536, the span of the 16-bit values.
constexpr int WORD_LIMIT = 65536;
// PageBack and PageOn move the selection this many entries.
constexpr int PAGE_STEP = 100;

// The coordinates each view shows, as indexes into the three names.
struct ViewAxes {
    RecordView view;
    int horizontal, vertical;
};
// Index 0 is x, 1 is y and 2 is intensity. The same indexes pick the ranges in baseRanges_, Ranges
// and SetRanges.
constexpr ViewAxes VIEW_AXES[] = {
    {RecordView::XY, 0, 1}, {RecordView::XInt, 0, 2}, {RecordView::YInt, 1, 2}};

void SetDisplay(NumberDisplay* display, double value) {
    // The cast shows the value as a whole number in 0..65535.
    display->setText(QString::number(static_cast<uint16_t>(value)));
}

// Doubles hi until the value lies below it, capped at WORD_LIMIT, and keeps lo. For 0..4096, a
// value of 5000 gives 8192, 9000 gives 16384 and 4095 leaves 4096. For 0..10000, a value of 50000
// gives 80000, cut to 65536.
Range Widened(Range range, double value) {
    int hi = range.hi;
    while (value >= hi && hi < WORD_LIMIT) hi *= 2;
    return {range.lo, std::min(hi, WORD_LIMIT)};
}

}  // namespace

RecordedValueTeach::RecordedValueTeach(Panels& panels, SensorLink& link, ProgramFlags& flags,
                                       ParameterControls& controls, LiveGraphs& graphs,
                                       AcquisitionLoop& acquisition,
                                       TeachTableEditor& teachTable, MeanValueTeach& meanTeach,
                                       OperationToken& operations, Platform& platform)
    : panels_(panels),
      ui_(panels.teachp2.ui),
      link_(link),
      flags_(flags),
      controls_(controls),
      acquisition_(acquisition),
      teachTable_(teachTable),
      meanTeach_(meanTeach),
      operations_(operations),
      platform_(platform),
      graphs_(graphs),
      views_{{{ui_.GraphXYTP2, store_, RecordView::XY},
              {ui_.GraphXIntTP2, store_, RecordView::XInt},
              {ui_.GraphYIntTP2, store_, RecordView::YInt}}},
      pace_([this] { ShowPoint(); }) {
    connect(panels.mainUi.ButtonTeachRecVal, &QPushButton::clicked, this,
            &RecordedValueTeach::Open);
    connect(ui_.ButtonCloseTeachPanel2, &QPushButton::clicked, this, &RecordedValueTeach::Close);
    connect(ui_.ButtonTP2Start, &QPushButton::clicked, this, &RecordedValueTeach::Start);
    connect(ui_.ButtonTP2Reset, &QPushButton::clicked, this, &RecordedValueTeach::Reset);
    connect(ui_.ButtonTP2Teach, &QPushButton::clicked, this, &RecordedValueTeach::Teach);
    for (CloudView& view : views_) {
        connect(&view, &CloudView::CursorMoved, this,
                [this, &view](ViewCoordinates at) { SelectCursor(view.View(), at); });
        connect(&view, &CloudView::StepRequested, this, &RecordedValueTeach::StepSelection);
    }
    connect(&meanTeach, &MeanValueTeach::TeachPanelsSetUp, this, &RecordedValueTeach::SetUpPanel);
    // Labels and axes start for X Y INT 2D until a TeachPanelsSetUp signal brings the actual mode.
    SetUpPanel(CALC_XYINT_2D);
}

void RecordedValueTeach::Open() {
    panels_.ShowChildPanel(&panels_.teachp2.widget);
    // The TeachPanelsSetUp signal of the mean-value teach is connected to SetUpPanel, so opening
    // relabels this panel too.
    meanTeach_.SetUpTeachPanels();
}

void RecordedValueTeach::Close() {
    // Clearing goRunning ends the RecordForTeach loop, which is how STOP and closing end a
    // recording.
    flags_.goRunning = false;
    panels_.ShowChildPanel(&panels_.datap.widget);
}

void RecordedValueTeach::Start() {
    // When the token cannot be taken, the operation tests false and START does nothing. Otherwise
    // it stays held for the whole recording, since RecordForTeach runs inside this scope.
    const RunningOperation operation(operations_, DimMode::Transfer);
    if (!operation) return;
    // The controls go into the parameter set before the teach tolerances are drawn.
    controls_.ControlsToParameterSet();
    graphs_.DrawTeachTolerances();
    RecordForTeach();
}

void RecordedValueTeach::RecordForTeach() {
    flags_.goRunning = true;
    // Runs until goRunning is cleared by Close, by a link error or by PlotTeachRecord on a full
    // store.
    while (flags_.goRunning) {
        // A failed transaction has been reported; a link error has cleared goRunning.
        if (!link_.Request({.order = ORDER_GET_DATA})) continue;
        acquisition_.DecodeDataFrame();
        PlotTeachRecord(acquisition_.frame);
    }
    pace_.Flush();  // the last point stays on screen
}

void RecordedValueTeach::PlotTeachRecord(const MeasurementFrame& frame) {
    current_ = {static_cast<double>(frame.x), static_cast<double>(frame.y),
                static_cast<double>(frame.intensity)};
    // The axes widen even for a point a full store will not keep.
    KeepInView(current_);
    // A full store keeps no more points, and the views show only what it keeps.
    if (store_.Add(current_))
        for (CloudView& view : views_) view.AddDot(current_);
    // The selection follows the newest kept entry. Once the store is full it stays on the last
    // one.
    selected_ = store_.Count() - 1;
    if (store_.Full()) flags_.goRunning = false;
    // ShowPoint runs when pace_ lets it, so the displays need not redraw for every frame.
    pace_.Request();
}

void RecordedValueTeach::ShowPoint() {
    SetDisplay(ui_.DispTP2X, current_.x);
    SetDisplay(ui_.DispTP2Y, current_.y);
    SetDisplay(ui_.DispTP2Int, current_.intensity);
    ui_.DispTP2Counter->setText(QString::number(store_.Count()));
    // Without a recorded point (after RESET) there is nothing for the cursors to mark.
    const bool points = store_.Count() > 0;
    for (CloudView& view : views_) {
        if (points) view.SetCursor(current_);
        view.Show();
    }
}

void RecordedValueTeach::SelectCursor(RecordView view, ViewCoordinates at) {
    // Without recorded points there is nothing to select (and entry 0 holds nothing).
    if (store_.Count() == 0) return;
    // FindEntry gives 0 when no entry lies exactly at the cursor, so a miss selects the first
    // recorded point.
    Select(store_.FindEntry(view, at));
}

void RecordedValueTeach::StepSelection(CloudStep step) {
    const int last = store_.Count() - 1;
    if (last < 0) return;
    // A selection beyond the store is clamped to the last entry before stepping.
    const int from = std::min(selected_, last);
    switch (step) {
        case CloudStep::Previous:
            // Every step is clamped to 0..last. With 250 entries (last 249) and entry 200
            // selected, PageOn selects 249 and PageBack selects 100.
            return Select(std::max(from - 1, 0));
        case CloudStep::Next:
            return Select(std::min(from + 1, last));
        case CloudStep::PageBack:
            return Select(std::max(from - PAGE_STEP, 0));
        case CloudStep::PageOn:
            return Select(std::min(from + PAGE_STEP, last));
        case CloudStep::First:
            return Select(0);
        case CloudStep::Last:
            return Select(last);
    }
}

void RecordedValueTeach::Select(int entry) {
    selected_ = entry;
    // Needs 0 <= entry < Count(). Both callers return early on an empty store.
    current_ = store_.At(entry);
    pace_.Flush();
}

void RecordedValueTeach::Teach() {
    pace_.Flush();  // the displays show the newest point
    // Red, green and blue come from the last decoded frame, because a recorded point keeps only x,
    // y and intensity.
    const MeasurementFrame& f = acquisition_.frame;
    // x, y and intensity are read back from the displays, which the flush has just set to the
    // selected or newest point.
    teachTable_.TeachPoint(ui_.DispTP2X->text().toInt(), ui_.DispTP2Y->text().toInt(),
                           ui_.DispTP2Int->text().toInt(), f.red, f.green, f.blue);
}

void RecordedValueTeach::Reset() {
    // Answering no leaves the store and the views untouched.
    if (!platform_.Confirm("ATTENTION!", "Do you really want to reset the table?")) return;
    store_.Reset();
    selected_ = 0;
    // The axes shrink back to the calculation mode's ranges.
    SetRanges(baseRanges_);
    for (CloudView& view : views_) view.Clear();
    // The counter is set directly, because ShowPoint does not run here.
    ui_.DispTP2Counter->setText("0");
}

void RecordedValueTeach::SetUpPanel(int calculationMode) {
    const QStringList names = CoordinateNames(calculationMode);
    ui_.LabelTP2X->setText(names[0]);
    ui_.LabelTP2Y->setText(names[1]);
    ui_.LabelTP2Int->setText(names[2]);
    StyleCoordinateDisplays(ui_.DispTP2X, ui_.DispTP2Y, calculationMode);
    for (const ViewAxes& a : VIEW_AXES) {
        const QString& h = names[a.horizontal];
        const QString& v = names[a.vertical];
        // Each view is titled with both names, for example X/Y, and each axis gets its own name.
        View(a.view).SetLabels(h + "/" + v, h, v);
    }
    // Kept so that RESET can restore the mode's axes.
    baseRanges_ = {COORDINATE_RANGE, COORDINATE_RANGE,
                   SimModes(calculationMode) ? M_RANGE : COORDINATE_RANGE};
    SetRanges(baseRanges_);
    // The current point and every stored point are folded into per-coordinate maxima. One
    // KeepInView then widens each shrunken axis to fit them all, for example 0..10000 to 16384 for
    // an M of 12000.
    RecordedPoint highest = current_;
    for (int k = 0; k < store_.Count(); ++k) {
        const RecordedPoint& p = store_.At(k);
        highest = {std::max(highest.x, p.x), std::max(highest.y, p.y),
                   std::max(highest.intensity, p.intensity)};
    }
    KeepInView(highest);
}

std::array<Range, 3> RecordedValueTeach::Ranges() {
    // The intensity range is read from the vertical axis of X/INT. SetRanges gives the same range
    // to Y/INT.
    return {View(RecordView::XY).HorizontalRange(), View(RecordView::XY).VerticalRange(),
            View(RecordView::XInt).VerticalRange()};
}

void RecordedValueTeach::SetRanges(const std::array<Range, 3>& r) {
    for (const ViewAxes& a : VIEW_AXES) View(a.view).SetRanges(r[a.horizontal], r[a.vertical]);
}

void RecordedValueTeach::KeepInView(const RecordedPoint& p) {
    const std::array<Range, 3> now = Ranges();
    const std::array<Range, 3> wide = {Widened(now[0], p.x), Widened(now[1], p.y),
                                       Widened(now[2], p.intensity)};
    // The views are set only when some axis actually changed.
    if (wide != now) SetRanges(wide);
}
