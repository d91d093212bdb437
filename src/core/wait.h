#pragma once
// The one wait of the program. It sleeps in the event dispatcher until an event
// arrives or the deadline passes, processes the events (so STOP, queued SEND and
// the link's data callbacks run meanwhile) and re-checks `done` on every wake-up.
// Unlike a polling loop it costs next to no CPU while nothing happens.

#include <functional>

// Makes the application object made after this call wake through Qt's own event
// dispatcher, not GLib's: every transaction's wait wakes in it, and it costs less per
// wake-up. Programs started from this one keep Qt's default.
void UseQtEventDispatcher();

// For waits that last until a trigger, a stop or a failure.
constexpr double WAIT_FOREVER = -1.0;

// Returns true when done() held before `seconds` had passed (never expires with
// WAIT_FOREVER).
bool WaitUntil(const std::function<bool()>& done, double seconds);

// Waits until `interval` seconds after `start` on `clock`, or until `stop` holds, and
// returns the next cycle's start. That is the end of this interval, not the moment the
// wait woke: a wake-up comes up to a millisecond late, and over a long recording that
// would add up to lines lost. A cycle that took longer than its interval is followed at
// once by the next, which starts now.
double WaitForNextCycle(double start, double interval, const std::function<double()>& clock,
                        const std::function<bool()>& stop);
