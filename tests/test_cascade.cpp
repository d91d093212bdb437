// The mode cascade, the colour limits and the group and hold tables on the real
// widgets, and a set that is out of line read from the sensor and sent back.
#include <gtest/gtest.h>

#include <QTest>
#include <QStyleOptionSpinBox>
#include <QWheelEvent>

#include "params/cascade.h"
#include "support/rig.h"
#include "support/sample_parameters.h"
#include "ui/grid.h"

namespace {

// A starting state of the mode controls; -1 leaves a control as it is.
struct Modes {
    int led = LED_DC, exteach = EXTEACH_OFF, powerMode = POWER_STAT, evaluation = BEST_HIT;
    int calculation = CALC_XYINT_2D, trigger = TRIGGER_CONT, outmode = BINARY, maxVecNo = 4;
    bool groups = false;
};

// Sets the exteach ring before rebuilding the trigger list, and sets the trigger only after that.
// The trigger is then picked from the list that matches the exteach setting: two entries with
// exteach on, seven with it off.
void SetModes(Program& p, const Modes& m) {
    Ui::MAINP& ui = p.panels.mainUi;
    SetRing(ui.EditLedMode, m.led);
    SetRing(ui.EditExteach, m.exteach);
    p.paramControls.UpdateTriggerList();
    SetRing(ui.EditPmode, m.powerMode);
    SetRing(ui.EditEvalmode, m.evaluation);
    SetRing(ui.EditCalcmode, m.calculation);
    SetRing(ui.EditTrigger, m.trigger);
    SetRing(ui.EditDigOutmode, m.outmode);
    // Written the quiet way the program writes controls: each test runs the cascade itself.
    const QSignalBlocker quietRows(ui.EditMaxVecNo), quietGroups(ui.EditColorGroups);
    // The two blockers stay in force until SetModes returns. So the row count and the group
    // checkbox change without emitting their change signals.
    ui.EditMaxVecNo->setValue(m.maxVecNo);
    ui.EditColorGroups->setChecked(m.groups);
}

// Shows the main window and starts the power slider at 700, a non-zero value. The PowerStep cases
// check whether the cascade keeps it or drops it to 0.
struct CascadeRig : Rig {
    CascadeRig() {
        program.window.show();
        program.panels.mainUi.SlidePower->setValue(700);
    }
    // Writes every control quietly first, then runs the cascade once, so the cascade sees the
    // whole starting state at the same time.
    void Apply(const Modes& m) {
        SetModes(program, m);
        program.cascade.ApplyModeCascade();
    }
    // Bound once to the rig's own program, so each CascadeRig checks only its own widgets.
    Ui::MAINP& ui = program.panels.mainUi;
    Ui::DATAP& data = program.panels.datap.ui;
};

// Reads the first TEACH_CELLS horizontal headers as text. Each header item must exist, because the
// code does not check for null.
QStringList Headers(QTableWidget* grid) {
    QStringList headers;
    for (int c = 0; c < TEACH_CELLS; ++c) headers << grid->horizontalHeaderItem(c)->text();
    return headers;
}

// Looks only at row 0 of the column and turns the editable flag test into a bool.
bool Editable(QTableWidget* grid, int column) {
    return grid->item(0, column)->flags() & Qt::ItemIsEditable;
}

}  // namespace

