/*
 * Keeps a number as a double in the base unit and encodes it in 8, 4 or 6 bytes. Numbers from
 * callers pass through getSI on the way in and getScaled on the way out, and the bool, byte, float
 * and int overloads are funnelled into the int and double ones. The 4- and 6-byte classes inherit
 * this arithmetic and override encoding, decoding and equalsForStorage, so value_ can be more
 * precise than the bytes written. All three draw their memory from one pool.
 */
#include "data/DoubleValue.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "data/ValueConversions.h"
#include "io/OutStream.h"
#include "units/Unit.h"
#include "utils/FixedText.h"
#include "utils/Mutex.h"
#include "utils/TextBuffer.h"

using namespace value_conversions;

namespace {

const double NOT_A_NUMBER = std::numeric_limits<double>::quiet_NaN();

// NaN differs from itself, so a plain == would report a change each time NaN is set over NaN.
bool SameOrBothNaN(double a, double b) { return a == b || (a != a && b != b); }

double DecodeDouble(const void* binary) {
  double value;
  std::memcpy(&value, binary, sizeof value);
  return value;
}

// Widening float to double is exact, so nothing is lost beyond the original narrowing.
double DecodeDouble4(const void* binary) {
  float value;
  std::memcpy(&value, binary, sizeof value);
  return value;
}

// The 6 bytes are the high bytes of the double, low byte first.
double DecodeDouble6(const void* binary) {
  // Bytes 0 and 1 stay zero, which clears the low 16 of the 52 fraction bits. For example, 00 00
  // 00 00 F0 3F gives 0x3FF0000000000000, which is 1.0.
  uint64_t bits = 0;
  std::memcpy(reinterpret_cast<unsigned char*>(&bits) + 2, binary, 6);
  return BitsToDouble(bits);
}

}  // namespace

// Defined in this order so that the destructor of StaticDestructor_ runs before that of Mutex_.
RingBufferVoid* Double::MallocRing_ = nullptr;
Mutex Double::Mutex_;
ValuePool::StaticDestructor Double::StaticDestructor_(Double::MallocRing_, Double::Mutex_);
// One spare block per thread, so a thread reaches its own slot without sharing it.
thread_local void* Double::Spare_ = nullptr;
thread_local bool Double::SpareKnown_ = false;

// The allocator below passes sizeof(Double) as the block size for the narrow classes too, so a
// data member added to one of them must not make it larger.
static_assert(sizeof(Double4) == sizeof(Double) && sizeof(Double6) == sizeof(Double),
              "the Double pool hands out blocks of one size");

// ---- Double

Double::Double() : Double(nullptr, 8, DOUBLE8, NOT_A_NUMBER) {}

Double::Double(const Unit& unit, const void* binary)
    : Double(&unit, 8, DOUBLE8, DecodeDouble(binary)) {}

// With scaleValue false, the value is taken as already being in the base unit.
Double::Double(const Unit& unit, double value, bool scaleValue)
    : Double(&unit, 8, DOUBLE8, scaleValue ? unit.getSI(value) : value) {}

Double::Double(const Unit* unit, size_t typeSize, BinaryDataType binaryType, double value)
    : DataValue(unit, typeSize, binaryType), value_(value) {}

Double::~Double() = default;

void* Double::operator new(size_t size) {
  return ValuePool::AllocateSpared(size, sizeof(Double), "Double", MallocRing_, Mutex_, Spare_);
}

// A freed block goes to the thread's spare slot first; when Keep declines it, it returns to the
// shared pool.
void Double::operator delete(void* block) {
  if (block != nullptr && SpareBlock::Keep(Spare_, SpareKnown_, &ReleaseToPool, block)) return;
  ReleaseToPool(block);
}

void Double::ReleaseToPool(void* block) { ValuePool::Release(block, MallocRing_, Mutex_); }

DataValue* Double::copy() const { return new Double(*this); }

