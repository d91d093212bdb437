/*
 * Writes decoded measurement frames into the live number displays, the colour swatch and the LEDs,
 * and lets the screen's pace decide when. The Update calls only store the newest frame in waiting_
 * and set a flag for the raw part, the live part or both. The graph histories are the exception:
 * they take every frame at once. When pace_ fires, ShowWaiting shows just the latest stored frame,
 * so frames that arrive in between are never displayed. Each NumberIndicator keeps its value and
 * skips unchanged ones. The event filter opens the big colour and group windows and puts them away
 * again.
 */
#include "live/livedisplays.h"

#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>

#include "core/parameterset.h"
#include "ui/numberdisplay.h"

NumberIndicator::NumberIndicator(QWidget* display) : display_(display) {
    // Write tells the kinds apart by these same casts and falls through to a static_cast to
    // QProgressBar, so any other widget stops the program here.
    if (!qobject_cast<NumberDisplay*>(display_) && !qobject_cast<QLabel*>(display_) &&
        !qobject_cast<QProgressBar*>(display_))
        qFatal("a live indicator needs a number display, a label or a bar to show its number");
    display_->installEventFilter(this);
}

void NumberIndicator::Show(int value) {
    // valid_ makes the very first value count even if it equals the -1 that shown_ starts with.
    if (valid_ && value == shown_) return;
    shown_ = value;
    valid_ = true;
    written_ = false;
    // A display that can be seen, or any display in a closed window where nothing is painted, is
    // written now. Otherwise written_ stays false and the Show event writes it later.
    if (display_->isVisible() || !display_->window()->isVisible()) Write();
}

bool NumberIndicator::eventFilter(QObject* watched, QEvent* event) {
    // Returning false lets the Show event still reach the display.
    if (watched == display_ && event->type() == QEvent::Show && !written_) Write();
    return false;
}

void NumberIndicator::Write() {
    written_ = true;
    if (auto* number = qobject_cast<NumberDisplay*>(display_))
        number->setText(QString::number(shown_));
    else if (auto* label = qobject_cast<QLabel*>(display_))
        label->setText(QString::number(shown_));
    else
        WriteBar(static_cast<QProgressBar*>(display_), shown_);
}

// A progress bar whose fill moves repaints itself at once, a paint and a trip to the
// screen of its own; held back, it is repainted with the other displays. A value that
// leaves the fill where it is repaints nothing.
void NumberIndicator::WriteBar(QProgressBar* bar, int value) {
    // Values above the maximum are clamped, so they show a full bar and compare equal to a bar
    // that is already full.
    value = std::min(value, bar->maximum());
    if (bar->value() == value) return;
    const auto filled = [bar](int v) {
        // This is the fill width in pixels. qint64 keeps v * width from overflowing, and max(1, …)
        // avoids dividing by zero on an empty range. For example, with range 0..4095 and a width
        // of 200, both 100 and 102 give 4 pixels.
        return static_cast<qint64>(v - bar->minimum()) * bar->width() /
               std::max(1, bar->maximum() - bar->minimum());
    };
    // setValue still runs so that bar->value() is current for the next comparison.
    if (filled(value) == filled(bar->value())) {
        bar->setValue(value);
        return;
    }
    bar->setUpdatesEnabled(false);
    bar->setValue(value);
    bar->setUpdatesEnabled(true);  // schedules the ordinary repaint
}

namespace {

const char* const LED_LIT = "background-color: #00C000; color: white; border-radius: 3px;";
const char* const LED_DARK = "background-color: #202020; color: white; border-radius: 3px;";

// One indicator per display; the array's size must match the list or it does not build.
template <typename... Widgets>
std::array<NumberIndicator, sizeof...(Widgets)> Indicators(Widgets*... displays) {
    // Each NumberIndicator is built in place from a prvalue, which works although a QObject cannot
    // be copied.
    return {NumberIndicator(displays)...};
}

template <typename Widget, typename... Rest>
std::array<Widget*, 1 + sizeof...(Rest)> Exactly(Widget* first, Rest*... rest) {
    // A null widget in the list stops the program rather than failing later in ShowLed.
    const std::array<Widget*, 1 + sizeof...(Rest)> widgets{first, rest...};
    for (Widget* w : widgets)
        if (!w) qFatal("a live display has no widget");
    return widgets;
}

}  // namespace

