/*
 * Keeps one sorted map in which unit names and abbreviations share a single key space, so a name
 * can clash with another unit's abbreviation. AddUnit creates the map for the first unit and hands
 * over to add. Before that, and once the static destructor has reset Instance_, lookups give null,
 * zero or the empty key.
 */
#include "units/UnitRegistry.h"

#include <cstdio>

UnitRegistry* UnitRegistry::Instance_ = nullptr;
UnitRegistry::StaticDestructor UnitRegistry::StaticDestructor_;

UnitRegistry::StaticDestructor::~StaticDestructor() {
  delete Instance_;
  Instance_ = nullptr;
}

UnitRegistry::UnitRegistry() : unitMap_(false, 32) {}

UnitRegistry::~UnitRegistry() {}

void UnitRegistry::AddUnit(const Unit* unit) {
  if (unit == nullptr) return;
  if (Instance_ == nullptr) Instance_ = new UnitRegistry();
  Instance_->add(unit);
}

const Unit* UnitRegistry::FindUnit(const Str& name) {
  if (Instance_ == nullptr) return nullptr;
  return Instance_->unitMap_.get(name);
}

unsigned int UnitRegistry::Size() {
  if (Instance_ == nullptr) return 0;
  return Instance_->unitMap_.size();
}

const Str& UnitRegistry::GetIndexedKey(unsigned int index) {
  if (Instance_ == nullptr || index >= Instance_->unitMap_.size()) return Str::EMPTY_STR;
  return Instance_->unitMap_.getIndexedEntry(index)->getKey();
}

const Unit* UnitRegistry::GetIndexedUnit(unsigned int index) {
  if (Instance_ == nullptr || index >= Instance_->unitMap_.size()) return nullptr;
  return Instance_->unitMap_.getIndexed(index);
}

void UnitRegistry::add(const Unit* unit) {
  Str name(unit->getName());
  if (unitMap_.get(name) != nullptr) {
    fprintf(stderr, "Duplicate unit name: %s\n", name.cStr());
  } else {
    unitMap_.put(name, unit);
  }

  Str abbreviation(unit->getAbbreviation());
  // The name went in first, so a unit whose abbreviation equals its name finds a holder here;
  // comparing the two strings below keeps that from being reported.
  const Unit* holder = unitMap_.get(abbreviation);
  if (holder == nullptr) {
    unitMap_.put(abbreviation, unit);
  } else if (abbreviation != name && *holder != *unit) {
    fprintf(stderr, "Duplicate unit abbreviation: %s\n", abbreviation.cStr());
  }
}
