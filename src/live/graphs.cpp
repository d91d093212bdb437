#include "live/graphs.h"

#include <algorithm>
#include <qcustomplot.h>

#include "ui/grid.h"

namespace {

constexpr double CHART_SAMPLES_WINDOW = HISTORY_SAMPLES;  // 101 points: 0..100
const Range RGB_RANGE{0, 4096};
const Range SIM_INT_RANGE{0, 1200};

QColor Colour(uint32_t rgb) { return QColor::fromRgb(rgb); }

// A hidden graph is drawn when it is shown again; drawing it now would be wasted.
// It remembers that it missed a change, so that moving its point then redraws all.
constexpr const char* STALE = "stale";

void Replot(QCustomPlot* plot) {
    const bool visible = plot->isVisible();
    plot->setProperty(STALE, !visible);
    if (visible) plot->replot(QCustomPlot::rpQueuedReplot);
}

const QVector<double>& SampleKeys() {
    static const QVector<double> keys = [] {
        QVector<double> k(HISTORY_SAMPLES);
        for (int i = 0; i < HISTORY_SAMPLES; ++i) k[i] = i;
        return k;
    }();
    return keys;
}

// What changes with every frame shown (the strip charts' traces, the current point) is
// on a layer of its own that the plot does not draw (it is hidden): the plot area's
// painter puts the graph as it is on the screen and draws these graphs over it, so a
// new frame repaints the plot area alone, without drawing the axes, grid and
// ellipses again.
constexpr const char* LIVE_LAYER = "live";

// Smoothed as the plot would draw it: the plot's own settings for a kind of element
// come before the graph's.
bool Smooth(const QCPGraph* graph, QCP::AntialiasedElement element, bool own) {
    const QCustomPlot* plot = graph->parentPlot();
    if (plot->notAntialiasedElements().testFlag(element)) return false;
    if (plot->antialiasedElements().testFlag(element)) return true;
    return own;
}

void DrawLiveGraph(QCPPainter& painter, const QCPGraph* graph) {
    const QCPAxis* keys = graph->keyAxis();
    const QCPAxis* values = graph->valueAxis();
    QPolygonF points;
    points.reserve(graph->dataCount());
    for (const QCPGraphData& p : *graph->data())
        points << QPointF(keys->coordToPixel(p.key), values->coordToPixel(p.value));
    if (graph->lineStyle() != QCPGraph::lsNone) {
        painter.setAntialiasing(Smooth(graph, QCP::aePlottables, graph->antialiased()));
        painter.setPen(graph->pen());
        painter.setBrush(Qt::NoBrush);
        painter.drawPolyline(points);
    }
    const QCPScatterStyle& scatter = graph->scatterStyle();
    if (scatter.isNone()) return;
    painter.setAntialiasing(Smooth(graph, QCP::aeScatters, graph->antialiasedScatters()));
    scatter.applyTo(&painter, graph->pen());
    for (const QPointF& at : points) scatter.drawShape(&painter, at);
}

QCPLayer* LiveLayer(Plot* plot) {
    if (QCPLayer* live = plot->layer(LIVE_LAYER)) return live;
    plot->addLayer(LIVE_LAYER, plot->layer(plot->layerCount() - 1), QCustomPlot::limAbove);
    QCPLayer* live = plot->layer(LIVE_LAYER);
    live->setVisible(false);
    plot->SetPlotAreaPainter([plot, live](QCPPainter& painter) {
        plot->DrawGraph(painter);
        for (QCPLayerable* child : live->children())
            if (auto* graph = qobject_cast<QCPGraph*>(child); graph && graph->visible())
                DrawLiveGraph(painter, graph);
    });
    return live;
}

QCPGraph* AddLiveGraph(Plot* plot) {
    QCPGraph* g = plot->addGraph();
    g->setLayer(LiveLayer(plot));
    return g;
}

// A plot on the screen and up to date can repaint what changed; a stale or hidden one
// is drawn whole (now, or when it is shown).
bool RepaintsInPlace(Plot* plot) {
    if (plot->isVisible() && !plot->property(STALE).toBool()) return true;
    Replot(plot);
    return false;
}

// The live graphs have new data: the plot area is repainted.
void ReplotLive(Plot* plot) {
    if (RepaintsInPlace(plot)) plot->UpdatePlotArea();
}

QCPGraph* AddPointGraph(Plot* plot) {
    QCPGraph* g = AddLiveGraph(plot);
    g->setLineStyle(QCPGraph::lsNone);
    g->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssCrossCircle, QPen(Qt::black, 2),
                                       QBrush(Qt::white), 13));
    return g;
}

