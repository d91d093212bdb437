#include "teach/cloudview.h"

#include <QKeyEvent>
#include <algorithm>
#include <cmath>
#include <utility>
#include <qcustomplot.h>

namespace {

constexpr QRgb DOT_COLOUR = 0xFFFF0000;  // opaque red
constexpr int DOT_SIZE = 3;              // pixels on a side

}  // namespace

// The plot area as it shows: the graph with every recorded point as a dot over it.
class CloudPicture {
  public:
    CloudPicture(Plot* plot, const TeachRecordStore& store, RecordView view)
        : plot_(plot),
          store_(store),
          view_(view),
          area_(plot->axisRect()),
          horizontalAxis_(area_->axis(QCPAxis::atBottom)),
          verticalAxis_(area_->axis(QCPAxis::atLeft)) {}

    // Called for every frame of a recording: the picture's pixel map is kept from its
    // last repaint rather than asked of the axes again.
    void AddDot(ViewCoordinates at) {
        if (Current()) Paint(at);
    }
    // Where dots were painted into the picture since the last call, in the plot's
    // coordinates (empty when none were).
    QRect TakeChanged() {
        const QRect changed = std::exchange(changed_, QRect());
        if (changed.isEmpty()) return {};
        const double r = drawn_.ratio;
        return QRectF(changed.x() / r, changed.y() / r, changed.width() / r, changed.height() / r)
            .toAlignedRect()
            .adjusted(-1, -1, 1, 1)  // a fractional pixel ratio rounds the picture's place
            .translated(drawn_.area.topLeft());
    }
    void Invalidate() { drawn_.area = QRect(); }
    void Draw(QPainter& painter) {
        if (!Current()) Repaint();
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(drawn_.area.topLeft(), image_);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }

  private:
    // What the picture was made from: the graph's replot, the plot area, the axes'
    // ranges and the screen's pixel ratio.
    struct Frame {
        int replot = -1;
        QRect area;
        QCPRange horizontal, vertical;
        double ratio = 1;
    };
    Frame Now() const {
        return {plot_->Replots(), area_->rect(), horizontalAxis_->range(),
                verticalAxis_->range(), plot_->bufferDevicePixelRatio()};
    }

    // The picture still fits the graph, the plot area, the axes and the screen's pixel
    // ratio. A plot not laid out yet has nothing to paint into.
    bool Current() const {
        const Frame now = Now();
        if (now.area.isEmpty()) return true;
        return now.replot == drawn_.replot && now.area == drawn_.area &&
               now.ratio == drawn_.ratio && now.horizontal == drawn_.horizontal &&
               now.vertical == drawn_.vertical;
    }

    void Repaint() {
        drawn_ = Now();
        const double ratio = drawn_.ratio;
        image_ = QImage(drawn_.area.size() * ratio, QImage::Format_ARGB32_Premultiplied);
        image_.setDevicePixelRatio(ratio);
        {
            QCPPainter painter(&image_);
            painter.translate(-drawn_.area.topLeft());
            plot_->DrawGraph(painter);
        }
        map_ = Map();
        for (int k = 0; k < store_.Count(); ++k) Paint(InView(store_.At(k), view_));
        // Painted whole: the replot that made it stale repaints the plot whole.
        changed_ = QRect();
    }

    // Both axes are linear: a point's pixel in the picture is an offset plus a scale
    // times its value, worked out once for each picture.
    struct PixelMap {
        double horizontalOffset = 0, horizontalScale = 0, verticalOffset = 0, verticalScale = 0;
    };
    PixelMap Map() const {
        const double ratio = drawn_.ratio;
        const double h0 = horizontalAxis_->coordToPixel(0), v0 = verticalAxis_->coordToPixel(0);
        return {(h0 - drawn_.area.left()) * ratio, (horizontalAxis_->coordToPixel(1) - h0) * ratio,
                (v0 - drawn_.area.top()) * ratio, (verticalAxis_->coordToPixel(1) - v0) * ratio};
    }

