#include "ui/pace.h"

DisplayPace::DisplayPace(std::function<void()> show) : show_(std::move(show)) {
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &DisplayPace::Flush);
}

void DisplayPace::Request() {
    if (!sinceShown_.isValid() || sinceShown_.elapsed() >= INTERVAL_MS)
        Flush();
    else if (!timer_.isActive())
        // A fast loop shows at its first request after the interval; the timer only
        // shows the newest state when the requests stop, an interval late at most. A
        // timer due every interval would cost the loop more than the showing: every
        // wake-up for it takes a fast link's loop some hundred microseconds.
        timer_.start(2 * INTERVAL_MS - static_cast<int>(sinceShown_.elapsed()));
}

void DisplayPace::Flush() {
    timer_.stop();
    sinceShown_.start();
    show_();
}
