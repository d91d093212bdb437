// The command bar on the real widgets: dimming, pending transfers, toggles, password.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QFile>
#include <QLabel>
#include <QTest>

#include "app/branding.h"
#include "support/rig.h"

namespace {

// One row of the dimming table: the control's object name, whether dimming for a transfer disables
// it, whether dimming for GO disables it, and whether it is enabled once the bar is undimmed.
struct DimCase {
    const char* control;
    bool dimmedForTransfer;
    bool dimmedForGo;
    bool enabledAfterUndim;
};

// Each name must match a widget in some panel, which the tests assert through Find. Rows with both
// dim flags false are the controls the bar must leave alone. The two rows with enabledAfterUndim
// false expect the control to stay disabled after undimming, even though the test enabled it
// first.
const DimCase kDimTable[] = {
    {"ButtonSend", true, false, true},
    {"ButtonGet", true, false, true},
    {"SelectMemRam", true, false, true},
    {"SelectMemEeprom", true, false, true},
    {"SelectMemFile", true, false, true},
    {"ButtonTeachMeanVal", true, false, true},
    {"ButtonGo", true, true, true},
    {"ButtonTryToConnect", true, true, true},
    {"EditSelectBaudrate", true, true, true},
    {"ButtonChangeBaudrate", true, true, false},
    {"ButtonGenHwInfoFile", true, true, false},
    {"ButtonSendCF", true, true, true},
    {"ButtonGetCF", true, true, true},
    {"ButtonCalcCF", true, true, true},
    {"ButtonStartSelfCalibration", true, true, true},
    {"ButtonSendOffset", true, true, true},
    {"ButtonGetOffset", true, true, true},
    {"ButtonCalcOffset", true, true, true},
    {"ButtonSelRecFile", true, true, true},
    {"EditSelectDataRec", true, true, true},
    {"ButtonStartRecord", true, true, true},
    {"ButtonStartTrigRec", true, true, true},
    {"ButtonGetCycleTime", true, true, true},
    {"ButtonScan", true, true, true},
    {"ButtonBreakScan", true, true, true},
    {"ButtonTP2Start", true, true, true},
    // Never touched.
    {"ButtonStop", false, false, true},
    {"SelectParaSet0", false, false, true},
    {"SelectParaSet1", false, false, true},
    {"ButtonManualRecord", false, false, true},
    {"ButtonStopRecord", false, false, true},
};

// Searches the panel roots in the order All() gives them and returns the first widget with that
// object name, or null when no panel has one.
QWidget* Find(Program& p, const char* name) {
    for (QWidget* root : p.panels.All())
        if (QWidget* w = root->findChild<QWidget*>(name)) return w;
    return nullptr;
}

}  // namespace

TEST(SetButtonsDimmed, FollowsTheTableInBothModes) {
    // A fresh Rig for each mode, so the state the first pass leaves behind cannot decide the
    // second.
    for (DimMode mode : {DimMode::Transfer, DimMode::Go}) {
        Rig rig;
        Program& p = rig.program;
        for (const DimCase& c : kDimTable) {
            // Asserted before the next line dereferences the result, so a missing name stops this
            // pass instead of crashing.
            ASSERT_NE(Find(p, c.control), nullptr) << c.control;
            // Everything starts enabled, so after dimming isEnabled shows only what
            // SetButtonsDimmed changed.
            Find(p, c.control)->setEnabled(true);
        }
        p.commandBar.SetButtonsDimmed(mode, true);
        for (const DimCase& c : kDimTable) {
            // Picks the table column for the mode: ButtonSend, for example, goes off for a
            // transfer but stays on for GO.
            const bool dimmed = mode == DimMode::Transfer ? c.dimmedForTransfer : c.dimmedForGo;
            EXPECT_EQ(Find(p, c.control)->isEnabled(), !dimmed)
                << c.control << (mode == DimMode::Go ? " go" : " transfer");
        }
        // Undimming passes Transfer even after a GO dimming, and the same enabledAfterUndim column
        // is expected in both passes.
        p.commandBar.SetButtonsDimmed(DimMode::Transfer, false);
        for (const DimCase& c : kDimTable)
            EXPECT_EQ(Find(p, c.control)->isEnabled(), c.enabledAfterUndim) << c.control;
    }
}

