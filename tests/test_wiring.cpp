// Controls changed the way an operator changes them (arrow keys on a ring, a key on the
// switch, an edited cell, mouse clicks) and judged by the record and by the frames the
// sensor gets: a control that is not connected to what it drives fails here.
#include <gtest/gtest.h>

#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <map>

#include "params/cascade.h"
#include "support/rig.h"
#include "ui/grid.h"

namespace {

// The payload words of a logged request.
std::vector<int> PayloadWords(const QString& request) {
    // A logged request is hex bytes separated by single spaces; payload words start after the
    // HEADER_BYTES header bytes.
    const QStringList bytes = request.split(' ');
    std::vector<int> words;
    // Bytes are paired low byte first, so "e8 03" gives 1000; the loop stops when fewer than two
    // bytes remain.
    for (int i = HEADER_BYTES; i + 1 < bytes.size(); i += 2)
        words.push_back(bytes[i].toInt(nullptr, 16) | bytes[i + 1].toInt(nullptr, 16) << 8);
    return words;
}

struct WiringRig : Rig {
    // Connects over TCP to the simulated sensor and shows and activates the window, so the key and
    // mouse events below reach its widgets.
    WiringRig() {
        SelectTcp();
        program.comm.TryToConnect();
        program.window.show();
        program.window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&program.window));
    }
    // The modes the operator starts from, set as a get from the sensor sets them.
    void Arrive(void (*change)(ParameterSet&)) {
        // Sets a fixed set of starting modes, applies the case's own change on top, runs the
        // cascade as a get would, then clears the logged requests so Send sees only its own
        // frames.
        ParameterScalars& s = program.parameterSet.scalars;
        s.power = 700;
        s.powerMode = POWER_STAT;
        s.ledMode = LED_DC;
        s.externTeach = EXTEACH_OFF;
        s.evaluationMode = BEST_HIT;
        s.calculationMode = CALC_XYINT_2D;
        s.trigger = TRIGGER_CONT;
        s.digitalOutmode = BINARY;
        s.maxVecNo = 4;
        s.colorGroup = 0;
        for (TeachVector& row : program.parameterSet.table) row.group = 0;
        change(program.parameterSet);
        program.cascade.ParametersArrived();
        sim.ClearRequests();
    }
    // SEND as the operator presses it; the scalar and table blocks that went out.
    std::pair<QString, QString> Send() {
        // Exactly two requests are expected, the scalar block and then the table block; value()
        // gives an empty string when one is missing, so a caller fails on the content instead of
        // indexing past the list.
        QTest::mouseClick(m.ButtonSend, Qt::LeftButton);
        const QStringList requests = sim.Requests();
        EXPECT_EQ(requests.size(), 2) << requests.join('\n').toStdString();
        return {requests.value(0), requests.value(1)};
    }
    // The window's main panel, and a read-only view of the scalars for the checks.
    Ui::MAINP& m = program.panels.mainUi;
    const ParameterScalars& record = program.parameterSet.scalars;
};

// Steps a closed ring to the item of `code` with the arrow keys, one activation a step.
void ChooseByKeys(QComboBox* ring, int code) {
    // When item 0 carries data, the code is looked up among the item data; otherwise the code is
    // the index itself. findData gives -1 for an absent code, which the assert catches.
    const int target = ring->itemData(0).isValid() ? ring->findData(code) : code;
    ASSERT_TRUE(target >= 0 && target < ring->count()) << code;
    // The loop is bounded by the item count, so a ring that ignores a key ends the loop, and the
    // assert then names that ring.
    for (int step = 0; step < ring->count() && ring->currentIndex() != target; ++step)
        QTest::keyClick(ring, ring->currentIndex() < target ? Qt::Key_Down : Qt::Key_Up);
    ASSERT_EQ(ring->currentIndex(), target) << ring->objectName().toStdString();
}

// The table payload is rows of VECTOR_WORDS words; at() throws on an index past the end.
int Word(const std::vector<int>& words, int row, int column) {
    return words.at(static_cast<size_t>(row * VECTOR_WORDS + column));
}

}  // namespace