void SetPoint(QCPGraph* graph, double x, double y) {
    graph->setData(QVector<double>{x}, QVector<double>{y}, true);
}

// Where a point graph's marker is on the plot, with room for its outline and smoothing.
QRect MarkerRect(const QCPGraph* point) {
    if (point->data()->isEmpty()) return {};
    const QCPGraphData& p = *point->data()->constBegin();
    const QPointF at(point->keyAxis()->coordToPixel(p.key),
                     point->valueAxis()->coordToPixel(p.value));
    const QCPScatterStyle& marker = point->scatterStyle();
    const double reach =
        marker.size() / 2 + std::max(marker.pen().widthF(), point->pen().widthF()) + 1;
    return QRectF(at - QPointF(reach, reach), at + QPointF(reach, reach)).toAlignedRect();
}

// A point moved within the same axes: on a plot that is on the screen and up to date,
// only where its marker was and where it is now is repainted, not the whole plot area.
void MovePoint(Plot* plot, QCPGraph* point, double x, double y) {
    const QRect was = MarkerRect(point);
    SetPoint(point, x, y);
    if (!RepaintsInPlace(plot)) return;
    const QRect now = MarkerRect(point);
    if (now == was) return;
    const QRect area = plot->axisRect()->rect();
    plot->update(QRegion(was & area) + (now & area));
}

}  // namespace

bool SimModes(int calculationMode) {
    return calculationMode == CALC_SIM_2D || calculationMode == CALC_SIM_3D;
}

StripChart::StripChart(Plot* plot, std::array<uint32_t, 3> colours, Range manualRange,
                       Zoom zoom)
    : plot_(plot), manual_(manualRange) {
    // Redrawn at the screen's pace: plain lines cost a fraction of smoothed ones.
    plot_->setNotAntialiasedElements(QCP::aeAll);
    for (int t = 0; t < 3; ++t) {
        traces_[t] = AddLiveGraph(plot_);
        traces_[t]->setPen(QPen(Colour(colours[t]), 1.5));
    }
    plot_->xAxis->setRange(0, CHART_SAMPLES_WINDOW);
    plot_->yAxis->setRange(manual_.lo, manual_.hi);
    if (zoom == Zoom::Disabled) return;
    connect(plot_, &QCustomPlot::mousePress, this, [this](QMouseEvent* event) {
        if (event->button() != Qt::LeftButton) return;
        zooming_ = false;
        plot_->yAxis->setRange(manual_.lo, manual_.hi);
        Replot();
    });
    connect(plot_, &QCustomPlot::mouseDoubleClick, this, [this](QMouseEvent* event) {
        if (event->button() != Qt::LeftButton) return;
        zooming_ = true;
        plot_->yAxis->rescale();
        Replot();
    });
}

void StripChart::Show(const History& history) {
    QVector<double> values(HISTORY_SAMPLES);
    for (int t = 0; t < 3; ++t) {
        for (int i = 0; i < HISTORY_SAMPLES; ++i) values[i] = history[3 * i + t];
        traces_[t]->setData(SampleKeys(), values, true);
    }
    if (!zooming_) {
        ReplotLive(plot_);
        return;
    }
    plot_->yAxis->rescale();
    Replot();
}

void StripChart::SetManualRange(Range range) {
    manual_ = range;
    if (zooming_) return;
    plot_->yAxis->setRange(manual_.lo, manual_.hi);
    Replot();
}

void StripChart::Replot() { ::Replot(plot_); }

ColourSpaceGraph::ColourSpaceGraph(::Plot* plot) : plot_(plot) {
    plot_->addLayer("tolerances", plot_->layer("main"), QCustomPlot::limBelow);
    plot_->setAntialiasedElements(QCP::aeItems | QCP::aeScatters);
    cursor_ = AddPointGraph(plot_);
    // Every layout (a resize included) knows the plot area's new size before drawing.
    // The axes made their ticks for the old ranges before that: new ranges are drawn
    // once more, with their own ticks.
    refit_ = QObject::connect(plot_, &QCustomPlot::afterLayout, plot_, [this] {
        if (FitRanges()) plot_->replot(QCustomPlot::rpQueuedReplot);
    });
}

