// DataURI: the identifier of a data element that a vehicle component owns and writes, such as
// "CTD.temperature". Nothing but an ElementURI of type DATA_ELEMENT.
#pragma once

#include "data/ElementURI.h"

class DataURI : public ElementURI {
public:
  DataURI(const Str& owner, const Str& name, const Unit& unit = UNSPECIFIED_UNIT,
          BinaryDataType binaryType = NO_TYPE)
      : ElementURI(owner, name, DATA_ELEMENT, unit, binaryType) {}
};
