#include "ui/plot.h"

// The plot's background brush, drawn first on the bottom layer.
class Plot::Backdrop : public QCPLayerable {
  public:
    explicit Backdrop(Plot* plot) : QCPLayerable(plot), plot_(plot) {
        moveToLayer(plot->layer("background"), true);
    }

  protected:
    void applyDefaultAntialiasingHint(QCPPainter*) const override {}
    void draw(QCPPainter* painter) override {
        painter->fillRect(plot_->mViewport, plot_->mBackgroundBrush);
    }

  private:
    Plot* plot_;
};

Plot::Plot(QWidget* parent) : QCustomPlot(parent) {
    new Backdrop(this);
    setAttribute(Qt::WA_OpaquePaintEvent);
    connect(this, &QCustomPlot::afterReplot, this, [this] { ++replots_; });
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
    QCPPainter painter(this);
    if (!painter.isActive()) return;
    if (mPaintBuffers.isEmpty()) {  // not drawn yet
        painter.fillRect(rect(), mBackgroundBrush);
        return;
    }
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