// The untouched controls again, this time starting disabled: undimming must not switch them on, so
// they are left as they are rather than set to a fixed state.
TEST(SetButtonsDimmed, NeverTouchesStopOrTheParameterSetToggles) {
    Rig rig;
    Ui::MAINP& m = rig.program.panels.mainUi;
    for (QWidget* w :
         {static_cast<QWidget*>(m.ButtonStop), static_cast<QWidget*>(m.SelectParaSet1)})
        w->setEnabled(false);
    rig.program.commandBar.SetButtonsDimmed(DimMode::Transfer, false);
    EXPECT_FALSE(m.ButtonStop->isEnabled());
    EXPECT_FALSE(m.SelectParaSet1->isEnabled());
}

TEST(CommandBar, SendAndGetQueueWhileGoRuns) {
    Rig rig;
    Program& p = rig.program;
    int sends = 0, gets = 0;
    bool dimmedDuringSend = false;
    // Records, at the moment Send is emitted, whether Get is already disabled. This shows that the
    // bar dims before it emits.
    QObject::connect(&p.commandBar, &CommandBar::SendRequested, [&] {
        ++sends;
        dimmedDuringSend = !p.panels.mainUi.ButtonGet->isEnabled();
    });
    QObject::connect(&p.commandBar, &CommandBar::GetRequested, [&] { ++gets; });

    // Key clicks through the window handle reach the shortcut map only when the window is shown
    // and active, hence the wait before pressing F9.
    p.window.show();
    p.window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&p.window));
    {
        // GO holds the operation; its loop is not needed to see the queueing.
        const RunningOperation go(p.operations, DimMode::Go);
        // The held operation and goRunning together make the bar queue requests. goRunning is
        // cleared again before the operation's scope ends.
        p.flags.goRunning = true;
        QTest::keyClick(p.window.windowHandle(), Qt::Key_F9);  // through the shortcut map
        // A shortcut presses the button visibly, so the click lands a moment later.
        EXPECT_TRUE(QTest::qWaitFor([&] { return p.flags.sendPending; }, 2000));
        p.panels.mainUi.ButtonGet->click();
        EXPECT_TRUE(p.flags.getPending);
        // Neither signal has fired: both requests are only marked pending, and Get stays clickable
        // while GO runs.
        EXPECT_EQ(sends + gets, 0);
        EXPECT_TRUE(p.panels.mainUi.ButtonGet->isEnabled());
        p.flags.goRunning = false;
    }
    // Cleared by hand so the click below starts with no send queued; the test does not drain the
    // pending flags.
    p.flags.sendPending = false;
    p.panels.mainUi.ButtonSend->click();
    // With nothing running, the click emits at once and exactly once. Get was disabled during the
    // emission and is enabled again afterwards.
    EXPECT_EQ(sends, 1);
    EXPECT_TRUE(dimmedDuringSend);
    EXPECT_TRUE(p.panels.mainUi.ButtonGet->isEnabled());
    EXPECT_FALSE(p.flags.sendPending);
}

// A click on Stop is expected to clear goRunning by itself, with no operation held.
TEST(CommandBar, StopClearsGoRunning) {
    Rig rig;
    rig.program.flags.goRunning = true;
    rig.program.panels.mainUi.ButtonStop->click();
    EXPECT_FALSE(rig.program.flags.goRunning);
}

