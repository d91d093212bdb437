// The measurement frame, the live displays and the GO loop.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QElapsedTimer>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QScreen>
#include <QVBoxLayout>

#include "core/measurement.h"
#include "support/link_texts.h"
#include "support/rig.h"

// The delta word is read as a signed 16-bit value, so 0xFFFE in word 6 becomes -2. The expected
// raw delta of 400 is 1300 less 900, taken from words 11 to 13.
TEST(MeasurementFrame, DecodesSignedDeltaAndRawDelta) {
    uint16_t words[MEASUREMENT_WORDS] = {};
    words[6] = 0xFFFE;
    words[11] = 1000;
    words[12] = 1300;
    words[13] = 900;
    MeasurementFrame frame{};
    DecodeMeasurementFrame(words, frame);
    EXPECT_EQ(frame.deltaC, -2);
    EXPECT_EQ(RawDelta(frame), 400);
}

// Only as many words as the answer carries are decoded. Words past them keep what the buffer held
// before, here the 7s written first.
TEST(MeasurementFrame, ShortAnswerKeepsTheOlderWords) {
    Rig rig;
    SensorLink& link = rig.program.link;
    std::fill(std::begin(link.buffers.measurementWords), std::end(link.buffers.measurementWords),
              7);
    // An answer of 4 words.
    link.answer.length = 8;
    // The bytes 100,0,102,0,104,0,106,0 make the words 100, 102, 104 and 106 with the low byte
    // first. So red, the first word, is 100, and x, the fourth, is 106.
    for (int i = 0; i < 8; ++i)
        link.buffers.receive[HEADER_BYTES + i] = static_cast<uint8_t>(i % 2 ? 0 : 100 + i);
    rig.program.acquisition.DecodeDataFrame();
    const MeasurementFrame& f = rig.program.acquisition.frame;
    EXPECT_EQ(f.red, 100);
    EXPECT_EQ(f.x, 106);
    EXPECT_EQ(f.intensity, 7);
    EXPECT_EQ(f.temperature, 7);
}

// Each channel is divided by 16 into one byte of 0xRRGGBB: 4095 gives 255, 2048 gives 128 and 15
// gives 0. 65535 would give 4095 but still shows as FF, so the byte is held at 255.
TEST(Swatch, EachChannelDividedBy16) {
    const struct {
        uint16_t red, green, blue;
        uint32_t colour;
    } cases[] = {{4095, 2048, 0, 0xFF8000}, {15, 16, 4095, 0x0001FF}, {65535, 0, 0, 0xFF0000}};
    for (const auto& c : cases) {
        MeasurementFrame f{};
        f.red = c.red;
        f.green = c.green;
        f.blue = c.blue;
        EXPECT_EQ(SwatchColour(f), c.colour) << c.red;
    }
}

// The first five bits of the colour number light the LEDs, bit 0 first. 19 is binary 10011, so
// LEDs 0, 1 and 4 are lit.
TEST(OutputLeds, BinaryPatternAnd255LightsAll) {
    const std::pair<uint16_t, std::array<bool, 5>> cases[] = {
        {19, {true, true, false, false, true}},   {255, {true, true, true, true, true}},
        {0, {false, false, false, false, false}}, {16, {false, false, false, false, true}},
        {31, {true, true, true, true, true}},
    };
    for (const auto& [number, leds] : cases) EXPECT_EQ(OutputLeds(number), leds) << number;
}

