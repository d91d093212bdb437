// One operation at a time, against a sensor that is slow to answer: while any
// operation runs, every control that would start another is dimmed, a press that
// reaches one anyway (its own signal, as assistive technology can send it) puts no
// second order on the wire, the dimming ends exactly when the operation ends, and a
// double click acts once.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>

#include "support/rig.h"

namespace {

// Every answer of the sensor comes this late, so each operation spends its time waiting.
const QStringList SLOW_SENSOR = {"--fault", "delay", "--fault-every", "1", "--fault-delay", "30"};

struct OperationRig : Rig {
    OperationRig() : Rig(SLOW_SENSOR) {
        SelectTcp();
        program.comm.TryToConnect();
        if (!program.flags.linkOk) qFatal("the simulated sensor did not answer");
        program.paths.recordFile = files.filePath("RecordFile.dat");
        Ui::MAINP& m = program.panels.mainUi;
        // A scan that waits for a trigger that never comes: a level beyond every signal.
        m.EditTriggerMode->setCurrentIndex(static_cast<int>(ScopeTriggerMode::RisingEdge));
        m.EditTriggerLevel->setValue(m.EditTriggerLevel->maximum());
        m.EditSelectDataRec->setCurrentIndex(static_cast<int>(RecordMode::Continuous));
        platform.fileAnswers = {{FileChoice::New, files.filePath("Hardware.ini")}};
    }

    QAbstractButton* Button(const char* name) {
        for (QWidget* root : program.panels.All())
            if (auto* b = root->findChild<QAbstractButton*>(name)) return b;
        qFatal("no button %s", name);
    }
    int RequestCount() const { return static_cast<int>(sim.Requests().size()); }

    QTemporaryDir files;
};

// Buttons that each start a transaction of their own.
const char* const STARTERS[] = {
    "ButtonSend",       "ButtonGet",         "ButtonGo",
    "ButtonTryToConnect", "ButtonChangeBaudrate", "ButtonGenHwInfoFile",
    "ButtonSendCF",     "ButtonGetCF",       "ButtonCalcCF",
    "ButtonStartSelfCalibration", "ButtonSendOffset", "ButtonGetOffset",
    "ButtonCalcOffset", "ButtonStartRecord", "ButtonStartTrigRec",
    "ButtonGetCycleTime", "ButtonScan",      "ButtonBreakScan",
    "ButtonTP2Start",   "ButtonTeachMeanVal",
};

struct OperationCase {
    const char* name;
    const char* start;
    const char* stop;  // pressed until the operation has ended; nullptr: it ends by itself
    int confirms;      // questions the operation asks before it starts
    // Starters that stay usable while it runs: they only queue their work or end it.
    QStringList usable;
};

const QStringList QUEUE_DURING_GO = {"ButtonSend", "ButtonGet", "ButtonTeachMeanVal"};

const OperationCase OPERATIONS[] = {
    {"connect", "ButtonTryToConnect", nullptr, 0, {}},
    {"SEND", "ButtonSend", nullptr, 0, {}},
    {"GET", "ButtonGet", nullptr, 0, {}},
    {"GO", "ButtonGo", "ButtonStop", 0, QUEUE_DURING_GO},
    {"hardware information", "ButtonGenHwInfoFile", nullptr, 0, {}},
    {"SEND CF", "ButtonSendCF", nullptr, 0, {}},
    {"GET CF", "ButtonGetCF", nullptr, 0, {}},
    {"white calibration", "ButtonCalcCF", "ButtonStop", 2, {}},
    {"self-calibration", "ButtonStartSelfCalibration", nullptr, 1, {}},
    {"offset measurement", "ButtonCalcOffset", nullptr, 1, {}},
    {"SEND OFFSET", "ButtonSendOffset", nullptr, 0, {}},
    {"GET OFFSET", "ButtonGetOffset", nullptr, 0, {}},
    {"BREAK without a scan", "ButtonBreakScan", nullptr, 0, {}},
    {"cycle time", "ButtonGetCycleTime", nullptr, 0, {}},
    {"scope scan", "ButtonScan", "ButtonBreakScan", 0, {"ButtonBreakScan"}},
    {"mean-value teach", "ButtonTeachMeanVal", "ButtonCloseTeachPanel", 0, {}},
    {"recorded-value teach", "ButtonTP2Start", "ButtonCloseTeachPanel2", 0, {}},
    {"recording", "ButtonStartRecord", "ButtonStopRecord", 1, {}},
    {"triggered recording", "ButtonStartTrigRec", "ButtonStopRecord", 1, {}},
};

// Presses `stop` every 100 ms while the operation started by `run` lasts.
void RunUntilEnded(OperationRig& rig, const char* stop, const std::function<void()>& run) {
    QTimer stopper;
    if (stop)
        QObject::connect(&stopper, &QTimer::timeout, [&] {
            if (rig.program.operations.Busy()) rig.Button(stop)->click();
        });
    stopper.start(100);
    run();
}

}  // namespace

