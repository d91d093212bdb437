/*
 * Holds frames between reading and the broker within a fixed capacity. Add queues a frame at the
 * back, and the publisher sends Oldest and reports it with HandedOver under the library's mid.
 * Delivered settles a mid, and TakeBack returns unsettled frames to the front of the queue after a
 * lost connection. Trim bounds waiting and in-flight frames together but only ever drops waiting
 * ones, counting each.
 */
#include "mqtt/outbox.h"

#include <algorithm>
#include <vector>

// A capacity below 1 becomes 1.
Outbox::Outbox(int capacity) : capacity_(static_cast<std::size_t>(std::max(1, capacity))) {}

void Outbox::Trim() {
    // The oldest go first: a consumer catching up wants the newest values.
    while (!waiting_.empty() && waiting_.size() + inFlight_.size() > capacity_) {
        waiting_.pop_front();
        ++counts_.dropped;
    }
}

void Outbox::Add(OutMessage message) {
    ++counts_.read;
    waiting_.push_back(std::move(message));
    Trim();
}

void Outbox::HandedOver(int mid) {
    // With nothing waiting the mid is ignored, and a later Delivered for it counts nothing.
    if (waiting_.empty()) return;
    inFlight_[mid] = std::move(waiting_.front());
    waiting_.pop_front();
}

void Outbox::Delivered(int mid) {
    if (inFlight_.erase(mid) > 0) ++counts_.published;
}

void Outbox::TakeBack() {
    std::vector<OutMessage> back;
    for (auto& [mid, message] : inFlight_) back.push_back(std::move(message));
    inFlight_.clear();
    // The map is ordered by mid, not by frame, so sorting by seq restores reading order.
    std::sort(back.begin(), back.end(),
              [](const OutMessage& a, const OutMessage& b) { return a.seq < b.seq; });
    waiting_.insert(waiting_.begin(), std::make_move_iterator(back.begin()),
                    std::make_move_iterator(back.end()));
    Trim();
}

void Outbox::DropAll() {
    counts_.dropped += waiting_.size() + inFlight_.size();
    waiting_.clear();
    inFlight_.clear();
}
