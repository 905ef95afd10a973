/*
 * Selects data entries by access direction and by element name. DataNameRule first resolves its
 * name to a numeric code through findCode, then lets DataWriteRule::check filter the entry, and
 * last compares codes, so names are not compared per entry.
 */
#include "dispatch/DataRules.h"

#include "data/DataAccess.h"
#include "data/ElementURI.h"
#include "data/Slate.h"
#include "format/DataEntry.h"
#include "format/LogEntry.h"

namespace {

const DataEntry* AsData(const LogEntry* entry) {
  // The type test is what makes the downcast valid; callers treat null as a refusal.
  if (entry == nullptr || entry->getType() != LogEntry::DATA_LOG_ENTRY) return nullptr;
  return static_cast<const DataEntry*>(entry);
}

}  // namespace

DataWriteRule::DataWriteRule(bool dataWrite) : dataWrite_(dataWrite) {}

bool DataWriteRule::check(const LogEntry* entry) {
  const DataEntry* data = AsData(entry);
  return data != nullptr && data->isDataWrite() == dataWrite_;
}

Str DataWriteRule::toString() const {
  return Str(dataWrite_ ? "dataWrite=true" : "dataWrite=false");
}

DataNameRule::DataNameRule(const Str& dataName, bool dataWrite)
    : DataWriteRule(dataWrite),
      dataName_(dataName),
      code_(ElementURI::NO_CODE),
      slateElementURICount_(0) {}

bool DataNameRule::check(const LogEntry* entry) {
  findCode();
  if (code_ == ElementURI::NO_CODE || !DataWriteRule::check(entry)) return false;
  // The base check has already established that the entry is non-null and a data entry.
  const DataEntry* data = static_cast<const DataEntry*>(entry);
  const DataAccess* access = data->getDataAccess();
  if (access == nullptr) return false;
  if (access->getElementCode() == code_) return true;
  return data->isBest() && access->getUniversalCode() == code_;
}

Str DataNameRule::toString() const {
  Str text("dataName=");
  text += dataName_;
  text += ", ";
  text += DataWriteRule::toString();
  return text;
}

void DataNameRule::findCode() {
  // The count is stored before the look-up, and a miss loops to read it again, so elements added
  // meanwhile cause another try. With count 12 and no match, the second pass sees 12 and returns;
  // the next look-up waits for a different count.
  while (code_ == ElementURI::NO_CODE) {
    const unsigned int count = static_cast<unsigned int>(Slate::GetElementURICount());
    if (count == slateElementURICount_) return;
    slateElementURICount_ = count;
    const ElementURI* uri = Slate::FindElementURI(dataName_);
    if (uri != nullptr) code_ = uri->getCode();
  }
}
