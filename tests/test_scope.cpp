// The scope: cycle time, scans over both transports and from scripted frames, the
// display (cursors, zoom, selection, comment) and the printed report as a PDF.
#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <qcustomplot.h>

#include "support/memory_transport.h"
#include "support/rig.h"

namespace {

// Packs each 16-bit word low byte first, so 0x1234 becomes the bytes 0x34 then 0x12; the scripted
// frames below depend on this order to match what the link reads.
QByteArray Bytes(const std::vector<uint16_t>& words) {
    QByteArray bytes;
    for (uint16_t w : words) {
        bytes += static_cast<char>(w & 0xFF);
        bytes += static_cast<char>(w >> 8);
    }
    return bytes;
}

// A scope frame: sample i holds first + i, word 128 the trigger position.
QByteArray ScopeFrame(uint16_t first, uint16_t trigger) {
    // Every word starts at zero, so the words after the trigger slot stay zero; SCOPE_FRAME_WORDS
    // must be larger than SCOPE_SAMPLES or the trigger write falls outside the vector.
    std::vector<uint16_t> words(SCOPE_FRAME_WORDS);
    // The cast wraps at 16 bits, and the offset `first` (0, 1000, 2000 in the tests) tells the
    // three traces apart after they are plotted.
    for (int i = 0; i < SCOPE_SAMPLES; ++i) words[i] = static_cast<uint16_t>(first + i);
    words[SCOPE_SAMPLES] = trigger;
    // The second argument is 0 here, while the scan acknowledgement uses 1 and the state frame 3,
    // so the three kinds of frame in one scripted stream are built the same way but told apart.
    return WireFrame(ORDER_SCOPE_SCAN, 0, Bytes(words));
}

// Fills a whole full-size frame with one state word, so the state is the same wherever in the
// frame it is read; the test with state 0x21 expects the six digital levels {9, 6, 4, 2, 0, 11}.
QByteArray StateFrame(uint16_t state) {
    return WireFrame(ORDER_SCOPE_SCAN, 3, Bytes(std::vector<uint16_t>(SCOPE_FRAME_WORDS, state)));
}

// Inherits Rig's constructors so that simulator arguments such as a frame fault reach the
// simulated sensor.
struct ScopeRig : Rig {
    using Rig::Rig;
    // Resizes before showing and makes the scope panel the shown child; the tests that read pixel
    // positions, visibility or printed pictures call this first.
    void Show() {
        program.window.resize(1280, 800);
        program.panels.ShowChildPanel(&program.panels.scopep.widget);
        program.window.show();
    }
    // The link speaks to scripted bytes instead of the sensor.
    MemoryTransport& Scripted(uint16_t protocol) {
        // The memory transport writes into the link's own receive buffer, and a second call
        // replaces the transport held in `memory`.
        memory = std::make_unique<MemoryTransport>(program.link.buffers.receive);
        program.link.Attach(*memory);
        // Lowers the answer timeout so the cases that script no answer reach their timeout
        // quickly.
        program.link.answerTimeout = 0.2;
        program.link.settings.protocol = protocol;
        // No connect runs against scripted bytes, so the link flag is raised by hand before any
        // order is sent.
        program.flags.linkOk = true;
        return *memory;
    }
    // Picks the simulator's transport and connects; callers check `linkOk` themselves.
    void Connect(bool tcp) {
        tcp ? SelectTcp() : SelectSerial();
        program.comm.TryToConnect();
    }
    // Breaks a waiting scan after `ms`, noting what the operator saw while it waited.
    void BreakAfter(int ms) {
        // The scan started by the next click blocks while it waits, so this timer has to fire from
        // inside that wait; using `program` as the context ties the lambda to the program's
        // lifetime.
        QTimer::singleShot(ms, &program, [this] {
            // The state is read before the break click, because the click ends the wait and the
            // controls change back.
            waitShown = s.DispScanInProgress->isVisible() && m.ButtonBreakScan->isEnabled() &&
                        !m.ButtonScan->isEnabled() && !m.ButtonGo->isEnabled();
            m.ButtonBreakScan->click();
        });
    }
    bool waitShown = false;
    // 0 means nothing was plotted, 3 all analog traces, 1 when a single display signal is chosen.
    int AnalogTraces() const { return s.GraphScope->graphCount(); }

