#include "ui/plot.h"

// The plot's background brush, drawn first on the bottom layer.
class Plot::Backdrop : public QCPLayerable {
  public:
    explicit Backdrop(Plot* plot) : QCPLayerable(plot), plot_(plot) {
        moveToLayer(plot->layer("background"), true);
    }

  protected:
    void applyDefaultAntialiasingHint(QCPPainter*) const override {}
    // The plot clips every layerable one pixel above its clip rectangle: shifted down,
    // the fill reaches the bottom row too.
    QRect clipRect() const override { return plot_->mViewport.translated(0, 1); }
    void draw(QCPPainter* painter) override {
        painter->fillRect(plot_->mViewport, plot_->mBackgroundBrush);
    }

  private:
    Plot* plot_;
};

Plot::Plot(QWidget* parent) : QCustomPlot(parent) {
    new Backdrop(this);
    // Nothing is selected with a rectangle here: the overlay needs no buffer of its own,
    // and a plot of one buffer is copied to the screen without any blending.
    layer("overlay")->setMode(QCPLayer::lmLogical);
    setAttribute(Qt::WA_OpaquePaintEvent);
    connect(this, &QCustomPlot::afterReplot, this, [this] { ++replots_; });
    // Replots wait, the one the base class queued at its construction included: while
    // the base class is replotting, it ignores further replots and does not queue them.
    mReplotting = true;
}

void Plot::StopHoldingReplots() {
    if (!holdingReplots_) return;
    holdingReplots_ = false;
    mReplotting = false;
    mReplotQueued = false;
}

// A plot just shown may still be resized by its page's layout: it is drawn at the
// resize or at its first paint, whichever comes first, not once for each.
void Plot::showEvent(QShowEvent* event) {
    QCustomPlot::showEvent(event);
    StopHoldingReplots();
}

void Plot::SetPlotAreaPainter(std::function<void(QCPPainter&)> paint) {
    paintPlotArea_ = std::move(paint);
    update();
}

void Plot::DrawGraph(QCPPainter& painter) const {
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    for (const QSharedPointer<QCPAbstractPaintBuffer>& buffer : mPaintBuffers) {
        buffer->draw(&painter);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
}

void Plot::paintEvent(QPaintEvent* event) {
    StopHoldingReplots();  // a picture taken of a plot that was never shown
    if (replots_ == 0) replot(rpQueuedRefresh);
    QCPPainter painter(this);
    if (!painter.isActive()) return;
    if (!paintPlotArea_) {
        DrawGraph(painter);
        return;
    }
    const QRect area = axisRect()->rect();
    painter.setClipRegion(event->region() - area);
    DrawGraph(painter);
    painter.setClipRect(area);
    paintPlotArea_(painter);
}