TEST(OneOperation, EveryOtherStarterIsDimmedAndRefusedUntilItEnds) {
    for (const OperationCase& op : OPERATIONS) {
        SCOPED_TRACE(op.name);
        OperationRig rig;
        QHash<QString, bool> enabledBefore;
        for (const char* name : STARTERS) enabledBefore[name] = rig.Button(name)->isEnabled();
        for (int i = 0; i < op.confirms; ++i) rig.platform.confirmAnswers << true;

        bool injected = false;
        QTimer::singleShot(20, &rig.program, [&] {
            injected = true;
            const int before = rig.RequestCount();
            // The questions of a refused operation are answered Yes: only the refusal
            // may keep it off the wire.
            for (int i = 0; i < 10; ++i) rig.platform.confirmAnswers << true;
            for (const char* name : STARTERS) {
                if (op.usable.contains(name)) continue;
                QAbstractButton* b = rig.Button(name);
                EXPECT_FALSE(b->isEnabled()) << name << " usable during " << op.name;
                emit b->clicked(false);
            }
            rig.platform.confirmAnswers.clear();
            QTest::qWait(150);  // what a nested transaction sent has reached the sensor
            EXPECT_EQ(rig.RequestCount(), before) << "a second order went out";
            for (const char* name : STARTERS) {
                if (!op.usable.contains(name)) {
                    EXPECT_FALSE(rig.Button(name)->isEnabled()) << name << " undimmed early";
                }
            }
        });
        RunUntilEnded(rig, op.stop, [&] { rig.Button(op.start)->click(); });
        EXPECT_TRUE(injected) << "the operation ended before it could be tested";
        for (const char* name : STARTERS)
            EXPECT_EQ(rig.Button(name)->isEnabled(), enabledBefore[name]) << name;
    }
}

namespace {

// Delivers a double click the way a window system queues it: press, release,
// double-click, release, all waiting in the event queue when the first click acts.
void PostDoubleClick(QWidget* w) {
    const QPointF at = QRectF(w->rect()).center();
    const QPointF global = w->mapToGlobal(at);
    const auto post = [&](QEvent::Type type) {
        QCoreApplication::postEvent(w, new QMouseEvent(type, at, global, Qt::LeftButton,
                                                       type == QEvent::MouseButtonRelease
                                                           ? Qt::NoButton
                                                           : Qt::LeftButton,
                                                       Qt::NoModifier));
    };
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                              QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease})
        post(type);
}

// Counts how often a control is dimmed: once per operation it takes part in.
struct DimCounter : QObject {
    explicit DimCounter(QWidget* w) { w->installEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::EnabledChange && !static_cast<QWidget*>(watched)->isEnabled())
            ++count;
        return false;
    }
    int count = 0;
};

int CountRequests(const QStringList& requests, const QString& prefix) {
    return static_cast<int>(std::count_if(requests.begin(), requests.end(),
                                          [&](const QString& r) { return r.startsWith(prefix); }));
}

}  // namespace

TEST(OneOperation, ADoubleClickActsOnce) {
    struct Case {
        const char* button;
        const char* stop;
        int page;  // the main tab that shows the button
        // Yes answers beyond the operation's own question: a second start would get on.
        int confirms;
    };
    const Case starts[] = {{"ButtonGo", "ButtonStop", PAGE_PARAMETER, 0},
                           {"ButtonSend", nullptr, PAGE_PARAMETER, 0},
                           {"ButtonScan", "ButtonBreakScan", PAGE_SCOPE_SETTINGS, 0},
                           {"ButtonCalcOffset", nullptr, PAGE_OFFSET_COMPENSATION, 2},
                           {"ButtonGet", nullptr, PAGE_PARAMETER, 0},
                           {"ButtonStartRecord", "ButtonStopRecord", PAGE_RECORDING, 2}};
    for (const Case& c : starts) {
        SCOPED_TRACE(c.button);
        OperationRig rig;
        rig.program.window.show();
        rig.program.panels.mainUi.TabMain1->setTabVisible(PAGE_OFFSET_COMPENSATION, true);
        rig.program.panels.mainUi.TabMain1->setCurrentIndex(c.page);
        for (int i = 0; i < c.confirms; ++i) rig.platform.confirmAnswers << true;
        DimCounter operations(rig.program.panels.mainUi.ButtonGo);
        const int before = rig.RequestCount();
        RunUntilEnded(rig, c.stop, [&] {
            PostDoubleClick(rig.Button(c.button));
            QTest::qWait(200);
        });
        // Whatever was still queued has been handled: nothing starts afterwards.
        const int after = rig.RequestCount();
        QTest::qWait(200);
        EXPECT_EQ(rig.RequestCount(), after);
        EXPECT_GT(after, before);
        EXPECT_EQ(operations.count, 1);
    }
}

