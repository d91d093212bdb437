/*
 * Turns request bytes from one peer into answers: the assembler cuts out whole frames, Answer
 * hands each to the sensor, and Send runs the reply through the fault plan into a queue of timed
 * chunks that Pump writes out, paced at the line's byte rate when one is set. Unrequested frames
 * from the scope scan and from triggered sending go into the same queue, so they never overtake an
 * answer queued before them. A close fault sets closed_, after which incoming bytes, triggers and
 * scope frames are dropped. The 1 ms tick runs only while chunks are waiting.
 */
#include "endpoint.h"

#include <QFile>
#include <algorithm>
#include <chrono>
#include <thread>

// The log file is opened anew for each request and gets one line of space-separated hex bytes; if
// the open fails, that request is simply not logged.
void Endpoint::LogRequest(const QByteArray& frame) const {
    if (config_.requestLog.isEmpty()) return;
    QFile log(config_.requestLog);
    if (log.open(QIODevice::Append)) log.write(frame.toHex(' ') + '\n');
}

Endpoint::Endpoint(SimSensor& sensor, SimConfig config, EndpointPeer& peer, QObject* parent)
    : QObject(parent), sensor_(sensor), config_(config), peer_(peer), scope_(sensor) {
    clock_.start();
    // Scope frames take the unrequested path, so they get the frame faults rather than the answer
    // faults.
    connect(&scope_, &ScopeScan::FrameReady, this, &Endpoint::SendUnrequested);
    tick_.setInterval(1);
    trigger_.setTimerType(Qt::PreciseTimer);
    connect(&trigger_, &QTimer::timeout, this, &Endpoint::CheckTrigger);
    tick_.setTimerType(Qt::PreciseTimer);
    connect(&tick_, &QTimer::timeout, this, &Endpoint::Pump);
}

void Endpoint::Receive(const QByteArray& bytes) {
    if (closed_) return;
    assembler_.Append(bytes);
    // closed_ is checked on each pass, so a close fault hit while answering one request leaves the
    // rest of the batch unanswered.
    while (!closed_) {
        auto request = assembler_.Next();
        if (!request) break;
        Answer(*request);
    }
}

void Endpoint::Close() {
    // Without a way to close (the serial line) the fault leaves the answers alone.
    if (!peer_.CanClose()) return;
    closed_ = true;
    queue_.clear();
    tick_.stop();
    trigger_.stop();
    scope_.Break();
    lineBusy_ = false;
    peer_.Close();
}

void Endpoint::Answer(const FrameAssembler::Request& request) {
    LogRequest(request.frame);
    // The request's own line time. For example, an 8-byte request at 11520 bytes/s takes about
    // 0.69 ms, and Pump starts the answer that much after it is queued.
    requestMs_ = byteRate_ > 0 ? request.frame.size() * 1000.0 / byteRate_ : 0.0;
    const AnswerHeader asked =
        DecodeHeader(reinterpret_cast<const uint8_t*>(request.frame.constData()));
    // This is checked before the sensor sees the request, so an error-answered order leaves the
    // sensor's state as it was.
    if (asked.order == config_.errorOrder) {
        Send(config_.faults->Next(), MakeFrame(ERROR_ANSWER, config_.errorCode));
        return;
    }
    // With ignoreStop set, the stop order gets no answer and triggered sending stays on.
    if (asked.order == ORDER_TRIGGERED_SEND && asked.param == 0 && config_.ignoreStop) return;
    const Reply reply = sensor_.Answer(request);
    // Triggered sending is switched only when request.dataOk is set: param 1 switches it on, and
    // any other value switches it off.
    if (asked.order == ORDER_TRIGGERED_SEND && request.dataOk)
        SwitchTriggeredSending(asked.param == 1);
    Send(config_.faults->Next(), reply.bytes, reply.newBaudIndex);
    // After the acknowledgement is queued, so scope frames always follow it.
    if (!closed_) RunScopeCommand(reply);
}

