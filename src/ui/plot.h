#pragma once
// Every graph of the program. The graphs repaint at the screen's pace while a fast
// sensor runs, so putting their picture on the screen is where their cost is: the
// bottom buffer is made opaque (a backdrop fills it when the plot is drawn) and copied
// to the screen, and only the buffered layers above it are blended, instead of filling
// the background and blending every buffer over it. The plot paints every one of its
// pixels, so the widgets behind it are not painted first.
// What changes at the sensor's pace inside the plot area can be painted there by a
// painter of its own, which covers the plot area and is repainted on its own (on the
// screen only, not in exported pictures).

#include <functional>
#include <qcustomplot.h>

class Plot : public QCustomPlot {
    Q_OBJECT
  public:
    explicit Plot(QWidget* parent = nullptr);

    // `paint` covers the whole plot area with opaque pixels (often DrawGraph, then what
    // goes over it); the plot paints around it.
    void SetPlotAreaPainter(std::function<void(QCPPainter&)> paint);
    // The plot area's painter has something new: repaints the plot area alone.
    void UpdatePlotArea() { update(axisRect()->rect()); }
    // The graph as last replotted (for a plot area painter to paint over).
    void DrawGraph(QCPPainter& painter) const;
    // Counts the replots: a picture made from the graph is stale after the next one.
    int Replots() const { return replots_; }

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    class Backdrop;
    void StopSkippingReplots();

    std::function<void(QCPPainter&)> paintPlotArea_;
    int replots_ = 0;
    // Most of the program's graphs are on pages not open at start-up: a plot skips its
    // replots until it is first shown (or painted), and is then drawn once.
    bool skippingReplots_ = true;
};
