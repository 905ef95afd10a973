#include "data/IntValue.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "data/ValueConversions.h"
#include "io/OutStream.h"
#include "units/Unit.h"
#include "utils/FixedText.h"
#include "utils/Mutex.h"
#include "utils/TextBuffer.h"

using namespace value_conversions;

namespace {

int DecodeInt(const void* binary) {
  int32_t value;
  std::memcpy(&value, binary, sizeof value);
  return value;
}

int DecodeShort(const void* binary) {
  int16_t value;
  std::memcpy(&value, binary, sizeof value);
  // Widening the signed type extends the sign: bytes FF FF give -1 here but 65535 in DecodeUShort.
  return value;
}

int DecodeUShort(const void* binary) {
  uint16_t value;
  std::memcpy(&value, binary, sizeof value);
  return value;
}

int DecodeUChar(const void* binary) { return *static_cast<const unsigned char*>(binary); }

// a - b limited to -INT_MAX .. INT_MAX.
int LimitedDifference(int a, int b) {
  // Subtracts in 64 bits because the int difference can overflow: INT_MIN - 1 would wrap to a
  // positive number.
  const int64_t difference = int64_t(a) - int64_t(b);
  if (difference > INT_MAX) return INT_MAX;
  // INT_MIN is left out of the range so that a result can be negated without overflow when the
  // sides are swapped.
  if (difference < -INT_MAX) return -INT_MAX;
  return static_cast<int>(difference);
}

}  // namespace

// Defined in this order so that the destructor of StaticDestructor_ runs before that of Mutex_.
RingBufferVoid* Int::MallocRing_ = nullptr;
Mutex Int::Mutex_;
ValuePool::StaticDestructor Int::StaticDestructor_(Int::MallocRing_, Int::Mutex_);
thread_local void* Int::Spare_ = nullptr;
thread_local bool Int::SpareKnown_ = false;

static_assert(sizeof(Short) == sizeof(Int) && sizeof(UShort) == sizeof(Int) &&
                  sizeof(UChar) == sizeof(Int),
              "the Int pool hands out blocks of one size");

// ---- Int

Int::Int() : Int(nullptr, 4, INT4, 0) {}

Int::Int(const Unit& unit, const void* binary) : Int(&unit, 4, INT4, DecodeInt(binary)) {}

Int::Int(const Unit& unit, int value, bool scaleValue)
    : Int(&unit, 4, INT4, scaleValue ? unit.getSI(value) : value) {}

// typeSize also sets how many low bytes sameEncoding compares, so it must match what the class's
// toStream writes.
Int::Int(const Unit* unit, size_t typeSize, BinaryDataType binaryType, int value)
    : DataValue(unit, typeSize, binaryType), value_(value) {}

Int::~Int() = default;

void* Int::operator new(size_t size) {
  return ValuePool::AllocateSpared(size, sizeof(Int), "Int", MallocRing_, Mutex_, Spare_);
}

void Int::operator delete(void* block) {
  if (block != nullptr && SpareBlock::Keep(Spare_, SpareKnown_, &ReleaseToPool, block)) return;
  ReleaseToPool(block);
}

void Int::ReleaseToPool(void* block) { ValuePool::Release(block, MallocRing_, Mutex_); }

DataValue* Int::copy() const { return new Int(*this); }

void Int::minus(const DataValue* other, DataValue* result) const {
  int subtrahend;
  if (other == nullptr || result == nullptr || !other->copyTo(getBaseUnit(), subtrahend)) return;
  // The difference wraps in 32 bits: INT_MIN minus 1 gives INT_MAX.
  result->setFrom(getBaseUnit(), WrappingDifference(value_, subtrahend));
}

void Int::times(double factor, DataValue* result) const {
  // The product reaches result as a double, and its type decides the rounding: 5 times 0.5 is
  // stored as 2 by an Int and as 2.5 by a Float.
  if (result != nullptr) result->setFrom(getBaseUnit(), factor * double(value_));
}