    void Paint(ViewCoordinates at) {
        const double px = map_.horizontalOffset + map_.horizontalScale * at.a;
        const double py = map_.verticalOffset + map_.verticalScale * at.b;
        const int size = std::max(1, static_cast<int>(DOT_SIZE * drawn_.ratio));
        const int left = static_cast<int>(px) - size / 2;
        const int top = static_cast<int>(py) - size / 2;
        const int x0 = std::max(left, 0), x1 = std::min(left + size, image_.width());
        const int y0 = std::max(top, 0), y1 = std::min(top + size, image_.height());
        if (x0 >= x1 || y0 >= y1) return;
        for (int y = y0; y < y1; ++y) {
            auto* line = reinterpret_cast<QRgb*>(image_.scanLine(y));
            std::fill(line + x0, line + x1, DOT_COLOUR);
        }
        changed_ |= QRect(x0, y0, x1 - x0, y1 - y0);
    }

    Plot* plot_;
    const TeachRecordStore& store_;
    RecordView view_;
    QCPAxisRect* area_;
    QCPAxis* horizontalAxis_;
    QCPAxis* verticalAxis_;
    Frame drawn_;
    PixelMap map_;
    QImage image_;  // null until the plot is laid out
    QRect changed_;  // in the picture's pixels
};

CloudView::CloudView(::Plot* plot, const TeachRecordStore& store, RecordView view)
    : plot_(plot), store_(store), view_(view),
      cloud_(std::make_unique<CloudPicture>(plot, store, view)) {
    plot_->SetPlotAreaPainter([this](QCPPainter& painter) { DrawPlotArea(painter); });
    plot_->plotLayout()->insertRow(0);
    title_ = new QCPTextElement(plot_, "", QFont(plot_->font().family(), 8));
    plot_->plotLayout()->addElement(0, 0, title_);
    plot_->setFocusPolicy(Qt::StrongFocus);
    plot_->installEventFilter(this);
    connect(plot_, &QCustomPlot::mousePress, this, &CloudView::PickNear);
    connect(plot_, &QCustomPlot::mouseMove, this, [this](QMouseEvent* event) {
        if (event->buttons() & Qt::LeftButton) PickNear(event);
    });
}

CloudView::~CloudView() { plot_->SetPlotAreaPainter({}); }

void CloudView::SetLabels(const QString& title, const QString& horizontal,
                          const QString& vertical) {
    title_->setText(title);
    plot_->xAxis->setLabel(horizontal);
    plot_->yAxis->setLabel(vertical);
    ReplotAll();
}

void CloudView::SetRanges(Range horizontal, Range vertical) {
    plot_->xAxis->setRange(horizontal.lo, horizontal.hi);
    plot_->yAxis->setRange(vertical.lo, vertical.hi);
    ReplotAll();
}

Range CloudView::HorizontalRange() const {
    const QCPRange r = plot_->xAxis->range();
    return {static_cast<int>(r.lower), static_cast<int>(r.upper)};
}

Range CloudView::VerticalRange() const {
    const QCPRange r = plot_->yAxis->range();
    return {static_cast<int>(r.lower), static_cast<int>(r.upper)};
}

void CloudView::AddDot(const RecordedPoint& point) { cloud_->AddDot(InView(point, view_)); }

void CloudView::Clear() {
    cloud_->Invalidate();
    cursorShown_ = false;
    ReplotAll();
}

void CloudView::SetCursor(const RecordedPoint& point) {
    cursor_ = InView(point, view_);
    cursorShown_ = true;
}

// The dots over the graph, and cursor 1 as a cross over the whole plot area through its
// point.
void CloudView::DrawPlotArea(QCPPainter& painter) {
    cloud_->Draw(painter);
    const std::optional<QPointF> cross = CrossAt();
    // For the next showing to clear. A grab paints the cross the screen shows or is about
    // to: the cursor moves only with a showing, which has asked for the old strips.
    paintedCross_ = cross;
    if (!cross) return;
    const QRect area = plot_->axisRect()->rect();
    painter.setPen(QPen(Qt::black, 1));
    painter.drawLine(QLineF(area.left(), cross->y(), area.right() + 1, cross->y()));
    painter.drawLine(QLineF(cross->x(), area.top(), cross->x(), area.bottom() + 1));
}

