// The process-wide table from unit names and abbreviations to units. Every unit enters itself on
// construction (the catalogue does so before main); afterwards the table is only read, by the
// directory decoder and by the writers that convert to requested units. Keys are case-sensitive.
#pragma once

#include "units/Unit.h"
#include "utils/FastMap.h"
#include "utils/Str.h"

class UnitRegistry {
public:
  // Enters the unit under its name and its abbreviation. A name already present is reported on
  // standard error and not entered; an abbreviation already held by a unit of another definition
  // is reported too; the first registration keeps its keys. Keys beyond the map's bound of 16384
  // are silently dropped. Creates the registry on first use.
  static void AddUnit(const Unit* unit);
  // The unit whose name or abbreviation is exactly `name`, or null.
  static const Unit* FindUnit(const Str& name);
  // The number of keys; 0 before any registration.
  static unsigned int Size();
  // The key at `index` in key order, or Str::EMPTY_STR when there is none.
  static const Str& GetIndexedKey(unsigned int index);
  // The unit at `index` in key order, or null when there is none.
  static const Unit* GetIndexedUnit(unsigned int index);

  // The single registry; null until the first registration and after process exit.
  static UnitRegistry* Instance_;

private:
  // Releases the registry at process exit.
  class StaticDestructor {
  public:
    ~StaticDestructor();
  };

  UnitRegistry();
  ~UnitRegistry();
  UnitRegistry(const UnitRegistry&) = delete;
  UnitRegistry& operator=(const UnitRegistry&) = delete;

  void add(const Unit* unit);

  static StaticDestructor StaticDestructor_;

  // Keys are units' names and abbreviations, in Str::compare order; the units are not owned.
  FastMap<Str, const Unit*> unitMap_;
};
