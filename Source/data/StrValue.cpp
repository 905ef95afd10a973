/*
 * Keeps text as a byte string in value_ and answers the DataValue interface for it. typeSize_ has
 * to equal value_.length(): the constructors set it, and later changes go through setString or
 * setBytes, which refresh it. equals compares that size before the bytes, and the one-argument
 * fromBinary takes its length from it. Assignment from another value goes through setFrom, which
 * takes a number as its printed text and a string value as its bytes.
 */
#include "data/StrValue.h"

#include <cmath>
#include <utility>

#include "io/OutStream.h"

namespace {

// The ten encodings of the numeric value families.
bool IsNumericType(BinaryDataType type) {
  // STRVALUE and MULTIVALUE fall to the default, so setFrom copies their bytes through its cast
  // instead of taking a printed form.
  switch (type) {
    case UCHAR1:
    case SHORT2:
    case USHORT2:
    case FLOAT2:
    case FLOAT3:
    case INT4:
    case FLOAT4:
    case DOUBLE8:
    case DOUBLE4:
    case DOUBLE6:
      return true;
    default:
      return false;
  }
}

}  // namespace

StrValue::StrValue() : DataValue(&Units::NONE, 0, STRVALUE) {}

StrValue::StrValue(Str value) : DataValue(&Units::NONE, 0, STRVALUE), value_(std::move(value)) {
  // The length is read from value_, not from the parameter, whose content has been moved away by
  // now.
  typeSize_ = value_.length();
}

StrValue::StrValue(const char* chars, size_t length, const Unit& unit)
    : DataValue(&unit, 0, STRVALUE), value_(chars, length) {
  typeSize_ = value_.length();
}

StrValue::~StrValue() = default;

DataValue* StrValue::copy() const { return new StrValue(value_); }

void StrValue::minus(const DataValue* /*other*/, DataValue* /*result*/) const {}

void StrValue::times(double /*factor*/, DataValue* /*result*/) const {}

// NaN compares false with any number, so both absDiff(x) < 0.1 and absDiff(x) >= 0.1 fail for
// text.
double StrValue::absDiff(const DataValue* /*other*/) const { return std::nan(""); }

bool StrValue::copyTo(const Unit& /*unit*/, bool& /*out*/) const { return false; }
bool StrValue::copyTo(const Unit& /*unit*/, unsigned char& /*out*/) const { return false; }
bool StrValue::copyTo(const Unit& /*unit*/, double& /*out*/) const { return false; }
bool StrValue::copyTo(const Unit& /*unit*/, float& /*out*/) const { return false; }
bool StrValue::copyTo(const Unit& /*unit*/, int& /*out*/) const { return false; }

// The target decides: its own setFrom accepts or refuses this text.
bool StrValue::copyTo(DataValue& other) const { return other.setFrom(*this); }

int StrValue::compare(const Unit& /*unit*/, const bool& /*x*/) const { return -1; }
int StrValue::compare(const Unit& /*unit*/, const unsigned char& /*x*/) const { return -1; }
int StrValue::compare(const Unit& /*unit*/, const double& /*x*/) const { return -1; }
int StrValue::compare(const Unit& /*unit*/, const float& /*x*/) const { return -1; }
int StrValue::compare(const Unit& /*unit*/, const int& /*x*/) const { return -1; }

int StrValue::compare(const DataValue& other) const {
  // Here -1 marks a refusal as well as "less", so the sign gives an order only between string
  // values of the same binary type.
  if (other.getBinaryType() != binaryType_) return -1;
  const StrValue* text = dynamic_cast<const StrValue*>(&other);
  if (text == nullptr) return -1;
  return value_.compare(text->value_);
}

bool StrValue::equals(const Unit& /*unit*/, const bool& /*x*/) const { return false; }
bool StrValue::equals(const Unit& /*unit*/, const unsigned char& /*x*/) const { return false; }
bool StrValue::equals(const Unit& /*unit*/, const double& /*x*/) const { return false; }
bool StrValue::equals(const Unit& /*unit*/, const float& /*x*/) const { return false; }
bool StrValue::equals(const Unit& /*unit*/, const int& /*x*/) const { return false; }

bool StrValue::equals(const DataValue& other) const {
  if (other.getTypeSize() != typeSize_ || other.getBinaryType() != binaryType_) return false;
  const StrValue* text = dynamic_cast<const StrValue*>(&other);
  return text != nullptr && value_ == text->value_;
}

bool StrValue::isNaN() const { return false; }

bool StrValue::setFrom(const Unit& /*unit*/, bool /*x*/) { return false; }
bool StrValue::setFrom(const Unit& /*unit*/, unsigned char /*x*/) { return false; }
bool StrValue::setFrom(const Unit& /*unit*/, double /*x*/) { return false; }
bool StrValue::setFrom(const Unit& /*unit*/, float /*x*/) { return false; }
bool StrValue::setFrom(const Unit& /*unit*/, int /*x*/) { return false; }

bool StrValue::setFrom(const DataValue& other) {
  // Equal values return early, which also covers assignment from itself.
  if (equals(other)) return true;
  if (IsNumericType(other.getBinaryType())) {
    setString(other.toString());
    return true;
  }
  // The cast admits classes derived from StrValue too, whatever their binary type; only their
  // bytes are taken over.
  const StrValue* text = dynamic_cast<const StrValue*>(&other);
  if (text == nullptr) return false;
  setString(text->value_);
  return true;
}

Str StrValue::toString(const Unit& /*unit*/) const { return value_; }

Str StrValue::toString() const { return value_; }

unsigned int StrValue::toStream(OutStream& out) const {
  // One masked count serves both the prefix and the payload, so they agree: a length of 65538
  // gives a count of 2 and two bytes.
  const size_t count = value_.length() & 0xFFFF;
  // The cast keeps the 16 bits: 40000 is passed as -25536, which has the same bit pattern.
  size_t total = out.writeShort(static_cast<short>(count)).bytesWritten();
  total += out.write(value_.data(), count).bytesWritten();
  return static_cast<unsigned int>(total);
}

void StrValue::fromBinary(const void* binary) {
  // The size must already be right before this call; an empty value reads zero bytes.
  setBytes(static_cast<const char*>(binary), typeSize_);
}

bool StrValue::copyTo(const Unit& /*unit*/, double& out, unsigned int index) const {
  if (index >= value_.length()) {
    out = 0.0;
    return false;
  }
  // Going through signed char gives the same result whether plain char is signed or not: byte 200
  // reads as -56.
  out = static_cast<signed char>(value_[index]);
  return true;
}

const Str& StrValue::asString() const { return value_; }

void StrValue::fromBinary(const void* bytes, unsigned short length) {
  setBytes(static_cast<const char*>(bytes), length);
}

void StrValue::setString(const Str& value) {
  value_ = value;
  typeSize_ = value_.length();
}

void StrValue::setBytes(const char* bytes, size_t length) {
  value_.set(bytes, length);
  typeSize_ = value_.length();
}
