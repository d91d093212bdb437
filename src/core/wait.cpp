#include "core/wait.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <cmath>

namespace {

// One wake-up timer for every wait. Made, started and dropped for each wait, a timer
// cost more than the rest of a fast transaction's wait. It is armed no later than the
// deadline of the wait that sleeps; a wake-up before that is harmless (the wait checks
// and sleeps again), so it stays armed from one wait to the next.
class WakeUp {
  public:
    void ArmBy(const QDeadlineTimer& deadline) {
        if (deadline.isForever()) return;
        if (!timer_) {
            timer_ = new QTimer(QCoreApplication::instance());  // dropped with the application
            timer_->setSingleShot(true);
            timer_->setTimerType(Qt::PreciseTimer);
        }
        if (timer_->isActive() && armedFor_ <= deadline) return;
        timer_->start(static_cast<int>(std::max<qint64>(1, deadline.remainingTime())));
        armedFor_ = deadline;
    }

  private:
    QPointer<QTimer> timer_;
    QDeadlineTimer armedFor_;
};

}  // namespace

void UseQtEventDispatcher() {
    qputenv("QT_NO_GLIB", "1");
    // Called once the application has made its dispatcher: a program started from this
    // one makes its own choice.
    qAddPreRoutine([] { qunsetenv("QT_NO_GLIB"); });
}

bool WaitUntil(const std::function<bool()>& done, double seconds) {
    static WakeUp wakeUp;
    // Rounded up: a wait must never end before its time.
    const QDeadlineTimer deadline =
        seconds < 0 ? QDeadlineTimer(QDeadlineTimer::Forever)
                    : QDeadlineTimer(static_cast<qint64>(std::ceil(seconds * 1000.0)),
                                     Qt::PreciseTimer);
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        wakeUp.ArmBy(deadline);
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

double WaitForNextCycle(double start, double interval, const std::function<double()>& clock,
                        const std::function<bool()>& stop) {
    const double due = start + interval;
    const double now = clock();
    if (now >= due) return now;
    WaitUntil([&] { return stop() || clock() >= due; }, due - now);
    return due;
}
