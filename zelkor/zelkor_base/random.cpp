#include "zelkor/zelkor_base/random.h"

#include <sys/random.h>

#include <array>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <string>

#include "zelkor/zelkor_base/invariant.h"

namespace zelkor::base {

Random Random::from_entropy() {
    std::array<std::uint32_t, 8> seed{};
    auto* out = reinterpret_cast<unsigned char*>(seed.data());
    std::size_t filled = 0;
    while (filled < sizeof(seed)) {
        const ssize_t got = getrandom(out + filled, sizeof(seed) - filled, 0);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            stop(std::string("from_entropy failed: ") + std::strerror(errno));
        }
        filled += static_cast<std::size_t>(got);
    }
    std::seed_seq sequence(seed.begin(), seed.end());
    return Random(std::mt19937_64(sequence));
}

Random Random::from_seed(std::uint64_t seed) {
    return Random(std::mt19937_64(seed));
}

std::uint64_t Random::next_u64() {
    return engine_();
}

std::uint32_t Random::next_u32() {
    return static_cast<std::uint32_t>(engine_() >> 32);
}

std::uint64_t Random::below(std::uint64_t bound) {
    check(bound != 0, "Random::below needs a positive bound");
    // 2^64 mod bound draws at the bottom of the range would make the low results more likely
    // than the rest; they are rejected, so every residue is taken from equally many draws.
    const std::uint64_t rejected = (0 - bound) % bound;
    while (true) {
        const std::uint64_t draw = engine_();
        if (draw >= rejected) {
            return draw % bound;
        }
    }
}

std::int64_t Random::between(std::int64_t low, std::int64_t high) {
    check(low <= high, "Random::between needs low <= high");
    const std::uint64_t span = static_cast<std::uint64_t>(high) - static_cast<std::uint64_t>(low);
    const std::uint64_t offset = span == max() ? engine_() : below(span + 1);
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(low) + offset);
}

bool Random::bernoulli(double p) {
    const std::uint64_t draw = engine_();
    if (!(p > 0.0)) {
        return false;
    }
    if (p >= 1.0) {
        return true;
    }
    // p · 2^64 is below 2^64 here, so the conversion is exact enough and never overflows.
    const auto threshold = static_cast<std::uint64_t>(std::ldexp(p, 64));
    return draw < threshold;
}

}  // namespace zelkor::base