// Display texts are read only after Flush, which the test calls after each update.
TEST(LiveDisplays, ShowTheFrameAndTouchLedsOnlyAboveMinDist) {
    Rig rig;
    Program& p = rig.program;
    Ui::DATAP& d = p.panels.datap.ui;
    MeasurementFrame f{};
    f.red = 4095;
    f.green = 2048;
    f.deltaC = -1;
    f.colorNumber = 19;
    f.temperature = 35;
    // This is taken before any update, while LED 2 is dark. It is the unlit look that every LED is
    // compared with.
    const QString darkStyle = d.LedOut2->styleSheet();

    p.displays.UpdateLiveDisplays(f, FIRST_HIT);
    p.displays.Flush();
    EXPECT_EQ(d.DispDeltaC->text(), "-1");
    EXPECT_EQ(d.DispRED->text(), "4095");
    EXPECT_EQ(d.DispCOL->text(), "19");
    EXPECT_EQ(p.panels.colbigp.ui.DispBigCol->text(), "19");
    EXPECT_EQ(p.panels.mainUi.DispTemp->text(), "35");
    EXPECT_EQ(p.panels.teachp1.ui.DispTP1Red->text(), "4095");
    // The channels 4095, 2048 and 0 become 255, 128 and 0, as in the swatch test.
    EXPECT_EQ(d.DispColor->palette().color(QPalette::Window), QColor(255, 128, 0));
    EXPECT_EQ(p.displays.CurrentColour(), 0xFF8000u);
    EXPECT_EQ(d.LedOut0->styleSheet(), darkStyle) << "FIRST HIT leaves the LEDs alone";

    f.rawRed = 1000;
    f.rawGreen = 1300;
    f.rawBlue = 900;
    // The raw values give the delta of 400, as in the decoding test, while the calibrated red
    // still shows the frame's red of 4095.
    p.displays.UpdateRawValues(f);
    p.displays.Flush();
    const Ui::MAINP& m = p.panels.mainUi;
    EXPECT_EQ(m.DispRawRed->text(), "1000");
    EXPECT_EQ(m.DispRawDelta->text(), "400");
    EXPECT_EQ(m.DispCalRed->text(), "4095");

    // With COL5 the LEDs take the pattern of colour number 19: 0, 1 and 4 lit, 2 and 3 dark.
    p.displays.UpdateLiveDisplays(f, COL5);
    p.displays.Flush();
    EXPECT_NE(d.LedOut0->styleSheet(), darkStyle);
    EXPECT_NE(d.LedOut1->styleSheet(), darkStyle);
    EXPECT_EQ(d.LedOut2->styleSheet(), darkStyle);
    EXPECT_EQ(d.LedOut3->styleSheet(), darkStyle);
    EXPECT_NE(d.LedOut4->styleSheet(), darkStyle);
}

namespace {

// Opens, as the operator does with the mouse, every tab page that holds `widget`, the
// outermost first.
void OpenPagesOf(QWidget* widget) {
    // A tab page's parent is the tab widget's stacked container, so the tab widget sits two levels
    // up. Prepending puts the outermost tab first, since an inner tab bar cannot be clicked while
    // its outer page is closed.
    QList<std::pair<QTabWidget*, QWidget*>> pages;
    for (QWidget* w = widget; w->parentWidget(); w = w->parentWidget())
        if (auto* tabs = qobject_cast<QTabWidget*>(w->parentWidget()->parentWidget());
            tabs && tabs->indexOf(w) >= 0)
            pages.prepend({tabs, w});
    for (const auto& [tabs, page] : pages) {
        QTabBar* bar = tabs->tabBar();
        const int index = tabs->indexOf(page);
        // A failed assertion here ends only this helper, not the calling test.
        ASSERT_TRUE(bar->isTabVisible(index)) << page->objectName().toStdString();
        // Clicking the tab's centre goes through the bar as a mouse does, rather than calling
        // setCurrentIndex.
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
    }
}

}  // namespace