ColourSpaceGraph::~ColourSpaceGraph() { QObject::disconnect(refit_); }

void ColourSpaceGraph::SetTitle(const QString& title) {
    if (!title_) {
        plot_->plotLayout()->insertRow(0);
        title_ = new QCPTextElement(plot_, title, QFont(plot_->font().family(), 8));
        plot_->plotLayout()->addElement(0, 0, title_);
    }
    title_->setText(title);
}

void ColourSpaceGraph::ClearTolerances() {
    if (!ellipses_[0]) return;  // none made yet
    for (QCPItemEllipse* ellipse : ellipses_) ellipse->setVisible(false);
}

void ColourSpaceGraph::SetTolerance(int row, int x1, int y1, int x2, int y2, uint32_t colour) {
    // Made when the tolerances are first drawn, all at once and in the rows' order,
    // not while the program builds its windows.
    if (!ellipses_[0])
        for (QCPItemEllipse*& ellipse : ellipses_) {
            ellipse = new QCPItemEllipse(plot_);
            ellipse->setLayer("tolerances");
            ellipse->setBrush(Qt::NoBrush);
            ellipse->setVisible(false);
        }
    QCPItemEllipse* e = ellipses_[row];
    e->topLeft->setCoords(x1, y2);
    e->bottomRight->setCoords(x2, y1);
    e->setPen(QPen(Colour(colour), 1.5));
    e->setVisible(true);
}

void ColourSpaceGraph::ShowPoint(int x, Range extentX, int y, Range extentY) {
    const View view{WindowFor(x, extentX, y, extentY), Covered(x, extentX), Covered(y, extentY)};
    // A point inside the taught areas leaves the window as it is (the common case).
    if (view_ == view) {
        MovePoint(plot_, cursor_, x, y);
        return;
    }
    SetPoint(cursor_, x, y);
    view_ = view;
    FitRanges();
    Replot(plot_);
}

bool ColourSpaceGraph::FitRanges() {
    if (!view_) return false;
    const QRect area = plot_->axisRect()->rect();
    const ShownRanges r =
        EqualScaleRanges(view_->window, view_->coveredX, view_->coveredY, area.width(), area.height());
    const QCPRange wereX = plot_->xAxis->range(), wereY = plot_->yAxis->range();
    plot_->xAxis->setRange(r.horizontal.lo, r.horizontal.hi);
    plot_->yAxis->setRange(r.vertical.lo, r.vertical.hi);
    return plot_->xAxis->range() != wereX || plot_->yAxis->range() != wereY;
}

namespace {
const uint32_t SIGNAL_COLOURS[RECORD_SIGNALS] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFF0000,
                                                 0x00FF00, 0x008080, 0x008080};
}

RecordChart::RecordChart(Ui::GRAPHP& ui)
    : plots_{ui.PanelGraphGraph0, ui.PanelGraphGraph1, ui.PanelGraphGraph2, ui.PanelGraphGraph3,
             ui.PanelGraphGraph4, ui.PanelGraphGraph5, ui.PanelGraphGraph6},
      series_(RECORD_SIGNALS, DecimatedSeries(RECORD_CHART_POINTS)),
      replot_([this] {
          for (int s = 0; s < RECORD_SIGNALS; ++s) Draw(s);
      }) {
    // Only one pane shows at a time; a screen reader says which.
    static const char* const PANE_NAMES[RECORD_SIGNALS] = {
        "Record chart red",       "Record chart green", "Record chart blue",
        "Record chart x",         "Record chart y",     "Record chart intensity",
        "Record chart temperature"};
    for (int s = 0; s < RECORD_SIGNALS; ++s) {
        plots_[s]->setAccessibleName(PANE_NAMES[s]);
        graphs_[s] = plots_[s]->addGraph();
    }
    ClearRecordChart();
}

void RecordChart::AppendRecord(double recordNumber,
                               const std::array<double, RECORD_SIGNALS>& values) {
    ++records_;
    for (int s = 0; s < RECORD_SIGNALS; ++s) {
        series_[s].Add(recordNumber, values[s]);
        // The axes grow with the data instead of being rescaled over all of it.
        QCPAxis* x = plots_[s]->xAxis;
        QCPAxis* y = plots_[s]->yAxis;
        x->setRange(0, std::max(x->range().upper, recordNumber + 1));
        y->setRange(std::min(y->range().lower, values[s] - 10),
                    std::max(y->range().upper, values[s] + 10));
    }
    replot_.Request();
}

