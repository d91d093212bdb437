/*
 * Turns a correct answer into the bytes of a chosen fault, and decides by count which answers get
 * it. The names list and FaultKind share one order, so ParseFault maps a name to its kind by
 * position. ApplyFault returns timed pieces for the endpoint to queue, and header edits go through
 * Reseal so that only the intended byte disagrees.
 */
#include "faults.h"

#include "link/frame.h"
#include "protocol.h"

QStringList FaultNames() {
    return {"none",  "header-crc", "data-crc", "sync",  "error0",   "error1", "error2",     "empty",
            "split", "delay",      "silent",   "close", "oversize", "count",  "close-after", "short"};
}

// The match is exact and case-sensitive; on an unknown name, kind is left untouched.
bool ParseFault(const QString& name, FaultKind& kind) {
    const int index = FaultNames().indexOf(name);
    if (index < 0) return false;
    kind = static_cast<FaultKind>(index);
    return true;
}

FaultKind FaultPlan::Next() {
    // With every_ 3 the fault hits answers 3, 6, 9 and so on; with every_ 0 or below it hits
    // answer 1 only. The count belongs to the plan, so every endpoint sharing a plan advances it.
    ++answers_;
    const bool hit = every_ > 0 ? answers_ % every_ == 0 : answers_ == 1;
    return hit ? kind_ : FaultKind::None;
}

namespace {

// Rewrites header byte `index` and re-seals the header so only that change is wrong.
QByteArray Reseal(QByteArray answer, int index, uint8_t value) {
    auto* bytes = reinterpret_cast<uint8_t*>(answer.data());
    bytes[index] = value;
    // Byte 7 is recomputed with Crc8(bytes, 0, 7) after the change, so the header seal matches the
    // altered byte.
    bytes[7] = Crc8(bytes, 0, 7);
    return answer;
}

}  // namespace

QList<Piece> ApplyFault(FaultKind kind, const QByteArray& answer, int delayMs) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(answer.constData());
    switch (kind) {
        case FaultKind::None:
        case FaultKind::CloseAfter:
            return {{answer}};
        case FaultKind::HeaderCrc: {
            QByteArray bad = answer;
            // Only byte 7 changes; the rest goes out as built.
            bad[7] = static_cast<char>(bytes[7] ^ 0x5A);
            return {{bad}};
        }
        case FaultKind::DataCrc:
            return {{Reseal(answer, 6, bytes[6] ^ 0x5A)}};
        case FaultKind::Sync:
            return {{Reseal(answer, 0, 0x54)}};
        case FaultKind::Error0:
            return {{MakeFrame(ERROR_ANSWER, 0)}};
        case FaultKind::Error1:
            return {{MakeFrame(ERROR_ANSWER, ERROR_UNKNOWN_ORDER)}};
        case FaultKind::Error2:
            return {{MakeFrame(ERROR_ANSWER, ERROR_CONTROL_UNIT)}};
        case FaultKind::Empty:
            // Same order as the answer (byte 1), with a zero param and no payload.
            return {{MakeFrame(bytes[1], 0)}};
        case FaultKind::Split:
            // The first piece goes at once and the rest delayMs later; Send adds the delays up in
            // order.
            return {{answer.left(5)}, {answer.mid(5), delayMs}};
        case FaultKind::Delay:
            return {{answer, delayMs}};
        case FaultKind::Silent:
        case FaultKind::Close:
            // Both leave nothing to send; for Close, the endpoint closes before it ever gets here.
            return {};
        case FaultKind::Short: {
            const QByteArray payload = answer.mid(HEADER_BYTES);
            // Keeps half the payload, rounded down to an even count: 10 bytes give 4 and 12 give
            // 6. Order and param are taken back from bytes 1 to 3, with the param low byte first.
            return {{MakeFrame(bytes[1], static_cast<uint16_t>(bytes[2] | bytes[3] << 8),
                               payload.left(payload.size() / 2 & ~1))}};
        }
        case FaultKind::Count:
            // Byte 2 becomes 3, the count that the answer reports.
            return {{Reseal(answer, 2, 3)}};
        case FaultKind::Oversize: {
            // More bytes follow than the receiver's frame can hold.
            constexpr uint16_t announced = 4000;
            // 4000 is written low byte first into bytes 4 and 5 (0xA0, then 0x0F), with a reseal
            // after each step so the header stays self-consistent; 2100 filler bytes follow.
            QByteArray big = Reseal(MakeFrame(bytes[1], 0), 4, announced & 0xFF);
            big = Reseal(big, 5, announced >> 8);
            return {{big + QByteArray(2100, '\x5A')}};
        }
    }
    // Reached only for a value outside the enum.
    return {{answer}};
}