// Both operands are in this value's base unit: 2 m minus 50 cm is 2 - 0.5 = 1.5 m. The subtrahend
// is read only after copyTo has succeeded.
void Double::minus(const DataValue* other, DataValue* result) const {
  double subtrahend;
  if (other == nullptr || result == nullptr || !other->copyTo(getBaseUnit(), subtrahend)) return;
  result->setFrom(getBaseUnit(), value_ - subtrahend);
}

void Double::times(double factor, DataValue* result) const {
  if (result != nullptr) result->setFrom(getBaseUnit(), factor * value_);
}

double Double::absDiff(const DataValue* other) const {
  double x;
  if (other == nullptr || !other->copyTo(getBaseUnit(), x)) return NOT_A_NUMBER;
  return std::fabs(value_ - x);
}

// Goes through the truncated int, so the unit matters: 0.5 m is false in metres but true in
// centimetres, where it reads 50.
bool Double::copyTo(const Unit& unit, bool& out) const {
  int x;
  copyTo(unit, x);
  out = x != 0;
  return true;
}

// Keeps the low 8 bits of the truncated number: 300 becomes 44 and -1 becomes 255.
bool Double::copyTo(const Unit& unit, unsigned char& out) const {
  int x;
  copyTo(unit, x);
  out = static_cast<unsigned char>(x & 0xFF);
  return true;
}

bool Double::copyTo(const Unit& unit, double& out) const {
  out = unit.getScaled(value_);
  return true;
}

bool Double::copyTo(const Unit& unit, float& out) const {
  out = static_cast<float>(unit.getScaled(value_));
  return true;
}

bool Double::copyTo(const Unit& unit, int& out) const {
  out = TruncateToInt(unit.getScaled(value_));
  return true;
}

bool Double::copyTo(const Unit& unit, double& out, unsigned int) const { return copyTo(unit, out); }

bool Double::copyTo(DataValue& other) const { return other.setFrom(*this); }

int Double::compare(const Unit& unit, const bool& x) const { return compare(unit, int(x)); }

int Double::compare(const Unit& unit, const unsigned char& x) const {
  return compare(unit, int(x));
}

int Double::compare(const Unit& unit, const double& x) const {
  return CompareResult(value_ - unit.getSI(x));
}

int Double::compare(const Unit& unit, const float& x) const { return compare(unit, double(x)); }

int Double::compare(const Unit& unit, const int& x) const { return compare(unit, double(x)); }

// The other value does the comparing, by its own class's rules, and its answer is reversed. A
// plain minus would overflow on INT_MIN, the NaN result.
int Double::compare(const DataValue& other) const {
  return NegateComparison(other.compare(getBaseUnit(), value_));
}

bool Double::equals(const Unit& unit, const bool& x) const { return equals(unit, int(x)); }

bool Double::equals(const Unit& unit, const unsigned char& x) const {
  return equals(unit, int(x));
}

bool Double::equals(const Unit& unit, const double& x) const {
  return SameOrBothNaN(value_, unit.getSI(x));
}

bool Double::equals(const Unit& unit, const float& x) const { return equals(unit, double(x)); }

bool Double::equals(const Unit& unit, const int& x) const { return equals(unit, double(x)); }

bool Double::equals(const DataValue& other) const { return other.equals(getBaseUnit(), value_); }

bool Double::isNaN() const { return std::isnan(value_); }

bool Double::setFrom(const Unit& unit, bool x) { return setFrom(unit, int(x)); }

bool Double::setFrom(const Unit& unit, unsigned char x) { return setFrom(unit, int(x)); }

// A false result does not mean the value was left alone. A Double4 holding 1.0 and set to
// 1.0000000001 stores the new number, yet returns false because both narrow to the same float.
bool Double::setFrom(const Unit& unit, double x) {
  if (equals(unit, x)) return false;
  const double held = unit.getSI(x);
  // Must run before the assignment, since it compares the new number with the old value_.
  const bool sameEncoding = equalsForStorage(held);
  value_ = held;
  return !sameEncoding;
}

bool Double::setFrom(const Unit& unit, float x) { return setFrom(unit, double(x)); }

bool Double::setFrom(const Unit& unit, int x) { return setFrom(unit, double(x)); }