TEST(CommandBar, TogglesKeepExactlyOneOn) {
    Rig rig;
    Program& p = rig.program;
    Ui::MAINP& m = p.panels.mainUi;
    // File appears twice in a row, so the second click lands on the button that is already on; it
    // must stay checked and keep memorySelect at File.
    const std::pair<QPushButton*, MemorySelect> memory[] = {{m.SelectMemEeprom, MemorySelect::Eeprom},
                                                            {m.SelectMemFile, MemorySelect::File},
                                                            {m.SelectMemFile, MemorySelect::File},
                                                            {m.SelectMemRam, MemorySelect::Ram}};
    for (auto [button, value] : memory) {
        button->click();
        EXPECT_EQ(p.flags.memorySelect, value);
        EXPECT_TRUE(button->isChecked());
        // Adding the three bools counts the checked buttons; exactly one may be on after every
        // click.
        EXPECT_EQ(m.SelectMemRam->isChecked() + m.SelectMemEeprom->isChecked() +
                      m.SelectMemFile->isChecked(),
                  1);
    }
    m.SelectParaSet1->click();
    EXPECT_EQ(p.flags.parameterSetIndex, 1);
    EXPECT_FALSE(m.SelectParaSet0->isChecked());
    // A second click on the checked parameter-set button must not turn it off, which would leave
    // neither set selected.
    m.SelectParaSet1->click();
    EXPECT_TRUE(m.SelectParaSet1->isChecked());
    m.SelectParaSet0->click();
    EXPECT_EQ(p.flags.parameterSetIndex, 0);
}

TEST(CommandBar, AssistiveTechnologyActionsActAsClicks) {
    Rig rig;
    Program& p = rig.program;
    Ui::MAINP& m = p.panels.mainUi;
    // ASSERT inside a lambda returns only from the lambda. A failed check therefore skips
    // doAction, and the EXPECTs after the call fail instead.
    const auto act = [](QWidget* w, const QString& action) {
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
        ASSERT_NE(a, nullptr);
        ASSERT_NE(a->actionInterface(), nullptr);
        ASSERT_TRUE(a->actionInterface()->actionNames().contains(action));
        a->actionInterface()->doAction(action);
    };
    act(m.SelectMemFile, QAccessibleActionInterface::toggleAction());
    EXPECT_EQ(p.flags.memorySelect, MemorySelect::File);
    // Switching parameter set 1 through the toggle action, as assistive software would, must set
    // the index just as a click does.
    act(m.SelectParaSet1, QAccessibleActionInterface::toggleAction());
    EXPECT_EQ(p.flags.parameterSetIndex, 1);
    // Toggling the one that is on leaves exactly one on.
    act(m.SelectMemFile, QAccessibleActionInterface::toggleAction());
    EXPECT_TRUE(m.SelectMemFile->isChecked());
    EXPECT_EQ(p.flags.memorySelect, MemorySelect::File);

    // goRunning is set by hand so the Stop press has something to clear.
    p.flags.goRunning = true;
    act(m.ButtonStop, QAccessibleActionInterface::pressAction());
    // A press is animated: the click lands a moment later.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !p.flags.goRunning; }, 2000));
}

TEST(Password, OnlyTheExactTextUncoversTheOffsetPage) {
    struct Case {
        const char* entered;
        bool uncovers;
    };
    // The upper-case variant is rejected, so the comparison is case-sensitive. Each case uses its
    // own Rig, so a page uncovered by one case cannot carry into the next.
    for (const Case c : {Case{"wrong", false}, Case{"QUIBEX", false}, Case{"quibex", true}}) {
        Rig rig;
        Program& p = rig.program;
        p.StartUp();
        // A right-button double-click on this decoration opens the password popup.
        QTest::mouseDClick(p.panels.mainUi.DecoCalibrate1, Qt::RightButton);
        ASSERT_TRUE(p.panels.passwordp.widget.isVisible());
        QLineEdit* field = p.panels.passwordp.ui.StringEnterPW;
        // The field starts empty each time the popup opens.
        EXPECT_EQ(field->text(), "");
        QTest::keyClicks(field, c.entered);
        QTest::keyClick(field, Qt::Key_Return);
        QTabWidget* tabs = p.panels.mainUi.TabMain1;
        EXPECT_EQ(tabs->isTabVisible(PAGE_OFFSET_COMPENSATION), c.uncovers) << c.entered;
        EXPECT_EQ(p.panels.passwordp.widget.isVisible(), !c.uncovers);
        if (c.uncovers) {
            EXPECT_EQ(tabs->currentIndex(), PAGE_OFFSET_COMPENSATION);
            // Success shows no message. A wrong entry shows exactly one warning, clears the field
            // for the next try and leaves the popup open.
            EXPECT_TRUE(rig.platform.shown.isEmpty());
        } else {
            ASSERT_EQ(rig.platform.shown.size(), 1);
            EXPECT_EQ(rig.platform.shown[0].title, "ATTENTION!");
            EXPECT_EQ(rig.platform.shown[0].text, "Wrong password. \nPlease try again.");
            EXPECT_EQ(field->text(), "");
        }
    }
}

