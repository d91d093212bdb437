/*
 * Shows the oscilloscope page: analog traces with two movable crosshair cursors on one plot, and
 * digital traces on a second plot with mirrored cursors. Cursors move by mouse drag, arrow keys or
 * SetCursor. Each move goes through UpdateCursorDeltas, which aligns the mirrors, shows the x and
 * y differences and queues a redraw of both plots. Trace data come from ScopeState, and the analog
 * y range comes from the mode fields read through ParameterControls. An event filter also turns
 * key presses on the analog plot into cursor steps and clears the scope comment on a right double
 * click.
 */
#include "scope/scopedisplay.h"

#include <QKeyEvent>
#include <algorithm>
#include <qcustomplot.h>

#include "core/parameterset.h"
#include "params/paramcontrols.h"

namespace {

// The extra unit below and above keeps the lowest and highest levels off the plot's edges.
constexpr double DIGITAL_Y_LOW = -1, DIGITAL_Y_HIGH = 12;  // levels 0 to 11
const QColor CURSOR_COLOURS[2] = {QColor(0x80, 0x00, 0x80), QColor(0x00, 0x60, 0x60)};
// Up and down move a cursor by a hundredth of the visible y range.
constexpr int KEY_STEPS_PER_RANGE = 100;

const QVector<double>& SampleKeys() {
    // Built once and shared by every trace: keys 0 to SCOPE_SAMPLES - 1, one per sample.
    static const QVector<double> keys = [] {
        QVector<double> k(SCOPE_SAMPLES);
        for (int i = 0; i < SCOPE_SAMPLES; ++i) k[i] = i;
        return k;
    }();
    return keys;
}

void AddTrace(QCustomPlot* plot, const ScopeRow& row, uint32_t colour) {
    QCPGraph* g = plot->addGraph();
    // The colour is read as an RGB value.
    g->setPen(QPen(QColor::fromRgb(colour), 1.5));
    QVector<double> values(SCOPE_SAMPLES);
    std::copy(row.begin(), row.end(), values.begin());
    // The keys ascend, so the data are passed as already sorted.
    g->setData(SampleKeys(), values, true);
}

QCPItemTracer* AddCursor(QCustomPlot* plot, const QColor& colour, Qt::PenStyle style) {
    // Owned by the plot and not tied to any graph, so it follows only its own position and
    // survives clearGraphs.
    auto* t = new QCPItemTracer(plot);
    t->setStyle(QCPItemTracer::tsCrosshair);
    t->setPen(QPen(colour, 1, style));
    return t;
}

}  // namespace