void RecordChart::Draw(int s) {
    QCustomPlot* plot = plots_[s];
    if (!plot->isVisible()) {
        plot->setProperty(STALE, true);
        return;
    }
    const std::vector<ChartPoint> points = series_[s].Shown();
    QVector<QCPGraphData> data;
    data.reserve(static_cast<int>(points.size()));
    for (const ChartPoint& p : points) data.append({p.key, p.value});
    graphs_[s]->data()->set(data, true);
    // A line with more points than the pane has pixel columns is a dense zigzag: stroked
    // wide and smooth it costs a fill of its whole outline, hundreds of milliseconds a
    // replot after 100,000 records, so it is drawn one pixel wide instead.
    const bool dense = data.size() > plot->axisRect()->width();
    QPen pen(Colour(SIGNAL_COLOURS[s]), dense ? 0 : 1.5);
    pen.setCosmetic(dense);
    graphs_[s]->setPen(pen);
    graphs_[s]->setAntialiased(!dense);
    // Lines without markers; only the first record, a single point, needs a dot to show.
    graphs_[s]->setScatterStyle(data.size() == 1 ? QCPScatterStyle::ssDot
                                                 : QCPScatterStyle::ssNone);
    Replot(plot);
}

void RecordChart::ClearRecordChart() {
    records_ = 0;
    for (int s = 0; s < RECORD_SIGNALS; ++s) {
        series_[s].Clear();
        graphs_[s]->data()->clear();
        plots_[s]->xAxis->setRange(0, 1);
        plots_[s]->yAxis->setRange(0, 1);
        Replot(plots_[s]);
    }
}

bool RecordChart::DrawShown(const QObject* plot) {
    const auto it = std::find(plots_.begin(), plots_.end(), plot);
    if (it == plots_.end()) return false;
    Draw(static_cast<int>(it - plots_.begin()));
    return true;
}

int RecordChart::LinePoints(int signal) const { return graphs_[signal]->dataCount(); }

void RecordChart::ShowSignal(int signal) {
    if (signal < 0 || signal >= RECORD_SIGNALS) signal = 0;
    for (QCustomPlot* plot : plots_) plot->setVisible(false);
    plots_[signal]->setVisible(true);
    Draw(signal);
}

LiveGraphs::LiveGraphs(Panels& panels, const ParameterSet& record, const RowColors& rowColors)
    : recordChart(panels.graphp.ui),
      panels_(panels),
      record_(record),
      rowColors_(rowColors),
      rgbChart_(panels.datap.ui.GraphRGB, {0xFF0000, 0x00C000, 0x0000FF}, RGB_RANGE,
                StripChart::Zoom::Enabled),
      intChart_(panels.datap.ui.GraphINT1, {0x008080, 0x808080, 0x808080}, RGB_RANGE,
                StripChart::Zoom::Enabled),
      // The graphs of the 3D page have no zoom, its RGB chart included.
      rgbChart3D_(panels.datap.ui.GraphRGB3D, {0xFF0000, 0x00C000, 0x0000FF}, RGB_RANGE,
                  StripChart::Zoom::Disabled),
      xy2D_(panels.datap.ui.Graph2D),
      xy3D_(panels.datap.ui.Graph3DXY),
      xInt3D_(panels.datap.ui.Graph3DXInt),
      yInt3D_(panels.datap.ui.Graph3DYInt),
      intGraph2D_(panels.datap.ui.Graph2DInt) {
    intGraph2D_->yAxis->setRange(0, 100);
    intGraph2D_->yAxis->setTickLabels(false);
    intBand2D_ = new QCPItemRect(intGraph2D_);
    intBand2D_->setPen(QPen(Colour(0x408080)));
    intBand2D_->setBrush(QBrush(Colour(0x408080)));
    intBand2D_->setVisible(false);
    intCursor2D_ = AddPointGraph(intGraph2D_);

    Ui::DATAP& d = panels.datap.ui;
    for (QCustomPlot* plot : panels.datap.widget.findChildren<QCustomPlot*>())
        plot->installEventFilter(this);
    for (QCustomPlot* plot : panels.graphp.widget.findChildren<QCustomPlot*>())
        plot->installEventFilter(this);
    connect(d.ButtonShowGraph, &QPushButton::clicked, this,
            [this] { panels_.ShowChildPanel(&panels_.graphp.widget); });
    connect(panels.graphp.ui.ButtonGpClose, &QPushButton::clicked, this,
            [this] { panels_.ShowChildPanel(&panels_.datap.widget); });
    connect(panels.graphp.ui.EditSignal, &QComboBox::activated, this,
            [this](int signal) { recordChart.ShowSignal(signal); });
    recordChart.ShowSignal(0);
    const QAbstractItemModel* grid = panels.mainUi.GridCtt->model();
    const auto forget = [this] { rowIntensity_.reset(); };
    connect(grid, &QAbstractItemModel::dataChanged, this, forget);
    connect(grid, &QAbstractItemModel::modelReset, this, forget);
    connect(grid, &QAbstractItemModel::layoutChanged, this, forget);
    connect(grid, &QAbstractItemModel::rowsInserted, this, forget);
    connect(grid, &QAbstractItemModel::rowsRemoved, this, forget);
    connect(grid, &QAbstractItemModel::columnsInserted, this, forget);
    connect(grid, &QAbstractItemModel::columnsRemoved, this, forget);
    ApplyCalculationMode(record_.scalars.calculationMode);
}

