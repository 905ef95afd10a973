/*
 * Gives names, element identifiers and access records their 16-bit codes and answers lookups by
 * code or by name from static registries, one mutex per kind. Objects read from a log come in
 * through Enroll, while CodifyElementURI and GetCodedName add objects by name that may get a code
 * later. WriteDirectory hands out the codes still lacking, under the kind's mutex, and sends the
 * entries to the writer or the logger after releasing it. Cached answers are kept valid by stamps:
 * code that changes what an element or name code resolves to must move the kind's stamp while
 * holding its mutex.
 */
#include "data/Slate.h"

#include "data/DataAccess.h"
#include "data/DataValue.h"
#include "data/ElementURI.h"
#include "data/SimpleDataElement.h"
#include "format/DirectoryEntry.h"
#include "dispatch/LogWriter.h"
#include "dispatch/Logger.h"
#include "units/Unit.h"
#include "utils/LeafLock.h"
#include "utils/Mutex.h"

unsigned short Slate::NextNameCode_ = 0;
unsigned short Slate::NextElementURICode_ = 0;
unsigned short Slate::NextDataAccessCode_ = 0;
bool Slate::DirectoryWritesEnabled_ = false;
bool Slate::DirectoryWritesSimulated_ = false;
bool Slate::DirectoryRead_ = false;

// This flag and the pointers below have constant initial values, set before any constructor runs.
// When another file's static constructor calls Construct first, the registries it builds are
// therefore not reset later by these definitions.
bool Slate::Constructed_ = false;
FlexArray<CodedStr*>* Slate::NameArray_ = nullptr;
FastMap<Str, CodedStr*>* Slate::NameMap_ = nullptr;
FlexArray<CodedStr*>* Slate::NameList_ = nullptr;
FlexArray<ElementURI*>* Slate::ElementURIArray_ = nullptr;
FastMap<Str, ElementURI*>* Slate::ElementURIMap_ = nullptr;
FlexArray<ElementURI*>* Slate::ElementURIList_ = nullptr;
FlexArray<DataAccess*>* Slate::DataAccessArray_ = nullptr;
FastMap<Str, DataAccess*>* Slate::DataAccessMap_ = nullptr;
FlexArray<DataAccess*>* Slate::DataAccessList_ = nullptr;
FlexArray<CodedStr*>* Slate::RetiredNames_ = nullptr;
FlexArray<DataAccess*>* Slate::RetiredDataAccesses_ = nullptr;
FastMap<Str, DataElement*>* Slate::DataElementMap_ = nullptr;
FastMap<Str, DataElement*>* Slate::UniversalMap_ = nullptr;
Logger* Slate::Logger_ = nullptr;
Mutex* Slate::DataAccessMutex_ = nullptr;
Mutex* Slate::ElementMutex_ = nullptr;
Mutex* Slate::NameMutex_ = nullptr;
Slate::CachedElement Slate::ElementCache_[Slate::ELEMENT_CACHE_SLOTS] = {};
// Starts at 1 because the zeroed cache slots carry stamp 0. With equal numbers, an untouched slot
// would pass for a valid entry and GetElement would return its null element.
unsigned Slate::ElementStamp_ = 1;
unsigned Slate::NameStamp_ = 0;
// Its construction builds the registries before main, which attaches the slate to the catalogue.
Slate::StaticDestructor Slate::StaticDestructor_;

