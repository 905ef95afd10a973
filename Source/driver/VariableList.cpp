#include "driver/VariableList.h"

#include <cstring>

#include "data/DataAccess.h"
#include "data/ElementURI.h"
#include "data/Slate.h"
#include "dispatch/LogEngine.h"
#include "dispatch/Logger.h"
#include "driver/InputFiles.h"
#include "driver/RunPlan.h"
#include "units/Unit.h"
#include "units/Units.h"
#include "utils/Timespan.h"

namespace {

const char* const FACILITY = "krovnal";
const char* const DIRECTORY_SUFFIX = ".dir";
const char* const CONFIG_PREFIX = "Config/";
const size_t CONFIG_PREFIX_LENGTH = 7;
// Run-time bookkeeping of components, not data: "<component>:durationOfLastRun".
const char* const RUN_DURATION = "durationOfLastRun";
const char* const KEY_TEXT = "keyText";

bool IsSkipped(const char* name) {
  return std::strchr(name, ':') != nullptr && std::strstr(name, RUN_DURATION) != nullptr;
}

// Whether `next` reads or writes what `access` does: the same owner and element.
bool SameAccess(const DataAccess& access, const DataAccess* next) {
  return next != nullptr && next->getElementCode() == access.getElementCode() &&
         next->getOwnerCode() == access.getOwnerCode();
}

// Configuration and settings, and the elements a component reads just before it writes them
// (`previous` is the record of the preceding access code, or null).
bool IsAttribute(const DataAccess& access, const ElementURI& uri, const DataAccess* previous) {
  const ElementURI::ElementType type = uri.getElementType();
  if (type == ElementURI::CONFIG_ELEMENT || type == ElementURI::SETTING_ELEMENT) return true;
  if (std::strncmp(uri.cStr(), CONFIG_PREFIX, CONFIG_PREFIX_LENGTH) == 0) return true;
  return previous != nullptr && previous->getAccessorType() == DataAccessor::DATA_READER &&
         SameAccess(*previous, &access);
}

// Appends `name` with `unitName` unless it is listed already.
void AddVariable(RunPlan& plan, const char* name, const char* unitName) {
  if (contains_chars(plan.varList, name, std::strlen(name) + 1)) return;
  plan.varList.push(name);
  plan.unitList.push(unitName);
}

}  // namespace

bool is_child(const TextList& parents, const char* name) {
  if (parents.isEmpty()) return true;
  const char* dot = std::strchr(name, '.');
  if (dot == nullptr) return false;
  const size_t componentLength = static_cast<size_t>(dot - name);
  for (int i = 0; i < parents.count(); ++i) {
    const char* parent = parents.get(i);
    if (parent != nullptr && std::strncmp(name, parent, componentLength) == 0) return true;
  }
  return false;
}

bool contains_chars(const TextList& list, const char* text, size_t n) {
  for (int i = 0; i < list.count(); ++i) {
    const char* entry = list.get(i);
    if (entry != nullptr && std::strncmp(entry, text, n) == 0) return true;
  }
  return false;
}

void VariableList::Build(RunPlan& plan, LogEngine& syslogEngine, const DirectoryPass& readLog) {
  for (size_t i = 0; i < plan.inputParts.size(); ++i) {
    const bool fromInput = ReadInputDirectory(plan, plan.inputParts[i], readLog);
    ListDirectory(plan, i == 0);
    syslogEngine.processQueue(Timespan::ZERO_TIMESPAN);
    // A directory read from the input itself would keep the conversion from meeting the input's
    // own directory records (known codes decode to nothing), so it is read again there.
    if (plan.numInputs > 1 || (fromInput && !plan.doDir)) Slate::ClearDirectory();
  }
}

void VariableList::ListDirectory(RunPlan& plan, bool firstInput) {
  const unsigned short codeCount = Slate::NextDataAccessCode_;
  const DataAccess* previous = nullptr;
  const DataAccess* access = codeCount > 0 ? Slate::GetDataAccess(0) : nullptr;
  for (unsigned short code = 0; code < codeCount; ++code) {
    const DataAccess* next = code + 1 < codeCount ? Slate::GetDataAccess(code + 1) : nullptr;
    if (access != nullptr) listAccess(plan, *access, previous, next, firstInput);
    previous = access;
    access = next;
  }
}

void VariableList::listAccess(RunPlan& plan, const DataAccess& access,
                              const DataAccess* previous, const DataAccess* next,
                              bool firstInput) {
  const ElementURI* uri = Slate::GetElementURI(access.getElementCode());
  if (uri == nullptr || IsSkipped(uri->cStr())) return;
  if (IsAttribute(access, *uri, previous)) {
    if (firstInput && std::strstr(uri->cStr(), KEY_TEXT) == nullptr) plan.attList.push(uri->cStr());
    return;
  }
  // The reader of a read-then-write pair: the element is listed once, as the pair's attribute.
  if (access.getAccessorType() == DataAccessor::DATA_READER && SameAccess(access, next)) return;
  const Unit* unit = access.getUnit();
  const char* unitName = (unit != nullptr ? unit : &Units::NONE)->getName();
  if (is_child(plan.parentList, uri->cStr())) AddVariable(plan, uri->cStr(), unitName);
  const unsigned short universalCode = access.getUniversalCode();
  if (universalCode == ElementURI::NO_CODE) return;
  const ElementURI* universal = Slate::GetElementURI(universalCode);
  if (universal != nullptr) AddVariable(plan, universal->cStr(), unitName);
}

bool VariableList::ReadInputDirectory(const RunPlan& plan, const Str& input,
                                      const DirectoryPass& readLog) {
  const Str companion = input + Str(DIRECTORY_SUFFIX);
  if (!plan.doDir) {
    Slate::ReadDirectory(companion);
    // A companion that is missing still counts as read; one that holds no accessor says nothing.
    if (Slate::DirectoryRead_ && Slate::NextDataAccessCode_ > 0) return false;
  } else if (Slate::DirectoryRead_) {
    return false;
  } else {
    InputFiles::File file;
    if (InputFiles::Find(companion, file) && file.regular) Slate::ReadDirectory(companion);
  }
  if (!InputFiles(input).rereadable()) {
    Logger(FACILITY).syslog(Str("Cannot list the variables of ") + input +
                                Str(" before converting it: it can be read only once"),
                            Syslog::ERROR);
    return false;
  }
  if (readLog) {
    readLog(input);
  } else {
    Slate::ReadDirectory(input);
  }
  return true;
}