std::pair<int, int> LiveGraphs::SelectedRowIntensity() const {
    const int n = std::clamp(panels_.mainUi.EditNo->value(), 0, TEACH_ROWS - 1);
    const int mode = CalculationMode();
    if (rowIntensity_ && rowIntensity_->row == n && rowIntensity_->mode == mode)
        return rowIntensity_->value;
    const IntensityColumns c = IntensityColumnsOf(mode);
    const QTableWidget* grid = panels_.mainUi.GridCtt;
    rowIntensity_ = {n, mode, {CellWord(grid, n, c.intensity), CellWord(grid, n, c.tolerance)}};
    return rowIntensity_->value;
}

void LiveGraphs::UpdateGraphHistories(const MeasurementFrame& f) {
    const auto [intensity, tolerance] = SelectedRowIntensity();
    const Band band = IntensityBand(intensity, tolerance, INT_CHART_BAND_LIMIT);
    rgbHistory.ShiftIn(f.red, f.green, f.blue);
    intensityHistory.ShiftIn(f.intensity, band.upper, band.lower);
}

void LiveGraphs::PlotLiveGraphs(const MeasurementFrame& frame) {
    shown_ = frame;
    rgbChart_.Show(rgbHistory);
    intChart_.Show(intensityHistory);
    if (Is3D(CalculationMode()))
        PlotGraphs3D(frame);
    else
        PlotGraphs2D(frame);
}

void LiveGraphs::PlotGraphs2D(const MeasurementFrame& f) {
    const TeachExtents& e = teachExtents;
    xy2D_.ShowPoint(f.x, {e.minX, e.maxX}, f.y, {e.minY, e.maxY});
    MovePoint(intGraph2D_, intCursor2D_, IntGraphCursor(f.intensity, CalculationMode()), 50);
}

void LiveGraphs::PlotGraphs3D(const MeasurementFrame& f) {
    const TeachExtents& e = teachExtents;
    const Range x{e.minX, e.maxX}, y{e.minY, e.maxY}, i{e.minI, e.maxI};
    xy3D_.ShowPoint(f.x, x, f.y, y);
    xInt3D_.ShowPoint(f.x, x, f.intensity, i);
    yInt3D_.ShowPoint(f.y, y, f.intensity, i);
    rgbChart3D_.Show(rgbHistory);
}

void LiveGraphs::DrawTeachTolerances() {
    DrawIntensityBand();
    const int mode = CalculationMode();
    for (int r = 0; r < TEACH_ROWS; ++r) {
        const RowTolerance t = ToleranceOf(record_.table[r], mode);
        const int x1 = t.x - t.colourTolerance, x2 = t.x + t.colourTolerance;
        const int y1 = t.y - t.colourTolerance, y2 = t.y + t.colourTolerance;
        const int i1 = t.intensity - t.intensityTolerance;
        const int i2 = t.intensity + t.intensityTolerance;
        // Both pages, so the hidden one is up to date when the mode changes.
        xy3D_.SetTolerance(r, x1, y1, x2, y2, rowColors_[r]);
        xInt3D_.SetTolerance(r, x1, i1, x2, i2, rowColors_[r]);
        yInt3D_.SetTolerance(r, y1, i1, y2, i2, rowColors_[r]);
        xy2D_.SetTolerance(r, x1, y1, x2, y2, rowColors_[r]);
    }
    teachExtents = ComputeTeachExtents(record_.table, mode);
    ReplotVisible();
}

