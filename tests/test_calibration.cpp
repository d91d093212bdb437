// White-light calibration and offset compensation: the check, the bytes on the wire,
// and calibrating the simulated sensor's white target end to end.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTest>
#include <QTimer>
#include <optional>

#include "calib/calibration.h"
#include "link/sensorops.h"
#include "support/link_texts.h"
#include "support/rig.h"

// Each case feeds CheckCalibration one set of per-colour averages with a spread, a set value and a
// maximum spread, and expects either a failure kind or three factors. The cases bear out factor =
// setValue * 1024 / average, truncated: in the worked example, 2048 * 1024 / 1000 = 2097.15 gives
// 2097, / 2000 gives 1048 and / 4000 gives 524.
TEST(CheckCalibration, FactorsAndLimits) {
    struct Case {
        const char* name;
        RawAverages averages;
        int setValue, maxDelta;
        CalibrationCheck check;
        std::array<uint16_t, 3> factors;
    };
    // The factor's top is 4096: 4 * 1024 / 1 passes, while 5 * 1024 = 5120 and 1000 * 1024 / 15 =
    // 68266 fail. A spread equal to the maximum passes (3000 against 3000), and one above it fails
    // (101 against 100).
    const Case cases[] = {
        {"averages at the set value", {{2000, 2000, 2000}, 0}, 2000, 100, CalibrationCheck::Passed,
         {1024, 1024, 1024}},
        {"worked example", {{1000, 2000, 4000}, 3000}, 2048, 3000, CalibrationCheck::Passed,
         {2097, 1048, 524}},
        {"4 / 1 is 4096", {{1, 1, 1}, 0}, 4, 100, CalibrationCheck::Passed, {4096, 4096, 4096}},
        {"average 0 counts as 1", {{0, 1, 1}, 0}, 4, 100, CalibrationCheck::Passed,
         {4096, 4096, 4096}},
        {"5 / 1 is out of range", {{1, 1, 1}, 0}, 5, 100, CalibrationCheck::FactorOutOfRange, {}},
        {"1000 / 15 is out of range", {{15, 1000, 1000}, 0}, 1000, 100,
         CalibrationCheck::FactorOutOfRange, {}},
        {"spread above the maximum", {{1000, 1000, 1000}, 101}, 1000, 100,
         CalibrationCheck::DeltaTooHigh, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CalibrationResult r = CheckCalibration(c.averages, c.setValue, c.maxDelta);
        EXPECT_EQ(r.check, c.check);
        // Factors are only compared for a passed check, so the empty factors of the failing cases
        // are never checked.
        if (c.check == CalibrationCheck::Passed) {
            EXPECT_EQ(r.factors, c.factors);
        }
    }
}

namespace {

// Connects the program to the simulated sensor over TCP, then empties the request log so each test
// sees only the frames its own actions send.
struct CalibrationRig : Rig {
    explicit CalibrationRig(const QStringList& args = {}) : Rig(args) {
        SelectTcp();
        program.comm.TryToConnect();
        sim.ClearRequests();
    }
    // Initialised after the Rig base, so program already exists when this reference is bound.
    Ui::MAINP& m = program.panels.mainUi;
};

}  // namespace

TEST(Calibration, TransfersOnTheWire) {
    CalibrationRig r;
    ASSERT_TRUE(r.program.flags.linkOk);
    // 1024 is 0x0400 and goes on the wire low byte first, so the first request's payload reads 00
    // 04 three times.
    for (QSpinBox* f : FactorInputs(r.m)) f->setValue(1024);
    r.m.EditRedOffset->setValue(10);
    r.m.EditGreenOffset->setValue(20);
    r.m.EditBlueOffset->setValue(30);
    r.m.ButtonSendCF->click();
    r.m.ButtonSendOffset->click();
    // Answers Yes to the CALCULATE OFFSET confirmation that the third button shows before the
    // sensor measures.
    r.platform.confirmAnswers = {true};
    r.m.ButtonCalcOffset->click();
    const QStringList requests = r.sim.Requests();
    ASSERT_GE(requests.size(), 3);
    // Order 0x65 with parameter 0 carries the three factors; with parameter 1 it carries the
    // offsets 10, 20 and 30 as 0a 00, 14 00 and 1e 00. The third request, order 0x64, has a zero
    // length and no payload.
    EXPECT_EQ(requests[0], "55 65 00 00 06 00 73 e5 00 04 00 04 00 04");
    EXPECT_EQ(requests[1], "55 65 01 00 06 00 5a 97 0a 00 14 00 1e 00");
    EXPECT_EQ(requests[2], "55 64 01 00 00 00 aa 05");
    EXPECT_EQ(r.platform.shown[0].title, "CALCULATE OFFSET");
    EXPECT_EQ(r.platform.shown[0].text, "Make sure, that the receiver of the sensor is covered!");
    // The sensor measured its dark levels; displays and inputs show them.
    EXPECT_EQ(r.m.DispRedOffset->text(), "43");
    EXPECT_EQ(r.m.EditBlueOffset->value(), 46);
}

TEST(Calibration, ImplausibleFactorIsReported) {
    CalibrationRig r;
    r.m.EditCFG->setValue(4096);
    // The input's maximum is raised so it can hold 5000; the sensor rejects that one word and
    // reports one parameter set to its default.
    r.m.EditCFR->setMaximum(65535);  // only a damaged input could hold more
    r.m.EditCFR->setValue(5000);
    r.m.ButtonSendCF->click();
    EXPECT_TRUE(r.Log().endsWith(
        "INFO!\n1 PARAMETER IN RAM DID NOT PASS PLAUSIBILITY CHECK AND WERE SET TO DEFAULT VALUE!\n\n"));
}

// The factor inputs are set to 1 first, so 975 can only come from the sensor's answer; the display
// keeps its 7 while the offset input changes.
TEST(Calibration, GetOffsetReplacesTheFactorsNotTheDisplays) {
    CalibrationRig r;
    r.m.DispRedOffset->setText("7");
    for (QSpinBox* f : FactorInputs(r.m)) f->setValue(1);
    r.m.ButtonGetOffset->click();
    EXPECT_EQ(r.m.EditCFR->value(), 975);
    EXPECT_EQ(r.m.EditRedOffset->value(), 40);
    EXPECT_EQ(r.m.DispRedOffset->text(), "7");
}

TEST(Calibration, FailedSensorCalculationChangesNoInput) {
    struct Case {
        const char* name;
        const char* fault;
        // A pointer to a member of the generated form, so one loop can click either button on each
        // case's own Rig.
        QPushButton* Ui::MAINP::*button;
    };
    const Case cases[] = {
        {"offset measurement", "error1", &Ui::MAINP::ButtonCalcOffset},
        {"self-calibration", "error2", &Ui::MAINP::ButtonStartSelfCalibration},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig({"--fault", c.fault, "--fault-every", "4"});  // answers 1-3 connect, 4 fails
        rig.SelectTcp();
        rig.program.comm.TryToConnect();
        Ui::MAINP& m = rig.program.panels.mainUi;
        m.EditRedOffset->setValue(11);
        m.DispRedOffset->setText("12");
        m.EditCFR->setValue(777);
        m.EditSetValue->setValue(1234);
        rig.platform.confirmAnswers = {true};
        (m.*c.button)->click();
        EXPECT_EQ(m.EditRedOffset->value(), 11);
        EXPECT_EQ(m.DispRedOffset->text(), "12");
        EXPECT_EQ(m.EditCFR->value(), 777);
        EXPECT_EQ(m.EditSetValue->value(), 1234);
        EXPECT_FALSE(rig.program.flags.linkOk) << "the failure was reported";
    }
}

TEST(Calibration, WhiteTargetComesOutAtTheSetValue) {
    CalibrationRig r({"--white"});
    Program& p = r.program;
    r.m.EditSetValue->setValue(2000);
    r.m.EditMaxDelta->setValue(1000);
    // Two Yes answers: the power prompt and the confirmation of the calculated factors.
    r.platform.confirmAnswers = {true, true};  // SEND POWER, CONFIRM CALCULATION!
    // The GO loop that follows the calculation: judge its frames, then stop.
    QList<MeasurementFrame> frames;
    QObject::connect(&p.acquisition, &AcquisitionLoop::FrameArrived, &p,
                     [&](const MeasurementFrame& f) {
                         frames << f;
                         // Clearing goRunning ends the GO loop that follows the calculation, so
                         // click() returns after exactly 20 frames.
                         if (frames.size() == 20) p.flags.goRunning = false;
                     });
    r.m.ButtonCalcCF->click();
    ASSERT_EQ(frames.size(), 20);
    EXPECT_EQ(r.platform.shown.last().title, "CALIBRATION PASSED!");
    int red = 0, green = 0, blue = 0;
    for (const MeasurementFrame& f : frames) {
        red += f.red;
        green += f.green;
        blue += f.blue;
    }
    // Integer means over the 20 frames must lie within 40 counts of the set value of 2000.
    for (int mean : {red / 20, green / 20, blue / 20}) EXPECT_NEAR(mean, 2000, 40);
    EXPECT_EQ(r.m.ButtonCalcCF->styleSheet(), "background-color: #E0E0E0;");
    EXPECT_TRUE(r.m.ButtonGo->isEnabled());
}

TEST(Calibration, FailedCheckSendsTheOldFactors) {
    CalibrationRig r({"--white"});
    Program& p = r.program;
    for (QSpinBox* f : FactorInputs(r.m)) f->setValue(1000);
    r.m.EditSetValue->setValue(4095);
    // A maximum spread of 0 makes the check fail with DeltaTooHigh, even for the simulated white
    // target.
    r.m.EditMaxDelta->setValue(0);  // no real target is that even
    r.platform.confirmAnswers = {true, true};
    QObject::connect(&p.acquisition, &AcquisitionLoop::FrameArrived, &p,
                     [&] { p.flags.goRunning = false; });
    r.m.ButtonCalcCF->click();
    EXPECT_EQ(r.m.EditCFR->value(), 1000);
    bool sent = false;
    for (const QString& request : r.sim.Requests())
        sent = sent || (request.startsWith("55 65 00 00 06 00") &&
                        request.endsWith("e8 03 e8 03 e8 03"));
    EXPECT_TRUE(sent) << "the factors shown go to the sensor";
    QStringList texts;
    for (const auto& s : r.platform.shown) texts << s.text;
    EXPECT_TRUE(texts.contains(CalibrationTexts::DELTA_TOO_HIGH));
}

TEST(Calibration, SelfCalibrationShowsAndSendsNothing) {
    CalibrationRig r({"--white"});
    r.platform.confirmAnswers = {true};
    r.m.ButtonStartSelfCalibration->click();
    EXPECT_EQ(r.m.EditSetValue->value(), 2000);
    EXPECT_EQ(r.m.EditMaxDelta->value(), 1000);
    // Self-calibration fills the inputs only. The expected green factor is 2000 * 1024 / 2400 =
    // 853 in integer arithmetic, allowed to be 30 off.
    EXPECT_NEAR(r.m.EditCFG->value(), 2000 * 1024 / 2400, 30);
    EXPECT_EQ(r.platform.shown.last().text, "Confirm calibration factors with SEND CF.");
    // No request of order 0x65 may reach the sensor, so the factors wait for SEND CF.
    for (const QString& request : r.sim.Requests()) EXPECT_FALSE(request.startsWith("55 65"));
}

TEST(Calibration, NoFrameAtAllChangesNoFactor) {
    Rig rig;  // not connected: every request fails at once
    Ui::MAINP& m = rig.program.panels.mainUi;
    for (QSpinBox* f : FactorInputs(m)) f->setValue(900);
    rig.platform.confirmAnswers = {true, true};
    m.ButtonCalcCF->click();
    QStringList texts;
    for (const auto& s : rig.platform.shown) texts << s.text;
    // One of the two texts is the power prompt and the other is the link's report, so the
    // calculation adds no message of its own.
    EXPECT_EQ(texts.size(), 2) << "the link's report is the only one";
    EXPECT_EQ(rig.Log().count("\n\n"), 1) << rig.Log().toStdString();
    EXPECT_EQ(m.EditCFR->value(), 900);
    EXPECT_TRUE(m.ButtonGo->isEnabled());
}

namespace {

// Answers of the connection: the firmware and the two parameter blocks.
constexpr int CONNECT_ANSWERS = 3;
// Number of data frames a white calibration averages before it sends new factors.
constexpr int WHITE_FRAMES = 100;

// A white target whose answer number `answer` after the connection has the fault.
QStringList WhiteWithFault(const char* fault, int answer) {
    // The fault falls on the given answer counted after the connection: answer 10 becomes
    // --fault-every 13, because the three connection answers come first.
    return {"--white", "--fault", fault, "--fault-every",
            QString::number(CONNECT_ANSWERS + answer)};
}

// Data requests are recognised by their first two bytes, the 0x55 start and order 0x08.
bool IsDataRequest(const QString& request) { return request.startsWith("55 08 "); }

// Payload words as the sensor's request log shows them.
QString WordsOnTheWire(const ColourWords& words) {
    QStringList bytes;
    for (uint16_t w : words)
        bytes << QString::asprintf("%02x", w & 0xFF) << QString::asprintf("%02x", w >> 8);
    return bytes.join(' ');
}

// A white calibration with known old factors, started with the button and answered Yes
// twice. A GO that follows is ended at its first frame.
struct WhiteCalibration : CalibrationRig {
    explicit WhiteCalibration(const QStringList& simArgs) : CalibrationRig(simArgs) {
        program.link.answerTimeout = 0.3;  // a silent sensor costs little time
        for (QSpinBox* f : FactorInputs(m)) f->setValue(1000);
        // The calibration's own copy is set to OLD as well, so ExpectOldFactorsKept can check both
        // it and the inputs.
        program.calibration.factors = OLD;
        m.EditSetValue->setValue(2000);
        m.EditMaxDelta->setValue(1000);
        // Each GO frame is counted and GO is stopped at once, so a passed calibration adds exactly
        // one data request.
        QObject::connect(&program.acquisition, &AcquisitionLoop::FrameArrived, &program, [this] {
            ++goFrames;
            program.flags.goRunning = false;
        });
    }
    void Calculate() {
        platform.confirmAnswers = {true, true};
        // The log text before the click is kept, so NewLog() returns only what the calculation
        // wrote.
        logBefore = Log();
        clock.start();
        m.ButtonCalcCF->click();
        // Wall time of the whole click, including any time-out waits, in seconds.
        seconds = clock.elapsed() / 1000.0;
    }
    QString NewLog() const { return Log().mid(logBefore.size()); }
    bool Passed() const {
        return std::any_of(platform.shown.begin(), platform.shown.end(),
                           [](const auto& s) { return s.title == "CALIBRATION PASSED!"; });
    }
    ColourWords Inputs() {
        const ColourInputs f = FactorInputs(m);
        return {static_cast<uint16_t>(f[0]->value()), static_cast<uint16_t>(f[1]->value()),
                static_cast<uint16_t>(f[2]->value())};
    }
    // Nothing of a calculation that did not pass: no popup, the old factors everywhere,
    // no GO, the button as before.
    void ExpectOldFactorsKept() {
        EXPECT_FALSE(Passed());
        EXPECT_EQ(Inputs(), OLD);
        EXPECT_EQ(program.calibration.factors, OLD);
        EXPECT_EQ(goFrames, 0);
        EXPECT_EQ(m.ButtonCalcCF->text(), "CALC CF");
        EXPECT_EQ(m.ButtonCalcCF->styleSheet(), "background-color: #E0E0E0;");
        EXPECT_FALSE(program.operations.Busy());
    }

    // 1000 for each colour, chosen to differ from anything a calculation over the white target
    // produces.
    static constexpr ColourWords OLD = {1000, 1000, 1000};
    QString logBefore;
    QElapsedTimer clock;
    double seconds = 0;
    int goFrames = 0;
};

}  // namespace

TEST(WhiteCalibration, PassedSendsTheShownFactorsAfterAHundredFrames) {
    WhiteCalibration r({"--white"});
    r.Calculate();
    const QStringList requests = r.sim.Requests();
    // 102 requests: 100 data frames, then the factor send, then the single data request of the GO
    // that follows.
    ASSERT_EQ(requests.size(), WHITE_FRAMES + 2) << requests.join('\n').toStdString();
    for (int i = 0; i < WHITE_FRAMES; ++i) EXPECT_TRUE(IsDataRequest(requests[i])) << i;
    const ColourWords f = r.Inputs();
    EXPECT_NE(f, WhiteCalibration::OLD);
    const QString send = requests[WHITE_FRAMES];
    // The send's payload must equal the factors now shown in the inputs, in wire order.
    EXPECT_TRUE(send.startsWith("55 65 00 00 06 00 ") && send.endsWith(WordsOnTheWire(f)))
        << send.toStdString();
    EXPECT_TRUE(IsDataRequest(requests[WHITE_FRAMES + 1])) << "GO follows";
    EXPECT_EQ(r.goFrames, 1);
    EXPECT_EQ(r.program.calibration.factors, f);
    EXPECT_EQ(r.platform.shown.last().title, "CALIBRATION PASSED!");
    EXPECT_EQ(r.platform.shown.last().text, CalibrationTexts::PASSED);
    EXPECT_TRUE(r.NewLog().isEmpty()) << r.NewLog().toStdString();
}

TEST(WhiteCalibration, FirstFailedFrameEndsItWithOneReport) {
    struct Case {
        const char* fault;
        int frame;  // the first that fails
        QString report;
    };
    // A silent sensor fails at frame 10, a corrupt data frame at the first frame, and a corrupt
    // header at the last of the hundred.
    const Case cases[] = {
        {"silent", 10, ExpectedText::TIMEOUT},
        {"data-crc", 1, ExpectedText::BAD_DATA},
        {"header-crc", WHITE_FRAMES, ExpectedText::BAD_HEADER},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        WhiteCalibration r(WhiteWithFault(c.fault, c.frame));
        QStringList captions;  // of the calculate button, as they change
        QTimer watcher;
        // The button's caption is polled every 20 ms while the click runs, and each change is
        // recorded.
        QObject::connect(&watcher, &QTimer::timeout, [&] {
            if (captions.isEmpty() || captions.last() != r.m.ButtonCalcCF->text())
                captions << r.m.ButtonCalcCF->text();
        });
        watcher.start(20);
        r.Calculate();
        const QStringList requests = r.sim.Requests();
        // The failed frame is the last request, so the count of requests equals its number; for
        // header-crc that is 100 data requests and no send.
        EXPECT_EQ(requests.size(), c.frame) << "no order after the failed frame";
        EXPECT_TRUE(std::all_of(requests.begin(), requests.end(), IsDataRequest));
        EXPECT_EQ(r.NewLog().toStdString(), (c.report + "\n\n").toStdString());
        // One time-out of 0.3 s with margin; waiting out the remaining frames would take far
        // longer.
        EXPECT_LT(r.seconds, 1.5) << "about one time-out";
        r.ExpectOldFactorsKept();
        // A silent sensor keeps the count of its frame on the button for a time-out.
        if (c.report == ExpectedText::TIMEOUT) {
            // With the fault on frame 10, the caption "10 / 100" must have stayed on the button
            // long enough to be seen during the wait.
            EXPECT_TRUE(captions.contains(QString("%1 / 100").arg(c.frame)))
                << captions.join(", ").toStdString();
        }
    }
}

TEST(WhiteCalibration, StopOrCloseEndsTheMeasurement) {
    struct Case {
        const char* name;
        void (*end)(Program&);
        int reports;  // in the log
    };
    const Case cases[] = {
        {"STOP", [](Program& p) { p.panels.mainUi.ButtonStop->click(); }, 0},
        // The close cuts the frame's wait short, and the link says so.
        {"close", [](Program& p) { p.window.close(); }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every answer 200 ms late: the end at 300 ms falls well inside the second frame's
        // wait, not next to an answer, and no late answer runs into the time-out.
        WhiteCalibration r(
            {"--white", "--fault", "delay", "--fault-every", "1", "--fault-delay", "200"});
        // A 2 s time-out is well above the 200 ms delay, so only STOP or close can end a frame's
        // wait early.
        r.program.link.answerTimeout = 2.0;
        r.program.window.show();
        double endedAt = 0;
        QTimer::singleShot(300, &r.program, [&] {
            endedAt = r.clock.elapsed() / 1000.0;
            c.end(r.program);
        });
        r.Calculate();
        // endedAt stays 0 when the single shot never fired, that is, when the click returned
        // before 300 ms.
        if (endedAt == 0) {
            ADD_FAILURE() << "the measurement ended before it could be stopped";
            continue;
        }
        // The end must take effect within 0.3 s of the stop or close, not after the frame's full
        // time-out.
        EXPECT_LT(r.seconds - endedAt, 0.3) << "within the frame's wait";
        EXPECT_EQ(r.NewLog().count("\n\n"), c.reports) << r.NewLog().toStdString();
        const QStringList requests = r.sim.Requests();
        EXPECT_LT(requests.size(), WHITE_FRAMES);
        EXPECT_TRUE(std::all_of(requests.begin(), requests.end(), IsDataRequest)) << "nothing sent";
        r.ExpectOldFactorsKept();
    }
}

TEST(WhiteCalibration, FailedSendOfNewFactorsKeepsTheOldOnes) {
    struct Case {
        const char* fault;
        QString report;
    };
    const Case cases[] = {
        {"silent", ExpectedText::TIMEOUT},
        {"count",
         "INFO!\n3 PARAMETER IN RAM DID NOT PASS PLAUSIBILITY CHECK AND WERE SET TO DEFAULT "
         "VALUE!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        // Answer 101 after the connection is the factor send, because the hundred data frames come
        // first.
        WhiteCalibration r(WhiteWithFault(c.fault, WHITE_FRAMES + 1));
        r.Calculate();
        const QStringList requests = r.sim.Requests();
        // 100 data requests plus the failed send; GO does not start.
        EXPECT_EQ(requests.size(), WHITE_FRAMES + 1) << "no GO after the failed send";
        EXPECT_TRUE(requests.value(WHITE_FRAMES).startsWith("55 65 00 00 06 00"));
        EXPECT_EQ(r.NewLog().toStdString(), (c.report + "\n\n").toStdString());
        r.ExpectOldFactorsKept();
    }
}

TEST(Calibration, DeclinedCalculationStillSendsTheShownFactorsAndRunsGo) {
    CalibrationRig r;
    Program& p = r.program;
    for (QSpinBox* f : FactorInputs(r.m)) f->setValue(1000);
    // The second No declines the factors, yet the factors shown are sent (e8 03 is 1000) and GO
    // runs.
    r.platform.confirmAnswers = {true, false};  // SEND POWER yes, CONFIRM CALCULATION! no
    bool goRan = false;
    QObject::connect(&p.acquisition, &AcquisitionLoop::FrameArrived, &p, [&] {
        goRan = true;
        p.flags.goRunning = false;
    });
    r.m.ButtonCalcCF->click();
    ASSERT_GE(r.platform.shown.size(), 3);
    EXPECT_EQ(r.platform.shown[1].title, "CONFIRM CALCULATION!");
    EXPECT_EQ(r.platform.shown[2].title, "INFO!");
    EXPECT_EQ(r.platform.shown[2].text,
              "Please insert the right values and press \n CALCULATE CALIBRATION FACTORS again.");
    const QStringList requests = r.sim.Requests();
    ASSERT_FALSE(requests.isEmpty());
    EXPECT_TRUE(requests[0].endsWith("e8 03 e8 03 e8 03")) << requests[0].toStdString();
    EXPECT_TRUE(goRan);
}

TEST(OffsetCompensation, CloseDuringGoReturnsToTheParameterPageAndGoRunsOn) {
    CalibrationRig r;
    Program& p = r.program;
    ASSERT_TRUE(p.flags.linkOk);
    p.window.show();
    r.m.TabMain1->setTabVisible(PAGE_OFFSET_COMPENSATION, true);
    r.m.TabMain1->setCurrentIndex(PAGE_OFFSET_COMPENSATION);
    int frames = 0;
    std::optional<int> framesAtClose;
    QObject::connect(&p.acquisition, &AcquisitionLoop::FrameArrived, &p, [&] {
        // Before the close, framesAtClose is empty and value_or yields frames, so the difference
        // is 0. After a close at 5 frames, GO stops once frames reaches 8.
        if (++frames - framesAtClose.value_or(frames) >= 3) p.flags.goRunning = false;
    });
    QTimer::singleShot(200, &p, [&] {
        framesAtClose = frames;
        QTest::mouseClick(r.m.ButtonCloseOffsetCompensation, Qt::LeftButton);
    });
    // Ends GO after 10 s, so a STOP that fails cannot hang the test.
    QTimer::singleShot(10000, &p, [&] { p.flags.goRunning = false; });  // a broken stop
    // A mouse click on GO runs the loop and returns only when goRunning is cleared.
    QTest::mouseClick(r.m.ButtonGo, Qt::LeftButton);
    ASSERT_TRUE(framesAtClose) << "GO ended before CLOSE";
    EXPECT_GE(frames - *framesAtClose, 3) << "GO ran on after CLOSE";
    EXPECT_EQ(r.m.TabMain1->currentIndex(), PAGE_PARAMETER);
    EXPECT_FALSE(r.m.TabMain1->isTabVisible(PAGE_OFFSET_COMPENSATION));
    // Closing offset compensation must not leave the scope panel shown in the child area.
    EXPECT_NE(r.m.ChildArea->currentWidget(), &p.panels.scopep.widget);
}

TEST(Calibration, FailedFramesNeverLeaveWrongFactors) {
    // Every seventh answer is corrupt: some of the hundred frames fail.
    CalibrationRig r({"--white", "--fault", "data-crc", "--fault-every", "7"});
    const std::array<int, 3> before = {1024, 1024, 1024};
    for (QSpinBox* f : FactorInputs(r.m)) f->setValue(1024);
    r.m.EditSetValue->setValue(2000);
    r.m.EditMaxDelta->setValue(1000);
    r.platform.confirmAnswers = {true, true};
    r.m.ButtonCalcCF->click();  // the GO that may follow ends at its first failed frame
    const ColourInputs inputs = FactorInputs(r.m);
    const std::array<int, 3> factors = {inputs[0]->value(), inputs[1]->value(),
                                        inputs[2]->value()};
    bool passed = false;
    // The PASSED text is searched among all popups shown, whatever their titles.
    for (const auto& s : r.platform.shown) passed = passed || s.text == CalibrationTexts::PASSED;
    // Averages over the frames that came would be factors from part of the target's
    // light: the calculation stops at the first failed frame and claims nothing.
    EXPECT_EQ(factors, before);
    EXPECT_FALSE(passed);
}
