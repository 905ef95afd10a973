/*
 * Implements durations on top of the base class's timeval arithmetic, which carries microseconds
 * into seconds, and adds a marker for "no duration" that reads back as NaN and is never slept on.
 */
#include "utils/Timespan.h"

#include <cerrno>
#include <cmath>
#include <ctime>

// Sums and differences leave microseconds in 0 .. 999999, so no computed span can equal this
// marker.
const Timespan Timespan::INVALID_TIMESPAN(-2147483647, 1000001);
const Timespan Timespan::ZERO_TIMESPAN(0, 0);

Timespan::~Timespan() = default;

Timespan& Timespan::fromDouble(const double& seconds) {
  // A failed conversion leaves the fields untouched, so the marker must be stored here.
  if (!setFromDouble(seconds)) *this = INVALID_TIMESPAN;
  return *this;
}

double Timespan::asDouble() const {
  return *this == INVALID_TIMESPAN ? std::nan("") : Timestamp::asDouble();
}

double Timespan::asFloat() const {
  return *this == INVALID_TIMESPAN ? std::nan("") : Timestamp::asFloat();
}

Timespan Timespan::operator+(const Timespan& other) const {
  return Timespan(Sum(timeval_, other.timeval_));
}

Timespan Timespan::operator-(const Timespan& other) const {
  return Timespan(Difference(timeval_, other.timeval_));
}

Timespan& Timespan::operator+=(const Timespan& other) {
  timeval_ = Sum(timeval_, other.timeval_);
  return *this;
}

Timespan& Timespan::operator-=(const Timespan& other) {
  timeval_ = Difference(timeval_, other.timeval_);
  return *this;
}

void Timespan::sleepFor() const {
  if (*this == INVALID_TIMESPAN) return;
  // Adding zero normalises the fields, so the nanoseconds stay below one second.
  Timespan span = *this + ZERO_TIMESPAN;
  // A span of -0.25 s is seconds -1, microseconds 750000, so it compares below zero and returns
  // here.
  if (span <= ZERO_TIMESPAN) return;
  timespec request = span.toTimespec();
  timespec remaining;
  while (nanosleep(&request, &remaining) == -1 && errno == EINTR) request = remaining;
}