    Ui::MAINP& m = program.panels.mainUi;
    Ui::SCOPEP& s = program.panels.scopep.ui;
    std::unique_ptr<MemoryTransport> memory;
};

// Runs pdftotext with layout kept and output sent to stdout; if the tool cannot start or runs past
// 10 s, the text comes back empty or cut short and the callers' comparisons fail.
QString PdfText(const QString& path) {
    QProcess p;
    p.start("pdftotext", {"-layout", path, "-"});
    p.waitForFinished(10000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

}  // namespace

// Clears the requests left by connecting, so only the three orders from the clicks below are
// compared.
TEST(Scope, OrdersOnTheWire) {
    ScopeRig r;
    r.Connect(true);
    ASSERT_TRUE(r.program.flags.linkOk);
    r.sim.ClearRequests();
    r.m.ButtonGetCycleTime->click();
    r.m.EditTriggerMode->setCurrentIndex(0);
    r.m.EditScanRate->setValue(1);
    r.m.EditScopeRecSignal->setCurrentIndex(0);
    r.m.ButtonScan->click();
    r.m.ButtonBreakScan->click();
    // One request per click, in click order: the cycle-time query, the scan start with the
    // settings chosen just before it, then the break.
    EXPECT_EQ(r.sim.Requests(),
              (QStringList{"55 69 00 00 00 00 aa 82",
                           "55 6e 01 00 0a 00 e6 45 00 00 00 00 00 00 01 00 00 00",
                           "55 6e 00 00 00 00 aa 07"}));
}

// The expected values fit cycle = A x 100 / B ms, frequency = 1000 / cycle Hz, and delta X = 64 x
// cycle: for A = 250 and B = 10000 that is 2.5 ms, 400 Hz and 160 ms.
TEST(Scope, CycleTimeDisplaysAndDeltaX) {
    const struct {
        std::optional<std::pair<int32_t, int32_t>> counts;  // none: the sensor stays silent
        const char *cycle, *frequency, *deltaX;  // delta X of cursors 64 samples apart
        QString logStart;
    } cases[] = {
        {{{1, 1000}}, "0.10", "10000", "6.400", ""},
        {{{100, 10000}}, "1.00", "1000", "64.000", ""},
        {{{100000, 10000}}, "1000.0", "1.000", "64000", ""},
        {{{250, 10000}}, "2.5", "400.000", "160.000", ""},
        {{{5, 0}}, "0.00", "0", "0.000000", "cycle time counts A=5, B=0 give no positive cycle time"},
        {{{-5, 100}}, "0.00", "0", "0.000000", "cycle time counts A=-5, B=100 give no positive"},
        {std::nullopt, "0.00", "0", "0.000000", LinkTexts::TIMEOUT},
    };
    // A zero or negative count, or a silent sensor, leaves every display at zero and puts its
    // reason at the start of the log.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cycle + c.logStart.toStdString());
        ScopeRig r;
        MemoryTransport& sensor = r.Scripted(PROTOCOL_TCP);
        if (c.counts) {
            const auto [a, b] = *c.counts;
            // Each 32-bit count is sent as a low word then a high word; casting to uint32_t keeps
            // the bits of a negative count, so -5 goes out as 0xFFFB, 0xFFFF.
            sensor.answers << WireFrame(ORDER_GET_CYCLE_TIME, 0, Bytes({
                static_cast<uint16_t>(a & 0xFFFF), static_cast<uint16_t>(uint32_t(a) >> 16),
                static_cast<uint16_t>(b & 0xFFFF), static_cast<uint16_t>(uint32_t(b) >> 16)}));
        }
        // Nonzero beforehand, so the failing cases show that a bad answer clears the earlier cycle
        // time rather than keeping it.
        r.program.scope.cycleTimeMs = 2.5;  // an earlier query's
        // Samples 10 and 74 are the 64 samples apart that the delta X column assumes.
        r.program.scopeDisplay.SetCursor(0, 10, 100);
        r.program.scopeDisplay.SetCursor(1, 74, 100);
        r.m.ButtonGetCycleTime->click();
        EXPECT_EQ(r.m.DispCycleTime->text(), c.cycle);
        EXPECT_EQ(r.m.DispScanFreq->text(), c.frequency);
        EXPECT_EQ(r.s.DispDeltaX->text(), c.deltaX);
        EXPECT_TRUE(r.Log().startsWith(c.logStart)) << r.Log().toStdString();
    }
}

// Mode 0 dims both inputs, modes 1 and 2 use both, and modes 3 and 4 use only the pre-trigger
// value; one rig steps through all the modes, so each change must set both inputs again regardless
// of the previous mode.
TEST(Scope, TriggerModeDimsTheInputsItDoesNotUse) {
    ScopeRig r;
    const struct {
        int mode;
        bool preTrigger, level;
    } cases[] = {{0, false, false}, {1, true, true}, {2, true, true}, {3, true, false}, {4, true, false}};
    for (const auto& c : cases) {
        r.m.EditTriggerMode->setCurrentIndex(c.mode);
        EXPECT_EQ(r.m.EditPreTrigVal->isEnabled(), c.preTrigger) << c.mode;
        EXPECT_EQ(r.m.EditTriggerLevel->isEnabled(), c.level) << c.mode;
    }
}

// With pre-trigger 20 and trigger sample 10, the expected values fit out[k] = in[(k + 118) mod
// 128]: out[0] = in[118] = 118, out[20] = in[10] = 10, and out[127] of trace 2 = 2000 + 117.
TEST(Scope, ScriptedScanIsOrderedAroundTheTrigger) {
    ScopeRig r;
    r.m.EditTriggerMode->setCurrentIndex(1);
    r.m.EditPreTrigVal->setValue(20);
    r.Scripted(PROTOCOL_RS232).answers
        << WireFrame(ORDER_SCOPE_SCAN, 1) + ScopeFrame(0, 10) + ScopeFrame(1000, 10) +
               ScopeFrame(2000, 10) + StateFrame(0x21);
    r.m.ButtonScan->click();
    const ScopeState& scope = r.program.scope;
    EXPECT_EQ(scope.scopeTraces[0][0], 118);
    EXPECT_EQ(scope.scopeTraces[0][20], 10);
    EXPECT_EQ(scope.scopeTraces[2][127], 2117);
    QList<int> levels;
    for (const ScopeRow& trace : scope.digitalTraces) levels << trace[5];
    EXPECT_EQ(levels, (QList<int>{9, 6, 4, 2, 0, 11}));
    EXPECT_EQ(r.AnalogTraces(), 3);
    EXPECT_EQ(r.s.GraphScopeDigital->graphCount(), 6);
    // A complete scan writes nothing to the log.
    EXPECT_EQ(r.Log(), "");
}

// Trace 1 is filled with 7 first so that a trace that keeps its old samples can be told from one
// that was cleared or overwritten.
TEST(Scope, ABadFrameOverSerialKeepsItsTraceOverTcpEndsTheScan) {
    const struct {
        uint16_t protocol;
        const char* name;
        bool plotted;
    } cases[] = {{PROTOCOL_RS232, "serial", true}, {PROTOCOL_TCP, "tcp", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScopeRig r;
        r.program.scope.scopeTraces[1].fill(7);
        QByteArray corrupted = ScopeFrame(1000, 0);
        // Flips one bit in the data bytes of the middle frame while its header stays intact.
        corrupted[HEADER_BYTES + 4] ^= 0x01;
        r.Scripted(c.protocol).answers << WireFrame(ORDER_SCOPE_SCAN, 1) + ScopeFrame(0, 0) +
                                              corrupted + ScopeFrame(2000, 0) + StateFrame(0);
        r.m.ButtonScan->click();
        const ScopeState& scope = r.program.scope;
        EXPECT_EQ(r.Log(), LinkTexts::BAD_DATA + "\n\n");
        EXPECT_EQ(scope.scopeTraces[1][0], 7) << "the bad frame's trace keeps its samples";
        // Over serial the scan goes on past the bad frame and plots the third trace; over TCP it
        // stops, so trace 2 keeps its initial zeros.
        EXPECT_EQ(scope.scopeTraces[2][0], c.plotted ? 2000 : 0);
        EXPECT_EQ(r.AnalogTraces(), c.plotted ? 3 : 0);
    }
}

TEST(Scope, FailuresEndTheScanWithTheirTexts) {
    QByteArray badHeader = ScopeFrame(0, 0);
    badHeader[7] = static_cast<char>(badHeader[7] ^ 0x01);  // the header's own CRC
    const QByteArray ack = WireFrame(ORDER_SCOPE_SCAN, 1);
    const QByteArray rest = ScopeFrame(1000, 0) + ScopeFrame(2000, 0) + StateFrame(0);
    const struct {
        const char* name;
        uint16_t protocol;
        std::optional<QByteArray> stream;  // none: the start order is not answered
        bool portFails;                    // the port fails while the scan waits
        QString log;
        bool plotted;  // over RS-232 the other frames still make a plot
    } cases[] = {
        {"start order fails", PROTOCOL_TCP, std::nullopt, false, LinkTexts::TIMEOUT, false},
        {"port error while waiting", PROTOCOL_RS232, ack, true, LinkTexts::PORT_ERROR, false},
        {"tcp bad header", PROTOCOL_TCP, ack + badHeader + rest, false, LinkTexts::BAD_HEADER,
         false},
        {"tcp empty frame", PROTOCOL_TCP, ack + WireFrame(ORDER_SCOPE_SCAN, 0) + rest, false,
         LinkTexts::BAD_HEADER, false},
        {"tcp short frame", PROTOCOL_TCP,
         ack + WireFrame(ORDER_SCOPE_SCAN, 0, QByteArray(100, 1)) + rest, false,
         LinkTexts::BAD_HEADER, false},
        {"serial empty frame", PROTOCOL_RS232,
         ack + WireFrame(ORDER_SCOPE_SCAN, 0) + ScopeFrame(0, 0) + rest, false,
         LinkTexts::SHORT_ANSWER, true},
    };
    // Each case uses a fresh rig, so every trace starts at zero and any nonzero value would have
    // come from this scan.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScopeRig r;
        MemoryTransport& sensor = r.Scripted(c.protocol);
        if (c.stream) sensor.answers << *c.stream;
        // The break fires 100 ms into the blocking scan, while it is waiting after the
        // acknowledgement.
        if (c.portFails) QTimer::singleShot(100, &r.program, [&sensor] { sensor.Break(); });
        r.m.ButtonScan->click();
        EXPECT_EQ(r.Log(), c.log + "\n\n");
        EXPECT_EQ(r.program.scope.scopeTraces[0][5], 0) << "nothing stale enters a trace";
        EXPECT_EQ(r.AnalogTraces(), c.plotted ? 3 : 0);
        // The scanning flag is down again after every failure case.
        EXPECT_FALSE(r.program.scope.scopeScanning);
    }
}

// Runs against the simulated sensor, once over TCP and once over the serial line, with the scope
// panel shown.
TEST(Scope, ScansOfTheSensorOverBothTransports) {
    for (bool tcp : {true, false}) {
        SCOPED_TRACE(tcp ? "tcp" : "serial");
        ScopeRig r;
        r.Show();
        r.Connect(tcp);
        ASSERT_TRUE(r.program.flags.linkOk);
        r.m.TabMain1->setCurrentIndex(PAGE_SCOPE_SETTINGS);
        r.m.EditTriggerMode->setCurrentIndex(0);
        r.m.ButtonScan->click();
        EXPECT_EQ(r.AnalogTraces(), 3);
        EXPECT_TRUE(r.s.DispScanInProgress->isHidden());
        EXPECT_TRUE(r.program.panels.scopep.widget.isVisible());
        EXPECT_TRUE(r.m.ButtonScan->isEnabled());
        // Copy of the first scan's traces, used to check that the broken scan leaves them as they
        // are and that the last scan replaces them.
        const auto previous = r.program.scope.scopeTraces;

        // A trigger that never comes: the scan waits until BREAK and plots nothing.
        r.m.EditTriggerMode->setCurrentIndex(1);
        r.m.EditTriggerLevel->setValue(4095);
        // Armed before the click because the click does not return until the scan ends.
        r.BreakAfter(300);
        r.m.ButtonScan->click();
        EXPECT_TRUE(r.waitShown);
        EXPECT_EQ(r.program.scope.scopeTraces, previous);
        EXPECT_FALSE(r.program.scope.scopeScanning);
        EXPECT_TRUE(r.program.flags.linkOk);
        // The link works on after the break.
        r.m.EditTriggerMode->setCurrentIndex(0);
        r.m.ButtonScan->click();
        EXPECT_NE(r.program.scope.scopeTraces, previous);
        // Neither the break nor the scan after it raises an ATTENTION message.
        EXPECT_EQ(r.Log().count("ATTENTION"), 0) << r.Log().toStdString();
    }
}

// The window is closed 300 ms into a scan whose trigger level is never reached.
TEST(Scope, ClosingTheProgramEndsAWaitingScan) {
    ScopeRig r;
    r.Show();
    r.Connect(true);
    r.m.EditTriggerMode->setCurrentIndex(1);
    r.m.EditTriggerLevel->setValue(65535);  // never reached
    // The close runs from inside the blocking scan click.
    QTimer::singleShot(300, &r.program, [&] { r.program.window.close(); });
    QTimer watchdog;
    watchdog.setSingleShot(true);
    // A scan the close failed to end is failed and then ended, so the run goes on.
    QObject::connect(&watchdog, &QTimer::timeout, [&] {
        ADD_FAILURE() << "the scan did not end";
        r.program.scope.scopeScanning = false;
    });
    watchdog.start(10000);
    r.m.ButtonScan->click();
    // The watchdog still running shows that the close, not the watchdog, ended the scan.
    EXPECT_TRUE(watchdog.isActive());
    EXPECT_FALSE(r.program.scope.scopeScanning);
    EXPECT_EQ(r.AnalogTraces(), 0);
}

TEST(Scope, CorruptedFrameFromTheSensorOverTcp) {
    // The simulator argument makes the sensor send a frame whose data check fails, so the TCP scan
    // logs bad data and plots nothing.
    ScopeRig r({"--frame-fault", "data-crc"});
    r.Connect(true);
    r.m.EditTriggerMode->setCurrentIndex(0);
    r.m.ButtonScan->click();
    EXPECT_TRUE(r.Log().contains(LinkTexts::BAD_DATA));
    EXPECT_EQ(r.AnalogTraces(), 0);
}

// The expected deltas count whole units: 10.7 and 3.2 give 10 - 3 = 7 samples, which is 7.000 ms
// at 1.0 ms; 100.9 and 50.2 give 100 - 50 = 50; the digital cursor item still sits at 3.2.
TEST(ScopeDisplay, CursorsZoomAndSelection) {
    ScopeRig r;
    r.Show();
    ScopeDisplay& d = r.program.scopeDisplay;
    r.program.scope.cycleTimeMs = 1.0;
    d.SetCursor(0, 10.7, 100.9);
    d.SetCursor(1, 3.2, 50.2);
    EXPECT_EQ(r.s.DispDeltaX->text(), "7.000");
    EXPECT_EQ(r.s.DispDeltaY->text(), "50");
    EXPECT_EQ(r.s.GraphScopeDigital->item(1)->positions()[0]->coords(), QPointF(3.2, 0));

    // Mouse: a click takes the nearer cursor; the keys move it sample by sample.
    QCustomPlot* graph = r.s.GraphScope;
    graph->replot();
    const QPoint at(static_cast<int>(graph->xAxis->coordToPixel(60)),
                    static_cast<int>(graph->yAxis->coordToPixel(2000)));
    // Sample 60 is nearer cursor 0 at 10.7 than cursor 1 at 3.2, so cursor 0 moves; key 2 then
    // picks cursor 1, and Right moves it one sample, from 3.2 to 4.2.
    QTest::mouseClick(graph, Qt::LeftButton, {}, at);
    EXPECT_NEAR(d.Cursor(0).x(), 60, 0.5);
    QTest::keyClick(graph, Qt::Key_2);
    QTest::keyClick(graph, Qt::Key_Right);
    EXPECT_NEAR(d.Cursor(1).x(), 4.2, 1e-9);

    // Ctrl + left drag zooms into the rectangle; the deltas are read again.
    r.program.scope.cycleTimeMs = 2.0;
    const auto pixel = [graph](double x, double y) {
        return QPoint(static_cast<int>(graph->xAxis->coordToPixel(x)),
                      static_cast<int>(graph->yAxis->coordToPixel(y)));
    };
    // QTest's mouse move does not carry a held button, so the drag's move event is built by hand
    // with the left button and Ctrl held.
    QTest::mousePress(graph, Qt::LeftButton, Qt::ControlModifier, pixel(20, 3000));
    QMouseEvent move(QEvent::MouseMove, pixel(40, 1000), graph->mapToGlobal(pixel(40, 1000)),
                     Qt::NoButton, Qt::LeftButton, Qt::ControlModifier);
    QApplication::sendEvent(graph, &move);
    QTest::mouseRelease(graph, Qt::LeftButton, Qt::ControlModifier, pixel(40, 1000));
    EXPECT_NEAR(graph->xAxis->range().lower, 20, 3);
    EXPECT_NEAR(graph->xAxis->range().upper, 40, 3);
    EXPECT_NEAR(d.Cursor(0).x(), 60, 0.5) << "a zoom does not move the cursors";
    EXPECT_EQ(r.s.DispDeltaX->text(), "110.000") << "55 samples x 1 x 2.0 ms";
    r.m.EditScanRate->setValue(20);
    EXPECT_EQ(r.s.DispDeltaX->text(), "2200") << "a new scan rate counts at once";
    // Puts the rate back to 1 so the later steps are not scaled by 20.
    r.m.EditScanRate->setValue(1);

    // The y range by signal and mode, restored by ZOOM 1:1 after a zoom.
    const struct {
        int signal, mode, top;
    } ranges[] = {{1, CALC_SIM_2D, 10000}, {1, CALC_SIM_3D, 10000}, {0, CALC_SIM_2D, 4100},
                  {1, CALC_XYINT_2D, 4100}};
    // Signal 1 in either SIM mode tops out at 10000; signal 0, or signal 1 in X/Y/INT mode, at
    // 4100; ZOOM 1:1 also resets x to the 128 samples.
    for (const auto& c : ranges) {
        r.m.EditScopeRecSignal->setCurrentIndex(c.signal);
        SetRing(r.m.EditCalcmode, c.mode);
        graph->xAxis->setRange(10, 20);
        graph->yAxis->setRange(5, 6);
        r.s.ButtonZoom11->click();
        EXPECT_EQ(graph->xAxis->range(), QCPRange(0, 128));
        EXPECT_EQ(graph->yAxis->range(), QCPRange(0, c.top)) << c.signal << c.mode;
    }

    // Display 2 shows the second trace alone; a new scan shows all three again.
    r.Scripted(PROTOCOL_RS232).answers
        << WireFrame(ORDER_SCOPE_SCAN, 1) + ScopeFrame(0, 0) + ScopeFrame(1000, 0) +
               ScopeFrame(2000, 0) + StateFrame(0);
    r.m.ButtonScan->click();
    r.s.EditScopeSignal->setCurrentIndex(2);
    // setCurrentIndex does not emit activated, which only user interaction sends, so the signal is
    // emitted by hand.
    emit r.s.EditScopeSignal->activated(2);
    ASSERT_EQ(r.AnalogTraces(), 1);
    EXPECT_EQ(graph->graph(0)->pen().color(), QColor(0x00, 0xFF, 0x00));
    EXPECT_EQ(graph->graph(0)->data()->at(0)->value, 1000);
    // The same memory transport is reused; the second scan needs a fresh answer appended.
    r.memory->answers << WireFrame(ORDER_SCOPE_SCAN, 1) + ScopeFrame(0, 0) + ScopeFrame(1000, 0) +
                             ScopeFrame(2000, 0) + StateFrame(0);
    r.m.ButtonScan->click();
    EXPECT_EQ(r.AnalogTraces(), 3);
    EXPECT_EQ(r.s.EditScopeSignal->currentIndex(), 2);
}

// The digital graph's cursors mirror the analog ones: a sample must sit at the same x
// in both, also when the analog y axis runs to 10000 and its labels grow wider.
TEST(ScopeDisplay, ASampleSitsAtTheSameXInBothGraphsAtEverySize) {
    // The sizes include the 790 x 548 default; the 10000 top is there because wider tick labels
    // shift where the analog plot area starts.
    ScopeRig r;
    r.Show();
    r.m.TabMain1->setCurrentIndex(PAGE_SCOPE_SETTINGS);
    QCustomPlot* analog = r.s.GraphScope;
    QCustomPlot* digital = r.s.GraphScopeDigital;
    for (const QSize size : {QSize(790, 548), QSize(1280, 1000), QSize(1920, 1080)}) {
        for (const int top : {4100, 10000}) {
            SCOPED_TRACE(std::to_string(size.width()) + " " + std::to_string(top));
            r.program.window.resize(size);
            analog->yAxis->setRange(0, top);
            // Lets the resize lay the panel out again before the plots are replotted and their
            // pixels are read.
            QApplication::processEvents();
            analog->replot();
            digital->replot();
            for (const double sample : {0.0, 64.0, 128.0}) {
                const QPoint a = analog->mapTo(&r.program.window,
                                               QPoint(int(analog->xAxis->coordToPixel(sample)), 0));
                const QPoint d = digital->mapTo(
                    &r.program.window, QPoint(int(digital->xAxis->coordToPixel(sample)), 0));
                EXPECT_EQ(a.x(), d.x()) << sample;
            }
        }
    }
}

// 1100 characters are cut to SCOPE_COMMENT_CHARS; a left double-click keeps the text and only a
// right double-click clears it.
TEST(ScopeDisplay, CommentKeepsItsLimitAndARightDoubleClickClearsIt) {
    ScopeRig r;
    r.Show();
    QPlainTextEdit* comment = r.m.EditScopeComment;
    comment->setPlainText(QString(1100, 'c'));
    EXPECT_EQ(comment->toPlainText().size(), SCOPE_COMMENT_CHARS);
    QTest::mouseDClick(comment->viewport(), Qt::LeftButton);
    EXPECT_FALSE(comment->toPlainText().isEmpty());
    QTest::mouseDClick(comment->viewport(), Qt::RightButton);
    EXPECT_TRUE(comment->toPlainText().isEmpty());
}

// An empty panel id or comment leaves out its lines entirely; the long comment is 40 copies of
// "wide " trimmed to 199 characters, long enough to wrap.
TEST(ScopePrint, ReportAsPdf) {
    const struct {
        QString id, comment;
        QStringList lines;  // the report's own lines, in order
    } cases[] = {
        {"", "", {"Scope Screen Shot", "CHROMIK3-DLS-Scope V4.2"}},
        {"LINE 4", "checked after cleaning",
         {"Scope Screen Shot", "CHROMIK3-DLS-Scope V4.2", "PANEL ID: LINE 4", "COMMENT:",
          "checked after cleaning"}},
        {"LINE 4", "", {"Scope Screen Shot", "CHROMIK3-DLS-Scope V4.2", "PANEL ID: LINE 4"}},
        // A long comment wraps; its own line breaks stay.
        {"", "night crew\n" + QString("wide ").repeated(40).trimmed(),
         {"Scope Screen Shot", "CHROMIK3-DLS-Scope V4.2", "COMMENT:", "night crew",
          QString("wide ").repeated(40).trimmed()}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id.toStdString());
        ScopeRig r;
        r.Show();
        r.program.SetSensorId(c.id);
        r.m.EditScopeComment->setPlainText(c.comment);
        QTemporaryDir dir;
        const QString pdf = dir.filePath("report.pdf");
        // The fake printer dialog answers with this file path, so the report is written as a PDF
        // there.
        r.platform.printerAnswers = {pdf};
        r.s.ButtonPrintScopeGraph->click();
        ASSERT_FALSE(r.platform.shown.isEmpty());
        EXPECT_EQ(r.platform.shown.last().title, "Info!");
        EXPECT_EQ(r.platform.shown.last().text, "Print successful!");
        QStringList text;
        // Lines are simplified and blank ones dropped, so layout spacing does not affect the
        // comparison.
        for (const QString& line : PdfText(pdf).split('\n'))
            if (!line.simplified().isEmpty()) text << line.simplified();
        // Date and time head the page, "Page 1 of 1" ends it.
        ASSERT_GE(text.size(), c.lines.size() + 2);
        // The expected date uses the current locale's short format, matching how the report's
        // header line must print it.
        EXPECT_TRUE(text.first().startsWith(QLocale().toString(QDate(2026, 3, 7), QLocale::ShortFormat)));
        EXPECT_TRUE(text.first().endsWith("08:05:09"));
        // Wrapped lines are joined again to compare them.
        QStringList body = text.mid(1, text.size() - 2);
        // While a body line differs from the expected one and is a word-boundary prefix of it, the
        // next body line is appended; the wrapped comment is rebuilt this way, and joining stops
        // at the first line that no longer matches.
        for (int k = 0; k < body.size() && k < c.lines.size(); ++k)
            while (k + 1 < body.size() && body[k] != c.lines[k] &&
                   c.lines[k].startsWith(body[k] + " "))
                body[k] += " " + body.takeAt(k + 1);
        EXPECT_EQ(body.mid(0, c.lines.size()), c.lines);
        EXPECT_EQ(text.last(), "Page 1 of 1");
        // The picture of SCOPEP, drawn as text and lines, follows the report's lines.
        const QString picture = body.mid(c.lines.size()).join('\n');
        for (const char* caption : {"delta X [ms]", "ZOOM 1:1", "PRINT"})
            EXPECT_TRUE(picture.contains(caption)) << caption;
    }
}

// At the default size the report shows the deltas whole, as the panel does.
TEST(ScopePrint, DeltasPrintedWholeAtTheDefaultSize) {
    // Cursors 10 and 33 are 23 samples apart, which is 4.600 ms at 0.2 ms; 2020 - 1010 gives 1010.
    ScopeRig r;
    r.program.window.show();
    r.program.window.resize(790, 548);
    r.m.TabMain1->setCurrentIndex(PAGE_SCOPE_SETTINGS);
    r.program.scope.cycleTimeMs = 0.2;
    r.program.scopeDisplay.SetCursor(0, 10, 2020);
    r.program.scopeDisplay.SetCursor(1, 33, 1010);
    ASSERT_EQ(r.s.DispDeltaX->text(), "4.600");
    ASSERT_EQ(r.s.DispDeltaY->text(), "1010");
    // Lets the layout settle at the new size before the print grabs the panel.
    QApplication::processEvents();
    QTemporaryDir dir;
    r.platform.printerAnswers = {dir.filePath("report.pdf")};
    r.s.ButtonPrintScopeGraph->click();
    // Splitting on spaces requires the deltas to appear as whole words, so a clipped display would
    // fail.
    const QStringList words = PdfText(dir.filePath("report.pdf")).simplified().split(' ');
    EXPECT_TRUE(words.contains("4.600")) << words.join(' ').toStdString();
    EXPECT_TRUE(words.contains("1010"));
}

// With no dialog answer the print is cancelled and no message appears; a path in a directory that
// does not exist reports the error text, which ends with a space.
TEST(ScopePrint, CancelPrintsNothingAndAFailureSaysSo) {
    ScopeRig r;
    r.Show();
    r.s.ButtonPrintScopeGraph->click();
    EXPECT_TRUE(r.platform.shown.isEmpty());
    r.platform.printerAnswers = {"/nonexistent-dir/report.pdf"};
    r.s.ButtonPrintScopeGraph->click();
    ASSERT_EQ(r.platform.shown.size(), 1);
    EXPECT_EQ(r.platform.shown[0].title, "Info!");
    EXPECT_EQ(r.platform.shown[0].text, "Print error ");
}

// None of the payloads reaches the 8 bytes that two 32-bit counts need: 0, 4 and 7 bytes.
TEST(Scope, ShortCycleTimeAnswerIsALinkError) {
    const struct {
        const char* name;
        QByteArray payload;
    } cases[] = {{"no payload", {}},
                 {"one count", QByteArray(4, '\x10')},
                 {"one byte short", QByteArray(7, '\x10')}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScopeRig r;
        r.Scripted(PROTOCOL_TCP).answers << WireFrame(ORDER_GET_CYCLE_TIME, 0, c.payload);
        r.program.scope.cycleTimeMs = 2.5;  // an earlier query's
        QTest::mouseClick(r.m.ButtonGetCycleTime, Qt::LeftButton);
        EXPECT_EQ(r.Log(), LinkTexts::SHORT_ANSWER + "\n\n");
        // A short answer is treated as a link error: the status reads TIMEOUT!, the link flag
        // drops, and the displays go to zero even though an earlier 2.5 ms was set.
        EXPECT_EQ(r.Status(), "TIMEOUT!");
        EXPECT_FALSE(r.program.flags.linkOk);
        EXPECT_EQ(r.m.DispCycleTime->text(), "0.00");
        EXPECT_EQ(r.m.DispScanFreq->text(), "0");
    }
}
