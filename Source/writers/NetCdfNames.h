// NetCdfNames: the naming rules the two NetCDF outputs share: a slate element's name made into a
// NetCDF name, its last component, and the position universals (depth, latitude, longitude),
// which are a variable's coordinates rather than ordinary quantities.
#pragma once

#include "utils/Str.h"

class NetCdfNames {
public:
  // The element's full name with every ":" and "/" replaced by ".".
  static Str VariableName(const Str& elementName);
  // The part after the last "."; the whole name without one.
  static Str LastPart(const Str& name);
  // Whether `standardName` is the name of the depth, latitude or longitude universal.
  static bool IsPosition(const Str& standardName);
};