TEST(Password, FieldIsMaskedAndLimited) {
    Rig rig;
    QLineEdit* field = rig.program.panels.passwordp.ui.StringEnterPW;
    EXPECT_EQ(field->echoMode(), QLineEdit::Password);
    // Masked echo, and at most 20 characters.
    EXPECT_EQ(field->maxLength(), 20);
}

TEST(Password, ClosingThePopupChangesNothing) {
    Rig rig;
    Program& p = rig.program;
    p.StartUp();
    p.password.Open();
    // Only part of the text is typed before the popup is closed; closing must neither uncover the
    // page nor report a wrong password.
    QTest::keyClicks(p.panels.passwordp.ui.StringEnterPW, "quib");
    p.panels.passwordp.widget.close();
    EXPECT_FALSE(p.panels.mainUi.TabMain1->isTabVisible(PAGE_OFFSET_COMPENSATION));
    EXPECT_TRUE(rig.platform.shown.isEmpty());
}

TEST(Branding, LabelsAndLogoSitWhereTheyBelong) {
    Rig rig;
    // The logo is copied into the simulated sensor's folder before StartUp, where the program is
    // expected to load it from; the next test leaves it out.
    QFile::copy(QString(LOGO_SOURCE), rig.sim.Dir() + "/chromik-scope-logo.png");
    rig.program.StartUp();
    QWidget* banner = rig.program.panels.mainUi.DecoBanner;
    const struct {
        const char* name;
        QPoint at;
        int pointSize;
    } labels[] = {{"LabelBrandTitle", {323, 29}, 19},
                  {"LabelBrandName", {15, 6}, 11},
                  {"LabelBrandPhone", {15, 22}, 11},
                  {"LabelBrandWeb", {15, 36}, 11}};
    for (const auto& l : labels) {
        auto* label = banner->findChild<QLabel*>(l.name);
        ASSERT_NE(label, nullptr) << l.name;
        // Positions are checked in window coordinates through mapTo, so they hold however the
        // banner's parents are laid out.
        EXPECT_EQ(label->mapTo(&rig.program.window, QPoint(0, 0)), l.at) << l.name;
        EXPECT_EQ(label->font().pointSize(), l.pointSize);
    }
    EXPECT_EQ(banner->findChild<QLabel*>("LabelBrandTitle")->text(), "CHROMIK3-DLS-Scope V4.2");
    auto* logo = banner->findChild<QLabel*>("PictureLogo");
    EXPECT_EQ(logo->mapTo(&rig.program.window, QPoint(0, 0)), QPoint(325, 6));
    EXPECT_FALSE(logo->pixmap().isNull());
}

TEST(Branding, MissingLogoLeavesItEmptyAndSaysNothing) {
    Rig rig;
    rig.program.StartUp();
    // Without the copied file the logo label has no pixmap, and nothing is shown to the user about
    // it.
    EXPECT_TRUE(
        rig.program.panels.mainUi.DecoBanner->findChild<QLabel*>("PictureLogo")->pixmap().isNull());
    EXPECT_TRUE(rig.platform.shown.isEmpty());
}