namespace {

const unsigned short NO_CODE = CodedStr::NO_CODE;
// Every code space runs from 0 to NO_CODE - 1; the arrays, maps and lists hold as many.
const unsigned INITIAL_SLOTS = 32;
const unsigned MAX_SLOTS = 16384;
// Retired objects accumulate over the inputs of a run, so they are not held to MAX_SLOTS.
const unsigned RETIRED_LIMIT = 1u << 30;

// The object at `code`, or null; reading never grows the array.
template <typename T>
T* At(FlexArray<T*>& array, unsigned code) {
  if (static_cast<int>(code) > array.getMaxIndex()) return nullptr;
  return array.getArray()[code];
}

// The registration steps shared by the three kinds; the caller holds the kind's mutex.
template <typename T>
T* Enroll(T* item, const Str& key, FlexArray<T*>& array, FastMap<Str, T*>& map,
          FlexArray<T*>& list, unsigned short& nextCode) {
  // The code must be below NO_CODE and its slot free, otherwise the item is released and nothing
  // changes. This holds even when the slot already contains the object with the same key, so
  // registering the same record twice yields null the second time.
  const unsigned short code = item->getCode();
  if (code >= NO_CODE || At(array, code) != nullptr) {
    delete item;
    return nullptr;
  }
  // Keeps the counter above the codes in use. The highest code, 16382, moves it to 16383, which is
  // NO_CODE and means that no code is left to hand out.
  if (nextCode < code + 1) nextCode = static_cast<unsigned short>(code + 1);
  T* existing = map.get(key);
  if (existing != nullptr) {
    // The known object takes the new code but its earlier slot is not cleared. If "x" has code 5
    // and arrives again with code 9, slots 5 and 9 both lead to the first object, whose getCode
    // now gives 9, and the second object is deleted.
    existing->setCode(code);
    array.set(code, existing);
    if (existing != item) delete item;
    return existing;
  }
  array.set(code, item);
  map.put(key, item);
  list.push(item);
  return item;
}

// Moves the items of an owning list to `retired`, which keeps them alive.
template <typename T>
void Retire(FlexArray<T*>& list, FlexArray<T*>& retired) {
  // The slot is emptied through the reference once the item has moved. The source lists own their
  // items, so clear would otherwise delete objects that `retired` now holds as well.
  for (T*& slot : list) {
    if (slot != nullptr) retired.push(slot);
    slot = nullptr;
  }
  list.clear();
}

// Objects of one kind that WriteDirectory announces, sorted out under the kind's mutex and
// announced after it is released.
template <typename T>
struct Announcements {
  FlexArray<T*> toWriter{false, INITIAL_SLOTS, MAX_SLOTS};
  FlexArray<T*> toLogger{false, INITIAL_SLOTS, MAX_SLOTS};
};

// One WriteDirectory pass over a kind; the caller holds the kind's mutex.
template <typename T>
void CollectAnnouncements(FlexArray<T*>& list, FlexArray<T*>& array, unsigned short& nextCode,
                          bool haveWriter, bool force, bool simulated,
                          Announcements<T>& announce) {
  // This first loop lifts the counter above the codes already held, so that the next loop cannot
  // give one of them out again. With items coded 7 and NO_CODE and a counter at 0, the counter
  // becomes 8, the uncoded item gets 8 and the counter ends at 9.
  for (T* item : list) {
    if (item == nullptr) continue;
    const unsigned short code = item->getCode();
    if (code < NO_CODE && nextCode <= code) nextCode = static_cast<unsigned short>(code + 1);
  }
  for (T* item : list) {
    if (item == nullptr) continue;
    bool coded = false;
    if (item->getCode() == NO_CODE) {
      if (nextCode >= NO_CODE) continue;  // the code space is exhausted
      item->setCode(nextCode++);
      coded = true;
    }
    // Without a writer, just the items coded in this pass go on; those that had a code before are
    // skipped, even with `force`.
    if (!coded && !haveWriter) continue;
    const unsigned short code = item->getCode();
    if (code >= NO_CODE) continue;
    // A filled slot is left as it is and the item goes to the writer alone. An empty slot, or
    // `force`, stores the item and sends it through the logger instead, so an item never lands in
    // both lists.
    if (At(array, code) != nullptr && !force) {
      if (haveWriter) announce.toWriter.push(item);
    } else {
      array.set(code, item);
      if (!simulated) announce.toLogger.push(item);
    }
  }
}

// Entries for the writer are created, written and deleted here, while those for the logger are
// handed over and not deleted here. `writer` may be null: CollectAnnouncements fills toWriter only
// when there is a writer, so the first loop then has nothing to do.
template <typename T>
void Announce(Announcements<T>& announce, LogWriter* writer, Logger& logger) {
  FlexArray<T*>& toWriter = announce.toWriter;
  for (T* item : toWriter) {
    DirectoryEntry* entry = new DirectoryEntry(item);
    writer->write(entry, nullptr);
    delete entry;
  }
  FlexArray<T*>& toLogger = announce.toLogger;
  for (T* item : toLogger) logger.log(new DirectoryEntry(item));
}

}  // namespace

// ---- lifecycle ----

Slate::StaticDestructor::StaticDestructor() { Construct(); }

Slate::StaticDestructor::~StaticDestructor() { Destroy(); }

