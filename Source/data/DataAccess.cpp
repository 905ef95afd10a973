/*
 * Turns accessor records into one line of text and back. write emits literal field names followed
 * by hexadecimal values, and Read expects the same names in the same order, giving up at the first
 * mismatch. The unit travels by name: a name the registry does not know is kept in tempUnitName_
 * while unit_ is null, until getUnit settles both. asString renders the fields separately, as
 * display text or as a key.
 */
#include "data/DataAccess.h"

#include <cstdio>
#include <cstring>

#include "io/InStream.h"
#include "io/OutStream.h"
#include "units/Unit.h"
#include "units/UnitRegistry.h"
#include "units/Units.h"

namespace {

// These literals are both written and compared byte for byte, including the leading blank, so
// changing one makes existing logs unreadable.
const char CODE_FIELD[] = " code=";
const char OWNER_FIELD[] = " owner=";
const char ELEMENT_FIELD[] = " element=";
const char UNIVERSAL_FIELD[] = " universal=";
const char UNIT_FIELD[] = " unitName=\"";
const char TYPE_FIELD[] = " type=";
const char SIZE_FIELD[] = " size=";
const char FLAG_FIELD[] = " fl=";
const char OLD_FLAG_FIELD[] = " rw=";  // the flag field of older logs
// readUntil limit: with the closing quote a unit name may take at most 254 counted bytes.
const unsigned UNIT_NAME_LIMIT = 255;
// Characters without the terminating null, for which the buffer in asString has one more byte.
const size_t TEXT_LIMIT = 1023;

// Whether the next bytes of the stream are exactly `field`.
bool ReadField(InStream& in, const char* field) {
  // The longest names passed here, UNIVERSAL_FIELD and UNIT_FIELD, have 11 characters; a name over
  // 16 would overrun the buffer.
  char buffer[16];
  const size_t length = strlen(field);
  in.read(buffer, length);
  // The bytes are consumed even on a mismatch, so a caller cannot try a second name at the same
  // position.
  return in.bytesRead() == length && memcmp(buffer, field, length) == 0;
}

// A field name followed by four characters of hexadecimal text; false when the name does not
// match or fewer than four characters arrived.
bool ReadCodeField(InStream& in, const char* field, unsigned short& value) {
  if (!ReadField(in, field)) return false;
  in.readUShortHex(value);
  return in.bytesRead() == 4;
}

// " fl=" or " rw=" and two hexadecimal digits.
bool ReadFlagField(InStream& in, unsigned char& flags) {
  // Both flag names are four characters long, so one read serves for comparing with either. The
  // array has no room for a terminating null, hence memcmp.
  char field[4];
  in.read(field, sizeof field);
  if (in.bytesRead() != sizeof field) return false;
  if (memcmp(field, FLAG_FIELD, sizeof field) != 0 &&
      memcmp(field, OLD_FLAG_FIELD, sizeof field) != 0) {
    return false;
  }
  in.readUCharHex(flags);
  return in.bytesRead() == 2;
}

}  // namespace

DataAccess::DataAccess(unsigned short ownerCode, unsigned short elementCode,
                       unsigned short universalCode, const Unit* unit, BinaryDataType binaryType,
                       unsigned short typeSize, DataAccessor::AccessorType accessorType,
                       unsigned short code, bool noInterpFlag,
                       Logger::TimePrecisionType timePrecision)
    : ownerCode_(ownerCode), elementCode_(elementCode), universalCode_(universalCode),
      unit_(unit), binaryType_(binaryType), typeSize_(typeSize), accessorType_(accessorType),
      code_(code), tempUnitName_(nullptr), noInterpFlag_(noInterpFlag),
      timePrecision_(timePrecision) {}

