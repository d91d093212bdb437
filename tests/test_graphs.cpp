// The colour-space graphs and strip charts: histories, extents, axis windows, bands,
// tolerance ellipses, mode labels and the record chart panel.
#include <gtest/gtest.h>

#include <QScreen>
#include <QTabBar>
#include <QTest>
#include <qcustomplot.h>

#include "live/graphmath.h"
#include "ui/grid.h"
#include "support/rig.h"

namespace {

// Fills each row's five columns with the same value and zeros the other three fields. With 1, no
// coordinate is above 10, so the cases below treat such a table as having no counted rows, and its
// extents fall back to 0..10000.
TeachTable UniformTable(uint16_t value) {
    TeachTable table;
    for (TeachVector& row : table) row = {{value, value, value, value, value}, 0, 0, 0};
    return table;
}

}  // namespace

// Extents are the counted rows' x and y widened by CTO, and INT widened by ITO. The window covers
// both the extents and the point, and both axes get the wider covered span plus 25 on each side,
// each centred on its own covered range. Example: point (500, 1000) covers x 500..1100 and y
// 1000..2100. The wider span is 1100, plus 50 gives 1150, so x is 800 ± 575 = 225..1375 and y is
// 1550 ± 575 = 975..2125.
TEST(AxisWindow, ExtentsAndWindowsOfTheWorkedCases) {
    struct Case {
        const char* name;
        TeachTable table;
        int x, y;
        TeachExtents extents;
        AxisWindow window;
    };
    TeachTable oneRow = UniformTable(1);
    oneRow[7] = {{1000, 2000, 100, 3000, 150}, 0, 0, 0};  // X Y INT 2D: x, y, CTO, INT, ITO
    TeachTable uncounted = UniformTable(1);
    // Neither coordinate of row 3 (5, 8) nor of row 4 (10, 10) is above 10, so both rows are drawn
    // but stay uncounted.
    uncounted[3] = {{5, 8, 20, 3000, 100}, 0, 0, 0};
    uncounted[4] = {{10, 10, 20, 3000, 100}, 0, 0, 0};
    // One coordinate above 10 is enough to count a row.
    TeachTable oneAxis = UniformTable(1);
    // Row 0 counts through y 2000 and row 1 through x 11. The extents are x from min(5 - 10, 11 -
    // 10) = -5 to max(15, 21) = 21, and y from -10 to 2010. The wider span 2020 plus 50 puts x at
    // 8 ± 1035 = -1027..1043.
    oneAxis[0] = {{5, 2000, 10, 100, 0}, 0, 0, 0};
    oneAxis[1] = {{11, 0, 10, 100, 0}, 0, 0, 0};
    // An odd span: the centre is truncated, 900 + 201 / 2 = 1000.
    TeachTable oddSpan = UniformTable(1);
    // Row 1's CTO of 10 stretches x to 1101 while y stays 900..1100, so x spans 201 and y spans
    // 200. Both give a half width of 100 plus the 25 margin, hence 875..1125 on each axis.
    oddSpan[0] = {{1000, 1000, 100, 2000, 0}, 0, 0, 0};
    oddSpan[1] = {{1091, 1000, 10, 2000, 0}, 0, 0, 0};
    const Case cases[] = {
        {"reset table", UniformTable(1), 500, 300, {0, 0, 0, 10000, 10000, 10000},
         {{-25, 10025}, {-25, 10025}}},
        {"point inside the one counted row", oneRow, 1000, 2000, {900, 1900, 2850, 1100, 2100, 3150},
         {{875, 1125}, {1875, 2125}}},
        {"point right of it", oneRow, 1500, 2000, {900, 1900, 2850, 1100, 2100, 3150},
         {{875, 1525}, {1675, 2325}}},
        {"point left of and below it", oneRow, 500, 1000, {900, 1900, 2850, 1100, 2100, 3150},
         {{225, 1375}, {975, 2125}}},
        {"rows near the origin are drawn, not counted", uncounted, 500, 300,
         {0, 0, 0, 10000, 10000, 10000}, {{-25, 10025}, {-25, 10025}}},
        {"x or y above 10 counts", oneAxis, 5, 1000, {-5, -10, 100, 21, 2010, 100},
         {{-1027, 1043}, {-35, 2035}}},
        {"odd span truncates", oddSpan, 1000, 1000, {900, 900, 2000, 1101, 1100, 2000},
         {{875, 1125}, {875, 1125}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Extents are computed for X Y INT 2D, where the columns read x, y, CTO, INT, ITO. The
        // window takes only the point and the x and y extents.
        const TeachExtents e = ComputeTeachExtents(c.table, CALC_XYINT_2D);
        EXPECT_EQ(e, c.extents);
        EXPECT_EQ(WindowFor(c.x, {e.minX, e.maxX}, c.y, {e.minY, e.maxY}), c.window);
    }
}

// Equal scale widens the axis that would show fewer units per pixel, keeping its centre. Example:
// 200 by 100 pixels with 200-unit spans gives y 2 units per pixel, so x becomes 400 units around
// 1100, i.e. 900..1300. A lower end that would fall more than 25 below the smaller of zero and the
// covered lower end is shifted up with its span kept: to -25 for covered 25, and to -30 for
// covered -5.
TEST(AxisWindow, OneScaleOnBothAxesAndNoRoomBelowWhatCanOccur) {
    const struct {
        const char* name;
        AxisWindow window;
        Range coveredX, coveredY;
        int width, height;
        ShownRanges shown;
    } cases[] = {
        {"square area keeps the window", {{0, 100}, {0, 100}}, {25, 75}, {25, 75}, 100, 100,
         {{0, 100}, {0, 100}}},
        {"wide area widens x around the window", {{1000, 1200}, {2000, 2200}}, {1025, 1175},
         {2025, 2175}, 200, 100, {{900, 1300}, {2000, 2200}}},
        {"tall area widens y", {{1000, 1200}, {2000, 2200}}, {1025, 1175}, {2025, 2175}, 100,
         200, {{1000, 1200}, {1900, 2300}}},
        {"widening stops at the margin below zero", {{0, 100}, {0, 100}}, {25, 75}, {25, 75},
         200, 100, {{-25, 175}, {0, 100}}},
        // The window centres on the taught areas; a row at x 5 with CTO 10 must not pull
        // a thousand units of impossible negative x into view.
        {"a window reaching far below zero moves up", {{-1027, 1043}, {-35, 2035}}, {-5, 21},
         {-10, 2010}, 100, 100, {{-30, 2040}, {-35, 2035}}},
        {"an empty plot area counts as one pixel", {{0, 100}, {0, 100}}, {25, 75}, {25, 75}, 0,
         -3, {{0, 100}, {0, 100}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(EqualScaleRanges(c.window, c.coveredX, c.coveredY, c.width, c.height), c.shown);
    }
    // Covered stretches a range just enough to take in the point; a point already inside leaves
    // the range unchanged.
    EXPECT_EQ(Covered(500, {900, 1100}), (Range{500, 1100}));
    EXPECT_EQ(Covered(1000, {900, 1100}), (Range{900, 1100}));
}

// Two rows at y 200 and 400 with CTO 100, and a point at (2000, 300), are drawn. The window is
// then resized small, large and small again, and at each size the 2D graph must show equal units
// per pixel on both axes.
TEST(ColourSpaceGraph, CirclesStayRoundAtEverySizeAndTheRangesFollowTheSize) {
    Rig rig;
    Program& p = rig.program;
    Ui::DATAP& d = p.panels.datap.ui;
    QCustomPlot* xy = d.Graph2D;
    p.parameterSet.table = UniformTable(1);
    p.parameterSet.table[0] = {{1000, 200, 100, 3000, 150}, 0, 0, 0};  // x, y, CTO, INT, ITO
    p.parameterSet.table[1] = {{3000, 400, 100, 3000, 150}, 0, 0, 0};
    p.window.show();
    d.TabDataP1->setCurrentIndex(DATA_PAGE_2D);
    // The tolerances are drawn before the point is plotted, since drawing them sets the taught
    // extents the axis window is computed from.
    p.graphs.DrawTeachTolerances();
    MeasurementFrame f{};
    f.x = 2000;
    f.y = 300;
    p.graphs.PlotLiveGraphs(f);
    QList<QCPRange> shownAt790;
    for (const QSize size : {QSize(790, 548), QSize(1920, 1080), QSize(790, 548)}) {
        SCOPED_TRACE(size.width());
        p.window.resize(size);
        // Processing events lets the resize lay out and replot the graph before its axes are read.
        QApplication::processEvents();
        // The ticks drawn belong to the ranges shown.
        for (const QCPAxis* axis : {xy->xAxis, xy->yAxis})
            for (const double tick : axis->tickVector())
                EXPECT_TRUE(axis->range().contains(tick)) << tick;
        // Pixels per 1000 units on each axis. Pixel y grows downward, so the y difference is taken
        // the other way round.
        const double unitX = xy->xAxis->coordToPixel(1000) - xy->xAxis->coordToPixel(0);
        const double unitY = xy->yAxis->coordToPixel(0) - xy->yAxis->coordToPixel(1000);
        EXPECT_NEAR(unitX, unitY, 0.5) << "a tolerance circle drawn as an ellipse";
        // Rows and point lie at y 100 and above: at most the margin below zero.
        EXPECT_GE(xy->yAxis->range().lower, -25);
        EXPECT_GE(xy->xAxis->range().lower, -25);
        // 875 and 3125 are the extents' x ends, 900 and 3100, with the 25-unit margin added.
        EXPECT_LE(xy->xAxis->range().lower, 875);  // the taught areas stay in view
        EXPECT_GE(xy->xAxis->range().upper, 3125);
        if (size.width() == 790) shownAt790 << xy->xAxis->range() << xy->yAxis->range();
    }
    // The ranges at the second 790 size must equal those at the first, so nothing from the larger
    // size may carry over.
    EXPECT_EQ(shownAt790.mid(0, 2), shownAt790.mid(2, 2)) << "shrinking restores the ranges";
}

TEST(AxisWindow, ThreeDimensionalRowsReadTheirOwnColumns) {
    TeachTable table = UniformTable(1);
    table[0] = {{1000, 2000, 3000, 50, 1}, 0, 0, 0};  // 3D: x, y, INT, TOL
    // In 3D a single TOL widens x, y and INT alike: 1000 ± 50, 2000 ± 50 and 3000 ± 50.
    EXPECT_EQ(ComputeTeachExtents(table, CALC_SIM_3D),
              (TeachExtents{950, 1950, 2950, 1050, 2050, 3050}));
    EXPECT_EQ(ComputeTeachExtents(table, CALC_XYINT_2D),
              (TeachExtents{-2000, -1000, 49, 4000, 5000, 51}))
        << "in 2D the same row reads CTO 3000 and INT 50 with ITO 1";
}

// The band is intensity ± tolerance, clipped to 0 below and to the given limit above. 4050 + 100 =
// 4150 becomes 4095 with the chart's limit and 4096 with the graph's, and 30 - 100 becomes 0.
TEST(IntensityBand, LimitsOfTheChartAndOfTheGraph) {
    const struct {
        int intensity, tolerance, limit;
        Band band;
    } cases[] = {{4050, 100, INT_CHART_BAND_LIMIT, {3950, 4095}},
                 {4050, 100, INT_GRAPH_BAND_LIMIT, {3950, 4096}},
                 {30, 100, INT_CHART_BAND_LIMIT, {0, 130}},
                 {30, 100, INT_GRAPH_BAND_LIMIT, {0, 130}}};
    for (const auto& c : cases) {
        const Band b = IntensityBand(c.intensity, c.tolerance, c.limit);
        EXPECT_EQ(b.lower, c.band.lower) << c.intensity << " " << c.limit;
        EXPECT_EQ(b.upper, c.band.upper) << c.intensity << " " << c.limit;
    }
}

// Only CALC_SIM_2D caps the INT graph's cursor. 1100 is already below the cap, and 1500 passes
// unchanged in X Y INT 2D.
TEST(IntensityBand, SimIntCursorStopsAt1200InSim2DOnly) {
    EXPECT_EQ(IntGraphCursor(1500, CALC_SIM_2D), 1200);
    EXPECT_EQ(IntGraphCursor(1100, CALC_SIM_2D), 1100);
    EXPECT_EQ(IntGraphCursor(1500, CALC_XYINT_2D), 1500);
}

namespace {

// Each channel gets its own offset, so a history entry shows which frame and channel it came from.
// Frame 7 gives red 7, green 1007, blue 2007 and intensity 21.
MeasurementFrame FrameNumber(int k) {
    MeasurementFrame f{};
    f.red = static_cast<uint16_t>(k);
    f.green = static_cast<uint16_t>(k + 1000);
    f.blue = static_cast<uint16_t>(k + 2000);
    f.intensity = static_cast<uint16_t>(3 * k);
    return f;
}

}  // namespace

TEST(GraphHistories, EveryFrameEntersAlsoThoseThePacingDoesNotShow) {
    Rig rig;
    Program& p = rig.program;
    Ui::MAINP& m = p.panels.mainUi;
    // Row 2 of the grid: INT 4050, ITO 100 in X Y INT 2D.
    m.EditNo->setValue(2);
    SetCellWord(m.GridCtt, 2, 3, 4050);
    SetCellWord(m.GridCtt, 2, 4, 100);
    // 101 frames faster than the screen's pace: most of them are never shown.
    for (int k = 1; k <= 101; ++k) p.displays.UpdateLiveDisplays(FrameNumber(k), BEST_HIT);
    const History& rgb = p.graphs.rgbHistory;
    // Entries run oldest first as red, green, blue per frame. So after 101 frames the last three
    // belong to frame 101: red 101 at HISTORY_VALUES - 3 and blue 2101 at the end.
    EXPECT_EQ(rgb[0], 2) << "frame 1 has dropped out, frame 2 is the oldest";
    EXPECT_EQ(rgb[1], 1002);
    EXPECT_EQ(rgb[HISTORY_VALUES - 3], 101);
    EXPECT_EQ(rgb[HISTORY_VALUES - 1], 2101);
    const History& intensity = p.graphs.intensityHistory;
    // The intensity history also stores three values per frame: the intensity (3 × 101 = 303),
    // then the band's upper end 4050 + 100 clipped to 4095, then its lower end 3950.
    EXPECT_EQ(intensity[HISTORY_VALUES - 3], 303);
    EXPECT_EQ(intensity[HISTORY_VALUES - 2], 4095);
    EXPECT_EQ(intensity[HISTORY_VALUES - 1], 3950);

    // Flush hands the paced history to the graphs. The red graph then holds one point per stored
    // frame, frames 2 to 101.
    p.displays.Flush();
    const QCPGraph* red = p.panels.datap.ui.GraphRGB->graph(0);
    ASSERT_EQ(red->dataCount(), HISTORY_SAMPLES);
    EXPECT_EQ(red->data()->at(0)->value, 2);
    EXPECT_EQ(red->data()->at(HISTORY_SAMPLES - 1)->value, 101);
}

TEST(GraphHistories, TheBandFollowsTheGridAndTheRowBetweenTwoFrames) {
    Rig rig;
    Program& p = rig.program;
    Ui::MAINP& m = p.panels.mainUi;
    m.EditNo->setValue(2);
    SetCellWord(m.GridCtt, 2, 3, 3000);
    SetCellWord(m.GridCtt, 2, 4, 100);
    SetCellWord(m.GridCtt, 5, 3, 1000);
    SetCellWord(m.GridCtt, 5, 4, 20);
    const History& intensity = p.graphs.intensityHistory;
    // Feeding one frame recomputes the band from the grid and the current No row. The last two
    // intensity history entries are that band's upper and lower ends.
    const auto band = [&] {
        p.displays.UpdateLiveDisplays(FrameNumber(1), BEST_HIT);
        return std::pair(intensity[HISTORY_VALUES - 2], intensity[HISTORY_VALUES - 1]);
    };
    EXPECT_EQ(band(), std::pair(3100.0, 2900.0));
    SetCellWord(m.GridCtt, 2, 4, 50);  // as a GET or an edit writes the grid
    EXPECT_EQ(band(), std::pair(3050.0, 2950.0));
    // Stepping from row 2 by 3 selects row 5, whose INT 1000 and ITO 20 give 1020 and 980.
    m.EditNo->stepBy(3);
    EXPECT_EQ(band(), std::pair(1020.0, 980.0));
}

namespace {

// The tolerance ellipses of a graph, row by row.
QList<QCPItemEllipse*> Ellipses(QCustomPlot* plot) {
    // Items are collected in the plot's item order; the caller indexes the list by row, expecting
    // one ellipse per row in row order.
    QList<QCPItemEllipse*> ellipses;
    for (int i = 0; i < plot->itemCount(); ++i)
        if (auto* e = qobject_cast<QCPItemEllipse*>(plot->item(i))) ellipses << e;
    return ellipses;
}

}  // namespace

// Row 4 holds x 1000, y 2000, CTO 100, INT 3000, ITO 150. Each ellipse spans its horizontal value
// ± its tolerance by its vertical value ± its tolerance, with topLeft at the higher vertical
// value. On X/INT that is 900..1100 by 2850..3150.
TEST(DrawTeachTolerances, EveryRowInItsColourOnFourGraphsAndTheBand) {
    Rig rig;
    Program& p = rig.program;
    p.parameterSet.table = UniformTable(1);
    p.parameterSet.table[4] = {{1000, 2000, 100, 3000, 150}, 0, 0, 0};
    p.parameterSet.scalars.calculationMode = CALC_XYINT_2D;
    // Row 4 gets its own colour, while row 5 keeps the default; both are checked on every graph.
    p.attributes.rowColors[4] = 0x123456;
    p.panels.mainUi.EditNo->setValue(4);
    // The parameter set is copied to the controls before drawing, since the band follows the grid
    // and the No field, as the band cases show.
    p.paramControls.ParameterSetToControls();
    p.graphs.DrawTeachTolerances();

    Ui::DATAP& d = p.panels.datap.ui;
    const struct {
        QCustomPlot* plot;
        QPointF topLeft, bottomRight;
    } graphs[] = {{d.Graph2D, {900, 2100}, {1100, 1900}},
                  {d.Graph3DXY, {900, 2100}, {1100, 1900}},
                  {d.Graph3DXInt, {900, 3150}, {1100, 2850}},
                  {d.Graph3DYInt, {1900, 3150}, {2100, 2850}}};
    for (const auto& g : graphs) {
        SCOPED_TRACE(g.plot->objectName().toStdString());
        const QList<QCPItemEllipse*> ellipses = Ellipses(g.plot);
        ASSERT_EQ(ellipses.size(), TEACH_ROWS);
        for (QCPItemEllipse* e : ellipses) EXPECT_TRUE(e->visible());
        EXPECT_EQ(ellipses[4]->pen().color(), QColor(0x12, 0x34, 0x56));
        EXPECT_EQ(ellipses[4]->topLeft->coords(), g.topLeft);
        EXPECT_EQ(ellipses[4]->bottomRight->coords(), g.bottomRight);
        EXPECT_EQ(ellipses[5]->pen().color(), QColor::fromRgb(DefaultRowColor(5)));
    }
    EXPECT_EQ(p.graphs.teachExtents, (TeachExtents{900, 1900, 2850, 1100, 2100, 3150}));
    // The band of row 4 on the 2D page's INT graph: 3000 +- 150.
    QCPItemRect* band = nullptr;
    // The last rectangle item found on the INT graph is taken as the band.
    for (int i = 0; i < d.Graph2DInt->itemCount(); ++i)
        if (auto* r = qobject_cast<QCPItemRect*>(d.Graph2DInt->item(i))) band = r;
    ASSERT_NE(band, nullptr);
    // On the INT graph the band lies along the horizontal axis: keys 3000 ± 150, vertical extent 0
    // to 100.
    EXPECT_EQ(band->topLeft->coords(), QPointF(2850, 100));
    EXPECT_EQ(band->bottomRight->coords(), QPointF(3150, 0));
    EXPECT_EQ(band->brush().color(), QColor(0x40, 0x80, 0x80));
}

// The same frame is plotted first in s i M 2D and then in X Y INT 3D. The 2D INT graph keeps the
// cursor from the first pass, so both modes are checked after the loop.
TEST(PlotLiveGraphs, CursorsAndWindowsFollowTheShownFrame) {
    Rig rig;
    Program& p = rig.program;
    p.parameterSet.table = UniformTable(1);
    // In 3D this row's area is x 900..1100, y 1900..2100 and INT 2900..3100.
    p.parameterSet.table[0] = {{1000, 2000, 3000, 100, 1}, 0, 0, 0};
    Ui::DATAP& d = p.panels.datap.ui;
    MeasurementFrame f{};
    f.x = 1500;
    f.y = 2000;
    f.intensity = 1500;
    for (int mode : {CALC_SIM_2D, CALC_XYINT_3D}) {
        p.parameterSet.scalars.calculationMode = static_cast<uint16_t>(mode);
        p.graphs.DrawTeachTolerances();
        p.graphs.PlotLiveGraphs(f);
    }
    // s i M 2D: the INT graph's cursor stops at 1200.
    EXPECT_EQ(d.Graph2DInt->graph(0)->data()->at(0)->key, 1200);
    // X Y INT 3D, TOL 100 around (1000, 2000, 3000): the X/INT window takes the wider
    // of the two spans, INT's 1600 from the point below the area; the graph shows at
    // least that window, widened along its longer side.
    const QCPRange x = d.Graph3DXInt->xAxis->range(), y = d.Graph3DXInt->yAxis->range();
    // Covered x is 900..1500 and covered INT is 1500..3100. The wider span 1600 plus 50 gives
    // 1650, so x is 1200 ± 825 = 375..2025 and INT is 2300 ± 825 = 1475..3125.
    EXPECT_TRUE(x.lower <= 375 && x.upper >= 2025) << x.lower << " " << x.upper;
    EXPECT_TRUE(y.lower <= 1475 && y.upper >= 3125) << y.lower << " " << y.upper;
    // Equal scale may widen one axis, but the other keeps exactly the window's 1650.
    EXPECT_TRUE(x.size() == 1650 || y.size() == 1650) << "one axis shows the window's span";
    // The X/INT cursor sits at the frame's x, 1500.
    EXPECT_EQ(d.Graph3DXInt->graph(0)->data()->at(0)->key, 1500);
}

TEST(SetModeLabels, LabelsColoursAndSignalItemsPerMode) {
    Rig rig;
    Program& p = rig.program;
    Ui::DATAP& d = p.panels.datap.ui;
    Ui::GRAPHP& g = p.panels.graphp.ui;
    const struct {
        int mode;
        QStringList names;
        const char* yField;
    } cases[] = {{CALC_XYINT_2D, {"X", "Y", "INT"}, "#00FF00"},
                 {CALC_SIM_2D, {"s", "i", "M"}, "#FFFF00"},
                 {CALC_XYINT_3D, {"X", "Y", "INT"}, "#00FF00"},
                 {CALC_SIM_3D, {"s", "i", "M"}, "#FFFF00"}};
    // For each mode, the data page's three value labels, the record chart panel's three labels and
    // combo entries 3 to 5 carry the same names. The s i M modes also change the X and Y frame
    // colours and the Y field colour.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        p.graphs.SetModeLabels(c.mode);
        EXPECT_EQ((QStringList{d.LabelDispX->text(), d.LabelDispY->text(), d.LabelDispINT->text()}),
                  c.names);
        EXPECT_EQ((QStringList{g.LabelGp3->text(), g.LabelGp4->text(), g.LabelGp5->text()}),
                  c.names);
        EXPECT_EQ((QStringList{g.EditSignal->itemText(3), g.EditSignal->itemText(4),
                               g.EditSignal->itemText(5)}),
                  c.names);
        const bool sim = c.mode == CALC_SIM_2D || c.mode == CALC_SIM_3D;
        const DisplayColours x = ColoursShown(d.DispX), y = ColoursShown(d.DispY);
        EXPECT_EQ(x.field.name(), "#ff0000");
        EXPECT_EQ(x.frame.name(), sim ? "#00ff00" : "#e0e0e0");
        // QColor::name gives lowercase hex, so the expected colour is lowered before comparing.
        EXPECT_EQ(y.field.name(), QString(c.yField).toLower());
        EXPECT_EQ(y.frame.name(), sim ? "#80ffff" : "#e0e0e0");
    }
}

TEST(StripChart, DoubleClickAutoscalesAndClickReturnsToTheModesRange) {
    Rig rig;
    Program& p = rig.program;
    QCustomPlot* chart = p.panels.datap.ui.GraphINT1;
    p.window.show();
    p.panels.datap.ui.TabDataP1->setCurrentIndex(DATA_PAGE_INT);
    // 100 frames give intensities 3 to 300, far below the chart's default upper end, so an
    // autoscale shows clearly.
    for (int k = 1; k <= 100; ++k) p.graphs.UpdateGraphHistories(FrameNumber(k));
    p.graphs.PlotLiveGraphs(FrameNumber(100));
    const QPoint inside = chart->rect().center();
    QTest::mouseDClick(chart, Qt::LeftButton, {}, inside);
    EXPECT_LT(chart->yAxis->range().upper, 400) << "autoscaled to the intensities 3..300";
    // Changing the mode must not reset a zoomed chart. The click that ends zooming restores the
    // range of the mode then in force: 0..1200 for s i M 3D, and 0..4096 after switching to X Y
    // INT 2D.
    p.graphs.ApplyCalculationMode(CALC_SIM_3D);
    EXPECT_LT(chart->yAxis->range().upper, 400) << "zooming survives the cascade";
    QTest::mouseClick(chart, Qt::LeftButton, {}, inside);
    EXPECT_EQ(chart->yAxis->range(), QCPRange(0, 1200));
    p.graphs.ApplyCalculationMode(CALC_XYINT_2D);
    EXPECT_EQ(chart->yAxis->range(), QCPRange(0, 4096));
}

TEST(RecordChart, SignalSelectsOneGraphAndPanelsSwap) {
    Rig rig;
    Program& p = rig.program;
    Ui::GRAPHP& g = p.panels.graphp.ui;
    QCustomPlot* graphs[] = {g.PanelGraphGraph0, g.PanelGraphGraph1, g.PanelGraphGraph2,
                             g.PanelGraphGraph3, g.PanelGraphGraph4, g.PanelGraphGraph5,
                             g.PanelGraphGraph6};
    p.window.show();
    p.panels.datap.ui.ButtonShowGraph->click();
    EXPECT_TRUE(p.panels.graphp.widget.isVisible());
    // For each signal exactly one of the RECORD_SIGNALS graphs must be visible. A signal the combo
    // may not offer is passed straight to ShowSignal, and 9 is expected to show graph 0.
    for (auto [signal, shown] : {std::pair{6, 6}, {9, 0}, {3, 3}}) {
        if (signal < g.EditSignal->count()) {
            g.EditSignal->setCurrentIndex(signal);  // as the operator chooses it
            // setCurrentIndex does not emit activated, which only a user's choice raises, so it is
            // emitted by hand.
            emit g.EditSignal->activated(signal);
        } else {
            p.graphs.recordChart.ShowSignal(signal);
        }
        for (int s = 0; s < RECORD_SIGNALS; ++s)
            EXPECT_EQ(graphs[s]->isVisibleTo(&p.panels.graphp.widget), s == shown) << signal;
    }
    EXPECT_EQ(g.PanelGraphGraph6->graph(0)->pen().color(), QColor(0x00, 0x80, 0x80));
    g.EditSignal->setCurrentIndex(6);
    emit g.EditSignal->activated(6);
    // Each record carries one value per signal. Graph 6 shows the seventh, so its points are 7 and
    // 70.
    p.graphs.recordChart.AppendRecord(0, {1, 2, 3, 4, 5, 6, 7});
    p.graphs.recordChart.AppendRecord(1, {10, 20, 30, 40, 50, 60, 70});
    QTest::qWait(100);  // drawn at the screen's pace
    EXPECT_EQ(g.PanelGraphGraph6->graph(0)->dataCount(), 2);
    EXPECT_EQ(g.PanelGraphGraph6->graph(0)->data()->at(1)->value, 70);
    // Closing the record chart panel brings the data panel back.
    g.ButtonGpClose->click();
    EXPECT_TRUE(p.panels.datap.widget.isVisible());
}

TEST(DrawIntensityBand, FollowsTheNoFieldAtOnce) {
    Rig rig;
    Program& p = rig.program;
    Ui::MAINP& m = p.panels.mainUi;
    SetCellWord(m.GridCtt, 6, 3, 2000);
    SetCellWord(m.GridCtt, 6, 4, 50);
    // The band is expected at row 6's 2000 ± 50 without any frame being fed.
    m.EditNo->stepBy(6);  // arrows and wheel change the row without an Enter
    QCPItemRect* band = nullptr;
    for (int i = 0; i < p.panels.datap.ui.Graph2DInt->itemCount(); ++i)
        if (auto* r = qobject_cast<QCPItemRect*>(p.panels.datap.ui.Graph2DInt->item(i))) band = r;
    ASSERT_NE(band, nullptr);
    EXPECT_EQ(band->topLeft->coords(), QPointF(1950, 100));
    EXPECT_EQ(band->bottomRight->coords(), QPointF(2050, 0));
}

TEST(LiveGraphs, AGraphHiddenDuringAChangeIsRedrawnWhenShown) {
    struct Case {
        const char* name;
        DataPage pageAtStart;
        // Hides the 2D graph (when it is on the screen) before the change.
        void (*hide)(Program&);
        // Brings it on the screen after the change.
        void (*show)(Program&);
    };
    const Case cases[] = {
        {"shown, then covered by GRAPHP", DATA_PAGE_2D,
         [](Program& p) { p.panels.datap.ui.ButtonShowGraph->click(); },
         [](Program& p) { p.panels.graphp.ui.ButtonGpClose->click(); }},
        // Drawn at its first paint: nothing was drawn before.
        {"never shown before its tab is clicked", DATA_PAGE_3D, [](Program&) {},
         [](Program& p) {
             QTabBar* tabs = p.panels.datap.ui.TabDataP1->tabBar();
             QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(DATA_PAGE_2D).center());
         }},
    };
    // Each case builds a fresh rig, changes the tolerances while the 2D graph is off the screen,
    // then shows the graph and waits up to 2 s for a replot.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        Program& p = rig.program;
        p.panels.datap.ui.TabDataP1->setCurrentIndex(c.pageAtStart);
        p.window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&p.window));
        Plot* xy = p.panels.datap.ui.Graph2D;
        if (c.pageAtStart == DATA_PAGE_2D)
            ASSERT_TRUE(QTest::qWaitFor([&] { return xy->Replots() > 0; }, 2000));
        c.hide(p);
        ASSERT_FALSE(xy->isVisible());
        p.parameterSet.table[0] = {{1000, 2000, 100, 3000, 150}, 0, 0, 0};
        p.graphs.DrawTeachTolerances();
        // Pending events run before the counter is connected, so only replots caused by showing
        // the graph are counted.
        QCoreApplication::processEvents();
        int replots = 0;
        QObject::connect(xy, &QCustomPlot::afterReplot, [&] { ++replots; });
        c.show(p);
        ASSERT_TRUE(xy->isVisible());
        EXPECT_TRUE(QTest::qWaitFor([&] { return replots > 0; }, 2000));
    }
}