std::optional<QPointF> CloudView::CrossAt() const {
    if (!cursorShown_) return std::nullopt;
    return QPointF(plot_->xAxis->coordToPixel(cursor_.a), plot_->yAxis->coordToPixel(cursor_.b));
}

// The pixels a cross at `at` covers, with a pixel to spare on each side of its lines.
QRegion CloudView::CrossRegion(const std::optional<QPointF>& at) const {
    if (!at || !std::isfinite(at->x()) || !std::isfinite(at->y())) return {};
    const QRect area = plot_->axisRect()->rect();
    const int x = static_cast<int>(std::clamp(at->x(), area.left() - 3.0, area.right() + 3.0));
    const int y = static_cast<int>(std::clamp(at->y(), area.top() - 3.0, area.bottom() + 3.0));
    return QRegion(area.left(), y - 2, area.width() + 1, 5) +
           QRegion(x - 2, area.top(), 5, area.height() + 1);
}

void CloudView::ReplotAll() {
    replotAll_ = true;
    Show();
}

void CloudView::Show() {
    if (!plot_->isVisible()) {
        replotAll_ = true;
        return;
    }
    const QRect dots = cloud_->TakeChanged();
    if (replotAll_) {
        replotAll_ = false;
        plot_->replot(QCustomPlot::rpQueuedReplot);
        return;
    }
    // The new dots and where the cursor was and is: a showing copies a few strips of the
    // picture to the screen, not the whole plot area. The cursor moves only with a showing.
    const QRegion changed = QRegion(dots) + CrossRegion(paintedCross_) + CrossRegion(CrossAt());
    plot_->update(changed & plot_->axisRect()->rect());
}

void CloudView::PickNear(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton && !(event->buttons() & Qt::LeftButton)) return;
    const QPointF pos = event->position();
    if (!plot_->axisRect()->rect().contains(pos.toPoint())) return;
    const QCPAxis* h = plot_->xAxis;
    const QCPAxis* v = plot_->yAxis;
    const ViewCoordinates at{h->pixelToCoord(pos.x()), v->pixelToCoord(pos.y())};
    // Distances count in pixels, so "nearest" is what the operator sees as nearest.
    const double scaleA = plot_->axisRect()->width() / h->range().size();
    const double scaleB = plot_->axisRect()->height() / v->range().size();
    const std::optional<int> k = store_.NearestEntry(view_, at, scaleA, scaleB);
    if (!k) return;
    SetCursor(store_.At(*k));
    emit CursorMoved(Cursor());
}

void CloudView::ShowFocus(bool focused) {
    QFont font = title_->font();
    font.setBold(focused);
    title_->setFont(font);
    ReplotAll();
}

bool CloudView::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::Show:
            ReplotAll();
            break;
        case QEvent::FocusIn:
        case QEvent::FocusOut:
            ShowFocus(event->type() == QEvent::FocusIn);
            break;
        case QEvent::KeyPress: {
            static const QHash<int, CloudStep> keys = {
                {Qt::Key_Left, CloudStep::Previous}, {Qt::Key_Right, CloudStep::Next},
                {Qt::Key_PageUp, CloudStep::PageBack}, {Qt::Key_PageDown, CloudStep::PageOn},
                {Qt::Key_Home, CloudStep::First},     {Qt::Key_End, CloudStep::Last}};
            const auto step = keys.find(static_cast<QKeyEvent*>(event)->key());
            if (step == keys.end()) break;
            emit StepRequested(*step);
            return true;
        }
        default:
            break;
    }
    return QObject::eventFilter(watched, event);
}
