/*
 * Both conversions return a new string and leave the argument as it was, and positions are told by
 * comparing whole names.
 */
#include "writers/NetCdfNames.h"

#include "data/UniversalURI.h"

Str NetCdfNames::VariableName(const Str& elementName) {
  Str name(elementName.cStr(), elementName.length());
  name.replaceChar(':', '.');
  name.replaceChar('/', '.');
  return name;
}

Str NetCdfNames::LastPart(const Str& name) {
  const size_t dot = name.findLastOf('.');
  // For example, "a.b.c" gives "c", and "abc" comes back whole.
  return dot == Str::NO_POS ? Str(name.cStr(), name.length()) : name.substr(dot + 1);
}

bool NetCdfNames::IsPosition(const Str& standardName) {
  return standardName == UniversalURI::DEPTH || standardName == UniversalURI::LATITUDE ||
         standardName == UniversalURI::LONGITUDE;
}