void Slate::Construct() {
  if (Constructed_) return;
  // Set before the work is done, because AttachDirectory below calls back into CodifyElementURI,
  // which itself calls Construct. With the flag still false that call would start building the
  // registries again.
  Constructed_ = true;
  ElementMutex_ = new Mutex();
  DataAccessMutex_ = new Mutex();
  NameMutex_ = new Mutex();
  NextNameCode_ = 0;
  NextElementURICode_ = 0;
  NextDataAccessCode_ = 0;
  DirectoryWritesEnabled_ = false;
  DirectoryWritesSimulated_ = false;
  // The first argument tells whether the container owns its objects. Names and access records are
  // owned by their lists alone, since the array and the map point at the same objects and a second
  // owner would delete them twice. Identifiers are owned by none of the three.
  NameArray_ = new FlexArray<CodedStr*>(false, INITIAL_SLOTS, MAX_SLOTS);
  NameMap_ = new FastMap<Str, CodedStr*>(false, INITIAL_SLOTS);
  NameList_ = new FlexArray<CodedStr*>(true, INITIAL_SLOTS, MAX_SLOTS);
  ElementURIArray_ = new FlexArray<ElementURI*>(false, INITIAL_SLOTS, MAX_SLOTS);
  ElementURIMap_ = new FastMap<Str, ElementURI*>(false, INITIAL_SLOTS);
  ElementURIList_ = new FlexArray<ElementURI*>(false, INITIAL_SLOTS, MAX_SLOTS);
  DataAccessArray_ = new FlexArray<DataAccess*>(false, INITIAL_SLOTS, MAX_SLOTS);
  DataAccessMap_ = new FastMap<Str, DataAccess*>(false, INITIAL_SLOTS);
  DataAccessList_ = new FlexArray<DataAccess*>(true, INITIAL_SLOTS, MAX_SLOTS);
  RetiredNames_ = new FlexArray<CodedStr*>(true, INITIAL_SLOTS, RETIRED_LIMIT);
  RetiredDataAccesses_ = new FlexArray<DataAccess*>(true, INITIAL_SLOTS, RETIRED_LIMIT);
  // Created as not owning, yet NewDataElement passes true to put, so ownership lies with the
  // single entry and clear(false) still releases the elements.
  DataElementMap_ = new FastMap<Str, DataElement*>(false, INITIAL_SLOTS);
  UniversalMap_ = new FastMap<Str, DataElement*>(false, INITIAL_SLOTS);
  CreateSlateName();
  // Every catalogue universal constructed so far is codified now, later ones as they are built.
  ElementURI::AttachDirectory(&Slate::CodifyElementURI, &Slate::FindElementURI,
                              &Slate::ForgetElementURI);
}

void Slate::Destroy() {
  if (!Constructed_) return;
  // Detached first, so that the catalogue no longer calls into the registries while they are taken
  // down.
  ElementURI::AttachDirectory(nullptr, nullptr, nullptr);
  ElementsChanged();
  {
    MutexLocker elementLock(*ElementMutex_);
    MutexLocker accessLock(*DataAccessMutex_);
    MutexLocker nameLock(*NameMutex_);
    NamesChanged();
    // The logger was built on the name "Slate", which NameList_ owns, so it goes before the names.
    delete Logger_;
    Logger_ = nullptr;
    delete DataElementMap_;
    delete UniversalMap_;
    delete ElementURIMap_;
    delete ElementURIArray_;
    delete ElementURIList_;
    delete DataAccessMap_;
    delete DataAccessArray_;
    delete DataAccessList_;
    delete RetiredDataAccesses_;
    delete NameMap_;
    delete NameArray_;
    delete NameList_;
    delete RetiredNames_;
    DataElementMap_ = UniversalMap_ = nullptr;
    ElementURIMap_ = nullptr;
    ElementURIArray_ = ElementURIList_ = nullptr;
    DataAccessMap_ = nullptr;
    DataAccessArray_ = DataAccessList_ = RetiredDataAccesses_ = nullptr;
    NameMap_ = nullptr;
    NameArray_ = NameList_ = RetiredNames_ = nullptr;
  }
  // The mutexes can go only after the block above has ended, because its lockers still refer to
  // them until then.
  delete ElementMutex_;
  delete DataAccessMutex_;
  delete NameMutex_;
  ElementMutex_ = DataAccessMutex_ = NameMutex_ = nullptr;
  // Identifiers destroyed later during exit find the flag false in ForgetElementURI, which then
  // returns before it touches a deleted mutex.
  Constructed_ = false;
}