// Each case picks a mode by keys and checks that the record follows at once. It then checks the
// listed scalar words of the SEND. For example, with EXTERN TEACH at DYN1 beforehand, choosing
// LED_OFF must send word 0 as 0, word 1 as STAT, word 9 as OFF and word 14 as LED_OFF.
TEST(Wiring, ModeRingsRunTheCascadeBeforeSend) {
    struct Case {
        const char* name;
        QComboBox* Ui::MAINP::*ring;
        int code;
        uint16_t ParameterScalars::*field;
        void (*before)(ParameterSet&);
        std::map<int, int> sent;  // scalar words of the SEND, by word index
    };
    const Case cases[] = {
        {"POWER MODE",
         &Ui::MAINP::EditPmode,
         POWER_DYN,
         &ParameterScalars::powerMode,
         [](ParameterSet&) {},
         {{1, POWER_DYN}}},
        {"LED MODE off forces power 0, STAT and no DYN1",
         &Ui::MAINP::EditLedMode,
         LED_OFF,
         &ParameterScalars::ledMode,
         [](ParameterSet& p) { p.scalars.externTeach = EXTEACH_DYN1; },
         {{0, 0}, {1, POWER_STAT}, {9, EXTEACH_OFF}, {14, LED_OFF}}},
        {"DIGITAL OUTMODE holds MAX VEC NO",
         &Ui::MAINP::EditDigOutmode,
         DIRECT_LO,
         &ParameterScalars::digitalOutmode,
         [](ParameterSet& p) { p.scalars.maxVecNo = 12; },
         {{6, 5}, {7, DIRECT_LO}}},
        {"EVALUATION MODE COL5 forces its outputs",
         &Ui::MAINP::EditEvalmode,
         COL5,
         &ParameterScalars::evaluationMode,
         [](ParameterSet& p) {
             p.scalars.maxVecNo = 12;
             p.scalars.colorGroup = 1;
             p.scalars.digitalOutmode = DIRECT_LO;
         },
         {{3, COL5}, {6, 5}, {7, BINARY}, {13, 0}}},
        {"EXTERN TEACH STAT1 forces STAT",
         &Ui::MAINP::EditExteach,
         EXTEACH_STAT1,
         &ParameterScalars::externTeach,
         [](ParameterSet& p) { p.scalars.powerMode = POWER_DYN; },
         {{1, POWER_STAT}, {9, EXTEACH_STAT1}}},
        {"TRIGGER",
         &Ui::MAINP::EditTrigger,
         TRIGGER_EXT3,
         &ParameterScalars::trigger,
         [](ParameterSet&) {},
         {{8, TRIGGER_EXT3}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WiringRig r;
        r.Arrive(c.before);
        r.m.TabMain1->setCurrentIndex(PAGE_PARAMETER);
        // The member pointer picks this case's ring out of the main panel.
        ChooseByKeys(r.m.*c.ring, c.code);
        EXPECT_EQ(r.record.*c.field, c.code) << "the record follows a mode at once";
        const std::vector<int> words = PayloadWords(r.Send().first);
        // A scalar block of any other length would make the word indexes meaningless.
        ASSERT_EQ(words.size(), size_t(SCALAR_WORDS));
        for (const auto& [index, value] : c.sent) EXPECT_EQ(words[index], value) << index;
    }
}

// Parameter set 1 is selected and the trigger is moved off PARA; both SEND frames are judged by
// their leading bytes.
TEST(Wiring, TriggerOtherThanParaSendsToParaSet0) {
    WiringRig r;
    r.Arrive([](ParameterSet& p) { p.scalars.trigger = TRIGGER_PARA; });
    QTest::mouseClick(r.m.SelectParaSet1, Qt::LeftButton);
    // Without set 1 selected, the check on the frames would prove nothing.
    ASSERT_EQ(r.program.flags.parameterSetIndex, 1);
    r.m.TabMain1->setCurrentIndex(PAGE_PARAMETER);
    ChooseByKeys(r.m.EditTrigger, TRIGGER_TRANS);
    const auto [scalars, table] = r.Send();
    EXPECT_TRUE(scalars.startsWith("55 01 00 00 24 00")) << scalars.toStdString();
    EXPECT_TRUE(table.startsWith("55 01 02 00 f0 01")) << table.toStdString();
}

// Row 2 holds group 7 before the switch is turned on with Space. The limit message must show,
// scalar word 13 must go out as 1, and the group word of row 2 must go out as 0.
TEST(Wiring, ColorGroupSwitchHoldsTheGroupNumbers) {
    WiringRig r;
    r.Arrive([](ParameterSet& p) {
        p.scalars.digitalOutmode = DIRECT_LO;
        p.scalars.maxVecNo = 5;
        p.table[2].group = 7;  // fine without groups, too high for DIRECT LO with them
    });
    r.m.TabMain1->setCurrentIndex(PAGE_GROUP_HOLD);
    QTest::keyClick(r.m.EditColorGroups, Qt::Key_Space);
    ASSERT_TRUE(r.m.EditColorGroups->isChecked());
    EXPECT_EQ(r.record.colorGroup, 1) << "the record follows the switch at once";
    ASSERT_FALSE(r.platform.shown.isEmpty());
    EXPECT_EQ(r.platform.shown.last().text, LimitTexts::GROUP);
    const auto [scalars, table] = r.Send();
    EXPECT_EQ(PayloadWords(scalars).at(13), 1);
    EXPECT_EQ(Word(PayloadWords(table), 2, 5), 0);
}

// Row 0 starts as {1000, 2000, 50, 1500, 30}. After the commit it must read {1000, 2000, 1500, 50,
// 1}: cells 2 and 3 swap and cell 4 becomes 1. The grid header and the sent table must follow.
TEST(Wiring, CalculationModeCommitConvertsTheTable) {
    WiringRig r;
    r.Arrive([](ParameterSet& p) { p.table[0] = {{1000, 2000, 50, 1500, 30}, 0, 10, 0}; });
    r.m.TabMain1->setCurrentIndex(PAGE_PARAMETER);
    ChooseByKeys(r.m.EditCalcmode, CALC_XYINT_3D);  // by way of s i M 2D
    EXPECT_EQ(r.record.calculationMode, CALC_XYINT_3D);
    const TeachVector& row = r.program.parameterSet.table[0];
    EXPECT_EQ((std::array<int, 5>{row.cell[0], row.cell[1], row.cell[2], row.cell[3], row.cell[4]}),
              (std::array<int, 5>{1000, 2000, 1500, 50, 1}))
        << "the record is converted at the commit";
    EXPECT_EQ(r.m.GridCtt->horizontalHeaderItem(2)->text(), "INT");
    const auto [scalars, table] = r.Send();
    EXPECT_EQ(PayloadWords(scalars).at(10), CALC_XYINT_3D);
    const std::vector<int> words = PayloadWords(table);
    EXPECT_EQ(Word(words, 0, 2), 1500);
    EXPECT_EQ(Word(words, 0, 3), 50);
}

// The cell is reached by a real double click, its spin box editor is found in the viewport, and
// the new value is typed and committed.
TEST(Wiring, TeachTableCellEditedInPlace) {
    WiringRig r;
    r.Arrive([](ParameterSet&) {});
    r.m.TabMain1->setCurrentIndex(PAGE_TEACH);
    QTableWidget* grid = r.m.GridCtt;
    // Through the window, which makes press, release, press into a double click.
    const QPoint cell =
        grid->viewport()->mapTo(&r.program.window, grid->visualItemRect(grid->item(3, 0)).center());
    QTest::mouseDClick(r.program.window.windowHandle(), Qt::LeftButton, {}, cell);
    auto* editor = grid->viewport()->findChild<QSpinBox*>();
    ASSERT_NE(editor, nullptr) << "a double click opens the cell's editor";
    // Ctrl+A selects the old text, so the typed digits replace it instead of being appended.
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, "1234");
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();  // the editor commits from the event loop
    // The grid, the record and the sent table row must all hold the typed value.
    EXPECT_EQ(CellWord(grid, 3, 0), 1234);
    EXPECT_EQ(r.program.parameterSet.table[3].cell[0], 1234) << "the record follows the commit";
    EXPECT_EQ(Word(PayloadWords(r.Send().second), 3, 0), 1234);
}

// The click on the mean value button returns only once the run has ended, so the closing is driven
// from timers. A 20 ms poll closes the panel once three requests are logged, and a 10 s single
// shot presses STOP, so a panel whose close button does nothing cannot hang the test.
TEST(Wiring, MeanValueTeachPanelRunsGoUntilItsCloseButton) {
    WiringRig r;
    r.Arrive([](ParameterSet&) {});
    r.m.TabMain1->setCurrentIndex(PAGE_TEACH);
    QWidget& panel = r.program.panels.teachp1.widget;
    // Close with the panel's own button once frames flow; STOP after a bound otherwise.
    bool shownWhileRunning = false;
    int requestsAtClose = -1;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &r.program, [&] {
        const QStringList requests = r.sim.Requests();
        // Fewer than three requests means the frames have not started flowing yet; keep polling.
        if (requests.size() < 3) return;
        poll.stop();
        shownWhileRunning = panel.isVisible() && r.program.flags.goRunning;
        // The count at the close bounds how many requests may follow it.
        requestsAtClose = static_cast<int>(requests.size());
        QTest::mouseClick(r.program.panels.teachp1.ui.ButtonCloseTeachPanel, Qt::LeftButton);
    });
    poll.start(20);
    QTimer::singleShot(10000, &r.program, [&] { r.m.ButtonStop->click(); });
    QTest::mouseClick(r.m.ButtonTeachMeanVal, Qt::LeftButton);
    EXPECT_TRUE(shownWhileRunning);
    EXPECT_FALSE(panel.isVisible());
    EXPECT_TRUE(r.program.panels.datap.widget.isVisible());
    const QStringList requests = r.sim.Requests();
    // At most the request under way when CLOSE came follows it.
    EXPECT_LE(requests.size(), requestsAtClose + 1);
    // Every request of the run must start with the same four bytes.
    for (const QString& request : requests) EXPECT_TRUE(request.startsWith("55 08 00 00"));
    // GO must be pressable again after the run.
    EXPECT_TRUE(r.m.ButtonGo->isEnabled());
}