// While the window is open, a display on a page that is not open shows the newest frame
// as soon as its page is opened.
TEST(LiveDisplays, APageOpenedLaterShowsTheNewestFrame) {
    Rig rig;
    Program& p = rig.program;
    p.window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&p.window));
    Ui::DATAP& d = p.panels.datap.ui;
    Ui::MAINP& m = p.panels.mainUi;
    NumberDisplay* const displays[] = {d.DispRgbPageRed, d.DispIntPageRed, d.DispMinMaxRGB0,
                                       m.DispTemp, m.DispRawRed};
    // All five start hidden, so any value they show later arrived while they could not be seen.
    for (NumberDisplay* display : displays)
        ASSERT_FALSE(display->isVisible()) << display->objectName().toStdString();
    QProgressBar* bar = m.DispRawBarRed;
    ASSERT_FALSE(bar->isVisible());
    // Two frames are sent so the check can tell the newest value, 2222, from an older one, 1111.
    for (uint16_t value : {1111, 2222}) {
        MeasurementFrame f{};
        f.red = f.rawRed = f.temperature = f.minMaxRgb[0] = value;
        p.displays.UpdateFrame(f, BEST_HIT);
        p.displays.Flush();
    }
    for (NumberDisplay* display : displays) {
        OpenPagesOf(display);
        EXPECT_TRUE(display->isVisible()) << display->objectName().toStdString();
        EXPECT_EQ(display->text(), "2222") << display->objectName().toStdString();
    }
    // The bar is capped at its maximum, so it shows 2222 only if its range reaches that far.
    EXPECT_EQ(bar->value(), std::min(2222, bar->maximum()));
}

namespace {

// Where a picture's dark pixels are inside r (in the widget's own units): where its text
// is drawn, in the picture's pixels.
QRect InkIn(const QImage& picture, const QRect& r) {
    // r is scaled to device pixels: with a ratio of 2, a 10x5 rectangle at 3,4 covers 20x10 pixels
    // at 6,8. Scanning up to bottom() and right() includes the last row and column.
    const qreal ratio = picture.devicePixelRatio();
    const QRect pixels = QRectF(QPointF(r.topLeft()) * ratio, QSizeF(r.size()) * ratio).toRect();
    // A null rectangle united with a pixel becomes that pixel, so ink grows from the first dark
    // pixel. It stays null when no pixel is dark.
    QRect ink;
    for (int y = pixels.top(); y <= pixels.bottom(); ++y)
        for (int x = pixels.left(); x <= pixels.right(); ++x)
            if (qGray(picture.pixel(x, y)) < 128) ink |= QRect(x, y, 1, 1);
    return ink;
}

// The dark pixels of a picture inside r, cut to their bounds: the shape of the text,
// whatever the field's colour.
QImage Ink(const QImage& picture, const QRect& r) {
    const QRect ink = InkIn(picture, r);
    // An empty ink gives a null image, which the test asserts against. Every pixel becomes 0 or
    // 255, so two pictures compare equal whenever their text has the same shape.
    QImage shape(ink.size(), QImage::Format_Grayscale8);
    for (int y = 0; y < ink.height(); ++y)
        for (int x = 0; x < ink.width(); ++x)
            shape.setPixel(x, y, qGray(picture.pixel(ink.topLeft() + QPoint(x, y))) < 128 ? 0 : 255);
    return shape;
}

}  // namespace

