#pragma once
// The graphs of DATAP (RGB and INT strip charts, the 2D and 3D colour-space pages) and
// GRAPHP's record chart. Every frame enters the histories; the graphs are redrawn at
// the screen's pace with the frame that is shown.

#include <QObject>
#include <array>
#include <optional>

#include "core/measurement.h"
#include "core/parameterset.h"
#include "core/rowcolors.h"
#include "live/graphmath.h"
#include "ui/pace.h"
#include "ui/panels.h"
#include "ui/plot.h"

class QCustomPlot;
class QCPGraph;
class QCPItemEllipse;
class QCPItemRect;
class QCPTextElement;

class NumberDisplay;

// The s i M calculation modes (2D and 3D).
bool SimModes(int calculationMode);
// "X", "Y", "INT" in the X Y INT calculation modes, "s", "i", "M" in the s i M modes.
QStringList CoordinateNames(int calculationMode);
// The two colours (field and frame) of the x and y coordinate displays by mode.
void StyleCoordinateDisplays(NumberDisplay* x, NumberDisplay* y, int calculationMode);

// A strip chart of three traces over the 100 stored samples, with its zoom: a left
// double click autoscales the value axis, a left click returns to the manual range.
class StripChart : public QObject {
    Q_OBJECT
  public:
    enum class Zoom { Enabled, Disabled };
    StripChart(Plot* plot, std::array<uint32_t, 3> colours, Range manualRange, Zoom zoom);
    void Show(const History& history);
    // The manual range, taken at once unless the chart is zooming.
    void SetManualRange(Range range);
    bool Zooming() const { return zooming_; }

  private:
    void Replot();
    Plot* plot_;
    std::array<QCPGraph*, 3> traces_;
    Range manual_;
    bool zooming_ = false;
};

// A colour-space graph: the tolerance ellipse of every teach row and the current point.
// Both axes keep one scale at any size of the graph, so a tolerance circle stays round.
class ColourSpaceGraph {
  public:
    explicit ColourSpaceGraph(::Plot* plot);
    ~ColourSpaceGraph();
    ColourSpaceGraph(const ColourSpaceGraph&) = delete;
    ColourSpaceGraph& operator=(const ColourSpaceGraph&) = delete;
    void ClearTolerances();
    void SetTolerance(int row, int x1, int y1, int x2, int y2, uint32_t colour);
    // The point (x, y) and the window that keeps it and the taught extents in view.
    void ShowPoint(int x, Range extentX, int y, Range extentY);
    // The projection's name above the graph ("X/Y", "s/M", ...).
    void SetTitle(const QString& title);
    ::Plot* Plot() const { return plot_; }

  private:
    struct View {
        AxisWindow window;
        Range coveredX, coveredY;
        bool operator==(const View&) const = default;
    };
    // The axes from the view and the size the plot area has now; true when they moved.
    bool FitRanges();

    ::Plot* plot_;
    QCPGraph* cursor_;
    QCPTextElement* title_ = nullptr;
    std::array<QCPItemEllipse*, TEACH_ROWS> ellipses_{};
    std::optional<View> view_;
    QMetaObject::Connection refit_;
};

// Signals red, green, blue, x, y, intensity, temperature, one graph each.
constexpr int RECORD_SIGNALS = 7;
// Most points one record-chart line holds, however long the recording.
constexpr int RECORD_CHART_POINTS = 8192;

// GRAPHP: one line graph per signal, one visible at a time. A record adds one point
// to each line; a long recording keeps a bounded, decimated line (DecimatedSeries).
class RecordChart {
  public:
    explicit RecordChart(Ui::GRAPHP& ui);
    void AppendRecord(double recordNumber, const std::array<double, RECORD_SIGNALS>& values);
    void ClearRecordChart();
    // Records drawn since the chart was cleared.
    int Points() const { return records_; }
    // Points the line of a signal holds (bounded, unlike Points()).
    int LinePoints(int signal) const;
    // Hides all graphs and shows the one of the signal (any other value: red).
    void ShowSignal(int signal);
    // A plot shown again: its line is drawn when it is one of the chart's (true).
    bool DrawShown(const QObject* plot);

  private:
    // The line of a signal as its series stands; only a shown graph is drawn.
    void Draw(int signal);

    std::array<QCustomPlot*, RECORD_SIGNALS> plots_;
    std::array<QCPGraph*, RECORD_SIGNALS> graphs_;
    std::vector<DecimatedSeries> series_;
    int records_ = 0;
    // A long fast recording redraws at the screen's pace, not once per record.
    DisplayPace replot_;
};

class LiveGraphs : public QObject {
    Q_OBJECT
  public:
    LiveGraphs(Panels& panels, const ParameterSet& record, const RowColors& rowColors);

    History rgbHistory{};
    History intensityHistory{};
    TeachExtents teachExtents;
    RecordChart recordChart;

    // Every frame: the histories, with the band of the No. field's row.
    void UpdateGraphHistories(const MeasurementFrame& frame);
    // The strip charts, then the colour-space graphs of the calculation mode.
    void PlotLiveGraphs(const MeasurementFrame& frame);
    void DrawTeachTolerances();
    void DrawIntensityBand();
    // The ellipses and the band disappear (a reset teach table) until the next
    // DrawTeachTolerances.
    void ClearTeachGraphics();
    // The frame the graphs show (the cursor positions).
    const MeasurementFrame& ShownFrame() const { return shown_; }
    void SetModeLabels(int calculationMode);
    // After the mode cascade: the labels, and the INT chart's manual range.
    void ApplyCalculationMode(int calculationMode);

  protected:
    // A graph that missed a change while hidden is drawn when it is shown.
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    int CalculationMode() const { return record_.scalars.calculationMode; }
    // The intensity and its tolerance of the No. field's row, read from the grid once
    // and kept until the grid, the row or the mode changes: every frame asks for it.
    std::pair<int, int> SelectedRowIntensity() const;
    void PlotGraphs2D(const MeasurementFrame& frame);
    void PlotGraphs3D(const MeasurementFrame& frame);
    void ReplotVisible();

    Panels& panels_;
    const ParameterSet& record_;
    const RowColors& rowColors_;
    StripChart rgbChart_;
    StripChart intChart_;
    StripChart rgbChart3D_;
    ColourSpaceGraph xy2D_;
    ColourSpaceGraph xy3D_;
    ColourSpaceGraph xInt3D_;
    ColourSpaceGraph yInt3D_;
    Plot* intGraph2D_;
    QCPGraph* intCursor2D_;
    QCPItemRect* intBand2D_;
    MeasurementFrame shown_{};
    struct RowIntensity {
        int row;
        int mode;
        std::pair<int, int> value;
    };
    mutable std::optional<RowIntensity> rowIntensity_;
};
