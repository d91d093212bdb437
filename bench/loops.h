#pragma once
// Frames, time and CPU time of a measured stretch, and the bare transaction loop every
// link rate is compared with.

#include <QElapsedTimer>
#include <algorithm>

#include "app/program.h"
#include "cpu.h"

struct Figures {
    long frames = 0;
    double wall = 0;
    double cpu = 0;
    // A run's seconds before its first frame and after its last, not in `wall`: what a
    // GO does when it starts (the buttons dimmed, the teach tolerances drawn) and ends.
    double around = 0;
    double Rate() const { return frames / wall; }
    double RateWithAround() const { return frames / (wall + around); }
    double CpuMicrosPerFrame() const { return 1e6 * cpu / std::max(1L, frames); }
};

inline Figures& operator+=(Figures& sum, const Figures& f) {
    sum.frames += f.frames;
    sum.wall += f.wall;
    sum.cpu += f.cpu;
    sum.around += f.around;
    return sum;
}

// The program's data transactions with nothing but the decode, for `seconds`.
inline Figures RunBare(Program& p, double seconds) {
    Figures f;
    QElapsedTimer clock;
    clock.start();
    const double cpu = CpuSeconds();
    while (clock.elapsed() < seconds * 1000) {
        if (!p.link.Transact(BuildFrame(p.link.buffers, ORDER_GET_DATA, 0, 0, 0))) break;
        p.acquisition.DecodeDataFrame();
        ++f.frames;
    }
    f.wall = clock.elapsed() / 1000.0;
    f.cpu = CpuSeconds() - cpu;
    return f;
}
