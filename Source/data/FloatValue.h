// The single-precision value family: Float (the full 4-byte encoding) and its truncated log
// encodings Float2 and Float3 (the 2 or 3 most significant bytes of the float). All three hold a
// float in the base unit of their unit and convert and compute in single precision, rounding after
// each step; only the encoding and the judgement of whether two values store alike differ.
// The family's objects are recycled through one pool (see ValuePool); subclasses must not add data.
#pragma once

#include "data/DataValue.h"
#include "data/ValuePool.h"

class Float : public DataValue {
public:
  // No unit, NaN.
  Float();
  // Decodes the 4 bytes of a float.
  Float(const Unit& unit, const void* binary);
  // Holds unit.getSI(value) (single precision) when `scaleValue`, else `value` as given.
  Float(const Unit& unit, float value, bool scaleValue);
  ~Float() override;

  DataValue* copy() const override;
  void minus(const DataValue* other, DataValue* result) const override;
  void times(double factor, DataValue* result) const override;
  double absDiff(const DataValue* other) const override;

  bool copyTo(const Unit& unit, bool& out) const override;
  bool copyTo(const Unit& unit, unsigned char& out) const override;
  bool copyTo(const Unit& unit, double& out) const override;
  bool copyTo(const Unit& unit, float& out) const override;
  bool copyTo(const Unit& unit, int& out) const override;
  bool copyTo(DataValue& other) const override;

  int compare(const Unit& unit, const bool& x) const override;
  int compare(const Unit& unit, const unsigned char& x) const override;
  int compare(const Unit& unit, const double& x) const override;
  int compare(const Unit& unit, const float& x) const override;
  int compare(const Unit& unit, const int& x) const override;
  int compare(const DataValue& other) const override;

  bool equals(const Unit& unit, const bool& x) const override;
  bool equals(const Unit& unit, const unsigned char& x) const override;
  bool equals(const Unit& unit, const double& x) const override;
  bool equals(const Unit& unit, const float& x) const override;
  bool equals(const Unit& unit, const int& x) const override;
  bool equals(const DataValue& other) const override;

  bool isNaN() const override;

  bool setFrom(const Unit& unit, bool x) override;
  bool setFrom(const Unit& unit, unsigned char x) override;
  bool setFrom(const Unit& unit, double x) override;
  bool setFrom(const Unit& unit, float x) override;
  bool setFrom(const Unit& unit, int x) override;
  bool setFrom(const DataValue& other) override;

  // The value converted to `unit` in single precision (as copyTo delivers it), widened and
  // printed with 6 decimals.
  Str toString(const Unit& unit) const override;
  using DataValue::toString;
  void appendText(TextBuffer& text, const Unit& unit) const override;

  unsigned int toStream(OutStream& out) const override;
  void fromBinary(const void* binary) override;

  // As copyTo(unit, out); the index is ignored (a scalar has one element).
  virtual bool copyTo(const Unit& unit, double& out, unsigned int index) const;
  // Whether `x` would be encoded exactly as the held value (or both are NaN).
  virtual bool equalsForStorage(const float& x) const;

  // Family pool; a request for any other size than sizeof(Float) aborts the process.
  static void* operator new(size_t size);
  static void operator delete(void* block);

protected:
  Float(const Unit* unit, size_t typeSize, BinaryDataType binaryType, float value);

  float value_;

private:
  static RingBufferVoid* MallocRing_;
  static Mutex Mutex_;
  static ValuePool::StaticDestructor StaticDestructor_;
  static thread_local void* Spare_;   // this thread's spare block (ValuePool)
  static thread_local bool SpareKnown_;
  // Release without the spare.
  static void ReleaseToPool(void* block);
};

class Float2 : public Float {
public:
  Float2();
  // Decodes the 2 most significant bytes of a float; the 2 low bytes are zero.
  Float2(const Unit& unit, const void* binary);
  Float2(const Unit& unit, float value, bool scaleValue);

  DataValue* copy() const override;
  unsigned int toStream(OutStream& out) const override;
  void fromBinary(const void* binary) override;
  // Compares the 2 kept bytes only.
  bool equalsForStorage(const float& x) const override;
};

class Float3 : public Float {
public:
  Float3();
  // Decodes the 3 most significant bytes of a float; the low byte is zero.
  Float3(const Unit& unit, const void* binary);
  Float3(const Unit& unit, float value, bool scaleValue);

  DataValue* copy() const override;
  unsigned int toStream(OutStream& out) const override;
  void fromBinary(const void* binary) override;
  // Compares the 3 kept bytes only.
  bool equalsForStorage(const float& x) const override;
};