// LED OFF forces exteach OFF, power mode STAT and power 0, and disables everything. DYN1 forces
// STAT but keeps 700 and enables only the dynamic window. STAT1 enables only the slider. Exteach
// OFF with DYN enables the mode ring and the window but not the slider.
TEST(ModeCascade, PowerStep) {
    struct Case {
        const char* name;
        Modes modes;
        int exteach, powerMode, power;
        bool powerModeOn, powerOn, dynWinOn;
    };
    const Case cases[] = {
        {"LED OFF with DYN1", {.led = LED_OFF, .exteach = EXTEACH_DYN1, .powerMode = POWER_DYN},
         EXTEACH_OFF, POWER_STAT, 0, false, false, false},
        {"DYN1 with DC", {.exteach = EXTEACH_DYN1, .powerMode = POWER_DYN}, EXTEACH_DYN1,
         POWER_STAT, 700, false, false, true},
        {"STAT1", {.exteach = EXTEACH_STAT1, .powerMode = POWER_DYN}, EXTEACH_STAT1, POWER_STAT,
         700, false, true, false},
        {"OFF and DYN", {.powerMode = POWER_DYN}, EXTEACH_OFF, POWER_DYN, 700, true, false, true},
    };
    // Each case builds a new rig, so no forced value from an earlier case carries over.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CascadeRig r;
        r.Apply(c.modes);
        EXPECT_EQ(RingCode(r.ui.EditExteach), c.exteach);
        EXPECT_EQ(RingCode(r.ui.EditPmode), c.powerMode);
        EXPECT_EQ(r.ui.SlidePower->value(), c.power);
        EXPECT_EQ(r.ui.EditPmode->isEnabled(), c.powerModeOn);
        EXPECT_EQ(r.ui.SlidePower->isEnabled(), c.powerOn);
        EXPECT_EQ(r.ui.EditDynWinLo->isEnabled(), c.dynWinOn);
        EXPECT_EQ(r.ui.EditDynWinHi->isEnabled(), c.dynWinOn);
    }
}

// Turning LED OFF sets power to 0. Going back to DC does not bring back the earlier 700: power
// stays 0, but the slider and the mode ring are enabled again.
TEST(ModeCascade, LightBackOnLeavesPowerAtZeroButOperable) {
    CascadeRig r;
    r.Apply({.led = LED_OFF});
    r.Apply({.led = LED_DC});
    EXPECT_EQ(r.ui.SlidePower->value(), 0);
    EXPECT_EQ(RingCode(r.ui.EditPmode), POWER_STAT);
    EXPECT_TRUE(r.ui.SlidePower->isEnabled());
    EXPECT_TRUE(r.ui.EditPmode->isEnabled());
    EXPECT_FALSE(r.ui.EditDynWinLo->isEnabled());
}

