// MissionRandom: the generator's source of sensor noise and timing jitter. A fixed-seed
// split-mix sequence of 64-bit integers, with uniform and bell-shaped numbers built from it by
// integer and plain floating-point arithmetic only (no library distributions), so that the same
// seed gives the same mission bytes with any compiler and standard library.
#pragma once

#include <cstdint>

class MissionRandom {
public:
  explicit MissionRandom(uint64_t seed) : state_(seed) {}

  // The next number of the sequence.
  uint64_t next() {
    state_ += 0x9E3779B97F4A7C15ull;
    uint64_t z = state_;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // Uniform in [0, 1), 53 bits.
  double uniform() { return static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0); }
  // Uniform whole number in [0, bound); 0 for bound 0.
  uint64_t below(uint64_t bound) { return bound == 0 ? 0 : next() % bound; }
  // Roughly normal with mean 0 and standard deviation `sigma` (sum of four uniforms).
  double noise(double sigma) {
    const double sum = uniform() + uniform() + uniform() + uniform();
    return (sum - 2.0) * sigma * 1.7320508075688772;  // the sum's deviation is 1/sqrt(3)
  }

private:
  uint64_t state_;
};
