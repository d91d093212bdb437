/*
 * The main window keeps the designed size as its minimum, restores and centres that size on a
 * right double click, and accepts every close while reporting it through CloseRequested.
 */
#include "app/mainwindow.h"

#include <QCloseEvent>
#include <QMouseEvent>
#include <QScreen>

constexpr int MAINP_WIDTH = 790;
constexpr int MAINP_HEIGHT = 548;

// The designed size is the smallest at which every page shows every control whole.
MainWindow::MainWindow() : panels(this) { setMinimumSize(MAINP_WIDTH, MAINP_HEIGHT); }

void MainWindow::RestoreDefaultGeometry() {
    // showNormal first, so the resize applies to an unmaximised window.
    showNormal();
    resize(MAINP_WIDTH, MAINP_HEIGHT);
    if (QScreen* s = screen()) {
        QRect frame = frameGeometry();
        // Centres the frame, title bar included, on the screen's free area.
        frame.moveCenter(s->availableGeometry().center());
        move(frame.topLeft());
    }
}

void MainWindow::closeEvent(QCloseEvent* event) {
    event->accept();
    emit CloseRequested();
}

void MainWindow::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton)
        RestoreDefaultGeometry();
    else
        QWidget::mouseDoubleClickEvent(event);
}