LiveDisplays::LiveDisplays(Panels& panels, LiveGraphs& graphs)
    : panels_(panels),
      graphs_(graphs),
      rgbPages_(Indicators(panels.datap.ui.DispRgbPageRed, panels.datap.ui.DispRgbPageGreen,
                           panels.datap.ui.DispRgbPageBlue, panels.datap.ui.DispIntPageRed,
                           panels.datap.ui.DispIntPageGreen, panels.datap.ui.DispIntPageBlue,
                           panels.datap.ui.Disp2DPageRed, panels.datap.ui.Disp2DPageGreen,
                           panels.datap.ui.Disp2DPageBlue)),
      rgb_(Indicators(panels.datap.ui.DispRED, panels.datap.ui.DispGREEN,
                      panels.datap.ui.DispBLUE)),
      coordinates_(Indicators(panels.datap.ui.DispX, panels.datap.ui.DispY,
                              panels.datap.ui.DispINT)),
      deltaC_(panels.datap.ui.DispDeltaC),
      colour_(panels.datap.ui.DispCOL),
      group_(panels.datap.ui.DispGroup),
      minMax_(Indicators(panels.datap.ui.DispMinMaxRGB0, panels.datap.ui.DispMinMaxRGB1,
                         panels.datap.ui.DispMinMaxRGB2, panels.datap.ui.DispMinMaxRGB3,
                         panels.datap.ui.DispMinMaxRGB4, panels.datap.ui.DispMinMaxRGB5)),
      temperature_(panels.mainUi.DispTemp),
      bigColour_(panels.colbigp.ui.DispBigCol),
      bigGroup_(panels.grpbigp.ui.DispBigGroup),
      teachRgb_(Indicators(panels.teachp1.ui.DispTP1Red, panels.teachp1.ui.DispTP1Green,
                           panels.teachp1.ui.DispTP1Blue)),
      raw_(Indicators(panels.mainUi.DispRawRed, panels.mainUi.DispRawGreen,
                      panels.mainUi.DispRawBlue)),
      rawDelta_(panels.mainUi.DispRawDelta),
      calibrated_(Indicators(panels.mainUi.DispCalRed, panels.mainUi.DispCalGreen,
                             panels.mainUi.DispCalBlue)),
      rawBars_(Indicators(panels.mainUi.DispRawBarRed, panels.mainUi.DispRawBarGreen,
                       panels.mainUi.DispRawBarBlue)),
      calibratedBars_(Indicators(panels.mainUi.DispCalBarRed, panels.mainUi.DispCalBarGreen,
                              panels.mainUi.DispCalBarBlue)),
      leds_(Exactly(panels.datap.ui.LedOut0, panels.datap.ui.LedOut1, panels.datap.ui.LedOut2,
                    panels.datap.ui.LedOut3, panels.datap.ui.LedOut4)),
      pace_([this] { ShowWaiting(); }) {
    Ui::DATAP& d = panels.datap.ui;
    d.DispColor->setAutoFillBackground(true);
    // swatchShown_ starts at 0xFFFFFFFF, a value no 0xRRGGBB colour can equal, so this first call
    // always paints.
    ShowSwatch(0x000000);  // dark until the first frame

    d.DispCOL->installEventFilter(this);
    d.DispGroup->installEventFilter(this);
    // Every child of the big windows gets the filter too, so a right click on any widget inside
    // them reaches eventFilter. Only children that exist at this point are covered.
    for (QWidget* big : {&panels.colbigp.widget, &panels.grpbigp.widget}) {
        big->installEventFilter(this);
        for (QWidget* child : big->findChildren<QWidget*>()) child->installEventFilter(this);
    }
}

// The histories take every frame here, even though pace_ may drop this frame from the indicators
// and graphs.
void LiveDisplays::UpdateLiveDisplays(const MeasurementFrame& f, int evaluationMode) {
    waiting_ = f;
    waitingMode_ = evaluationMode;
    liveWaiting_ = true;
    graphs_.UpdateGraphHistories(f);
    pace_.Request();
}

void LiveDisplays::UpdateRawValues(const MeasurementFrame& f) {
    // This shares waiting_ with the live update, so whichever frame arrived last is the one
    // ShowWaiting shows for both parts.
    waiting_ = f;
    rawWaiting_ = true;
    pace_.Request();
}