DataAccess::DataAccess(unsigned short ownerCode, unsigned short elementCode,
                       unsigned short universalCode, const Str& unitName,
                       BinaryDataType binaryType, unsigned short typeSize,
                       DataAccessor::AccessorType accessorType, unsigned short code,
                       bool noInterpFlag, Logger::TimePrecisionType timePrecision)
    : DataAccess(ownerCode, elementCode, universalCode, UnitRegistry::FindUnit(unitName),
                 binaryType, typeSize, accessorType, code, noInterpFlag, timePrecision) {
  // The name is copied only when the lookup in the delegated constructor failed; otherwise unit_
  // already answers getUnit.
  if (unit_ == nullptr) tempUnitName_ = new Str(unitName);
}

DataAccess::~DataAccess() { delete tempUnitName_; }

// The first call settles the unit for good, although the method is const. If the kept name is
// still unknown then, Units::NONE is stored and the name released, so a unit registered later is
// no longer found. write and asString(true) also get here through unitName, so printing a record
// settles its unit too.
const Unit* DataAccess::getUnit() const {
  if (unit_ != nullptr) return unit_;
  if (tempUnitName_ != nullptr) unit_ = UnitRegistry::FindUnit(*tempUnitName_);
  if (unit_ == nullptr) unit_ = &Units::NONE;
  delete tempUnitName_;
  tempUnitName_ = nullptr;
  return unit_;
}

// Settles the unit of `other` as well, through its getUnit. Codes, accessor type, interpolation
// flag and time precision of this record stay as they are.
void DataAccess::copyUnitsTypeAndSizeFrom(const DataAccess& other) {
  // Resolved first, so that an unresolved name of this record cannot override the copied unit.
  unit_ = other.getUnit();
  delete tempUnitName_;
  tempUnitName_ = nullptr;
  binaryType_ = other.binaryType_;
  typeSize_ = other.typeSize_;
}

const char* DataAccess::unitName() const {
  const char* name = getUnit()->getName();
  return name != nullptr ? name : "none";
}

unsigned int DataAccess::write(OutStream& out) const {
  if (!out.isWritable()) return 0;
  // The bits combine: a writer with millisecond times and interpolation allowed gives 1 + 4 = 5.
  unsigned char flags = 0;
  if (accessorType_ == DataAccessor::DATA_WRITER) flags |= WRITER_FLAG;
  if (noInterpFlag_) flags |= NO_INTERP_FLAG;
  if (timePrecision_ == Logger::TIME_PRECISION_MILLIS) flags |= MILLIS_FLAG;

  // bytesWritten is added after each single write. A short write does not stop the line; it shows
  // as a smaller total.
  size_t total = out.write(CODE_FIELD).bytesWritten();
  total += out.writeShortHex(static_cast<short>(code_)).bytesWritten();
  total += out.write(OWNER_FIELD).bytesWritten();
  total += out.writeShortHex(static_cast<short>(ownerCode_)).bytesWritten();
  total += out.write(ELEMENT_FIELD).bytesWritten();
  total += out.writeShortHex(static_cast<short>(elementCode_)).bytesWritten();
  total += out.write(UNIVERSAL_FIELD).bytesWritten();
  total += out.writeShortHex(static_cast<short>(universalCode_)).bytesWritten();
  total += out.write(UNIT_FIELD).bytesWritten();
  total += out.write(unitName()).bytesWritten();
  total += out.write("\"").bytesWritten();
  total += out.write(TYPE_FIELD).bytesWritten();
  // Narrowed to one signed byte, which Read widens again with its sign, so types from -128 to 127
  // survive the round trip.
  total += out.writeCharHex(static_cast<signed char>(binaryType_)).bytesWritten();
  total += out.write(SIZE_FIELD).bytesWritten();
  total += out.writeShortHex(static_cast<short>(typeSize_)).bytesWritten();
  total += out.write(FLAG_FIELD).bytesWritten();
  total += out.writeUCharHex(flags).bytesWritten();
  total += out.write("\n").bytesWritten();
  return static_cast<unsigned int>(total);
}