// A live display draws a number from its glyphs and anything else as text; either
// looks as a line edit of its size draws it, in any font, and a screen reader reads it.
TEST(NumberDisplay, ShowsItsTextAsALineEditDoesAndTellsIt) {
    // The line edit is the reference. Both widgets share the layout, alignment and field colour,
    // so any difference between their pictures lies in how the number display draws.
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* number = new NumberDisplay;
    auto* edit = new QLineEdit;
    edit->setReadOnly(true);
    QPalette field = edit->palette();  // the display's field: text blends into the same colour
    field.setColor(QPalette::Base, field.color(QPalette::Window));
    edit->setPalette(field);
    for (QWidget* w : {static_cast<QWidget*>(number), static_cast<QWidget*>(edit)}) {
        layout->addWidget(w);
        w->setProperty("alignment", QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter));
    }
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(number);
    ASSERT_TRUE(reader && reader->textInterface());
    EXPECT_EQ(reader->role(), QAccessible::EditableText);
    EXPECT_TRUE(reader->state().readOnly);
    const QFont large("DejaVu Sans", 15, QFont::Bold);
    for (const QFont& font : {window.font(), large}) {
        number->setFont(font);
        edit->setFont(font);
        QApplication::processEvents();  // laid out again
        // Equal sizes let the number display's one text rectangle serve for both pictures.
        ASSERT_EQ(number->size(), edit->size());
        // A signed number, a plain number and a text that is no number cover both ways the display
        // draws.
        for (const char* text : {"-0123456789", "4095", "7 mm"}) {
            SCOPED_TRACE(font.pointSize());
            SCOPED_TRACE(text);
            number->setText(text);
            edit->setText(text);
            const QRect room = number->TextRect();
            const QImage picture = number->grab().toImage();
            const QImage drawn = Ink(picture, room);
            ASSERT_FALSE(drawn.isNull());
            const QImage lineEdit = edit->grab().toImage();
            // The first check compares where the text is drawn, the second its shape.
            EXPECT_EQ(InkIn(picture, room), InkIn(lineEdit, room));
            EXPECT_EQ(drawn, Ink(lineEdit, room));
            QApplication::processEvents();  // the repaint the new text asked for
            // Grabbing from the screen shows that the repaint reached the window. The room is
            // shifted by the display's position because the grab is in window coordinates.
            const QImage screen = window.screen()->grabWindow(window.winId()).toImage();
            EXPECT_EQ(Ink(screen, room.translated(number->pos())), drawn);
            EXPECT_EQ(reader->text(QAccessible::Value), text);
            EXPECT_EQ(reader->textInterface()->text(0, reader->textInterface()->characterCount()),
                      text);
            // The first character's rectangle is given in global coordinates and must fall inside
            // the display.
            EXPECT_TRUE(number->rect().contains(
                number->mapFromGlobal(reader->textInterface()->characterRect(0).center())));
        }
    }
}

// A live value can be copied from its display's menu, as from a text field.
TEST(NumberDisplay, ARightClickCopiesTheValue) {
    QWidget window;
    auto* number = new NumberDisplay(&window);
    number->setText("4095");
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Clearing first means the copied text can only have come from the menu.
    QGuiApplication::clipboard()->clear();
    bool menuShown = false;
    // A zero-interval timer fires inside the menu's loop. It triggers the first action and closes
    // the menu, so sendEvent can return; menuShown records whether a popup was there.
    QTimer pick;  // runs inside the menu's own loop
    pick.setSingleShot(true);
    QObject::connect(&pick, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        menuShown = menu != nullptr;
        if (!menu) return;
        menu->actions().first()->trigger();
        menu->close();
    });
    pick.start(0);
    const QPoint at = number->rect().center();
    QContextMenuEvent rightClick(QContextMenuEvent::Mouse, at, number->mapToGlobal(at));
    QApplication::sendEvent(number, &rightClick);  // returns when the menu has closed
    EXPECT_TRUE(menuShown);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "4095");
}

TEST(LiveDisplays, BigDisplaysOpenOnDoubleClickAndHideOnRightClick) {
    Rig rig;
    Program& p = rig.program;
    p.window.show();
    QWidget& big = p.panels.colbigp.widget;
    QTest::mouseDClick(p.panels.datap.ui.DispCOL, Qt::LeftButton);
    EXPECT_TRUE(big.isVisible());
    // A second double-click keeps the large display open instead of closing it.
    QTest::mouseDClick(p.panels.datap.ui.DispCOL, Qt::LeftButton);
    EXPECT_TRUE(big.isVisible());
    QContextMenuEvent rightClick(QContextMenuEvent::Mouse, QPoint(5, 5),
                                 big.mapToGlobal(QPoint(5, 5)));
    // The right click goes to the large display itself, and it hides the whole panel.
    QApplication::sendEvent(p.panels.colbigp.ui.DispBigCol, &rightClick);
    EXPECT_FALSE(big.isVisible());
    QTest::mouseDClick(p.panels.datap.ui.DispGroup, Qt::LeftButton);
    EXPECT_TRUE(p.panels.grpbigp.widget.isVisible());
    p.panels.grpbigp.widget.close();
    EXPECT_FALSE(p.panels.grpbigp.widget.isVisible());
}

