// Teach table editing and the direct teach on the real widgets, and a taught row
// that the simulated sensor then reports.
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <qcustomplot.h>

#include "support/rig.h"
#include "teach/teachmath.h"
#include "ui/grid.h"

namespace {

// Reads rows × columns cells in row order: for 3 × 2 the list is r0c0, r0c1, r1c0, r1c1, r2c0,
// r2c1.
QList<int> Cells(QTableWidget* grid, int rows, int columns) {
    QList<int> values;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) values << CellWord(grid, r, c);
    return values;
}

// The old selection is cleared first so that only this rectangle is selected. All four bounds are
// inclusive.
void Select(QTableWidget* grid, int top, int left, int bottom, int right) {
    grid->clearSelection();
    grid->setRangeSelected(QTableWidgetSelectionRange(top, left, bottom, right), true);
}

// Only ellipses that are visible count; hidden ones still on the plot do not.
int VisibleEllipses(QCustomPlot* plot) {
    int n = 0;
    for (int i = 0; i < plot->itemCount(); ++i)
        if (qobject_cast<QCPItemEllipse*>(plot->item(i)) && plot->item(i)->visible()) ++n;
    return n;
}

}  // namespace

TEST(TeachMath, RepliesAndSeries) {
    const std::pair<const char*, std::optional<long long>> replies[] = {
        {"10", 10}, {" -30", -30}, {"+7abc", 7}, {"abc", std::nullopt}, {"", std::nullopt},
        {"0x10", 0}};
    // LeadingInteger skips leading blanks, takes a sign and reads digits up to the first
    // non-digit: "+7abc" gives 7, and "0x10" gives only the 0. A reply with no digit, or an empty
    // one, gives nullopt.
    for (auto [reply, value] : replies) EXPECT_EQ(LeadingInteger(reply), value) << reply;
    // NextInSeries wraps to a 16-bit word: 10 − 30 = −20 becomes 65536 − 20 = 65516, and 65535 + 1
    // becomes 0. A step of 65536·3 + 5 acts as 5, so 100 gives 105.
    EXPECT_EQ(NextInSeries(10, -30), 65516);
    EXPECT_EQ(NextInSeries(65535, 1), 0);
    EXPECT_EQ(NextInSeries(100, 65536 * 3 + 5), 105);
}

// In these cases the first tolerance depends only on the evaluation: 100 for FIRST_HIT and COL5,
// 200 for BEST_HIT, 40 for MIN_DIST. The second is 50 for CALC_SIM_2D and 1 for the 3D modes. In
// XY/INT 2D it is 100 for FIRST_HIT and 200 otherwise, halved by POWER_DYN.
TEST(TeachMath, DefaultTolerancesByMode) {
    const struct {
        int evaluation, calculation, power;
        DefaultTolerance tolerance;
    } cases[] = {
        {FIRST_HIT, CALC_XYINT_2D, POWER_STAT, {100, 100}}, {COL5, CALC_XYINT_2D, POWER_DYN, {100, 50}},
        {BEST_HIT, CALC_XYINT_2D, POWER_STAT, {200, 200}},  {BEST_HIT, CALC_XYINT_2D, POWER_DYN, {200, 100}},
        {MIN_DIST, CALC_XYINT_2D, POWER_STAT, {40, 200}},   {MIN_DIST, CALC_XYINT_2D, POWER_DYN, {40, 100}},
        {FIRST_HIT, CALC_SIM_2D, POWER_DYN, {100, 50}},     {BEST_HIT, CALC_SIM_2D, POWER_STAT, {200, 50}},
        {MIN_DIST, CALC_SIM_2D, POWER_STAT, {40, 50}},      {FIRST_HIT, CALC_XYINT_3D, POWER_DYN, {100, 1}},
        {BEST_HIT, CALC_SIM_3D, POWER_STAT, {200, 1}},      {MIN_DIST, CALC_XYINT_3D, POWER_STAT, {40, 1}},
    };
    for (const auto& c : cases) {
        const DefaultTolerance t = DefaultToleranceFor(c.evaluation, c.calculation, c.power);
        // There is no SCOPED_TRACE here, so the three mode values are streamed to identify a
        // failing case.
        EXPECT_EQ(t.colour, c.tolerance.colour) << c.evaluation << c.calculation << c.power;
        EXPECT_EQ(t.second, c.tolerance.second) << c.evaluation << c.calculation << c.power;
    }
}

