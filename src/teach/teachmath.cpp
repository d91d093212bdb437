/*
 * Pure helpers for the teach panels. They cover default tolerances for the modes, the teach
 * columns, reading an operator's number, 16-bit wrapping series, and the mean and scatter of
 * captured frames.
 */
#include "teach/teachmath.h"

#include <cmath>
#include <cstdlib>

#include "core/parameterset.h"

DefaultTolerance DefaultToleranceFor(int evaluationMode, int calculationMode, int powerMode) {
    // The colour tolerance is 200 for BEST HIT, 40 for MIN DIST and 100 for any other evaluation
    // mode.
    const int colour = evaluationMode == BEST_HIT ? 200 : evaluationMode == MIN_DIST ? 40 : 100;
    if (Is3D(calculationMode)) return {colour, 1};
    if (calculationMode == CALC_SIM_2D) return {colour, 50};
    // X Y INT 2D: ITO follows the colour tolerance of BEST HIT and MIN DIST at 200.
    const int intensity = evaluationMode == BEST_HIT || evaluationMode == MIN_DIST ? 200 : 100;
    // For BEST HIT in X Y INT 2D with POWER_DYN the result is {200, 100}. For another evaluation
    // mode with another power mode it is {100, 100}.
    return {colour, powerMode == POWER_DYN ? intensity / 2 : intensity};
}

TeachColumns TeachColumnsFor(int calculationMode) {
    // Both layouts use columns 2, 3 and 4, with the first two swapped between 3D and 2D.
    return Is3D(calculationMode) ? TeachColumns{2, 3, 4} : TeachColumns{3, 2, 4};
}

std::optional<long long> LeadingInteger(const QString& reply) {
    const QString text = reply.trimmed();
    int i = 0;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) ++i;
    const int digitsFrom = i;
    // 0 to 9 only: QChar::isDigit also takes Arabic-Indic and other digits, which
    // toLongLong cannot read (it gave 0 for them).
    while (i < text.size() && text[i] >= u'0' && text[i] <= u'9' && i - digitsFrom < 18) ++i;
    if (i == digitsFrom) return std::nullopt;
    return text.left(i).toLongLong();
}

uint16_t NextInSeries(uint16_t value, long long step) {
    // C++ % keeps the dividend's sign, so a negative remainder is lifted by 65536. A value of 10
    // with step -20 gives -10, which becomes 65526.
    const long long next = (static_cast<long long>(value) + step) % 65536;
    return static_cast<uint16_t>(next < 0 ? next + 65536 : next);
}

CapturedFrame MeanOf(const std::vector<CapturedFrame>& frames) {
    CapturedFrame means{};
    if (frames.empty()) return means;
    for (size_t c = 0; c < means.size(); ++c) {
        uint32_t sum = 0;  // 100 frames of 65535 fit easily
        for (const CapturedFrame& f : frames) sum += f[c];
        // Integer division truncates, so frames holding 1, 2 and 2 give a mean of 1.
        means[c] = static_cast<uint16_t>(sum / frames.size());
    }
    return means;
}

namespace {

int IntegerSquareRoot(long long value) {
    // The double root can be one off for large values. The two loops settle it on the exact floor
    // of the root.
    long long root = static_cast<long long>(std::sqrt(static_cast<double>(value)));
    while (root * root > value) --root;
    while ((root + 1) * (root + 1) <= value) ++root;
    return static_cast<int>(root);
}

}  // namespace

Scatter ScatterOf(const std::vector<CapturedFrame>& frames, const CapturedFrame& means,
                  bool threeD) {
    Scatter s;
    for (const CapturedFrame& f : frames) {
        const long long dx = f[CAPTURED_X] - means[CAPTURED_X];
        const long long dy = f[CAPTURED_Y] - means[CAPTURED_Y];
        // The 16-bit values promote to int, so the differences can be negative.
        const long long di = std::abs(f[CAPTURED_INTENSITY] - means[CAPTURED_INTENSITY]);
        s.intensity = std::max(s.intensity, static_cast<int>(di));
        // The colour scatter is the largest distance from the means, rounded down. It uses x and
        // y, plus intensity in 3D. With dx 3 and dy 4 in 2D it is 5. The intensity scatter is the
        // largest absolute intensity deviation.
        const long long d = dx * dx + dy * dy + (threeD ? di * di : 0);
        s.colour = std::max(s.colour, IntegerSquareRoot(d));
    }
    return s;
}
