#pragma once
// The frames on their way to the broker: a bounded buffer while the broker is away or
// behind, the messages handed over and not yet out, and the counts that show what
// became of every frame. No frame is lost without being counted.

#include <QByteArray>
#include <cstdint>
#include <deque>
#include <map>

#include "mqtt/messages.h"

struct OutMessage {
    uint64_t seq = 0;
    QByteArray payload;
};

class Outbox {
  public:
    // capacity: the most frames kept, waiting and handed over together (at least 1).
    explicit Outbox(int capacity);

    // A frame read: kept, pushing the oldest waiting one out when full (dropped).
    void Add(OutMessage message);
    // A frame read and left out by --max-rate.
    void Skip() {
        ++counts_.read;
        ++counts_.skipped;
    }
    // A request that brought no whole frame.
    void Lose() { ++counts_.lost; }
    bool HasWaiting() const { return !waiting_.empty(); }
    int Waiting() const { return static_cast<int>(waiting_.size()); }
    const OutMessage& Oldest() const { return waiting_.front(); }
    // The oldest waiting message was handed to the library as mid.
    void HandedOver(int mid);
    int InFlight() const { return static_cast<int>(inFlight_.size()); }
    // mid went out whole; an unknown mid (a status, a reply) is no frame.
    void Delivered(int mid);
    // The connection was lost: what was handed over and not confirmed waits again, in
    // order, ahead of the rest.
    void TakeBack();
    // The publisher ends: whatever still waits or flies is dropped.
    void DropAll();
    bool Empty() const { return waiting_.empty() && inFlight_.empty(); }
    const FrameCounts& Counts() const { return counts_; }

  private:
    void Trim();

    std::size_t capacity_;
    std::deque<OutMessage> waiting_;
    std::map<int, OutMessage> inFlight_;
    FrameCounts counts_;
};