double Int::absDiff(const DataValue* other) const {
  int x;
  if (other == nullptr || !other->copyTo(getBaseUnit(), x)) return std::nan("");
  // Widened before fabs, since the magnitude of INT_MIN does not fit an int.
  return std::fabs(double(WrappingDifference(value_, x)));
}

bool Int::copyTo(const Unit& unit, bool& out) const {
  // Tests the truncated number: a held 5 in a unit worth 10 base units gives 0 and so false.
  out = unit.getScaled(value_) != 0;
  return true;
}

bool Int::copyTo(const Unit& unit, unsigned char& out) const {
  out = static_cast<unsigned char>(unit.getScaled(value_) & 0xFF);
  return true;
}

bool Int::copyTo(const Unit& unit, double& out) const {
  // The int conversion runs first, so even a double receives a whole number: 1500 in a unit worth
  // 1000 gives 1.0, not 1.5.
  out = unit.getScaled(value_);
  return true;
}

bool Int::copyTo(const Unit& unit, float& out) const {
  out = static_cast<float>(unit.getScaled(value_));
  return true;
}

bool Int::copyTo(const Unit& unit, int& out) const {
  out = unit.getScaled(value_);
  return true;
}

bool Int::copyTo(const Unit& unit, double& out, unsigned int) const { return copyTo(unit, out); }

bool Int::copyTo(DataValue& other) const { return other.setFrom(*this); }

int Int::compare(const Unit& unit, const bool& x) const { return compare(unit, int(x)); }

int Int::compare(const Unit& unit, const unsigned char& x) const { return compare(unit, int(x)); }

// Truncation makes a held 2 compare as 0 with 2.9, so a result of 0 does not imply equals.
int Int::compare(const Unit& unit, const double& x) const {
  return compare(unit, TruncateToInt(x));
}

int Int::compare(const Unit& unit, const float& x) const {
  return compare(unit, TruncateToInt(x));
}

int Int::compare(const Unit& unit, const int& x) const {
  return LimitedDifference(value_, unit.getSI(x));
}

int Int::compare(const DataValue& other) const {
  return NegateComparison(other.compare(getBaseUnit(), value_));
}

bool Int::equals(const Unit& unit, const bool& x) const { return equals(unit, int(x)); }

bool Int::equals(const Unit& unit, const unsigned char& x) const { return equals(unit, int(x)); }

bool Int::equals(const Unit& unit, const double& x) const {
  return double(value_) == unit.getSI(x);
}

bool Int::equals(const Unit& unit, const float& x) const {
  // The held int is rounded to float as well: at a scale of 1, 16777217 equals 16777216.0f.
  return static_cast<float>(value_) == unit.getSI(x);
}

bool Int::equals(const Unit& unit, const int& x) const { return value_ == unit.getSI(x); }

bool Int::equals(const DataValue& other) const { return other.equals(getBaseUnit(), value_); }

bool Int::isNaN() const { return false; }

bool Int::setFrom(const Unit& unit, bool x) { return setFrom(unit, int(x)); }

bool Int::setFrom(const Unit& unit, unsigned char x) { return setFrom(unit, int(x)); }

bool Int::setFrom(const Unit& unit, double x) {
  // Has to precede the truncation: with 1500 held and 1.5 given in a unit worth 1000, the value is
  // recognised as equal and kept, whereas truncating first would store 1000.
  if (equals(unit, x)) return false;
  return setFrom(unit, TruncateToInt(x));
}

bool Int::setFrom(const Unit& unit, float x) {
  if (equals(unit, x)) return false;
  return setFrom(unit, TruncateToInt(x));
}

bool Int::setFrom(const Unit& unit, int x) {
  if (equals(unit, x)) return false;
  const int held = unit.getSI(x);
  // Compared before value_ is replaced. A UChar going from 1 to 257 then holds 257 but returns
  // false, because its one stored byte is still 1.
  const bool same = sameEncoding(held);
  value_ = held;
  return !same;
}