void LiveDisplays::UpdateFrame(const MeasurementFrame& f, int evaluationMode) {
    // The raw flag is set before UpdateLiveDisplays stores the frame, so one paced call shows both
    // parts of the same frame.
    rawWaiting_ = true;
    UpdateLiveDisplays(f, evaluationMode);
}

void LiveDisplays::Flush() { pace_.Flush(); }

void LiveDisplays::ShowWaiting() {
    if (rawWaiting_) ShowRawValues(waiting_);
    if (liveWaiting_) {
        ShowIndicators(waiting_, waitingMode_);
        graphs_.PlotLiveGraphs(waiting_);
    }
    rawWaiting_ = liveWaiting_ = false;
}

void LiveDisplays::ShowIndicators(const MeasurementFrame& f, int evaluationMode) {
    const int rgb[3] = {f.red, f.green, f.blue};
    // With i % 3 the nine displays cycle red, green, blue across the RGB, INT and 2D pages.
    for (int i = 0; i < 9; ++i) rgbPages_[i].Show(rgb[i % 3]);
    for (int i = 0; i < 3; ++i) rgb_[i].Show(rgb[i]);
    coordinates_[0].Show(f.x);
    coordinates_[1].Show(f.y);
    coordinates_[2].Show(f.intensity);
    deltaC_.Show(f.deltaC);
    colour_.Show(f.colorNumber);
    group_.Show(f.groupNumber);
    ShowLed(panels_.datap.ui.LedTrig, f.trigger != 0, trigState_);
    for (int i = 0; i < 6; ++i) minMax_[i].Show(f.minMaxRgb[i]);
    temperature_.Show(f.temperature);
    bigColour_.Show(f.colorNumber);
    bigGroup_.Show(f.groupNumber);
    for (int i = 0; i < 3; ++i) teachRgb_[i].Show(rgb[i]);
    // The colour a teach takes belongs to the values the displays show.
    currentColour_ = SwatchColour(f);
    ShowSwatch(currentColour_);
    // At MIN_DIST or below, the output LEDs are not touched and keep whatever they last showed.
    if (evaluationMode > MIN_DIST) {
        const auto lit = OutputLeds(f.colorNumber);
        for (int i = 0; i < 5; ++i) ShowLed(leds_[i], lit[i], ledState_[i]);
    }
}

void LiveDisplays::ShowRawValues(const MeasurementFrame& f) {
    const int raw[3] = {f.rawRed, f.rawGreen, f.rawBlue};
    const int calibrated[3] = {f.red, f.green, f.blue};
    for (int i = 0; i < 3; ++i) {
        raw_[i].Show(raw[i]);
        rawBars_[i].Show(raw[i]);
        calibrated_[i].Show(calibrated[i]);
        calibratedBars_[i].Show(calibrated[i]);
    }
    rawDelta_.Show(RawDelta(f));
}

void LiveDisplays::ShowSwatch(uint32_t colour) {
    if (colour == swatchShown_) return;
    swatchShown_ = colour;
    QFrame* swatch = panels_.datap.ui.DispColor;
    QPalette palette = swatch->palette();
    palette.setColor(QPalette::Window, QColor::fromRgb(colour));
    swatch->setPalette(palette);
}

void LiveDisplays::ShowLed(QLabel* led, bool lit, int& state) {
    // The states start at -1, which matches neither false nor true, so the first call always sets
    // a style sheet.
    if (state == static_cast<int>(lit)) return;
    state = lit;
    led->setStyleSheet(lit ? LED_LIT : LED_DARK);
}

bool LiveDisplays::eventFilter(QObject* watched, QEvent* event) {
    Ui::DATAP& d = panels_.datap.ui;
    if (event->type() == QEvent::MouseButtonDblClick &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        if (watched == d.DispCOL) panels_.colbigp.widget.show();
        if (watched == d.DispGroup) panels_.grpbigp.widget.show();
        // The double click is consumed only on the two small displays. On every other watched
        // widget it passes on.
        return watched == d.DispCOL || watched == d.DispGroup;
    }
    // A right click anywhere on a big display puts it away.
    if (event->type() == QEvent::ContextMenu && watched != d.DispCOL && watched != d.DispGroup) {
        // window() hides the whole big window, even when the click landed on one of its children.
        static_cast<QWidget*>(watched)->window()->hide();
        return true;
    }
    return false;
}