ScopeDisplay::ScopeDisplay(Panels& panels, ScopeState& state, ParameterControls& controls,
                           const ParameterSet& record)
    : ui_(panels.scopep.ui),
      main_(panels.mainUi),
      panels_(panels),
      state_(state),
      controls_(controls),
      record_(record),
      analog_(panels.scopep.ui.GraphScope),
      digital_(panels.scopep.ui.GraphScopeDigital) {
    digital_->xAxis->setRange(0, SCOPE_X_MAXIMUM);
    digital_->yAxis->setRange(DIGITAL_Y_LOW, DIGITAL_Y_HIGH);
    // The traces sit on the whole levels 0 to 11; every second one is labelled.
    auto levels = QSharedPointer<QCPAxisTickerFixed>::create();
    levels->setTickStep(2);
    digital_->yAxis->setTicker(levels);
    // The digital graph's cursors mirror the analog ones: one sample sits at the same x
    // in both, whatever width their tick labels take.
    auto* columns = new QCPMarginGroup(analog_);
    for (QCustomPlot* plot : {analog_, digital_})
        plot->axisRect()->setMarginGroup(QCP::msLeft | QCP::msRight, columns);
    for (int c = 0; c < 2; ++c) {
        const Qt::PenStyle style = c == 0 ? Qt::SolidLine : Qt::DashLine;
        cursors_[c] = AddCursor(analog_, CURSOR_COLOURS[c], style);
        mirrors_[c] = AddCursor(digital_, CURSOR_COLOURS[c], style);
    }
    // The cursors start at a quarter and at three quarters of the x range.
    cursors_[0]->position->setCoords(SCOPE_X_MAXIMUM / 4, 1000);
    cursors_[1]->position->setCoords(3 * SCOPE_X_MAXIMUM / 4, 3000);
    ui_.DispScanInProgress->setVisible(false);
    // Strong focus lets the plot take key presses, which the event filter turns into cursor steps.
    analog_->setFocusPolicy(Qt::StrongFocus);
    analog_->installEventFilter(this);
    // A right double click clears the comment: no context menu in between.
    main_.EditScopeComment->setContextMenuPolicy(Qt::PreventContextMenu);
    // A plain text edit receives its mouse events on its viewport, not on the edit itself.
    main_.EditScopeComment->viewport()->installEventFilter(this);
    // The label's shortcut moves the focus to the comment.
    main_.LabelScopeComment->setBuddy(main_.EditScopeComment);
    connect(analog_, &QCustomPlot::mousePress, this, &ScopeDisplay::OnMousePress);
    connect(analog_, &QCustomPlot::mouseMove, this, [this](QMouseEvent* event) {
        if (dragging_ && (event->buttons() & Qt::LeftButton)) MoveNearerCursor(event);
    });
    // A release of any button ends the drag.
    connect(analog_, &QCustomPlot::mouseRelease, this, [this] { dragging_ = false; });
    // A zoom moves the axes; the deltas are read again.
    for (QCPAxis* axis : {analog_->xAxis, analog_->yAxis})
        connect(axis, qOverload<const QCPRange&>(&QCPAxis::rangeChanged), this,
                &ScopeDisplay::UpdateCursorDeltas);
    connect(ui_.ButtonZoom11, &QPushButton::clicked, this, &ScopeDisplay::ResetScopeAxes);
    connect(ui_.EditScopeSignal, &QComboBox::activated, this, &ScopeDisplay::ShowScopeTraces);
    connect(ui_.ButtonCloseSP, &QPushButton::clicked, this,
            [this] { panels_.ShowChildPanel(&panels_.datap.widget); });
    connect(main_.EditScopeComment, &QPlainTextEdit::textChanged, this, &ScopeDisplay::LimitComment);
    // Sets the initial axes and, through UpdateCursorDeltas, the mirrors and the delta displays.
    ResetScopeAxes();
}

void ScopeDisplay::ResetScopeAxes() {
    // The mode fields are read from the controls first, so the y maximum follows the calculation
    // mode as set now, not as last stored.
    controls_.ReadModeFields();
    const int yMaximum =
        AnalogYMaximum(static_cast<uint16_t>(main_.EditScopeRecSignal->currentIndex()),
                       record_.scalars.calculationMode);
    {
        // Blocked so the two range changes do not each redo the deltas; they are redone once
        // below.
        const QSignalBlocker x(analog_->xAxis), y(analog_->yAxis);
        analog_->xAxis->setRange(0, SCOPE_X_MAXIMUM);
        analog_->yAxis->setRange(0, yMaximum);
    }
    UpdateCursorDeltas();
}

void ScopeDisplay::UpdateCursorDeltas() {
    const QPointF c1 = Cursor(0), c2 = Cursor(1);
    // Mirrors take only the x; their y of 0 is the lowest digital level.
    mirrors_[0]->position->setCoords(c1.x(), 0);
    mirrors_[1]->position->setCoords(c2.x(), 0);
    const CursorDeltas d =
        CursorDeltasFor(c1.x(), c1.y(), c2.x(), c2.y(),
                        static_cast<uint16_t>(main_.EditScanRate->value()), state_.cycleTimeMs);
    ui_.DispDeltaX->setText(QString::number(d.deltaXMs, 'f', d.deltaXDecimals));
    ui_.DispDeltaY->setText(QString::number(d.deltaY));
    Replot();
}

void ScopeDisplay::SetCursor(int cursor, double x, double y) {
    cursors_[static_cast<size_t>(cursor)]->position->setCoords(x, y);
    UpdateCursorDeltas();
}

QPointF ScopeDisplay::Cursor(int cursor) const {
    return cursors_[static_cast<size_t>(cursor)]->position->coords();
}

void ScopeDisplay::ShowScopeTraces() {
    // The index of the signal choice selects which analog traces are shown.
    PlotAnalog(ShownAnalogTraces(static_cast<uint16_t>(ui_.EditScopeSignal->currentIndex())));
}

void ScopeDisplay::PlotAnalog(const std::array<bool, ANALOG_TRACES>& shown) {
    // clearGraphs removes only the traces; the cursors are items and stay.
    analog_->clearGraphs();
    for (int t = 0; t < ANALOG_TRACES; ++t)
        if (shown[t]) AddTrace(analog_, state_.scopeTraces[t], ANALOG_TRACE_COLOURS[t]);
    Replot();
}