void LiveGraphs::DrawIntensityBand() {
    const auto [intensity, tolerance] = SelectedRowIntensity();
    const Band band = IntensityBand(intensity, tolerance, INT_GRAPH_BAND_LIMIT);
    intBand2D_->topLeft->setCoords(band.lower, 100);
    intBand2D_->bottomRight->setCoords(band.upper, 0);
    intBand2D_->setVisible(true);
    Replot(intGraph2D_);
}

void LiveGraphs::ClearTeachGraphics() {
    for (ColourSpaceGraph* g : {&xy2D_, &xy3D_, &xInt3D_, &yInt3D_}) g->ClearTolerances();
    intBand2D_->setVisible(false);
    ReplotVisible();
}

QStringList CoordinateNames(int calculationMode) {
    return SimModes(calculationMode) ? QStringList{"s", "i", "M"} : QStringList{"X", "Y", "INT"};
}

void StyleCoordinateDisplays(NumberDisplay* x, NumberDisplay* y, int calculationMode) {
    const bool sim = SimModes(calculationMode);
    x->SetColours(QColor(0xFF0000), QColor(sim ? 0x00FF00 : 0xE0E0E0));
    y->SetColours(QColor(sim ? 0xFFFF00 : 0x00FF00), QColor(sim ? 0x80FFFF : 0xE0E0E0));
}

void LiveGraphs::SetModeLabels(int calculationMode) {
    const QStringList names = CoordinateNames(calculationMode);
    Ui::DATAP& d = panels_.datap.ui;
    d.LabelDispX->setText(names[0]);
    d.LabelDispY->setText(names[1]);
    d.LabelDispINT->setText(names[2]);
    StyleCoordinateDisplays(d.DispX, d.DispY, calculationMode);
    Ui::GRAPHP& g = panels_.graphp.ui;
    QLabel* labels[3] = {g.LabelGp3, g.LabelGp4, g.LabelGp5};
    for (int k = 0; k < 3; ++k) {
        labels[k]->setText(names[k]);
        g.EditSignal->setItemText(3 + k, names[k]);
    }
    const struct {
        ColourSpaceGraph& graph;
        int horizontal, vertical;
    } axes[] = {{xy2D_, 0, 1}, {xy3D_, 0, 1}, {xInt3D_, 0, 2}, {yInt3D_, 1, 2}};
    for (const auto& a : axes) {
        a.graph.Plot()->xAxis->setLabel(names[a.horizontal]);
        a.graph.Plot()->yAxis->setLabel(names[a.vertical]);
    }
    intGraph2D_->xAxis->setLabel(names[2]);
    xy3D_.SetTitle(names[0] + "/" + names[1]);
    xInt3D_.SetTitle(names[0] + "/" + names[2]);
    yInt3D_.SetTitle(names[1] + "/" + names[2]);
}

void LiveGraphs::ApplyCalculationMode(int calculationMode) {
    SetModeLabels(calculationMode);
    const Range intRange = SimModes(calculationMode) ? SIM_INT_RANGE : RGB_RANGE;
    intChart_.SetManualRange(intRange);
    intGraph2D_->xAxis->setRange(intRange.lo, intRange.hi);
    ReplotVisible();
}

bool LiveGraphs::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Show && watched->property(STALE).toBool() &&
        !recordChart.DrawShown(watched))
        Replot(static_cast<QCustomPlot*>(watched));
    return false;
}

void LiveGraphs::ReplotVisible() {
    Ui::DATAP& d = panels_.datap.ui;
    for (QCustomPlot* plot : {d.GraphRGB, d.GraphINT1, d.Graph2D, d.Graph2DInt, d.Graph3DXY,
                              d.Graph3DXInt, d.Graph3DYInt, d.GraphRGB3D})
        Replot(plot);
}