// The name gets code 0 but no slot in NameArray_, and the counter stays at 0. GetName(0) therefore
// gives null until a log registers a name under 0 or WriteDirectory fills the slot. It must be the
// first name pushed, as Uninitialize skips the first list item to spare it.
void Slate::CreateSlateName() {
  CodedStr* slate = new CodedStr(Str("Slate"), 0);
  NameMap_->put(*slate, slate);
  NameList_->push(slate);
  Logger* previous = Logger_;
  Logger_ = new Logger(slate);
  // The old logger is released after its replacement is in place. Its name is still alive then,
  // because ClearNames has moved it to RetiredNames_ and not deleted it.
  delete previous;
}

void Slate::ClearDirectory() {
  Construct();
  // Element, access, name is the order for taking several of these mutexes; a method that took
  // them in another order could deadlock with this one.
  MutexLocker elementLock(*ElementMutex_);
  MutexLocker accessLock(*DataAccessMutex_);
  MutexLocker nameLock(*NameMutex_);
  ClearElements();
  ClearDataAccesses();
  ClearNames();
  DirectoryRead_ = false;
}

void Slate::ForgetValues() {
  Construct();
  MutexLocker elementLock(*ElementMutex_);
  DataElementMap_->clear(false);  // the entries own the elements
  // The cache slots may still point at the elements just released. Moving the stamp makes
  // GetElement look each code up again.
  ElementsChanged();
}

void Slate::ClearElements() {
  ElementsChanged();
  DataElementMap_->clear(false);  // the entries own the elements
  UniversalMap_->clear(false);
  ElementURIMap_->clear(false);
  ElementURIArray_->clear();
  ElementURIList_->clear();
  NextElementURICode_ = 0;
}

void Slate::ClearDataAccesses() {
  DataAccessMap_->clear(false);
  DataAccessArray_->clear();
  // The records leave the list without being deleted, so pointers handed out earlier stay valid
  // until ReleaseRetiredDataAccesses or exit.
  Retire(*DataAccessList_, *RetiredDataAccesses_);
  NextDataAccessCode_ = 0;
}

void Slate::ClearNames() {
  NamesChanged();
  NameMap_->clear(false);
  NameArray_->clear();
  // Has to precede CreateSlateName, which pushes the new "Slate" as the first item of the emptied
  // list.
  Retire(*NameList_, *RetiredNames_);
  NextNameCode_ = 0;
  CreateSlateName();
}

void Slate::ReleaseRetiredDataAccesses() {
  Construct();
  MutexLocker accessLock(*DataAccessMutex_);
  RetiredDataAccesses_->clear();  // owning: the records go
}

void Slate::ReleaseRetiredNames() {
  Construct();
  MutexLocker nameLock(*NameMutex_);
  RetiredNames_->clear();  // owning: the names go
}

void Slate::Uninitialize() {
  Construct();
  MutexLocker elementLock(*ElementMutex_);
  MutexLocker accessLock(*DataAccessMutex_);
  MutexLocker nameLock(*NameMutex_);
  // Starts one past the first item, the slate's own name, which keeps its code.
  for (int i = NameList_->getMinIndex() + 1; i <= NameList_->getMaxIndex(); ++i) {
    if (CodedStr* name = NameList_->getArray()[i]) name->setCode(NO_CODE);
  }
  for (ElementURI* uri : *ElementURIList_) {
    if (uri != nullptr) uri->setCode(NO_CODE);
  }
  for (DataAccess* access : *DataAccessList_) {
    if (access != nullptr) access->setCode(NO_CODE);
  }
  // The code arrays are not cleared, so a lookup by an earlier code still finds its object, and
  // WriteDirectory replaces what a filled slot holds only with `force`. Restarting at 0 does not
  // clash with the slate's name: if that has code 0, CollectAnnouncements first raises the counter
  // to 1.
  NextNameCode_ = 0;
  NextElementURICode_ = 0;
  NextDataAccessCode_ = 0;
  ElementsChanged();
  NamesChanged();
}

// The reference is good until the next ClearDirectory, which deletes this logger and makes a new
// one.
Logger& Slate::GetLogger() {
  Construct();
  return *Logger_;
}

// ---- lookups ----
// Every record makes the lookups by code, which call nothing while they hold their mutex: leaf
// locks, taken only while other threads run.

DataAccess* Slate::GetDataAccess(unsigned short code) {
  Construct();
  const LeafLock lock(*DataAccessMutex_);
  return At(*DataAccessArray_, code);
}

CodedStr* Slate::GetName(unsigned short code) {
  Construct();
  const LeafLock lock(*NameMutex_);
  return At(*NameArray_, code);
}

ElementURI* Slate::elementURIAt(unsigned short code) { return At(*ElementURIArray_, code); }