TEST(OneOperation, ADoubleClickOnBreakSendsOneBreak) {
    OperationRig rig;
    rig.program.window.show();
    rig.program.panels.mainUi.TabMain1->setCurrentIndex(PAGE_SCOPE_SETTINGS);
    QTimer::singleShot(100, &rig.program,
                       [&] { PostDoubleClick(rig.Button("ButtonBreakScan")); });
    rig.Button("ButtonScan")->click();
    QTest::qWait(200);
    const QStringList requests = rig.sim.Requests();
    EXPECT_EQ(CountRequests(requests, "55 6e 00 00"), 1) << requests.join("\n").toStdString();
    EXPECT_FALSE(rig.program.scope.scopeScanning);
    EXPECT_TRUE(rig.Button("ButtonScan")->isEnabled());
    EXPECT_FALSE(rig.Log().contains("HEADER FRAME IS INCORRECT"));
}

TEST(OneOperation, TheLinkRefusesAnOrderInsideAnotherOnesWait) {
    OperationRig rig;
    bool nested = true;
    QTimer::singleShot(10, &rig.program, [&] {
        nested = rig.program.link.Request({.order = ORDER_GET_FIRMWARE});
    });
    const int before = rig.RequestCount();
    EXPECT_TRUE(rig.program.link.Request({.order = ORDER_GET_CYCLE_TIME}));
    QTest::qWait(100);
    EXPECT_FALSE(nested);
    EXPECT_EQ(rig.RequestCount(), before + 1) << "only the first order went out";
    EXPECT_TRUE(rig.Log().contains("AN ORDER WAS REFUSED"));
}

TEST(OneOperation, ASecondClickAfterTheBreakSendsNoSecondBreak) {
    // The window system's timing: the double click's second half arrives after the
    // first BREAK has been answered and the scan has ended.
    OperationRig rig;
    rig.program.window.show();
    rig.program.panels.mainUi.TabMain1->setCurrentIndex(PAGE_SCOPE_SETTINGS);
    QAbstractButton* stop = rig.Button("ButtonBreakScan");
    QTimer::singleShot(100, &rig.program, [&] { stop->click(); });
    rig.Button("ButtonScan")->click();
    const QPointF at = QRectF(stop->rect()).center();
    for (QEvent::Type type : {QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease})
        QCoreApplication::postEvent(
            stop, new QMouseEvent(type, at, stop->mapToGlobal(at), Qt::LeftButton,
                                  type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                                  Qt::NoModifier));
    QTest::qWait(200);
    EXPECT_EQ(CountRequests(rig.sim.Requests(), "55 6e 00 00"), 1);
}

TEST(OneOperation, BreakStaysUsableWhileTheBarIsDimmedAgain) {
    OperationRig rig;
    rig.program.window.show();
    Ui::MAINP& m = rig.program.panels.mainUi;
    m.TabMain1->setCurrentIndex(PAGE_SCOPE_SETTINGS);
    bool usable = false;
    QTimer::singleShot(150, &rig.program, [&] {
        // Both change what the bar shows while the scan waits for its trigger.
        m.TabMain1->setCurrentIndex(PAGE_COMMUNICATION);
        rig.program.report.DimLinkButtons();
        usable = rig.Button("ButtonBreakScan")->isEnabled();
        rig.Button("ButtonBreakScan")->click();
    });
    QTimer::singleShot(3000, &rig.program, [&] { rig.program.scope.scopeScanning = false; });
    rig.Button("ButtonScan")->click();
    EXPECT_TRUE(usable);
    EXPECT_EQ(CountRequests(rig.sim.Requests(), "55 6e 00 00"), 1);
}
