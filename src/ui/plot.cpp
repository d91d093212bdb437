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
    // Replots are skipped until the plot is shown: with mReplotting set, replot() returns
    // at once, and the replot the base class queued leaves mReplotQueued set, so no more
    // are queued.
    mReplotting = true;
}

void Plot::StopSkippingReplots() {
    if (!skippingReplots_) return;
    skippingReplots_ = false;
    mReplotting = false;
    mReplotQueued = false;
}

// The resize that comes with the first show skips its replot, but lays the plot out:
// what is drawn on it before the first paint maps to the right pixels.
void Plot::resizeEvent(QResizeEvent* event) {
    QCustomPlot::resizeEvent(event);
    if (skippingReplots_) updateLayout();
}

// A plot just shown may still be resized by its page's layout: it is drawn at its first
// paint, or at a resize that comes before it, not at the show as well.
void Plot::showEvent(QShowEvent* event) {
    QCustomPlot::showEvent(event);
    StopSkippingReplots();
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
    StopSkippingReplots();  // render() and grab() paint a plot that was never shown
    // Drawn before its first paint (which the replot's update() repaints once more).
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
