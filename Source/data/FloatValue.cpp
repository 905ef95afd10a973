#include "data/FloatValue.h"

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

const float NOT_A_NUMBER = std::numeric_limits<float>::quiet_NaN();

// NaN differs from itself, so a plain == would see a change whenever NaN is set over NaN. The two
// zeros count as the same.
bool SameOrBothNaN(float a, float b) { return a == b || (a != a && b != b); }

float DecodeFloat(const void* binary) {
  float value;
  std::memcpy(&value, binary, sizeof value);
  return value;
}

// The `count` bytes are the high bytes of the float, low byte first.
float DecodeTruncatedFloat(const void* binary, size_t count) {
  uint32_t bits = 0;
  // The offset puts the bytes at the top of a little-endian word and leaves the dropped ones zero:
  // bytes 80 3F with count 2 give 0x3F800000, which is 1.0.
  std::memcpy(reinterpret_cast<unsigned char*>(&bits) + (4 - count), binary, count);
  return BitsToFloat(bits);
}

// Whether a and b agree in the bits that a truncated encoding keeps (the top 32 - dropBits).
bool SameKeptBits(float a, float b, unsigned dropBits) {
  // With dropBits 16, 1.0 (0x3F800000) and 1.001 (0x3F8020C5) both keep 0x3F80 and match; with 8
  // they keep 0x3F8000 and 0x3F8020 and differ.
  return (FloatBits(a) >> dropBits) == (FloatBits(b) >> dropBits) || (a != a && b != b);
}

}  // namespace

// Defined in this order so that the destructor of StaticDestructor_ runs before that of Mutex_.
RingBufferVoid* Float::MallocRing_ = nullptr;
Mutex Float::Mutex_;
ValuePool::StaticDestructor Float::StaticDestructor_(Float::MallocRing_, Float::Mutex_);
thread_local void* Float::Spare_ = nullptr;
thread_local bool Float::SpareKnown_ = false;

// The subclasses inherit operator new, so a differing size has to stop the build here instead of
// failing at allocation.
static_assert(sizeof(Float2) == sizeof(Float) && sizeof(Float3) == sizeof(Float),
              "the Float pool hands out blocks of one size");

// ---- Float

Float::Float() : Float(nullptr, 4, FLOAT4, NOT_A_NUMBER) {}

// The decoded number counts as being in the base unit already, so the unit is recorded but not
// applied.
Float::Float(const Unit& unit, const void* binary)
    : Float(&unit, 4, FLOAT4, DecodeFloat(binary)) {}

Float::Float(const Unit& unit, float value, bool scaleValue)
    : Float(&unit, 4, FLOAT4, scaleValue ? unit.getSI(value) : value) {}

Float::Float(const Unit* unit, size_t typeSize, BinaryDataType binaryType, float value)
    : DataValue(unit, typeSize, binaryType), value_(value) {}

Float::~Float() = default;

void* Float::operator new(size_t size) {
  return ValuePool::AllocateSpared(size, sizeof(Float), "Float", MallocRing_, Mutex_, Spare_);
}

void Float::operator delete(void* block) {
  if (block != nullptr && SpareBlock::Keep(Spare_, SpareKnown_, &ReleaseToPool, block)) return;
  ReleaseToPool(block);
}

void Float::ReleaseToPool(void* block) { ValuePool::Release(block, MallocRing_, Mutex_); }

DataValue* Float::copy() const { return new Float(*this); }

// Both operands are read before result is written, so result may be either of them. Without a
// number from other, result stays as it was.
void Float::minus(const DataValue* other, DataValue* result) const {
  float subtrahend;
  if (other == nullptr || result == nullptr || !other->copyTo(getBaseUnit(), subtrahend)) return;
  const float difference = value_ - subtrahend;
  result->setFrom(getBaseUnit(), difference);
}

void Float::times(double factor, DataValue* result) const {
  if (result != nullptr) result->setFrom(getBaseUnit(), factor * double(value_));
}

double Float::absDiff(const DataValue* other) const {
  float x;
  if (other == nullptr || !other->copyTo(getBaseUnit(), x)) return std::nan("");
  const float difference = value_ - x;
  return std::fabs(double(difference));
}

// Goes through the int conversion, so 0.5 gives false.
bool Float::copyTo(const Unit& unit, bool& out) const {
  int x;
  copyTo(unit, x);
  out = x != 0;
  return true;
}

bool Float::copyTo(const Unit& unit, unsigned char& out) const {
  int x;
  copyTo(unit, x);
  out = static_cast<unsigned char>(x & 0xFF);
  return true;
}

bool Float::copyTo(const Unit& unit, double& out) const {
  out = unit.getScaled(value_);
  return true;
}

bool Float::copyTo(const Unit& unit, float& out) const {
  out = unit.getScaled(value_);
  return true;
}

bool Float::copyTo(const Unit& unit, int& out) const {
  out = TruncateToInt(unit.getScaled(value_));
  return true;
}

bool Float::copyTo(const Unit& unit, double& out, unsigned int) const { return copyTo(unit, out); }

// Returns what setFrom returns: for the classes here, whether the target's encoding changed, not
// whether the conversion succeeded as in the other overloads.
bool Float::copyTo(DataValue& other) const { return other.setFrom(*this); }

int Float::compare(const Unit& unit, const bool& x) const { return compare(unit, int(x)); }

int Float::compare(const Unit& unit, const unsigned char& x) const {
  return compare(unit, int(x));
}

