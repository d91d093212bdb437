/*
 * Maps recorded points onto the two coordinates of a side view and searches the store in those
 * coordinates, either for an exact match by a scan from the oldest entry or for the nearest entry
 * by scaled squared distance.
 */
#include "teach/recordstore.h"

ViewCoordinates InView(const RecordedPoint& p, RecordView view) {
    switch (view) {
        case RecordView::XY:
            return {p.x, p.y};
        case RecordView::XInt:
            return {p.x, p.intensity};
        case RecordView::YInt:
            // YInt breaks out to the return after the switch, which also serves any value outside
            // the three views.
            break;
    }
    return {p.y, p.intensity};
}

TeachRecordStore::TeachRecordStore() { entries_.reserve(CAPACITY); }

bool TeachRecordStore::Add(const RecordedPoint& point) {
    if (Full()) return false;
    entries_.push_back(point);
    return true;
}

int TeachRecordStore::FindEntry(RecordView view, ViewCoordinates at) const {
    for (int k = 0; k < Count(); ++k)
        if (InView(At(k), view) == at) return k;
    return 0;
}

std::optional<int> TeachRecordStore::NearestEntry(RecordView view, ViewCoordinates at,
                                                  double scaleA, double scaleB) const {
    std::optional<int> nearest;
    double best = 0;
    for (int k = 0; k < Count(); ++k) {
        const ViewCoordinates c = InView(At(k), view);
        const double da = (c.a - at.a) * scaleA, db = (c.b - at.b) * scaleB;
        const double distance = da * da + db * db;
        // The first entry seeds best, and a later entry replaces it only when strictly closer, so
        // of equally distant entries the earliest wins. Squared distances order the same as
        // distances, so no root is taken.
        if (!nearest || distance < best) {
            nearest = k;
            best = distance;
        }
    }
    return nearest;
}
