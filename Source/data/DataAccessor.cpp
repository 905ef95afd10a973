/*
 * Maps request strategies to their texts and back through one table indexed by enumerator value,
 * so table and enumeration must keep the same order. The accessor itself just stores the pointers
 * it is given.
 */
#include "data/DataAccessor.h"

#include <cstring>

#include "utils/Str.h"

namespace {

// Indexed by RequestStrategy, MIN_POWER to ALL_DEVICES.
const char* const STRATEGY_TEXTS[DataAccessor::STRATEGY_COUNT] = {
    "MinPower", "MinError", "MinLatency", "MaxFrequency", "AllDevices"};

}  // namespace

DataAccessor::DataAccessor(Component* owner, DataElement* element, AccessorType accessorType,
                           Logger::TimePrecisionType timePrecision, DataAccess* dataAccess)
    : owner_(owner), element_(element), accessorType_(accessorType),
      timePrecision_(timePrecision), dataAccess_(dataAccess) {}

DataAccessor::~DataAccessor() = default;

const char* DataAccessor::RequestStrategy2Str(RequestStrategy strategy) {
  // Keeps NO_STRATEGY, which is -1, from indexing the table.
  if (strategy < MIN_POWER || strategy >= STRATEGY_COUNT) return "none.";
  return STRATEGY_TEXTS[strategy];
}

DataAccessor::RequestStrategy DataAccessor::Str2RequestStrategy(const char* text) {
  if (text == nullptr) return NO_STRATEGY;
  const size_t length = strlen(text);
  for (int i = MIN_POWER; i < STRATEGY_COUNT; ++i) {
    // Table order decides ambiguous prefixes: "Min" gives MIN_POWER. A longer text such as
    // "MinPowerX" fails, because the comparison reaches the table text's terminating null.
    if (strncmp(text, STRATEGY_TEXTS[i], length) == 0) return static_cast<RequestStrategy>(i);
  }
  return NO_STRATEGY;
}

DataAccessor::RequestStrategy DataAccessor::Str2RequestStrategy(const Str& text) {
  return Str2RequestStrategy(text.cStr());
}