void ScopeDisplay::Replot() {
    // The two share their margins: both are drawn when either changes.
    analog_->replot(QCustomPlot::rpQueuedReplot);
    digital_->replot(QCustomPlot::rpQueuedReplot);
}

void ScopeDisplay::PlotScan() {
    // A scan shows all three analog traces, whatever the signal choice.
    PlotAnalog({true, true, true});
    digital_->clearGraphs();
    const auto& styles = DigitalTraceStyles();
    for (int t = 0; t < DIGITAL_TRACES; ++t)
        AddTrace(digital_, state_.digitalTraces[t], styles[t].colour);
    Replot();
}

void ScopeDisplay::OnMousePress(QMouseEvent* event) {
    // Ctrl + left drag draws the zoom rectangle; a plain left press takes a cursor.
    const bool zoom = (event->modifiers() & Qt::ControlModifier) && event->button() == Qt::LeftButton;
    // The rectangle mode is set anew on each press, so only a Ctrl + left press zooms.
    analog_->setSelectionRectMode(zoom ? QCP::srmZoom : QCP::srmNone);
    dragging_ = !zoom && event->button() == Qt::LeftButton;
    // Right and middle presses neither zoom nor move a cursor.
    if (!dragging_) return;
    const double x = analog_->xAxis->pixelToCoord(event->position().x());
    // The cursor nearer in x is taken, and on a tie cursor 0.
    activeCursor_ = std::fabs(x - Cursor(0).x()) <= std::fabs(x - Cursor(1).x()) ? 0 : 1;
    MoveNearerCursor(event);
}

void ScopeDisplay::MoveNearerCursor(QMouseEvent* event) {
    const QCPRange h = analog_->xAxis->range(), v = analog_->yAxis->range();
    // Clamped to the visible ranges, so a drag past the plot's edge pins the cursor to that edge.
    const double x = std::clamp(analog_->xAxis->pixelToCoord(event->position().x()), h.lower, h.upper);
    const double y = std::clamp(analog_->yAxis->pixelToCoord(event->position().y()), v.lower, v.upper);
    SetCursor(activeCursor_, x, y);
}

bool ScopeDisplay::StepCursor(QKeyEvent* event) {
    const QPointF c = Cursor(activeCursor_);
    const double yStep = analog_->yAxis->range().size() / KEY_STEPS_PER_RANGE;
    switch (event->key()) {
        case Qt::Key_1:
        case Qt::Key_2:
            activeCursor_ = event->key() == Qt::Key_1 ? 0 : 1;
            return true;
        case Qt::Key_Left:
        case Qt::Key_Right: {
            const double step = event->key() == Qt::Key_Left ? -1 : 1;
            // Moves one sample per press, clamped to the whole x range rather than the visible
            // one.
            SetCursor(activeCursor_, std::clamp(c.x() + step, 0.0, SCOPE_X_MAXIMUM), c.y());
            return true;
        }
        case Qt::Key_Down:
        case Qt::Key_Up: {
            const QCPRange v = analog_->yAxis->range();
            // With y shown from 0 to 4000, one press moves the cursor by 40.
            const double y = c.y() + (event->key() == Qt::Key_Down ? -yStep : yStep);
            SetCursor(activeCursor_, c.x(), std::clamp(y, v.lower, v.upper));
            return true;
        }
        default:
            // Other keys return false and reach the plot as usual.
            return false;
    }
}

bool ScopeDisplay::eventFilter(QObject* watched, QEvent* event) {
    if (watched == analog_ && event->type() == QEvent::KeyPress)
        return StepCursor(static_cast<QKeyEvent*>(event));
    if (watched == main_.EditScopeComment->viewport() &&
        event->type() == QEvent::MouseButtonDblClick &&
        static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
        main_.EditScopeComment->clear();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void ScopeDisplay::LimitComment() {
    QPlainTextEdit* box = main_.EditScopeComment;
    const QString text = box->toPlainText();
    if (text.size() <= SCOPE_COMMENT_CHARS) return;
    // Blocked so the truncation does not call LimitComment again.
    const QSignalBlocker quiet(box);
    box->setPlainText(text.left(SCOPE_COMMENT_CHARS));
    // setPlainText leaves the text cursor at the start, so it is moved back to the end, where
    // typing goes on.
    box->moveCursor(QTextCursor::End);
}