DataAccess* DataAccess::Read(InStream& in) {
  unsigned short code = NO_CODE;
  unsigned short owner = NO_CODE;
  unsigned short element = NO_CODE;
  unsigned short universal = NO_CODE;
  // The || chain stops at the first failure, so each field is read only after those before it
  // matched.
  if (!ReadCodeField(in, CODE_FIELD, code) || !ReadCodeField(in, OWNER_FIELD, owner) ||
      !ReadCodeField(in, ELEMENT_FIELD, element) ||
      !ReadCodeField(in, UNIVERSAL_FIELD, universal) || !ReadField(in, UNIT_FIELD)) {
    return nullptr;
  }
  char nameBuffer[UNIT_NAME_LIMIT + 1];
  in.readUntil(nameBuffer, UNIT_NAME_LIMIT, '"');
  const size_t count = in.bytesRead();
  // The count includes the closing quote; input that ends before it is no name.
  if (count < 1 || count >= UNIT_NAME_LIMIT || nameBuffer[count - 1] != '"') return nullptr;
  // Drops the closing quote: for meter" the count is 6 and the name has 5 characters. A lone quote
  // gives an empty name, and the longest accepted name has 253 characters.
  const Str unitName(nameBuffer, count - 1);

  signed char type = 0;
  if (!ReadField(in, TYPE_FIELD) || in.readCharHex(type).bytesRead() != 2) return nullptr;
  unsigned short size = 0;
  unsigned char flags = 0;
  if (!ReadCodeField(in, SIZE_FIELD, size) || !ReadFlagField(in, flags)) return nullptr;
  char lineEnd = 0;
  in.read(&lineEnd, 1);  // consumed, not checked

  const BinaryDataType binaryType = static_cast<BinaryDataType>(type);
  // An " rw=" byte is decoded by the same bits as an " fl=" byte: 1 gives a writer with
  // microsecond times and no interpolation flag.
  const DataAccessor::AccessorType accessorType =
      (flags & WRITER_FLAG) != 0 ? DataAccessor::DATA_WRITER : DataAccessor::DATA_READER;
  const Logger::TimePrecisionType precision = (flags & MILLIS_FLAG) != 0
                                                  ? Logger::TIME_PRECISION_MILLIS
                                                  : Logger::TIME_PRECISION_MICROS;
  // Built by unit name, so a unit not yet registered stays pending until getUnit.
  return new DataAccess(owner, element, universal, unitName, binaryType, size, accessorType, code,
                        (flags & NO_INTERP_FLAG) != 0, precision);
}

// Without code and unit the text never calls unitName, so making a key leaves a pending unit name
// unresolved. Neither form shows the interpolation flag or the time precision; records that differ
// only in those give equal keys.
Str DataAccess::asString(bool withCodeAndUnit) const {
  char text[TEXT_LIMIT + 1];
  int offset = 0;
  const char* unitLabel = "";
  const char* unit = "";
  const char* unitEnd = "";
  if (withCodeAndUnit) {
    // The prefix is 13 characters long for a four-digit code; the second snprintf continues at
    // that offset, over the terminating null.
    offset = snprintf(text, sizeof text, "<a code=%04hX ", code_);
    unitLabel = "unitName=\"";
    unit = unitName();
    unitEnd = "\" ";
  }
  // Masked to 16 bits, not to the single byte that write emits: type 5 prints as 05, but -1 as
  // FFFF.
  const unsigned short type = static_cast<unsigned short>(binaryType_ & 0xFFFF);
  const unsigned short rw = static_cast<unsigned short>(accessorType_);
  snprintf(text + offset, sizeof text - static_cast<size_t>(offset),
           "owner=%04hX element=%04hX universal=%04hX %s%s%stype=%02hX size=%04hX rw=%02hX",
           ownerCode_, elementCode_, universalCode_, unitLabel, unit, unitEnd, type, typeSize_,
           rw);
  return Str(text);
}