bool Int::setFrom(const DataValue& other) {
  // The number arrives as an int, so a Float holding 2.9 sets 2.
  int x;
  if (!other.copyTo(getBaseUnit(), x)) return false;
  return setFrom(getBaseUnit(), x);
}

Str Int::toString(const Unit& unit) const { return Str(unit.getScaled(value_)); }

void Int::appendText(TextBuffer& text, const Unit& unit) const {
  // As Str(int): decimal, in a buffer of 32.
  constexpr unsigned ROOM = 32;
  text.commit(Str::IntToAscii(unit.getScaled(value_), text.room(ROOM), 10, ROOM, 0));
}

unsigned int Int::toStream(OutStream& out) const {
  if (!out.isWritable()) return 0;
  return static_cast<unsigned int>(out.writeInt(value_).bytesWritten());
}

void Int::fromBinary(const void* binary) { value_ = DecodeInt(binary); }

bool Int::sameEncoding(int x) const {
  // Four bytes need their own case because shifting a 32-bit number by 32 is undefined. For 2
  // bytes the mask is 0xFFFF, under which -1 and 65535 match.
  const uint32_t mask = typeSize_ >= 4 ? 0xFFFFFFFFu : (1u << (8 * typeSize_)) - 1;
  return (uint32_t(x) & mask) == (uint32_t(value_) & mask);
}

// ---- Short

Short::Short() : Int(nullptr, 2, SHORT2, 0) {}

Short::Short(const Unit& unit, const void* binary) : Int(&unit, 2, SHORT2, DecodeShort(binary)) {}

Short::Short(const Unit& unit, int value, bool scaleValue)
    : Int(&unit, 2, SHORT2, scaleValue ? unit.getSI(value) : value) {}

DataValue* Short::copy() const { return new Short(*this); }

unsigned int Short::toStream(OutStream& out) const {
  if (!out.isWritable()) return 0;
  // Higher bits are dropped without a range check: a held 70000 is written as 4464.
  const short low = static_cast<short>(value_ & 0xFFFF);
  return static_cast<unsigned int>(out.writeShort(low).bytesWritten());
}

void Short::fromBinary(const void* binary) { value_ = DecodeShort(binary); }

// ---- UShort

UShort::UShort() : Int(nullptr, 2, USHORT2, 0) {}

UShort::UShort(const Unit& unit, const void* binary)
    : Int(&unit, 2, USHORT2, DecodeUShort(binary)) {}

UShort::UShort(const Unit& unit, int value, bool scaleValue)
    : Int(&unit, 2, USHORT2, scaleValue ? unit.getSI(value) : value) {}

DataValue* UShort::copy() const { return new UShort(*this); }

unsigned int UShort::toStream(OutStream& out) const {
  if (!out.isWritable()) return 0;
  // The signed type only carries the bits: 65535 is passed as -1, whose bytes FF FF DecodeUShort
  // reads back as 65535.
  const short low = static_cast<short>(value_ & 0xFFFF);
  return static_cast<unsigned int>(out.writeShort(low).bytesWritten());
}

void UShort::fromBinary(const void* binary) { value_ = DecodeUShort(binary); }

// ---- UChar

UChar::UChar() : Int(nullptr, 1, UCHAR1, 0) {}

UChar::UChar(const Unit& unit, const void* binary) : Int(&unit, 1, UCHAR1, DecodeUChar(binary)) {}

// A value above 255 is held in full, so arithmetic and comparisons see 300 while toStream writes
// 44.
UChar::UChar(const Unit& unit, int value, bool scaleValue)
    : Int(&unit, 1, UCHAR1, scaleValue ? unit.getSI(value) : value) {}

DataValue* UChar::copy() const { return new UChar(*this); }

unsigned int UChar::toStream(OutStream& out) const {
  if (!out.isWritable()) return 0;
  return static_cast<unsigned int>(
      out.writeChar(static_cast<signed char>(value_ & 0xFF)).bytesWritten());
}

void UChar::fromBinary(const void* binary) { value_ = DecodeUChar(binary); }