namespace {

// Counts the requests beginning with head. Requests are recorded as hex text, so a prefix picks
// out one kind.
int Count(const QStringList& requests, const QString& head) {
    return static_cast<int>(std::count_if(requests.begin(), requests.end(),
                                          [&](const QString& r) { return r.startsWith(head); }));
}

// Compared as a prefix of the recorded requests.
const char* const GET_DATA = "55 08 00 00 00 00 aa 76";

}  // namespace

TEST(GoLoop, StopDuringATransactionStillShowsThatFrame) {
    // The rig's fault options delay the sensor's answers. This leaves time for STOP to land while
    // a request is still open.
    Rig rig({"--fault", "delay", "--fault-every", "1", "--fault-delay", "400"});
    Program& p = rig.program;
    rig.SelectTcp();
    // The link takes the page's settings before connecting over TCP.
    p.link.settings = p.comm.PageSettings();
    ASSERT_TRUE(p.link.ConnectTcp());
    // STOP as soon as the sensor has the first request, while its answer is delayed.
    QTimer poll;
    // The poll runs every 5 ms during GO and presses STOP as soon as the simulator has recorded
    // the first data request.
    QObject::connect(&poll, &QTimer::timeout, &p, [&] {
        if (Count(rig.sim.Requests(), GET_DATA) > 0) p.panels.mainUi.ButtonStop->click();
    });
    poll.start(5);
    // click() returns only when the loop has ended, so the checks below see its final state.
    p.panels.mainUi.ButtonGo->click();
    EXPECT_FALSE(p.flags.goRunning);
    // STOP does not drop the open request. No second request goes out, and the frame under way
    // still reaches DispRED.
    EXPECT_EQ(Count(rig.sim.Requests(), GET_DATA), 1);
    EXPECT_NE(p.panels.datap.ui.DispRED->text(), "0");
    EXPECT_EQ(p.acquisition.frame.red, p.panels.datap.ui.DispRED->text().toInt());
    EXPECT_TRUE(p.panels.mainUi.ButtonGo->isEnabled());
}

TEST(GoLoop, SendDuringGoGoesOnceBetweenTwoFrames) {
    Rig rig;
    Program& p = rig.program;
    rig.SelectSerial();
    p.comm.TryToConnect();
    rig.sim.ClearRequests();
    // SEND once the loop runs; STOP once two frames followed the send, however slow
    // the machine is.
    int frames = 0;
    int framesAfterSend = 0;
    // SEND is clicked on the second frame. Frames are counted again only once sendPending has
    // cleared, and STOP follows the second of them.
    QObject::connect(&p.acquisition, &AcquisitionLoop::FrameArrived, &p, [&] {
        if (++frames == 2) p.panels.mainUi.ButtonSend->click();
        if (frames > 2 && !p.flags.sendPending && ++framesAfterSend == 2)
            p.panels.mainUi.ButtonStop->click();
    });
    p.panels.mainUi.ButtonGo->click();
    const QStringList requests = rig.sim.Requests();
    // Each of the two send requests goes out exactly once.
    EXPECT_EQ(Count(requests, "55 01 00 00 24 00"), 1);
    EXPECT_EQ(Count(requests, "55 01 02 00 f0 01"), 1);
    const auto send = std::find_if(requests.begin(), requests.end(),
                                   [](const QString& r) { return r.startsWith("55 01"); });
    ASSERT_NE(send, requests.end());
    const auto sendAt = send - requests.begin();
    ASSERT_GT(sendAt, 0);
    // These guards keep the index checks below inside the list: a data request must come just
    // before the first send request, and another right after the two send requests.
    ASSERT_LT(sendAt + 2, requests.size());
    EXPECT_TRUE(requests[sendAt - 1].startsWith(GET_DATA));
    EXPECT_TRUE(requests[sendAt + 2].startsWith(GET_DATA)) << "the loop goes on after the send";
    EXPECT_FALSE(p.flags.sendPending);
}

