#pragma once
// The arithmetic behind the colour-space graphs and strip charts, without widgets:
// the histories, the taught tolerance areas, their extents and the axis windows.

#include <array>
#include <vector>

#include "core/measurement.h"
#include "core/parameterset.h"

constexpr int HISTORY_SAMPLES = 100;
constexpr int HISTORY_VALUES = 3 * HISTORY_SAMPLES;
constexpr int WINDOW_MARGIN = 25;
constexpr int INT_CHART_BAND_LIMIT = 4095;
constexpr int INT_GRAPH_BAND_LIMIT = 4096;
constexpr int SIM_INT_CURSOR_LIMIT = 1200;

// 100 triples, interleaved, read oldest first; zero at start. Every frame of a fast
// loop enters it, so a new triple takes the oldest one's place instead of moving the
// other 99.
class History {
  public:
    double operator[](int i) const { return values_[(oldest_ + i) % HISTORY_VALUES]; }
    // Drops the oldest triple and appends (a, b, c).
    void ShiftIn(double a, double b, double c);

  private:
    std::array<double, HISTORY_VALUES> values_{};
    int oldest_ = 0;  // where the oldest triple starts
};

// The tolerance words of a teach row as the graphs read them in a calculation mode.
struct RowTolerance {
    int x, y, intensity;
    int colourTolerance;     // rc
    int intensityTolerance;  // ri
};
RowTolerance ToleranceOf(const TeachVector& row, int calculationMode);

// Grid columns of a row's intensity and intensity tolerance in a calculation mode.
struct IntensityColumns {
    int intensity, tolerance;
};
IntensityColumns IntensityColumnsOf(int calculationMode);

// The band around a row's intensity, the upper end limited to `upperLimit`, the lower to 0.
struct Band {
    int lower, upper;
};
Band IntensityBand(int intensity, int tolerance, int upperLimit);

// Smallest and largest x, y and intensity covered by the counted rows.
struct TeachExtents {
    int minX = 0, minY = 0, minI = 0, maxX = 0, maxY = 0, maxI = 0;
    bool operator==(const TeachExtents&) const = default;
};
// A row with both x and y at 10 or below (a reset row) is not counted; without a
// counted row every dimension is 0..10000.
TeachExtents ComputeTeachExtents(const TeachTable& table, int calculationMode);

struct Range {
    int lo, hi;
    bool operator==(const Range&) const = default;
};
struct AxisWindow {
    Range horizontal, vertical;
    bool operator==(const AxisWindow&) const = default;
};
// Both axes span the same number of units, keep the taught areas and the current point
// (a, b) in view and leave a margin of 25 on every side.
AxisWindow WindowFor(int a, Range extentA, int b, Range extentB);

// What a graph must show of one dimension: the taught areas' extent and the current
// value c, whichever reach further.
Range Covered(int c, Range extent);

struct ShownRange {
    double lo, hi;
    bool operator==(const ShownRange&) const = default;
};
struct ShownRanges {
    ShownRange horizontal, vertical;
    bool operator==(const ShownRanges&) const = default;
};
// The ranges a colour-space graph shows on a plot area of widthPx x heightPx pixels: the
// window, widened along the longer side so that a unit has the same length on both axes
// (a tolerance circle stays round). Where the window or the widening would reach below
// zero and the content does not, the range moves up to start WINDOW_MARGIN below the
// lower of zero and the content: no coordinate that cannot occur fills the graph.
ShownRanges EqualScaleRanges(const AxisWindow& window, Range coveredA, Range coveredB, int widthPx,
                             int heightPx);

// The 2D INT graph's cursor: in s i M 2D an intensity above 1200 sits at 1200.
int IntGraphCursor(int intensity, int calculationMode);

struct ChartPoint {
    double key, value;
};

// The points of one record-chart line, bounded however long a recording runs. Past
// `capacity` points, each run of records merges with its neighbour into its lowest
// and its highest point: the line keeps its envelope (and every spike) while its
// memory stays fixed. The file, not the chart, is the full record.
class DecimatedSeries {
  public:
    explicit DecimatedSeries(int capacity) : capacity_(capacity) {}
    void Add(double key, double value);
    void Clear();
    // The merged points, then the lowest and highest of the run still open.
    std::vector<ChartPoint> Shown() const;

  private:
    void CloseRun();
    void Merge();

    int capacity_;
    int stride_ = 1;
    std::vector<ChartPoint> points_;
    int runRecords_ = 0;
    ChartPoint low_{}, high_{};
};