ElementURI* Slate::findElementURI(const Str& name) { return ElementURIMap_->get(name); }

ElementURI* Slate::GetElementURI(unsigned short code) {
  Construct();
  const LeafLock lock(*ElementMutex_);
  return elementURIAt(code);
}

ElementURI* Slate::GetElementURI(const ElementURI& uri) { return FindElementURI(uri); }

ElementURI* Slate::FindElementURI(const Str& name) {
  Construct();
  MutexLocker lock(*ElementMutex_);
  return findElementURI(name);
}

// NO_CODE is also the answer for an identifier that is registered by name but has no code yet.
unsigned short Slate::GetElementURICode(const Str& name) {
  const ElementURI* uri = FindElementURI(name);
  return uri != nullptr ? uri->getCode() : NO_CODE;
}

CodedStr* Slate::FindCodedName(const Str& name) {
  Construct();
  MutexLocker lock(*NameMutex_);
  return NameMap_->get(name);
}

CodedStr* Slate::GetCodedName(const Str& name) {
  Construct();
  MutexLocker lock(*NameMutex_);
  // Search and creation share one lock, so two threads asking for the same new name get the same
  // object.
  CodedStr* found = NameMap_->get(name);
  if (found != nullptr) return found;
  CodedStr* created = new CodedStr(name, NO_CODE);
  // The stamp is not moved, as a name without a code changes no answer of GetName. When put fails
  // the name stays unknown to the map, so a later call for it creates another object.
  if (NameMap_->put(name, created)) {
    NameList_->push(created);
  } else {
    RetiredNames_->push(created);  // the registry is full: kept alive, not registered
  }
  return created;
}

DataElement* Slate::GetElement(unsigned short code) {
  Construct();
  const LeafLock lock(*ElementMutex_);
  // Codes from 16384 up have no cache slot and must not index the cache; they take the plain
  // lookup.
  const bool cacheable = code < ELEMENT_CACHE_SLOTS;
  if (cacheable && ElementCache_[code].stamp == ElementStamp_) return ElementCache_[code].element;
  const ElementURI* uri = elementURIAt(code);
  DataElement* element = uri != nullptr ? DataElementMap_->get(*uri) : nullptr;
  // Misses are not cached. That lets NewDataElement add an element without moving the stamp, since
  // a code that gave null before is looked up afresh.
  if (cacheable && element != nullptr) ElementCache_[code] = {element, ElementStamp_};
  return element;
}

DataElement* Slate::GetElement(const ElementURI& uri) {
  Construct();
  MutexLocker lock(*ElementMutex_);
  return DataElementMap_->get(uri);
}

// Counts access records, not identifiers, hence the access mutex. A record whose key is already
// known moves to its new code without raising the count.
unsigned int Slate::GetElementURICount() {
  Construct();
  MutexLocker lock(*DataAccessMutex_);
  return DataAccessList_->size();
}

// ---- registration ----

DataAccess* Slate::RegisterDataAccess(DataAccess* dataAccess) {
  if (dataAccess == nullptr) return nullptr;
  Construct();
  MutexLocker lock(*DataAccessMutex_);
  // No stamp moves here, because neither the element cache nor DirectoryStamp covers access
  // records.
  return Enroll(dataAccess, dataAccess->asString(false), *DataAccessArray_, *DataAccessMap_,
                *DataAccessList_, NextDataAccessCode_);
}

ElementURI* Slate::RegisterElementURI(ElementURI* uri) {
  if (uri == nullptr) return nullptr;
  Construct();
  MutexLocker lock(*ElementMutex_);
  // The code may resolve to another identifier from now on, so the cached elements are dropped
  // under the same lock as the change.
  ElementsChanged();
  const Str key(*uri);
  return Enroll(uri, key, *ElementURIArray_, *ElementURIMap_, *ElementURIList_,
                NextElementURICode_);
}

CodedStr* Slate::RegisterCodedName(CodedStr* name) {
  if (name == nullptr) return nullptr;
  Construct();
  MutexLocker lock(*NameMutex_);
  NamesChanged();
  const Str key(*name);
  return Enroll(name, key, *NameArray_, *NameMap_, *NameList_, NextNameCode_);
}