namespace {

// The requests with every run of data requests folded into one "DATA".
QStringList FoldDataRuns(const QStringList& requests) {
    QStringList folded;
    for (const QString& r : requests) {
        // For example, DATA, DATA, X, DATA folds to DATA, X, DATA.
        const QString item = r.startsWith(GET_DATA) ? "DATA" : r;
        if (item != "DATA" || folded.isEmpty() || folded.last() != "DATA") folded << item;
    }
    return folded;
}

}  // namespace

TEST(GoLoop, GetDuringGoReadsTheSetOnceBetweenTwoFrames) {
    // Each pass builds its own rig, so the key pass and the click pass share no state.
    for (bool byKey : {true, false}) {
        SCOPED_TRACE(byKey ? "F10" : "click on GET");
        Rig rig;
        Program& p = rig.program;
        rig.SelectTcp();
        p.comm.TryToConnect();
        p.window.show();
        // The window must be active for the F10 key to reach it.
        p.window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&p.window));
        rig.sim.ClearRequests();
        // GET once the loop runs; STOP two frames after the GET was served, or after a
        // bound when it never is.
        int frames = 0, framesAfterGet = 0;
        bool queued = false;
        QObject::connect(&p.acquisition, &AcquisitionLoop::FrameArrived, &p, [&] {
            if (++frames == 2) {
                if (byKey)
                    QTest::keyClick(p.window.windowHandle(), Qt::Key_F10);
                else
                    QTest::mouseClick(p.panels.mainUi.ButtonGet, Qt::LeftButton);
            }
            // queued latches once the GET is seen pending. Frames are counted only after it has
            // cleared again.
            queued = queued || p.flags.getPending;
            if (queued && !p.flags.getPending && ++framesAfterGet == 2)
                p.panels.mainUi.ButtonStop->click();
        });
        // The 10-second bound stops GO if the GET is never served. With &p as context, the timer
        // goes away with the rig when the pass ends.
        QTimer::singleShot(10000, &p, [&] { p.panels.mainUi.ButtonStop->click(); });
        p.panels.mainUi.ButtonGo->click();
        // Expected: a run of data requests, the two GET requests once each, then the loop resumes.
        EXPECT_EQ(FoldDataRuns(rig.sim.Requests()),
                  (QStringList{"DATA", "55 02 00 00 00 00 aa b9", "55 02 02 00 00 00 aa 3a",
                               "DATA"}));
        EXPECT_FALSE(p.flags.getPending);
    }
}

TEST(GoLoop, SilentSensorEndsTheLoopAfterTheAnswerTimeOut) {
    // The fault options silence the sensor on every sixth answer.
    Rig rig({"--fault", "silent", "--fault-every", "6"});
    Program& p = rig.program;
    rig.SelectSerial();
    p.comm.TryToConnect();  // answers 1 to 3
    // The default timeout of 3.0 is checked before it is cut to 1.0, which keeps the wait short.
    EXPECT_EQ(p.link.answerTimeout, 3.0);
    p.link.answerTimeout = 1.0;
    QElapsedTimer clock;
    clock.start();
    p.panels.mainUi.ButtonGo->click();  // answers 4 and 5 arrive, 6 never does
    // The wait ends by its deadline, never before it.
    EXPECT_GE(clock.elapsed(), 1000);
    EXPECT_FALSE(p.flags.goRunning);
    // The log ends with the timeout text and an empty line, the status shows TIMEOUT!, and the
    // communication page is brought to the front.
    EXPECT_TRUE(rig.Log().endsWith(ExpectedText::TIMEOUT + "\n\n"));
    EXPECT_EQ(rig.Status(), "TIMEOUT!");
    EXPECT_EQ(p.panels.mainUi.TabMain1->currentIndex(), PAGE_COMMUNICATION);
}
