/*
 * Supplies the defaults the value classes inherit: text is built on their toString(unit), and unit
 * queries go through getUnit(), which covers a null unit.
 */
#include "data/DataValue.h"

#include "units/Units.h"
#include "utils/TextBuffer.h"

DataValue::~DataValue() = default;

// Goes through a temporary Str; Double overrides this to avoid it.
void DataValue::appendText(TextBuffer& text, const Unit& unit) const {
  text.append(toString(unit));
}

Str DataValue::toString() const {
  const Unit& unit = getUnit();
  Str text = toString(unit);
  text += " ";
  text += unit.getAbbreviation();
  return text;
}

size_t DataValue::getTypeSize() const { return typeSize_; }

BinaryDataType DataValue::getBinaryType() const { return binaryType_; }

const Unit& DataValue::getUnit() const { return unit_ != nullptr ? *unit_ : Units::NONE; }

const Unit& DataValue::getBaseUnit() const { return getUnit().getBaseUnit(); }