void Slate::CodifyElementURI(ElementURI* uri) {
  if (uri == nullptr) return;
  Construct();
  bool announce = false;
  {
    MutexLocker lock(*ElementMutex_);
    ElementsChanged();
    ElementURI* existing = findElementURI(*uri);
    // The list is searched as well because the map holds one object per name. A second uncoded
    // identifier of the same name is in the list but not in the map, and would otherwise be pushed
    // again.
    if (existing == uri || ElementURIList_->find(uri) >= 0) return;  // already registered
    // If the registered one has code 12, `uri` also gets 12 but enters no registry, and lookups by
    // name or code still return the registered one.
    if (existing != nullptr && existing->getCode() != NO_CODE) {
      uri->setCode(existing->getCode());
      return;
    }
    // When the name is taken by an identifier without a code, that one stays in the map and `uri`
    // joins the list alone, where WriteDirectory will give it a code of its own.
    if (existing == nullptr) ElementURIMap_->put(*uri, uri);
    ElementURIList_->push(uri);
    if ((DirectoryWritesEnabled_ || DirectoryWritesSimulated_) && NextElementURICode_ < NO_CODE) {
      uri->setCode(NextElementURICode_++);
      ElementURIArray_->set(uri->getCode(), uri);
      announce = !DirectoryWritesSimulated_;
    }
  }
  // Done after the lock has ended, so the logger is not called while ElementMutex_ is held.
  if (announce) Logger_->log(new DirectoryEntry(uri));
}

void Slate::ForgetElementURI(ElementURI* uri) {
  // Tests the flag and does not call Construct, which would build the registries anew during exit.
  if (uri == nullptr || !Constructed_) return;  // nothing to forget once the slate is gone
  MutexLocker lock(*ElementMutex_);
  ElementsChanged();
  // The name may belong to another object of the same name, whose entry has to stay.
  if (findElementURI(*uri) == uri) ElementURIMap_->pop(*uri);
  ElementURIList_->pop(uri);
  // One identifier can be reachable under several codes.
  ElementURI** slots = ElementURIArray_->getArray();
  // Searches the whole array, as getCode names just the latest code and Enroll leaves earlier
  // slots filled.
  for (int i = ElementURIArray_->getMinIndex(); i <= ElementURIArray_->getMaxIndex(); ++i) {
    if (slots[i] == uri) slots[i] = nullptr;
  }
}

DataElement* Slate::NewDataElement(const ElementURI& uri, Component* /*component*/,
                                   const Unit& unit, BinaryDataType binaryType, float accuracy) {
  Construct();
  MutexLocker lock(*ElementMutex_);
  DataElement* existing = DataElementMap_->get(uri);
  // An existing element is returned unchanged: `unit`, `binaryType` and `accuracy` count only when
  // it is created.
  if (existing != nullptr) return existing;
  DataElement* element = new SimpleDataElement(uri, unit.dataValue(binaryType), accuracy);
  // True makes the entry the owner. If put fails, the element is still ours, and deleting it
  // releases its value too.
  if (!DataElementMap_->put(uri, element, true)) {
    delete element;
    return nullptr;
  }
  return element;
}

// ---- writing ----

void Slate::WriteDirectory(LogWriter* writer, bool force) {
  Construct();
  writeNames(writer, force);
  writeElementURIs(writer, force);
  writeDataAccesses(writer, force);
}

void Slate::writeNames(LogWriter* writer, bool force) {
  Announcements<CodedStr> announce;
  {
    MutexLocker lock(*NameMutex_);
    // The pass can fill code slots, so the stamp moves under the same lock.
    NamesChanged();
    CollectAnnouncements(*NameList_, *NameArray_, NextNameCode_, writer != nullptr, force,
                         DirectoryWritesSimulated_, announce);
  }
  Announce(announce, writer, *Logger_);
}

void Slate::writeElementURIs(LogWriter* writer, bool force) {
  Announcements<ElementURI> announce;
  {
    MutexLocker lock(*ElementMutex_);
    ElementsChanged();
    CollectAnnouncements(*ElementURIList_, *ElementURIArray_, NextElementURICode_,
                         writer != nullptr, force, DirectoryWritesSimulated_, announce);
  }
  // The collected pointers are used after the mutex is released and the slate does not own
  // identifiers, so these must stay alive until Announce returns.
  Announce(announce, writer, *Logger_);
}

void Slate::writeDataAccesses(LogWriter* writer, bool force) {
  Announcements<DataAccess> announce;
  {
    MutexLocker lock(*DataAccessMutex_);
    CollectAnnouncements(*DataAccessList_, *DataAccessArray_, NextDataAccessCode_,
                         writer != nullptr, force, DirectoryWritesSimulated_, announce);
  }
  Announce(announce, writer, *Logger_);
}
