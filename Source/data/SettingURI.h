// SettingURI: the identifier of a component setting, a value that a mission script sets. Nothing
// but an ElementURI of type SETTING_ELEMENT.
#pragma once

#include "data/ElementURI.h"

class SettingURI : public ElementURI {
public:
  SettingURI(const Str& owner, const Str& name, const Unit& unit = UNSPECIFIED_UNIT,
             BinaryDataType binaryType = NO_TYPE)
      : ElementURI(owner, name, SETTING_ELEMENT, unit, binaryType) {}
};