// Each case starts from 12 rows, groups on, DIRECT_LO, EXT2 and intlim 40. COL5 forces 5 rows,
// BINARY and groups off, and shows five output LEDs. THD RGB also forces 3 rows, intlim 0 and
// CONT, disables calculation, heads only the first column and keeps only the RGB page.
TEST(ModeCascade, EvaluationModesForceDimAndShow) {
    struct Case {
        const char* name;
        int evaluation;
        int maxVecNo, intlim, outmode, trigger;
        bool groupsOn, calcOn, hitDisplays;
        int leds;  // OUT0..OUT(n-1) shown
        QStringList headers;
        QList<int> pages;
    };
    const QStringList xy = {"X", "Y", "CTO", "INT", "ITO"};
    const Case cases[] = {
        {"BEST HIT", BEST_HIT, 12, 40, DIRECT_LO, TRIGGER_EXT2, true, true, true, 0, xy,
         {DATA_PAGE_RGB, DATA_PAGE_INT, DATA_PAGE_2D}},
        {"COL5", COL5, 5, 40, BINARY, TRIGGER_EXT2, false, true, false, 5, xy,
         {DATA_PAGE_RGB, DATA_PAGE_INT, DATA_PAGE_2D}},
        {"THD RGB", THD_RGB, 3, 0, BINARY, TRIGGER_CONT, false, false, false, 3,
         {"THD", "", "", "", ""}, {DATA_PAGE_RGB}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CascadeRig r;
        r.ui.EditIntlim->setValue(40);
        r.Apply({.evaluation = c.evaluation, .trigger = TRIGGER_EXT2, .outmode = DIRECT_LO,
                 .maxVecNo = 12, .groups = true});
        // Messages from Apply are dropped here so they cannot affect this test's checks.
        r.platform.shown.clear();  // the limit message has its own test
        EXPECT_EQ(r.ui.EditMaxVecNo->value(), c.maxVecNo) << "with groups on, 12 is within 31";
        EXPECT_EQ(r.ui.EditIntlim->value(), c.intlim);
        EXPECT_EQ(RingCode(r.ui.EditDigOutmode), c.outmode);
        EXPECT_EQ(RingCode(r.ui.EditTrigger), c.trigger);
        EXPECT_EQ(r.ui.EditColorGroups->isChecked(), c.groupsOn);
        EXPECT_EQ(r.ui.EditColorGroups->isEnabled(), c.groupsOn);
        EXPECT_EQ(r.ui.EditGridGroups->isEnabled(), c.groupsOn);
        EXPECT_EQ(r.ui.EditMaxVecNo->isEnabled(), c.evaluation == BEST_HIT);
        EXPECT_EQ(r.ui.EditCalcmode->isEnabled(), c.calcOn);
        QWidget* data = &r.program.panels.datap.widget;
        EXPECT_EQ(r.data.DispCOL->isVisibleTo(data), c.hitDisplays);
        EXPECT_EQ(r.data.DispDeltaC->isVisibleTo(data), c.hitDisplays);
        EXPECT_EQ(r.data.DispGroup->isVisibleTo(data), c.groupsOn);
        QLabel* leds[] = {r.data.LedOut0, r.data.LedOut1, r.data.LedOut2, r.data.LedOut3,
                          r.data.LedOut4};
        for (int i = 0; i < 5; ++i) EXPECT_EQ(leds[i]->isVisibleTo(data), i < c.leds) << i;
        EXPECT_EQ(Headers(r.ui.GridCtt), c.headers);
        // Walks every page index from RGB to 3D, so these page constants must be contiguous.
        for (int page = DATA_PAGE_RGB; page <= DATA_PAGE_3D; ++page)
            EXPECT_EQ(r.data.TabDataP1->isTabVisible(page), c.pages.contains(page)) << page;
    }
}

// Moving from THD RGB back to BEST HIT does not restore 12, 40 and EXT1. The forced 3, 0 and CONT
// stay, and only the controls become enabled again.
TEST(ModeCascade, BackFromThdRgbKeepsTheForcedValues) {
    CascadeRig r;
    r.ui.EditIntlim->setValue(40);
    r.Apply({.evaluation = THD_RGB, .trigger = TRIGGER_EXT1, .maxVecNo = 12});
    SetRing(r.ui.EditEvalmode, BEST_HIT);
    r.program.cascade.ApplyModeCascade();
    EXPECT_EQ(r.ui.EditMaxVecNo->value(), 3);
    EXPECT_EQ(r.ui.EditIntlim->value(), 0);
    EXPECT_EQ(RingCode(r.ui.EditTrigger), TRIGGER_CONT);
    // The casts give the braced list one element type, QWidget*, so the range-for can deduce it.
    for (QWidget* w : {static_cast<QWidget*>(r.ui.EditMaxVecNo),
                       static_cast<QWidget*>(r.ui.EditIntlim), static_cast<QWidget*>(r.ui.EditTrigger),
                       static_cast<QWidget*>(r.ui.EditCalcmode)})
        EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();
}

// Under MIN_DIST the locked column depends on the calculation family: column 3 with CALC_XYINT_2D
// and column 2 with CALC_SIM_3D. Going back to BEST HIT makes both columns editable again.
TEST(ModeCascade, MinDistLocksTheToleranceColumnOfItsFamily) {
    const struct {
        int calculation;
        bool column2, column3;
    } cases[] = {{CALC_XYINT_2D, false, true}, {CALC_SIM_3D, true, false}};
    for (const auto& c : cases) {
        CascadeRig r;
        r.Apply({.evaluation = MIN_DIST, .calculation = c.calculation});
        EXPECT_EQ(Editable(r.ui.GridCtt, 2), c.column2) << c.calculation;
        EXPECT_EQ(Editable(r.ui.GridCtt, 3), c.column3) << c.calculation;
        r.Apply({.evaluation = BEST_HIT, .calculation = c.calculation});
        EXPECT_TRUE(Editable(r.ui.GridCtt, 2) && Editable(r.ui.GridCtt, 3));
    }
}

// SIM 3D relabels the table and the X display as "s", hides the 2D page and moves an active 2D
// page to 3D. A switch to SIM 2D leaves an active RGB page where it is.
TEST(ModeCascade, CalculationModeThreeHeadsTheTableAndTakesTheActivePage) {
    CascadeRig r;
    r.data.TabDataP1->setCurrentIndex(DATA_PAGE_2D);
    r.Apply({.calculation = CALC_SIM_3D});
    EXPECT_EQ(Headers(r.ui.GridCtt), (QStringList{"s", "i", "M", "TOL", ""}));
    EXPECT_EQ(r.data.TabDataP1->currentIndex(), DATA_PAGE_3D);
    EXPECT_FALSE(r.data.TabDataP1->isTabVisible(DATA_PAGE_2D));
    EXPECT_EQ(r.data.LabelDispX->text(), "s");
    r.data.TabDataP1->setCurrentIndex(DATA_PAGE_RGB);
    r.Apply({.calculation = CALC_SIM_2D});
    EXPECT_EQ(r.data.TabDataP1->currentIndex(), DATA_PAGE_RGB) << "a strip chart page stays";
    EXPECT_EQ(Headers(r.ui.GridCtt), (QStringList{"s", "i", "siTO", "M", "MTO"}));
}

// An input trigger such as EXT2 forces exteach OFF and disables it, locks the selection to
// parameter set 0 and shows the trigger LED. PARA enables both set selectors, and clicking set 1
// makes it the active index.
TEST(ModeCascade, TriggerListAndTriggerStep) {
    CascadeRig r;
    r.Apply({.trigger = TRIGGER_EXT2});
    EXPECT_EQ(RingCode(r.ui.EditExteach), EXTEACH_OFF);
    EXPECT_FALSE(r.ui.EditExteach->isEnabled());
    EXPECT_FALSE(r.ui.SelectParaSet1->isEnabled());
    EXPECT_TRUE(r.ui.SelectParaSet0->isChecked());
    EXPECT_EQ(r.program.flags.parameterSetIndex, 0);
    EXPECT_TRUE(r.data.LedTrig->isVisibleTo(&r.program.panels.datap.widget));

    r.Apply({.trigger = TRIGGER_PARA});
    EXPECT_TRUE(r.ui.SelectParaSet0->isEnabled() && r.ui.SelectParaSet1->isEnabled());
    r.ui.SelectParaSet1->click();
    EXPECT_EQ(r.program.flags.parameterSetIndex, 1);

    // Exteach ON shrinks the trigger list to two entries. Leaving PARA this way sets the set index
    // back to 0.
    r.Apply({.exteach = EXTEACH_ON, .trigger = TRIGGER_CONT});
    EXPECT_EQ(r.ui.EditTrigger->count(), 2);
    EXPECT_TRUE(r.ui.EditExteach->isEnabled());
    EXPECT_EQ(r.program.flags.parameterSetIndex, 0) << "leaving PARA selects set 0";
    // With exteach OFF the list has seven entries again, PARA last at index 6. CONT hides the
    // trigger LED.
    r.Apply({.exteach = EXTEACH_OFF, .trigger = TRIGGER_CONT});
    EXPECT_EQ(r.ui.EditTrigger->count(), 7);
    EXPECT_EQ(r.ui.EditTrigger->itemText(6), "PARA");
    EXPECT_FALSE(r.data.LedTrig->isVisibleTo(&r.program.panels.datap.widget));
}

// EXT3 is not in the two-entry list used with exteach ON. The ring must still land on CONT rather
// than no selection, and ControlsToParameterSet must read CONT back into the record.
TEST(ModeCascade, SetWithExternTeachAndAnInputTriggerIsBroughtToCont) {
    CascadeRig r;
    ParameterSet set = SampleParameters();
    set.scalars.externTeach = EXTEACH_ON;
    set.scalars.trigger = TRIGGER_EXT3;
    r.program.parameterSet = set;
    r.program.cascade.ParametersArrived();
    // The trigger code is used directly as the ring index here.
    EXPECT_EQ(r.ui.EditTrigger->currentIndex(), TRIGGER_CONT) << "not left blank";
    r.program.paramControls.ControlsToParameterSet();
    EXPECT_EQ(r.program.parameterSet.scalars.trigger, TRIGGER_CONT);
}

// The cases below give these limits. Without groups, the limit is 5 rows for a direct output mode
// and 31 for BINARY. With groups, 31 rows are allowed, and each group cell must stay within 4 for
// a direct mode and within 30 for BINARY. A breach shows one INFO! message and moves to the page
// of the control that broke the limit. No breach leaves the tab where it was.
TEST(CheckColourLimits, LimitsMessagesAndRowLabels) {
    struct Case {
        const char* name;
        bool groups;
        int outmode, maxVecNo;
        QList<int> groupCells;  // rows 0.. of the GROUP TABLE
        int maxVecNoAfter;
        QList<int> groupCellsAfter;
        QString message;
        int page;
    };
    const Case cases[] = {
        {"direct, 12 rows", false, DIRECT_LO, 12, {}, 5, {}, LimitTexts::MAX_VEC_NO,
         PAGE_PARAMETER},
        {"binary, 31 rows", false, BINARY, 31, {}, 31, {}, "", PAGE_COMMUNICATION},
        {"groups, direct", true, DIRECT_HI, 31, {0, 4, 5, 7}, 31, {0, 4, 0, 0}, LimitTexts::GROUP,
         PAGE_GROUP_HOLD},
        {"groups, binary", true, BINARY, 2, {30, 31}, 2, {30, 0}, LimitTexts::GROUP,
         PAGE_GROUP_HOLD},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CascadeRig r;
        r.ui.TabMain1->setCurrentIndex(PAGE_COMMUNICATION);
        // Fills the group table before the check, so the rows written here are the ones tested
        // against the group limit.
        for (int i = 0; i < c.groupCells.size(); ++i)
            SetCellWord(r.ui.EditGridGroups, i, 0, static_cast<uint16_t>(c.groupCells[i]));
        SetModes(r.program, {.outmode = c.outmode, .maxVecNo = c.maxVecNo, .groups = c.groups});
        r.program.cascade.CheckColourLimits();
        EXPECT_EQ(r.ui.EditMaxVecNo->value(), c.maxVecNoAfter);
        for (int i = 0; i < c.groupCellsAfter.size(); ++i) {
            EXPECT_EQ(CellWord(r.ui.EditGridGroups, i, 0), c.groupCellsAfter[i]) << i;
            // A cell counts as reset when its expected value differs from the one written. Reset
            // cells turn red and the others stay white.
            const bool reset = c.groupCells[i] != c.groupCellsAfter[i];
            EXPECT_EQ(r.ui.EditGridGroups->item(i, 0)->background().color(),
                      reset ? QColor(255, 0, 0) : QColor(255, 255, 255))
                << i;
        }
        ASSERT_EQ(r.platform.shown.size(), c.message.isEmpty() ? 0 : 1);
        if (!c.message.isEmpty()) {
            EXPECT_EQ(r.platform.shown[0].title, "INFO!");
            EXPECT_EQ(r.platform.shown[0].text, c.message);
        }
        EXPECT_EQ(r.ui.TabMain1->currentIndex(), c.page);
        // Rows 1..n of the row tables, 1..n+1 of HOLD (its failure row first), are active.
        const int n = c.maxVecNoAfter;
        const QColor green(0, 128, 0), red(255, 0, 0);
        // Probes the first row, the last active row, the first inactive row and the table's last
        // row. The guard skips the inactive probe when n fills the whole table.
        for (QTableWidget* grid : {r.ui.GridCtt, r.ui.GridSpecification, r.ui.EditGridGroups})
            for (int row : {0, n - 1, n, TEACH_ROWS - 1})
                if (row < TEACH_ROWS)
                    EXPECT_EQ(grid->verticalHeaderItem(row)->foreground().color(),
                              row < n ? green : red)
                        << grid->objectName().toStdString() << " row " << row;
        // HOLD has one more row than the other tables, so its last active row is n and its first
        // inactive row is n+1.
        for (int row : {n, n + 1})
            if (row <= TEACH_ROWS)
                EXPECT_EQ(r.ui.EditGridHold->verticalHeaderItem(row)->foreground().color(),
                          row <= n ? green : red)
                    << "HOLD row " << row;
    }
}

// A set read with 40 rows, BINARY and no groups is clamped to 31. It also shows the MAX_VEC_NO
// message and switches to the parameter page, rather than changing the value without a word.
TEST(CheckColourLimits, ReadSetAboveTheLimitIsReportedNotClampedSilently) {
    CascadeRig r;
    ParameterSet set = SampleParameters();
    set.scalars.evaluationMode = BEST_HIT;
    set.scalars.colorGroup = 0;
    set.scalars.digitalOutmode = BINARY;
    set.scalars.maxVecNo = 40;
    r.program.parameterSet = set;
    r.program.cascade.ParametersArrived();
    ASSERT_EQ(r.platform.shown.size(), 1);
    EXPECT_EQ(r.platform.shown[0].text, LimitTexts::MAX_VEC_NO);
    EXPECT_EQ(r.ui.EditMaxVecNo->value(), 31);
    EXPECT_EQ(r.ui.TabMain1->currentIndex(), PAGE_PARAMETER);
}

// A second cascade run on controls it has already corrected adds no message. The record read from
// the controls also stays byte-for-byte the same as after the first run.
TEST(ModeCascade, SecondRunOnUnchangedControlsChangesNothing) {
    CascadeRig r;
    r.Apply({.evaluation = COL5, .outmode = DIRECT_LO, .maxVecNo = 12});
    const int messages = static_cast<int>(r.platform.shown.size());
    r.program.paramControls.ControlsToParameterSet();
    const ParameterSet before = r.program.parameterSet;
    r.program.cascade.ApplyModeCascade();
    r.program.paramControls.ControlsToParameterSet();
    EXPECT_EQ(r.platform.shown.size(), messages);
    // memcmp compares the raw bytes of the whole ParameterSet object.
    EXPECT_EQ(std::memcmp(&before, &r.program.parameterSet, sizeof before), 0);
}

// Each reset button asks first. Answering yes sets group cell 3 to 0 with a white background and
// fills every HOLD row with the EditResetHold value, 25. Answering no leaves 2 and the starting
// hold value 10.
TEST(GroupHoldTables, ResetsAskFirst) {
    for (bool yes : {true, false}) {
        SCOPED_TRACE(yes ? "yes" : "no");
        CascadeRig r;
        SetCellWord(r.ui.EditGridGroups, 3, 0, 2);
        r.ui.EditGridGroups->item(3, 0)->setBackground(QColor(255, 0, 0));
        r.ui.EditResetHold->setValue(25);
        // One answer for each button, used in click order: group table first, then HOLD.
        r.platform.confirmAnswers = {yes, yes};
        r.ui.ButtonResetGroupTable->click();
        r.ui.ButtonResetHoldTable->click();
        ASSERT_EQ(r.platform.shown.size(), 2);
        EXPECT_EQ(r.platform.shown[0].title, "ATTENTION!");
        EXPECT_EQ(r.platform.shown[0].text, "Do you really want to reset the table?");
        EXPECT_EQ(CellWord(r.ui.EditGridGroups, 3, 0), yes ? 0 : 2);
        for (int row : {0, 1, TEACH_ROWS})
            EXPECT_EQ(CellWord(r.ui.EditGridHold, row, 0), yes ? 25 : 10) << row;
        if (yes) EXPECT_EQ(r.ui.EditGridGroups->item(3, 0)->background().color(), Qt::white);
    }
}

// Under DIRECT_LO with groups, a typed 7 breaks the group limit of 4. It becomes 0, turns red and
// shows one message. A typed 4 is kept, stays white and shows nothing. Both cases move to the
// group and hold page.
TEST(GroupHoldTables, TypedGroupIsHeldToTheOutputMode) {
    for (auto [typed, kept] : {std::pair{7, 0}, {4, 4}}) {
        CascadeRig r;
        r.Apply({.outmode = DIRECT_LO, .groups = true});
        r.ui.TabMain1->setCurrentIndex(PAGE_PARAMETER);
        QTableWidget* grid = r.ui.EditGridGroups;
        // As the operator does it: open the cell's editor, type, commit.
        grid->editItem(grid->item(5, 0));
        // Finds the spin box editor that the delegate opened inside the viewport.
        auto* editor = grid->viewport()->findChild<QSpinBox*>();
        ASSERT_NE(editor, nullptr);
        editor->setValue(typed);
        // Emitting commitData makes the view write the editor's value into the item, as pressing
        // Enter would.
        emit grid->itemDelegate()->commitData(editor);
        QCoreApplication::processEvents();  // the check runs once the editor has closed
        EXPECT_EQ(CellWord(grid, 5, 0), kept) << typed;
        EXPECT_EQ(grid->item(5, 0)->background().color(),
                  kept == typed ? QColor(255, 255, 255) : QColor(255, 0, 0));
        EXPECT_EQ(r.platform.shown.size(), kept == typed ? 0 : 1);
        EXPECT_EQ(r.ui.TabMain1->currentIndex(), PAGE_GROUP_HOLD);
    }
}

// Connects over the simulated serial link and writes an awkward set straight into the sensor's
// RAM. It then reads that set back through GetParameters, which runs the cascade, and sends it
// again. The first outgoing request must carry the corrected values.
TEST(ModeCascade, OutOfLineSetFromTheSensorGoesBackCorrected) {
    Rig rig;
    Program& p = rig.program;
    rig.SelectSerial();
    p.comm.TryToConnect();
    ASSERT_TRUE(p.flags.linkOk);
    // Put an awkward set into the sensor's RAM behind the program's back.
    ParameterSet awkward = SampleParameters();
    awkward.scalars.evaluationMode = THD_RGB;
    awkward.scalars.maxVecNo = 12;
    awkward.scalars.digitalOutmode = DIRECT_LO;
    awkward.scalars.trigger = TRIGGER_EXT2;
    awkward.scalars.intlim = 300;
    awkward.scalars.externTeach = EXTEACH_OFF;
    ASSERT_TRUE(p.link.Request({.order = ORDER_SEND_PARAMETERS,
                                .param = ParaSet0,
                                .words = ScalarWords(awkward.scalars)}));
    p.flags.memorySelect = MemorySelect::Ram;
    p.transfer.GetParameters();
    rig.sim.ClearRequests();
    p.transfer.SendParameters();
    const QStringList requests = rig.sim.Requests();
    ASSERT_FALSE(requests.isEmpty());
    const QStringList bytes = requests[0].split(' ');
    // The request is a list of hex byte strings: 8 header bytes followed by 36 data bytes, which
    // is 18 words.
    ASSERT_EQ(bytes.size(), 8 + 36);
    // Words are little-endian: low byte first, high byte shifted up by 8. For example, bytes "03"
    // "00" at k give 3.
    const auto word = [&](int k) {
        return bytes[8 + 2 * k].toInt(nullptr, 16) | bytes[9 + 2 * k].toInt(nullptr, 16) << 8;
    };
    // Word 3 is the evaluation mode. THD RGB then forces intlim from 300 to 0, 12 rows to 3,
    // DIRECT_LO to BINARY, EXT2 to CONT and the colour group to 0.
    EXPECT_EQ(word(3), THD_RGB);
    EXPECT_EQ(word(5), 0) << "INTLIM";
    EXPECT_EQ(word(6), 3) << "MAX VEC NO";
    EXPECT_EQ(word(7), BINARY) << "DIGITAL OUTMODE";
    EXPECT_EQ(word(8), TRIGGER_CONT);
    EXPECT_EQ(word(13), 0) << "COLOR GROUP";
}

// Each input path (key, wheel, typed text, arrow button) must run the cascade and the limit check
// immediately. The parameter record must then match the box. The limit is 5 rows for a direct mode
// without groups and 31 otherwise.
TEST(MaxVecNo, EveryChangeRunsTheCascadeAndTheLimitAtOnce) {
    using Change = std::function<void(QSpinBox*)>;
    const auto key = [](Qt::Key k) -> Change {
        // Sends one press and release of the key to the spin box.
        return [k](QSpinBox* s) { QTest::keyClick(s, k); };
    };
    const auto typed = [](const char* text) -> Change {
        return [text](QSpinBox* s) {
            // Selects the current text first, so the typed digits replace the value instead of
            // being added to it.
            s->selectAll();
            QTest::keyClicks(s, text);
        };
    };
    const Change wheelUp = [](QSpinBox* s) {
        // A single wheel notch upward, an angle delta of 120, sent at the box's centre.
        const QPointF at = s->rect().center();
        QWheelEvent wheel(at, s->mapToGlobal(at), {}, {0, 120}, Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(s, &wheel);
    };
    const Change upArrow = [](QSpinBox* s) {
        // Fills in the style option the same way the spin box paints itself, so subControlRect
        // returns the real up-button rectangle for the current style.
        QStyleOptionSpinBox option;
        option.initFrom(s);
        option.subControls = QStyle::SC_All;
        option.buttonSymbols = s->buttonSymbols();
        option.frame = s->hasFrame();
        const QRect up =
            s->style()->subControlRect(QStyle::CC_SpinBox, &option, QStyle::SC_SpinBoxUp, s);
        QTest::mouseClick(s, Qt::LeftButton, Qt::NoModifier, up.center());
    };
    const struct {
        const char* name;
        bool groups;
        int outmode, before;
        Change change;
        int after;
        bool message;
    } cases[] = {
        {"Up key", false, BINARY, 4, key(Qt::Key_Up), 5, false},
        {"Down key", false, BINARY, 4, key(Qt::Key_Down), 3, false},
        {"Up key past the direct limit", false, DIRECT_LO, 5, key(Qt::Key_Up), 5, true},
        {"wheel past the direct limit", false, DIRECT_HI, 5, wheelUp, 5, true},
        {"up arrow past 31", false, BINARY, 31, upArrow, 31, true},
        {"typed past the direct limit", false, DIRECT_LO, 2, typed("12"), 5, true},
        {"typed within 31 with groups", true, DIRECT_HI, 2, typed("20"), 20, false},
        {"typed past 31 with groups", true, BINARY, 2, typed("40"), 31, true},
        {"Up key past 31 with groups", true, DIRECT_LO, 31, key(Qt::Key_Up), 31, true},
    };
    const QColor green(0, 128, 0), red(255, 0, 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CascadeRig r;
        r.Apply({.outmode = c.outmode, .maxVecNo = c.before, .groups = c.groups});
        r.platform.shown.clear();
        r.ui.TabMain1->setCurrentIndex(PAGE_PARAMETER);
        QSpinBox* box = r.ui.EditMaxVecNo;
        c.change(box);
        EXPECT_EQ(box->value(), c.after);
        EXPECT_EQ(r.program.parameterSet.scalars.maxVecNo, c.after) << "the record follows";
        QStringList messages;
        for (const ScriptedPlatform::Shown& s : r.platform.shown) messages << s.text;
        // Joins every message text, so an extra or repeated message also makes the comparison
        // fail.
        EXPECT_EQ(messages.join(" | ").toStdString(),
                  c.message ? LimitTexts::MAX_VEC_NO.toStdString() : "");
        // The last active row, after-1, must be green. The next row, if the table has one, must be
        // red.
        EXPECT_EQ(r.ui.GridCtt->verticalHeaderItem(c.after - 1)->foreground().color(), green);
        if (c.after < TEACH_ROWS)
            EXPECT_EQ(r.ui.GridCtt->verticalHeaderItem(c.after)->foreground().color(), red);
    }
}
