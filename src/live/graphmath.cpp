/*
 * Provides the widget-free arithmetic behind the live graphs and record charts. History is a ring
 * of triples, and ToleranceOf maps teach-row words to tolerances by calculation mode.
 * ComputeTeachExtents bounds the taught areas, WindowFor centres a square window on them and the
 * current point, and EqualScaleRanges widens that window to the plot's pixel aspect.
 * DecimatedSeries collects runs of stride_ records as low/high pairs and merges them when capacity
 * is reached.
 */
#include "live/graphmath.h"

#include <algorithm>

void History::ShiftIn(double a, double b, double c) {
    // oldest_ is always a multiple of 3 below 300, so the three slots never wrap.
    values_[oldest_] = a;
    values_[oldest_ + 1] = b;
    values_[oldest_ + 2] = c;
    // From 297 it returns to 0.
    oldest_ = (oldest_ + 3) % HISTORY_VALUES;
}

RowTolerance ToleranceOf(const TeachVector& row, int calculationMode) {
    const uint16_t* c = row.cell;
    // In 3D, cells 0-2 are x, y and intensity, and cell 3 serves as both tolerances; in 2D, cell 3
    // is intensity, cell 2 the colour tolerance and cell 4 the intensity tolerance.
    if (Is3D(calculationMode)) return {c[0], c[1], c[2], c[3], c[3]};
    return {c[0], c[1], c[3], c[2], c[4]};
}

IntensityColumns IntensityColumnsOf(int calculationMode) {
    return Is3D(calculationMode) ? IntensityColumns{2, 3} : IntensityColumns{3, 4};
}

Band IntensityBand(int intensity, int tolerance, int upperLimit) {
    // Intensity 100 with tolerance 150 gives {0, 250}.
    return {std::max(intensity - tolerance, 0), std::min(intensity + tolerance, upperLimit)};
}

TeachExtents ComputeTeachExtents(const TeachTable& table, int calculationMode) {
    TeachExtents e{10000, 10000, 10000, 0, 0, 0};
    for (const TeachVector& row : table) {
        const RowTolerance t = ToleranceOf(row, calculationMode);
        if (t.x <= 10 && t.y <= 10) continue;
        e.minX = std::min(e.minX, t.x - t.colourTolerance);
        e.maxX = std::max(e.maxX, t.x + t.colourTolerance);
        e.minY = std::min(e.minY, t.y - t.colourTolerance);
        e.maxY = std::max(e.maxY, t.y + t.colourTolerance);
        e.minI = std::min(e.minI, t.intensity - t.intensityTolerance);
        e.maxI = std::max(e.maxI, t.intensity + t.intensityTolerance);
    }
    for (auto [lo, hi] : {std::pair{&e.minX, &e.maxX}, {&e.minY, &e.maxY}, {&e.minI, &e.maxI}})
        if (*hi < *lo) std::swap(*lo, *hi);
    return e;
}

namespace {

struct SpanCentre {
    int span, centre;
};

// Integer arithmetic; the division truncates towards zero.
SpanCentre SpanAndCentre(int c, Range extent) {
    int span = extent.hi - extent.lo;
    int from = extent.lo;
    // The extent grows to include c: extent 100..300 with c 500 gives span 400 and centre 300;
    // with c 50, span 250 and centre 175.
    if (c > extent.hi) span = c - extent.lo;
    if (c < extent.lo) {
        span = extent.hi - c;
        from = c;
    }
    return {span, from + span / 2};
}

}  // namespace

AxisWindow WindowFor(int a, Range extentA, int b, Range extentB) {
    const SpanCentre sa = SpanAndCentre(a, extentA);
    const SpanCentre sb = SpanAndCentre(b, extentB);
    // Spans 400 and 100 give h 200, so each axis is its centre ±225.
    const int h = std::max(sa.span, sb.span) / 2;
    const auto around = [h](int m) {
        return Range{m - h - WINDOW_MARGIN, m + h + WINDOW_MARGIN};
    };
    return {around(sa.centre), around(sb.centre)};
}