TEST(StripChart, ThreeDPageChartHasNoZoom) {
    Rig rig;
    Program& p = rig.program;
    p.window.show();
    p.panels.datap.ui.TabDataP1->setCurrentIndex(DATA_PAGE_3D);
    QCustomPlot* chart = p.panels.datap.ui.GraphRGB3D;
    // A double-click on the 3D page's RGB chart must leave its range at 0..4096, unlike the INT
    // page's chart.
    QTest::mouseDClick(chart, Qt::LeftButton, {}, chart->rect().center());
    EXPECT_EQ(chart->yAxis->range(), QCPRange(0, 4096));
}

// The traces and the current point move with every frame shown and are drawn over the
// plot area by the graph itself, not by the plot: the picture on the screen must show
// them, and the plot's background must reach its last pixel row.
TEST(LiveGraphs, TracesPointAndBackgroundReachTheScreen) {
    Rig rig;
    Program& p = rig.program;
    p.window.resize(1280, 800);
    p.window.show();
    Ui::DATAP& d = p.panels.datap.ui;
    p.parameterSet.scalars.calculationMode = CALC_XYINT_2D;
    p.graphs.DrawTeachTolerances();
    MeasurementFrame f{};
    f.red = 3000;
    f.x = 1500;
    f.y = 2000;
    f.intensity = 1500;
    // Feeds HISTORY_SAMPLES copies of the frame so every stored sample equals it, flushes them to
    // the graphs and grabs the plot's own rendering.
    const auto shown = [&](int page, QCustomPlot* plot) {
        d.TabDataP1->setCurrentIndex(page);
        for (int k = 0; k < HISTORY_SAMPLES; ++k) p.displays.UpdateLiveDisplays(f, BEST_HIT);
        p.displays.Flush();
        QCoreApplication::processEvents();
        return plot->grab().toImage();
    };
    // Maps graph coordinates to pixels of the grabbed image, which shares the widget's
    // coordinates.
    const auto pixel = [](const QCustomPlot* plot, const QImage& shot, double key, double value) {
        return shot.pixelColor(static_cast<int>(plot->xAxis->coordToPixel(key)),
                               static_cast<int>(plot->yAxis->coordToPixel(value)));
    };

    const QImage rgb = shown(DATA_PAGE_RGB, d.GraphRGB);
    bool redTrace = false;
    // The trace may land one pixel above or below the truncated position, so three rows are tried.
    // One pixel is the y range divided by the axis rect's height.
    for (int dy : {-1, 0, 1})
        redTrace |= pixel(d.GraphRGB, rgb, 50, 3000 + dy * d.GraphRGB->yAxis->range().size() /
                                                         d.GraphRGB->axisRect()->height()) ==
                    QColor(Qt::red);
    EXPECT_TRUE(redTrace) << "the red trace at 3000";

    const QImage xy = shown(DATA_PAGE_2D, d.Graph2D);
    EXPECT_EQ(pixel(d.Graph2D, xy, 1500, 2000), QColor(Qt::black)) << "the point's cross";

    // The bottom-left pixel of each grab must be white, showing that the background reaches the
    // last pixel row.
    for (const auto& [plot, shot] : {std::pair{d.GraphRGB, rgb}, std::pair{d.Graph2D, xy}})
        EXPECT_EQ(shot.pixelColor(0, shot.height() - 1), QColor(Qt::white)) << plot->objectName().toStdString();
}