int Float::compare(const Unit& unit, const double& x) const {
  return compare(unit, static_cast<float>(x));
}

int Float::compare(const Unit& unit, const float& x) const {
  const float difference = value_ - unit.getSI(x);
  return CompareResult(difference);
}

int Float::compare(const Unit& unit, const int& x) const {
  return compare(unit, static_cast<float>(x));
}

// The other value does the comparing, by the rules of its own type, and the sign is flipped
// because the sides were swapped. An Int holding 2 truncates 2.5 and so compares as 0, although
// equals reports a difference.
int Float::compare(const DataValue& other) const {
  return NegateComparison(other.compare(getBaseUnit(), value_));
}

bool Float::equals(const Unit& unit, const bool& x) const { return equals(unit, int(x)); }

bool Float::equals(const Unit& unit, const unsigned char& x) const {
  return equals(unit, int(x));
}

bool Float::equals(const Unit& unit, const double& x) const {
  return equals(unit, static_cast<float>(x));
}

bool Float::equals(const Unit& unit, const float& x) const {
  return SameOrBothNaN(value_, unit.getSI(x));
}

// Floats are exact for integers only up to 2^24: at a scale of 1, a held 16777216 equals 16777217.
bool Float::equals(const Unit& unit, const int& x) const {
  return equals(unit, static_cast<float>(x));
}

bool Float::equals(const DataValue& other) const { return other.equals(getBaseUnit(), value_); }

bool Float::isNaN() const { return std::isnan(value_); }

bool Float::setFrom(const Unit& unit, bool x) { return setFrom(unit, int(x)); }

bool Float::setFrom(const Unit& unit, unsigned char x) { return setFrom(unit, int(x)); }

bool Float::setFrom(const Unit& unit, double x) { return setFrom(unit, static_cast<float>(x)); }

bool Float::setFrom(const Unit& unit, float x) {
  if (equals(unit, x)) return false;
  const float held = unit.getSI(x);
  // Must be asked before value_ is overwritten. The new number is kept even when the result is
  // false: a Float2 going from 1.0 to 1.001 holds 1.001 but reports no change, since its two
  // stored bytes are the same.
  const bool sameEncoding = equalsForStorage(held);
  value_ = held;
  return !sameEncoding;
}

bool Float::setFrom(const Unit& unit, int x) { return setFrom(unit, static_cast<float>(x)); }

bool Float::setFrom(const DataValue& other) {
  float x;
  // False here means that other gave no number; the caller cannot tell it from an unchanged value.
  if (!other.copyTo(getBaseUnit(), x)) return false;
  return setFrom(getBaseUnit(), x);
}

Str Float::toString(const Unit& unit) const {
  const float scaled = unit.getScaled(value_);
  return Str(double(scaled), 6);
}

void Float::appendText(TextBuffer& text, const Unit& unit) const {
  // As Str(double, 6): at most 30 characters.
  constexpr size_t ROOM = 31;
  const float scaled = unit.getScaled(value_);
  text.commit(FixedText::Format(double(scaled), 6, text.room(ROOM), ROOM));
}

unsigned int Float::toStream(OutStream& out) const {
  if (!out.isWritable()) return 0;
  return static_cast<unsigned int>(out.writeFloat(value_).bytesWritten());
}

void Float::fromBinary(const void* binary) { value_ = DecodeFloat(binary); }

bool Float::equalsForStorage(const float& x) const { return SameOrBothNaN(value_, x); }

// ---- Float2

Float2::Float2() : Float(nullptr, 2, FLOAT2, NOT_A_NUMBER) {}

Float2::Float2(const Unit& unit, const void* binary)
    : Float(&unit, 2, FLOAT2, DecodeTruncatedFloat(binary, 2)) {}

Float2::Float2(const Unit& unit, float value, bool scaleValue)
    : Float(&unit, 2, FLOAT2, scaleValue ? unit.getSI(value) : value) {}

// Each subclass needs its own copy, because the inherited one would create a Float, which streams
// 4 bytes.
DataValue* Float2::copy() const { return new Float2(*this); }

unsigned int Float2::toStream(OutStream& out) const {
  if (!out.isWritable()) return 0;
  return static_cast<unsigned int>(out.writeFloat2(value_).bytesWritten());
}

void Float2::fromBinary(const void* binary) { value_ = DecodeTruncatedFloat(binary, 2); }

bool Float2::equalsForStorage(const float& x) const { return SameKeptBits(value_, x, 16); }

// ---- Float3

Float3::Float3() : Float(nullptr, 3, FLOAT3, NOT_A_NUMBER) {}

Float3::Float3(const Unit& unit, const void* binary)
    : Float(&unit, 3, FLOAT3, DecodeTruncatedFloat(binary, 3)) {}

Float3::Float3(const Unit& unit, float value, bool scaleValue)
    : Float(&unit, 3, FLOAT3, scaleValue ? unit.getSI(value) : value) {}

DataValue* Float3::copy() const { return new Float3(*this); }

unsigned int Float3::toStream(OutStream& out) const {
  if (!out.isWritable()) return 0;
  return static_cast<unsigned int>(out.writeFloat3(value_).bytesWritten());
}

void Float3::fromBinary(const void* binary) { value_ = DecodeTruncatedFloat(binary, 3); }

bool Float3::equalsForStorage(const float& x) const { return SameKeptBits(value_, x, 8); }