// Also returns false, with the value unchanged, when the other value holds no number.
bool Double::setFrom(const DataValue& other) {
  double x;
  if (!other.copyTo(getBaseUnit(), x)) return false;
  return setFrom(getBaseUnit(), x);
}

Str Double::toString(const Unit& unit) const { return Str(unit.getScaled(value_), 6); }

void Double::appendText(TextBuffer& text, const Unit& unit) const {
  // As Str(double, 6): at most 30 characters.
  constexpr size_t ROOM = 31;
  // Formats straight into the buffer's reserved room, then commits the length Format returns, so
  // no temporary Str is needed.
  text.commit(FixedText::Format(unit.getScaled(value_), 6, text.room(ROOM), ROOM));
}

unsigned int Double::toStream(OutStream& out) const {
  if (!out.isWritable()) return 0;
  return static_cast<unsigned int>(out.writeDouble(value_).bytesWritten());
}

void Double::fromBinary(const void* binary) { value_ = DecodeDouble(binary); }

bool Double::equalsForStorage(const double& x) const { return SameOrBothNaN(value_, x); }

// ---- Double4

Double4::Double4() : Double(nullptr, 4, DOUBLE4, NOT_A_NUMBER) {}

Double4::Double4(const Unit& unit, const void* binary)
    : Double(&unit, 4, DOUBLE4, DecodeDouble4(binary)) {}

Double4::Double4(const Unit& unit, double value, bool scaleValue)
    : Double(&unit, 4, DOUBLE4, scaleValue ? unit.getSI(value) : value) {}

DataValue* Double4::copy() const { return new Double4(*this); }

// Narrowing happens on the way out; value_ itself keeps its full precision.
unsigned int Double4::toStream(OutStream& out) const {
  if (!out.isWritable()) return 0;
  return static_cast<unsigned int>(out.writeFloat(DoubleToFloat(value_)).bytesWritten());
}

void Double4::fromBinary(const void* binary) { value_ = DecodeDouble4(binary); }

// Compares the numbers as toStream would write them, so differences below float precision do not
// count as a change.
bool Double4::equalsForStorage(const double& x) const {
  const float held = DoubleToFloat(value_);
  const float other = DoubleToFloat(x);
  return held == other || (held != held && other != other);
}

// Handles the range limits explicitly, because casting a double beyond the float range is
// undefined in C++. 1e39 becomes infinity, and 1e-39, below the smallest normal float, becomes 0.
float Double4::DoubleToFloat(double x) {
  const double largest = std::numeric_limits<float>::max();
  const double smallestNormal = std::numeric_limits<float>::min();
  if (x != x) return std::numeric_limits<float>::quiet_NaN();
  if (x > largest) return std::numeric_limits<float>::infinity();
  if (x < -largest) return -std::numeric_limits<float>::infinity();
  // Zero itself is left to the cast, which keeps the sign of -0.0.
  if (x != 0.0 && x > -smallestNormal && x < smallestNormal) return 0.0f;
  return static_cast<float>(x);
}

// ---- Double6

Double6::Double6() : Double(nullptr, 6, DOUBLE6, NOT_A_NUMBER) {}

Double6::Double6(const Unit& unit, const void* binary)
    : Double(&unit, 6, DOUBLE6, DecodeDouble6(binary)) {}

Double6::Double6(const Unit& unit, double value, bool scaleValue)
    : Double(&unit, 6, DOUBLE6, scaleValue ? unit.getSI(value) : value) {}

DataValue* Double6::copy() const { return new Double6(*this); }

unsigned int Double6::toStream(OutStream& out) const {
  if (!out.isWritable()) return 0;
  return static_cast<unsigned int>(out.writeDouble6(value_).bytesWritten());
}

void Double6::fromBinary(const void* binary) { value_ = DecodeDouble6(binary); }

// Shifting out the low 16 bits leaves the 48 that the encoding holds: 1 + 2^-40 matches 1.0, while
// 1 + 2^-36 does not. The second test makes NaNs with different bits equal.
bool Double6::equalsForStorage(const double& x) const {
  return (DoubleBits(value_) >> 16) == (DoubleBits(x) >> 16) || (value_ != value_ && x != x);
}