void Endpoint::Send(FaultKind fault, const QByteArray& bytes, int baudAfter) {
    if (fault == FaultKind::Close) {
        Close();
        return;
    }
    const QList<Piece> pieces = ApplyFault(fault, bytes, config_.faultDelayMs);
    if (pieces.isEmpty()) return;
    double at = clock_.nsecsElapsed() / 1e6;
    for (const Piece& piece : pieces) {
        at += piece.delayMs;
        queue_.push_back({piece.bytes, at, -1});
    }
    // Only the last piece carries the baud switch and the close, so both wait until the whole
    // answer is out.
    queue_.back().baudAfter = baudAfter;
    queue_.back().closeAfter = fault == FaultKind::CloseAfter;
    if (!tick_.isActive()) tick_.start();
    // Pumping at once sends undelayed bytes without waiting for a tick when no byte rate is set.
    Pump();
}

void Endpoint::SendUnrequested(const QByteArray& frame) {
    if (closed_) return;
    Send(config_.frameFaults ? config_.frameFaults->Next() : FaultKind::None, frame);
}

void Endpoint::RunScopeCommand(const Reply& reply) {
    switch (reply.scope) {
        case ScopeCommand::Start:
            scope_.Start(reply.scopeSettings);
            break;
        case ScopeCommand::Break:
            scope_.Break();
            break;
        case ScopeCommand::None:
            break;
    }
}

void Endpoint::SwitchTriggeredSending(bool on) {
    if (!on) {
        trigger_.stop();
        return;
    }
    // Taking the present level first means an IN0 that is already high at switch-on does not count
    // as a rising edge.
    lastIn0_ = sensor_.In0Now();
    trigger_.start(config_.triggerPeriodMs > 0 ? config_.triggerPeriodMs : 1);
}

void Endpoint::CheckTrigger() {
    if (closed_) return;
    const bool in0 = sensor_.In0Now();
    const bool rising = in0 && !lastIn0_;
    lastIn0_ = in0;
    // With period 0 the 1 ms poll sends only on a low-to-high change; with a set period every
    // timeout sends, whatever IN0 is.
    if (config_.triggerPeriodMs == 0 && !rising) return;
    SendUnrequested(sensor_.TriggeredFrame());
}

void Endpoint::Pump() {
    while (!queue_.empty()) {
        double now = clock_.nsecsElapsed() / 1e6;
        Chunk& chunk = queue_.front();
        if (chunk.notBeforeMs > now) return;  // a delayed piece: the tick comes back for it
        qsizetype n = chunk.bytes.size();
        if (byteRate_ > 0) {
            if (!lineBusy_) {
                // Bytes go back to back from the moment the request would have finished
                // arriving on a real line.
                lineBusy_ = true;
                // For example, a chunk queued at 10.0 ms after a 0.69 ms request starts at 10.69
                // ms, and at 11520 bytes/s its third byte is due at 10.69 + 3 × 0.087 ≈ 10.95 ms.
                lineStartMs_ = std::max(now, chunk.notBeforeMs + requestMs_);
                lineSent_ = 0;
            }
            // One byte at a time, each when its last bit would have arrived.
            n = 1;
            const double dueMs = lineStartMs_ + (lineSent_ + n) * 1000.0 / byteRate_;
            if (dueMs > now + 2.0) return;  // far off: the next tick
            // Waits of up to 2 ms are slept in place, which holds up the event loop but spaces the
            // bytes more finely than the 1 ms tick could.
            if (dueMs > now)
                std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(dueMs - now));
            lineSent_ += n;
        }
        peer_.Write(chunk.bytes.left(n));
        chunk.bytes.remove(0, n);
        if (!chunk.bytes.isEmpty()) continue;
        const int baud = chunk.baudAfter;
        const bool closeAfter = chunk.closeAfter;
        queue_.pop_front();
        // The rate changes only after the last byte of the answer that ordered it, so that answer
        // itself still goes at the old rate.
        if (baud >= 0) peer_.SwitchBaud(baud);
        if (closeAfter && peer_.CanClose()) {
            Close();
            return;
        }
        // A later piece starts the line afresh when its time comes.
        if (!queue_.empty() && queue_.front().notBeforeMs > now) lineBusy_ = false;
    }
    // This is reached only with the queue empty; the next chunk then restarts the tick and starts
    // the line afresh.
    tick_.stop();
    lineBusy_ = false;
}