// A point that moves within the same axes repaints only where it was and where it is:
// the window's picture on the screen shows it at its new place and nothing at the old.
TEST(LiveGraphs, AMovedPointLeavesNothingBehindOnTheScreen) {
    Rig rig;
    Program& p = rig.program;
    p.window.resize(1280, 800);
    p.window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&p.window));
    Ui::DATAP& d = p.panels.datap.ui;
    p.parameterSet.scalars.calculationMode = CALC_XYINT_2D;
    p.graphs.DrawTeachTolerances();
    d.TabDataP1->setCurrentIndex(DATA_PAGE_2D);
    // Plots one frame at (x, y) and flushes it, so the graph receives it at once.
    const auto showAt = [&](uint16_t x, uint16_t y) {
        MeasurementFrame f{};
        f.x = x;
        f.y = y;
        f.intensity = 1500;
        p.displays.UpdateLiveDisplays(f, BEST_HIT);
        p.displays.Flush();
    };
    // The black pixels on the screen (the window's picture) in the square of the marker
    // (13 pixels, a 2-pixel outline) around the graph's (x, y).
    const auto blackAround = [&](double x, double y) {
        const QPoint at = d.Graph2D->mapTo(
            &p.window, QPoint(static_cast<int>(d.Graph2D->xAxis->coordToPixel(x)),
                              static_cast<int>(d.Graph2D->yAxis->coordToPixel(y))));
        // Grabbing from the screen reads what was painted rather than a fresh render, so pixels
        // left behind by a partial repaint would show.
        const QImage shot = p.window.screen()->grabWindow(p.window.winId()).toImage();
        int black = 0;
        // Counts black pixels in a 21 by 21 square centred on the point.
        for (int dx = -10; dx <= 10; ++dx)
            for (int dy = -10; dy <= 10; ++dy)
                black += shot.pixelColor(at + QPoint(dx, dy)) == QColor(Qt::black);
        return black;
    };
    // A marker has some 45 black pixels; a grid line may add one.
    constexpr int MARKER = 20;
    const auto untilShownAt = [&](double x, double y) {
        // Polls up to 100 times at 10 ms until the marker appears, then returns the final count.
        for (int k = 0; k < 100 && blackAround(x, y) < MARKER; ++k) QTest::qWait(10);
        return blackAround(x, y);
    };
    showAt(2000, 3000);
    ASSERT_GE(untilShownAt(2000, 3000), MARKER) << "the point's marker";
    const QCPRange axes = d.Graph2D->xAxis->range();
    showAt(7000, 8000);
    // With the axes unchanged, only the old and new places of the point need repainting.
    ASSERT_EQ(d.Graph2D->xAxis->range(), axes) << "the axes stayed";
    EXPECT_GE(untilShownAt(7000, 8000), MARKER) << "the point's marker, moved";
    // A count below 2 allows for the one pixel a grid line may add at the old place.
    EXPECT_LT(blackAround(2000, 3000), 2) << "where it was";
}