Range Covered(int c, Range extent) { return {std::min(c, extent.lo), std::max(c, extent.hi)}; }

namespace {

ShownRange Widened(Range window, Range covered, double span) {
    const double floor = std::min(covered.lo, 0) - WINDOW_MARGIN;
    // The window is widened evenly on both sides but not below floor: window 0..100 widened to 200
    // with content at or above 0 gives -25..175.
    const double lo = std::max(window.lo - (span - (window.hi - window.lo)) / 2, floor);
    return {lo, lo + span};
}

}  // namespace

ShownRanges EqualScaleRanges(const AxisWindow& window, Range coveredA, Range coveredB, int widthPx,
                             int heightPx) {
    // A zero-sized plot area counts as one pixel, so the division below is defined.
    const double w = std::max(widthPx, 1), h = std::max(heightPx, 1);
    const double spanA = window.horizontal.hi - window.horizontal.lo;
    const double spanB = window.vertical.hi - window.vertical.lo;
    // The larger ratio fits both spans: 200 units over 400 px (0.5) and 200 over 200 px (1) give
    // 1, so the horizontal axis shows 400 units.
    const double unitsPerPixel = std::max(spanA / w, spanB / h);
    return {Widened(window.horizontal, coveredA, unitsPerPixel * w),
            Widened(window.vertical, coveredB, unitsPerPixel * h)};
}

int IntGraphCursor(int intensity, int calculationMode) {
    if (calculationMode == CALC_SIM_2D && intensity > SIM_INT_CURSOR_LIMIT)
        return SIM_INT_CURSOR_LIMIT;
    return intensity;
}

namespace {

// The lowest and the highest of some points, in the order they were recorded.
void AppendExtremes(std::vector<ChartPoint>& to, ChartPoint low, ChartPoint high) {
    // Equal keys (a single-record run) add one point.
    if (low.key == high.key) return to.push_back(low);
    if (low.key > high.key) std::swap(low, high);
    to.push_back(low);
    to.push_back(high);
}

}  // namespace

void DecimatedSeries::Add(double key, double value) {
    const ChartPoint p{key, value};
    if (runRecords_ == 0) low_ = high_ = p;
    if (value < low_.value) low_ = p;
    if (value > high_.value) high_ = p;
    // The first record of a run seeds low_ and high_ above; the run closes after stride_ records.
    if (++runRecords_ == stride_) CloseRun();
}

void DecimatedSeries::CloseRun() {
    AppendExtremes(points_, low_, high_);
    runRecords_ = 0;
    if (static_cast<int>(points_.size()) >= capacity_) Merge();
}

void DecimatedSeries::Merge() {
    // Four points are two runs (or four single records): they become one run.
    std::vector<ChartPoint> merged;
    merged.reserve(static_cast<size_t>(capacity_));
    for (size_t i = 0; i < points_.size(); i += 4) {
        ChartPoint low = points_[i], high = points_[i];
        // The last group may be shorter than four; each group leaves at most two points.
        for (size_t k = i; k < std::min(i + 4, points_.size()); ++k) {
            if (points_[k].value < low.value) low = points_[k];
            if (points_[k].value > high.value) high = points_[k];
        }
        AppendExtremes(merged, low, high);
    }
    points_ = std::move(merged);
    // At stride 1, four points are four records, so a merged run spans 4; otherwise it spans two
    // runs, 2 * stride_.
    stride_ = stride_ == 1 ? 4 : 2 * stride_;
}

void DecimatedSeries::Clear() {
    points_.clear();
    stride_ = 1;
    // low_ and high_ need no reset, since the next Add reseeds them.
    runRecords_ = 0;
}

std::vector<ChartPoint> DecimatedSeries::Shown() const {
    std::vector<ChartPoint> shown = points_;
    // The open run is shown without being closed.
    if (runRecords_ > 0) AppendExtremes(shown, low_, high_);
    return shown;
}
