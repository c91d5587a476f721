#pragma once
// Small helpers for the benchmarks: wall-clock timing and peak memory.
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

namespace zvkbench {

// Milliseconds taken by fn (best of `runs`).
template <class Fn>
double bestMs(int runs, Fn &&fn)
{
    double best = 1e300;
    for (int i = 0; i < runs; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        fn();
        const auto t1 = std::chrono::steady_clock::now();
        best = std::min(best, std::chrono::duration<double, std::milli>(t1 - t0).count());
    }
    return best;
}

// A memory figure of this process in MB from /proc/self/status ("VmHWM:", "VmRSS:").
inline double statusMb(const std::string &key)
{
    std::ifstream f("/proc/self/status");
    std::string line;
    while (std::getline(f, line))
        if (line.rfind(key, 0) == 0)
            return std::stod(line.substr(key.size())) / 1024.0;
    return 0;
}

// Peak resident memory of this process in MB (VmHWM).
inline double peakRssMb() { return statusMb("VmHWM:"); }
// Resident memory of this process now, in MB (VmRSS).
inline double rssMb() { return statusMb("VmRSS:"); }

inline void report(const char *name, double value, const char *unit)
{
    std::printf("%s: %.3f %s\n", name, value, unit);
    std::fflush(stdout);
}

} // namespace zvkbench
