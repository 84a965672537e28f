#pragma once

#include <cstdint>
#include <limits>
#include <random>
#include <utility>

// The program's seedable random generator. The game seeds it from the operating system so
// that two starts differ; tests seed it with a number so that every draw is reproducible.
namespace zelkor::base {

class Random {
public:
    // Lets the standard algorithms (std::shuffle, distributions) draw from it directly.
    using result_type = std::uint64_t;

    // Seeded with 32 bytes from the operating system's random source. A failing source stops
    // the program with "from_entropy failed: " and the system's reason: a game whose letters
    // would repeat from start to start is worse than no game.
    static Random from_entropy();

    // The same seed always gives the same sequence of draws.
    static Random from_seed(std::uint64_t seed);

    std::uint64_t next_u64();
    std::uint32_t next_u32();

    // Uniform in [0, bound): every value equally likely (draws that would bias the result are
    // rejected and redrawn, never folded with a modulo). A bound of 0 is a caller error and
    // stops the program.
    std::uint64_t below(std::uint64_t bound);

    // Uniform in [low, high], both ends included. low > high stops the program.
    std::int64_t between(std::int64_t low, std::int64_t high);

    // True with probability p, decided by exactly one 64-bit draw: the draw is below
    // p · 2^64. p ≤ 0 (or NaN) is never true, p ≥ 1 always.
    bool bernoulli(double p);

    static constexpr result_type min() { return 0; }
    static constexpr result_type max() { return std::numeric_limits<result_type>::max(); }
    result_type operator()() { return next_u64(); }

private:
    explicit Random(std::mt19937_64 engine) : engine_(std::move(engine)) {}

    std::mt19937_64 engine_;
};

}  // namespace zelkor::base