TEST(TeachTable, SelectionActions) {
    struct Case {
        const char* name;
        std::function<void(TeachTableEditor&)> action;
        QList<std::optional<QString>> replies;
        std::array<int, 4> selection;  // top, left, bottom, right
        QList<int> rows0to2;           // columns 0 and 1 of rows 0..2 afterwards
        int column4Row0;
    };
    const auto increment = [](TeachTableEditor& e) { e.IncrementSelectionWith(); };
    const auto set = [](TeachTableEditor& e) { e.SetSelectionTo(); };
    const auto reset = [](TeachTableEditor& e) { e.ResetSelection(); };
    // The grid's state before each action, as Cells reads columns 0 and 1 of rows 0..2: row 0
    // starts with 100, every other cell is 7.
    const QList<int> untouched = {100, 7, 7, 7, 7, 7};
    // Increment writes a series in row order that starts from the first selected cell: 100, then
    // 110, 120 and so on. −30 wraps past 0 to 65516. Set and reset skip colour column 5, a
    // colour-only selection is left alone without a prompt, and 70000 is cut to 65535.
    const Case cases[] = {
        {"increment +10", increment, {"10"}, {0, 0, 2, 1}, {100, 110, 120, 130, 140, 150}, 7},
        {"increment -30 wraps", increment, {"-30"}, {0, 0, 2, 1},
         {100, 70, 40, 10, 65516, 65486}, 7},
        {"set over the colour column", set, {"42"}, {0, 4, 0, 5}, untouched, 42},
        {"colour column alone", set, {"42"}, {0, 5, 2, 5}, untouched, 7},
        {"colour column alone, reset", reset, {}, {0, 5, 2, 5}, untouched, 7},
        {"colour column alone, increment: not even asked", increment, {}, {0, 5, 2, 5}, untouched, 7},
        {"reply beyond a word", set, {"70000"}, {0, 4, 0, 4}, untouched, 65535},
        {"cancelled prompt", set, {std::nullopt}, {0, 0, 2, 1}, untouched, 7},
        {"reply without a number", increment, {"ten"}, {0, 0, 2, 1}, untouched, 7},
        {"reset writes 1", reset, {}, {0, 0, 2, 1}, {1, 1, 1, 1, 1, 1}, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        Program& p = rig.program;
        QTableWidget* grid = p.panels.mainUi.GridCtt;
        for (int r = 0; r < 3; ++r)
            for (int col = 0; col < TEACH_CELLS; ++col) SetCellWord(grid, r, col, 7);
        // Row 0 column 0 differs from the 7s, so a series can be seen to start from that cell.
        SetCellWord(grid, 0, 0, 100);
        rig.platform.promptAnswers = c.replies;
        Select(grid, c.selection[0], c.selection[1], c.selection[2], c.selection[3]);
        c.action(p.teachTable);
        EXPECT_EQ(Cells(grid, 3, 2), c.rows0to2);
        EXPECT_EQ(CellWord(grid, 0, 4), c.column4Row0);
        // Every case that queued a reply must have shown the value prompt. Cases with no reply,
        // including the colour-only increment, skip this check.
        if (!c.replies.isEmpty()) {
            ASSERT_FALSE(rig.platform.shown.isEmpty());
            EXPECT_EQ(rig.platform.shown.last().title, "VALUE!");
            EXPECT_EQ(rig.platform.shown.last().text, "Insert a cell value!");
        }
        // The record follows every action that changed the grid.
        if (c.rows0to2 != untouched || c.column4Row0 != 7)
            EXPECT_EQ(p.parameterSet.table[0].cell[4], CellWord(grid, 0, 4));
    }
}

TEST(TeachTable, ContextMenuAndToleranceSwitch) {
    Rig rig;
    Program& p = rig.program;
    // The grid's context menu is its child QMenu. Separators are listed as "-" so that the whole
    // layout is compared.
    QMenu* menu = p.panels.mainUi.GridCtt->findChild<QMenu*>();
    ASSERT_NE(menu, nullptr);
    QStringList entries;
    for (QAction* a : menu->actions()) entries << (a->isSeparator() ? "-" : a->text());
    EXPECT_EQ(entries, (QStringList{"Help", "-", "Set selection to", "Increment selection with",
                                    "Reset selection", "-", "Teach tolerance off",
                                    "Teach tolerance on"}));
    // Indices 6 and 7 follow from the entry order checked above. Reordering the menu moves them.
    QAction* off = menu->actions()[6];
    QAction* on = menu->actions()[7];
    // Tolerance starts switched on: only the "off" action is enabled, and triggering it swaps the
    // two.
    EXPECT_TRUE(off->isEnabled());
    EXPECT_FALSE(on->isEnabled());
    off->trigger();
    EXPECT_TRUE(p.flags.teachToleranceOff);
    EXPECT_FALSE(off->isEnabled());
    EXPECT_TRUE(on->isEnabled());
    // Index 0 is Help; its text is checked only by its opening line.
    menu->actions()[0]->trigger();
    ASSERT_EQ(rig.platform.shown.size(), 1);
    EXPECT_EQ(rig.platform.shown[0].title, "INFO!");
    EXPECT_TRUE(rig.platform.shown[0].text.startsWith(
        "Change cell value with a left double click or with F2. \n\n"));
}

TEST(TeachTable, ResetAsksThenWritesOnesAndClearsTheGraphs) {
    for (bool yes : {false, true}) {
        Rig rig;
        Program& p = rig.program;
        Ui::MAINP& m = p.panels.mainUi;
        // Row 2 gets five cells and zeros in its other fields. ParameterSetToControls copies it
        // into the grid, and DrawTeachTolerances draws the ellipses that a reset must clear.
        p.parameterSet.table[2] = {{1000, 2000, 100, 3000, 100}, 0, 0, 0};
        p.paramControls.ParameterSetToControls();
        p.graphs.DrawTeachTolerances();
        m.EditNo->setValue(7);
        // The first pass declines and the second confirms; each shows exactly one question.
        rig.platform.confirmAnswers = {yes};
        m.ButtonResetTable->click();
        EXPECT_EQ(rig.platform.shown.size(), 1);
        // On confirmation the cell becomes 1, EditNo goes to 0 and no ellipse stays visible. On
        // refusal the grid, the number and all TEACH_ROWS ellipses are unchanged.
        EXPECT_EQ(CellWord(m.GridCtt, 2, 0), yes ? 1 : 1000);
        EXPECT_EQ(m.EditNo->value(), yes ? 0 : 7);
        EXPECT_EQ(VisibleEllipses(p.panels.datap.ui.Graph2D), yes ? 0 : TEACH_ROWS);
        EXPECT_EQ(p.parameterSet.table[2].cell[0], 1000) << "the record waits for the next edit";
    }
}

TEST(TeachIntoRow, WritesTheRowByModes) {
    struct Case {
        const char* name;
        int evaluation, calculation, power, row;
        bool toleranceOff, autoIncrement;
        QList<int> rowAfter;
        int noAfter;
    };
    // The teach frame is x 11, y 22, intensity 33. 2D rows take x, y, colour tolerance, intensity,
    // second tolerance; 3D rows take x, y, intensity, then both tolerances. Each tolerance is the
    // DefaultToleranceFor value, for example 200/100 for BEST_HIT 2D dynamic. With tolerance off
    // the 9s stay, and row 30 does not advance EditNo.
    const Case cases[] = {
        {"BEST HIT 2D", BEST_HIT, CALC_XYINT_2D, POWER_STAT, 4, false, true,
         {11, 22, 200, 33, 200}, 5},
        {"BEST HIT 2D DYN", BEST_HIT, CALC_XYINT_2D, POWER_DYN, 4, false, true,
         {11, 22, 200, 33, 100}, 5},
        {"MIN DIST s i M 2D", MIN_DIST, CALC_SIM_2D, POWER_STAT, 4, false, false,
         {11, 22, 40, 33, 50}, 4},
        {"FIRST HIT 3D", FIRST_HIT, CALC_XYINT_3D, POWER_STAT, 4, false, false,
         {11, 22, 33, 100, 1}, 4},
        {"tolerance off", BEST_HIT, CALC_XYINT_2D, POWER_STAT, 4, true, false,
         {11, 22, 9, 33, 9}, 4},
        {"row 30 stays", BEST_HIT, CALC_XYINT_2D, POWER_STAT, 30, false, true,
         {11, 22, 200, 33, 200}, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        Program& p = rig.program;
        Ui::MAINP& m = p.panels.mainUi;
        // Every cell of the row starts as 9, so a cell the teach leaves alone still reads 9.
        for (int col = 0; col < TEACH_CELLS; ++col) SetCellWord(m.GridCtt, c.row, col, 9);
        p.flags.teachToleranceOff = c.toleranceOff;
        m.RadioInc->setChecked(c.autoIncrement);
        m.EditNo->setValue(c.row);
        p.teachTable.TeachIntoRow(
            {11, 22, 33, 1000, 2000, 3000, c.row, c.calculation, c.evaluation, c.power});
        QList<int> row;
        for (int col = 0; col < TEACH_CELLS; ++col) row << CellWord(m.GridCtt, c.row, col);
        EXPECT_EQ(row, c.rowAfter);
        EXPECT_EQ(m.EditNo->value(), c.noAfter);
    }
}

TEST(TeachIntoRow, ThdRgbThresholdsAndTheAutomaticColour) {
    Rig rig;
    Program& p = rig.program;
    Ui::MAINP& m = p.panels.mainUi;
    MeasurementFrame shown{};
    shown.red = 1600;  // swatch 0x640000
    p.displays.UpdateLiveDisplays(shown, BEST_HIT);
    // Flush applies the pending live display update, so the swatch shows 0x640000 before the teach
    // reads it.
    p.displays.Flush();
    m.EditSetColor->setCurrentIndex(1);  // Automatically
    m.RadioInc->setChecked(true);
    m.EditNo->setValue(6);
    p.teachTable.TeachIntoRow({11, 22, 33, 1000, 2000, 3000, 6, CALC_XYINT_2D, THD_RGB, POWER_STAT});
    // With THD_RGB the three values go down column 0 of rows 0 to 2, and the taught row 6 gets 1
    // in column 0.
    EXPECT_EQ((QList<int>{CellWord(m.GridCtt, 0, 0), CellWord(m.GridCtt, 1, 0),
                          CellWord(m.GridCtt, 2, 0), CellWord(m.GridCtt, 6, 0)}),
              (QList<int>{1000, 2000, 3000, 1}));
    // With THD_RGB, EditNo stays at 6 even though auto increment is on.
    EXPECT_EQ(m.EditNo->value(), 6);
    EXPECT_EQ(p.attributes.rowColors[6], 0x640000u);
    // The automatic colour reaches the same four grids as a manual one, with the hold grid again
    // one row lower.
    for (auto [grid, row, column] : {std::tuple{m.GridCtt, 6, 5}, {m.GridSpecification, 6, 1},
                                     {m.EditGridGroups, 6, 1}, {m.EditGridHold, 7, 1}})
        EXPECT_EQ(grid->item(row, column)->background().color(), QColor(0x64, 0, 0))
            << grid->objectName().toStdString();
}

TEST(TeachDataTo, TheSensorReportsTheTaughtRow) {
    Rig rig;
    Program& p = rig.program;
    Ui::MAINP& m = p.panels.mainUi;
    rig.SelectTcp();
    p.comm.TryToConnect();
    // The whole test runs over TCP against the simulated sensor and stops at once if no link was
    // made.
    ASSERT_TRUE(p.flags.linkOk);
    // One frame of the surface the sensor sees now.
    int frames = 0;
    // Clicking Go runs acquisition until goRunning is cleared, so this handler stops it after
    // three frames. That leaves a live frame for the teach below.
    QObject::connect(&p.acquisition, &AcquisitionLoop::FrameArrived, &p, [&] {
        if (++frames == 3) p.flags.goRunning = false;
    });
    m.ButtonGo->click();
    p.displays.Flush();
    rig.platform.confirmAnswers = {true};
    // The confirmed reset writes 1s, so row 0 becomes the only taught row.
    m.ButtonResetTable->click();
    SetRing(m.EditEvalmode, BEST_HIT);
    m.EditNo->setValue(0);
    m.ButtonTeachDataTo->click();
    // The sensor is limited to one teach vector, row 0, before the table is sent.
    m.EditMaxVecNo->setValue(1);
    m.ButtonSend->click();
    ASSERT_TRUE(p.flags.linkOk);
    // The taught surface comes round again within the sensor's cycle of surfaces.
    bool reported = false;
    // The first handler is removed so its frame count cannot stop the second run early.
    QObject::disconnect(&p.acquisition, nullptr, &p, nullptr);
    QObject::connect(&p.acquisition, &AcquisitionLoop::FrameArrived, &p,
                     [&](const MeasurementFrame& f) {
                         // colorNumber 0 is the sensor reporting row 0. Once it appears, the run
                         // stops on that frame.
                         if (f.colorNumber == 0) reported = true;
                         if (reported) p.flags.goRunning = false;
                     });
    // After 15 s the run stops anyway, so a sensor that never reports row 0 fails the test instead
    // of hanging it.
    QTimer::singleShot(15000, &p, [&] { p.flags.goRunning = false; });
    m.ButtonGo->click();
    EXPECT_TRUE(reported);
}

TEST(TeachMath, MeansAndScatterOfTheWorkedExample) {
    const std::vector<CapturedFrame> frames = {
        {0, 0, 0, 1000, 2000, 1500}, {0, 0, 0, 1010, 2000, 1520}, {0, 0, 0, 990, 2003, 1490}};
    // Means of the example: x (1000+1010+990)/3 = 1000, y (2000+2000+2003)/3 = 2001, intensity
    // (1500+1520+1490)/3 = 1503.33, cut to 1503.
    const CapturedFrame means = MeanOf(frames);
    EXPECT_EQ((std::array<int, 3>{means[3], means[4], means[5]}),
              (std::array<int, 3>{1000, 2001, 1503}));
    const Scatter flat = ScatterOf(frames, means, false);
    EXPECT_EQ(flat.colour, 10);
    // 17 is the largest intensity deviation from the mean: 1520 − 1503.
    EXPECT_EQ(flat.intensity, 17);
    EXPECT_EQ(ScatterOf(frames, means, true).colour, 19);
    // Two 65535 values average to 65535, so the 131070 sum does not wrap at 16 bits. An empty list
    // gives 0 instead of dividing by zero.
    EXPECT_EQ(MeanOf({{65535, 0, 0, 0, 0, 0}, {65535, 0, 0, 0, 0, 0}})[0], 65535);
    EXPECT_EQ(MeanOf({})[3], 0);
}

namespace {

struct MeanRig : Rig {
    // The values are written into the acquisition's current frame, and Capture then takes that
    // frame into the mean table.
    void CaptureFrame(int x, int y, int intensity) {
        MeasurementFrame& f = program.acquisition.frame;
        f.x = static_cast<uint16_t>(x);
        f.y = static_cast<uint16_t>(y);
        f.intensity = static_cast<uint16_t>(intensity);
        program.panels.teachp1.ui.ButtonTP1Capture->click();
    }
    void CaptureExample() {
        CaptureFrame(1000, 2000, 1500);
        CaptureFrame(1010, 2000, 1520);
        CaptureFrame(990, 2003, 1490);
    }
    QList<int> Row(int row) {
        QList<int> cells;
        for (int c = 0; c < TEACH_CELLS; ++c)
            cells << CellWord(program.panels.mainUi.GridCtt, row, c);
        return cells;
    }
    Ui::TEACHP1& tp1 = program.panels.teachp1.ui;
    Ui::MAINP& m = program.panels.mainUi;
};

}  // namespace

// By these cases, choice 0 takes the entered value (50 or 30), 1 the measured distance, 2 distance
// plus value (10 + 50 = 60) and 3 keeps the cell. MIN_DIST gives 40 for the colour tolerance
// whatever the choice. 3D puts the intensity mean in column 3 and the colour tolerance, 19 or 40,
// in column 4.
TEST(MeanValueTeach, TeachesTheMeanWithTheChosenTolerances) {
    struct Case {
        const char* name;
        int evaluation, calculation, colourChoice, intensityChoice;
        QList<int> row;
    };
    const Case cases[] = {
        {"2D, distance plus value / distance", BEST_HIT, CALC_XYINT_2D, 2, 1,
         {1000, 2001, 60, 1503, 17}},
        {"2D, values", BEST_HIT, CALC_XYINT_2D, 0, 0, {1000, 2001, 50, 1503, 30}},
        {"2D, keep", BEST_HIT, CALC_XYINT_2D, 3, 3, {1000, 2001, 9, 1503, 9}},
        {"MIN DIST 2D", MIN_DIST, CALC_XYINT_2D, 1, 1, {1000, 2001, 40, 1503, 17}},
        {"3D, distance", BEST_HIT, CALC_SIM_3D, 1, 0, {1000, 2001, 1503, 19, 9}},
        {"MIN DIST 3D", MIN_DIST, CALC_XYINT_3D, 0, 0, {1000, 2001, 1503, 40, 9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MeanRig r;
        SetRing(r.m.EditEvalmode, c.evaluation);
        SetRing(r.m.EditCalcmode, c.calculation);
        // Row 3 starts at 9 in every cell, so a kept cell shows as 9.
        for (int col = 0; col < TEACH_CELLS; ++col) SetCellWord(r.m.GridCtt, 3, col, 9);
        r.m.EditNo->setValue(3);
        r.m.RadioInc->setChecked(true);
        r.CaptureExample();
        r.tp1.EditTP1TeachCtoWith->setCurrentIndex(c.colourChoice);
        r.tp1.EditTP1TeachItoWith->setCurrentIndex(c.intensityChoice);
        r.tp1.EditTP1ValueCto->setValue(50);
        r.tp1.EditTP1ValueIto->setValue(30);
        r.tp1.ButtonTP1Teach->click();
        EXPECT_EQ(r.Row(3), c.row);
        // Auto increment moves EditNo from 3 to 4 after the teach.
        EXPECT_EQ(r.m.EditNo->value(), 4);
        EXPECT_EQ(r.program.parameterSet.table[3].cell[0], 1000) << "the record follows";
    }
}

TEST(MeanValueTeach, CaptureUndoAndReset) {
    MeanRig r;
    r.CaptureExample();
    // These are the worked example's values: 3 frames, scatter 10 and 17. The mean grid's column 4
    // holds the y mean, 2001.
    EXPECT_EQ(r.tp1.DispTP1Counter->text(), "3");
    EXPECT_EQ(r.tp1.DispTP1MaxDeltaXY->text(), "10");
    EXPECT_EQ(r.tp1.DispTP1MaxDeltaInt->text(), "17");
    EXPECT_EQ(CellWord(r.tp1.GridTP1Mean, 0, 4), 2001);
    r.tp1.ButtonTP1Undo->click();
    EXPECT_EQ(r.tp1.DispTP1Counter->text(), "2");
    EXPECT_EQ(CellWord(r.tp1.GridTP1Values, 2, 3), 0) << "the removed frame is cleared";
    // Undo drops the third frame, so the x mean becomes (1000 + 1010)/2 = 1005.
    EXPECT_EQ(CellWord(r.tp1.GridTP1Mean, 0, 3), 1005);
    // Starting from two frames, 101 more would exceed 100. The counter stops at 100, and row 100
    // holds the last capture, k = 100.
    for (int k = 0; k < 101; ++k) r.CaptureFrame(k, 0, 0);
    EXPECT_EQ(r.tp1.DispTP1Counter->text(), "100");
    EXPECT_EQ(CellWord(r.tp1.GridTP1Values, 99, 3), 100) << "row 100 holds the last frame";
    EXPECT_EQ(r.tp1.GridTP1Values->model()->headerData(99, Qt::Vertical).toString(), "100")
        << "the rows are numbered from 1";

    // The first reset is declined and keeps all 100 frames; the second is confirmed and clears
    // everything.
    r.platform.confirmAnswers = {false, true};
    r.tp1.ButtonTP1ResetTable->click();
    EXPECT_EQ(r.tp1.DispTP1Counter->text(), "100");
    r.tp1.ButtonTP1ResetTable->click();
    EXPECT_EQ(r.tp1.DispTP1Counter->text(), "0");
    EXPECT_EQ(CellWord(r.tp1.GridTP1Values, 99, 3), 0);
    EXPECT_EQ(r.tp1.DispTP1MaxDeltaXY->text(), "0");
    EXPECT_EQ(r.platform.shown.last().text, "Do you really want to reset the table?");
    // The table is empty here, so undo leaves the counter at 0 but still clears the cell written
    // into row 1.
    SetCellWord(r.tp1.GridTP1Values, 0, 3, 55);
    r.tp1.ButtonTP1Undo->click();
    EXPECT_EQ(r.tp1.DispTP1Counter->text(), "0");
    EXPECT_EQ(CellWord(r.tp1.GridTP1Values, 0, 3), 0) << "undo at 0 clears row 1";
}

TEST(SetUpTeachPanels, LabelsAndControlsFollowTheModes) {
    const struct {
        int evaluation, calculation;
        QString colourChoice, distanceItem, header4;
        bool intensityShown, teachButtons;
    } cases[] = {
        {BEST_HIT, CALC_XYINT_2D, "TEACH CTO WITH", "d (X/Y)+VALUE CTO", "X", true, true},
        {BEST_HIT, CALC_SIM_2D, "TEACH siTO WITH", "d (s/i)+VALUE siTO", "s", true, true},
        {FIRST_HIT, CALC_XYINT_3D, "TEACH TOL WITH", "d (X/Y/INT)+VALUE TOL", "X", false, true},
        {FIRST_HIT, CALC_SIM_3D, "TEACH TOL WITH", "d (s/i/INT)+VALUE TOL", "s", false, true},
    };
    // SetUpTeachPanels reads the calculation mode from the parameter set's scalars and the
    // evaluation from the ring. 2D labels say CTO or siTO, 3D says TOL, and the 3D modes hide the
    // intensity value control.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.calculation);
        MeanRig r;
        SetRing(r.m.EditEvalmode, c.evaluation);
        r.program.parameterSet.scalars.calculationMode = static_cast<uint16_t>(c.calculation);
        r.program.meanTeach.SetUpTeachPanels();
        EXPECT_EQ(r.tp1.LabelTP1TeachCtoWith->text(), c.colourChoice);
        EXPECT_EQ(r.tp1.EditTP1TeachCtoWith->itemText(2), c.distanceItem);
        EXPECT_EQ(r.tp1.GridTP1Values->horizontalHeaderItem(3)->text(), c.header4);
        EXPECT_EQ(r.tp1.EditTP1ValueIto->isVisibleTo(&r.program.panels.teachp1.widget),
                  c.intensityShown);
    }
    // THD_RGB disables mean teaching and hides EditNo. MIN_DIST enables it again but disables the
    // colour value control.
    MeanRig r;
    SetRing(r.m.EditEvalmode, THD_RGB);
    r.program.meanTeach.SetUpTeachPanels();
    EXPECT_FALSE(r.m.ButtonTeachMeanVal->isEnabled());
    EXPECT_FALSE(r.m.EditNo->isVisibleTo(r.program.panels.mainp));
    SetRing(r.m.EditEvalmode, MIN_DIST);
    r.program.meanTeach.SetUpTeachPanels();
    EXPECT_TRUE(r.m.ButtonTeachMeanVal->isEnabled());
    EXPECT_FALSE(r.tp1.EditTP1ValueCto->isEnabled());
}

TEST(TeachTable, ValuePromptTakesOnlyTheDigitsZeroToNine) {
    const struct {
        const char* name;
        QString reply;
        int cell;
    } cases[] = {
        {"ASCII digits", "42", 42},
        {"Arabic-Indic digits", QString::fromUtf8("\u0664\u0662"), 7},
        {"fullwidth digits", QString::fromUtf8("\uFF14\uFF12"), 7},
        {"Devanagari digits", QString::fromUtf8("\u096A\u0968"), 7},
        {"ASCII digits before others", QString::fromUtf8("4\u0662"), 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        QTableWidget* grid = rig.program.panels.mainUi.GridCtt;
        SetCellWord(grid, 0, 0, 7);
        Select(grid, 0, 0, 0, 0);
        rig.platform.promptAnswers = {c.reply};
        // The action is found by its text, so the test does not depend on the menu's order.
        for (QAction* a : grid->findChild<QMenu*>()->actions())
            if (a->text() == "Set selection to") a->trigger();
        EXPECT_EQ(CellWord(grid, 0, 0), c.cell);
    }
}

TEST(MeanValueTeach, ResetPressedAgainWhileAskingAsksOnce) {
    Rig rig;
    Panels& panels = rig.program.panels;
    rig.program.window.show();
    panels.ShowChildPanel(&panels.teachp1.widget);
    QPushButton* reset = panels.teachp1.ui.ButtonTP1ResetTable;
    // The second press is already queued when the first one is served.
    const QPoint at = reset->rect().center();
    // Press and release are posted, not sent, so they wait in the event queue until processEvents
    // below.
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
        QCoreApplication::postEvent(
            reset, new QMouseEvent(type, at, reset->mapToGlobal(at), Qt::LeftButton,
                                   type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                                   Qt::NoModifier));
    // mouseClick is delivered at once and starts the first reset. The queued second press then
    // arrives while the question is open and must not ask again.
    QTest::mouseClick(reset, Qt::LeftButton);
    QCoreApplication::processEvents();
    ASSERT_EQ(rig.platform.shown.size(), 1);
    EXPECT_EQ(rig.platform.shown[0].text, "Do you really want to reset the table?");
    // Once both presses are served, the button is left with this style sheet.
    EXPECT_EQ(reset->styleSheet(), "background-color: #E0E0E0;");
}
