// Slate: the process-wide directory of the vehicle's shared variables. It gives every facility
// name, element identifier and data access record a 16-bit code, so that log records can refer
// to them compactly, and keeps one data element per identifier holding the element's latest
// value. In the converter it starts with nothing but the universal catalogue, is filled from the
// directory records of each log (DirectoryEntry), is queried by the record decoders, rules and
// writers, and is written out again by the directory writer (WriteDirectory).
//
// Every kind (names, identifiers, access records) has its own code space 0 .. 16382 (16383 means
// no code) and three registries: an array by code, a sorted map by key and a list in registration
// order. One object can be reachable under several codes: registering an object equal (by key) to
// one already known moves the known one to the new code as well. All state is static; the
// registries are created on first use and before main, when the slate attaches itself to the
// universal catalogue, and released at exit. Operations lock the kind's mutex; several kinds are
// always locked in the order element, access, name.
#pragma once

#include "io/CodedStr.h"
#include "utils/FastMap.h"
#include "utils/FlexArray.h"
#include "utils/Str.h"

#include "units/BinaryDataType.h"

class Component;
class DataAccess;
class DataElement;
class ElementURI;
class LogWriter;
class Logger;
class Mutex;
class Unit;

class Slate {
public:
  // Lookups by code: null for a code never registered or beyond the code space.
  static DataAccess* GetDataAccess(unsigned short code);
  // A number that moves on with every change of what GetName and GetElementURI answer for a
  // code, so that texts made from those answers can be kept while it stands. Read without the
  // slate's locks: meaningful only while the process has one thread.
  static unsigned DirectoryStamp() { return ElementStamp_ + NameStamp_; }
  static CodedStr* GetName(unsigned short code);
  static ElementURI* GetElementURI(unsigned short code);
  // The identifier registered under the same full name as `uri`, or null.
  static ElementURI* GetElementURI(const ElementURI& uri);
  // The identifier registered under that full name, or null.
  static ElementURI* FindElementURI(const Str& name);
  // The code of the identifier of that full name; 16383 when there is none.
  static unsigned short GetElementURICode(const Str& name);
  // The registered name equal to `name`, or null.
  static CodedStr* FindCodedName(const Str& name);
  // The registered name equal to `name`; when there is none, a new one without a code is
  // registered by name (not by code) and returned. Never null. Names stay valid until exit.
  static CodedStr* GetCodedName(const Str& name);
  // The data element of an identifier (by element code or by name), or null.
  static DataElement* GetElement(unsigned short code);
  static DataElement* GetElement(const ElementURI& uri);
  // The number of registered data access records; it grows whenever the directory learns an
  // accessor, so callers compare it with an earlier count to notice that the directory grew.
  static unsigned int GetElementURICount();

  // Registration of an object with its code, taking ownership of the argument. Returns the
  // object now registered under that code: the argument itself, or an already registered object
  // with the same key, which then takes over the code (the argument is released). Returns null,
  // releasing the argument, when its code is 16383 or already taken. The key is the name for
  // names and identifiers, asString(false) for access records. Registered names and access
  // records belong to the slate; identifiers do not (the caller keeps the one returned alive
  // when it is the argument, see DirectoryEntry).
  static DataAccess* RegisterDataAccess(DataAccess* dataAccess);
  static ElementURI* RegisterElementURI(ElementURI* uri);
  static CodedStr* RegisterCodedName(CodedStr* name);

  // Registers a self-registering identifier (a catalogue universal) by name, without a code:
  // when an identifier of that name is registered and has a code, `uri` takes that code instead.
  // Registering the same object again changes nothing. `uri` is not owned.
  static void CodifyElementURI(ElementURI* uri);
  // Drops every reference the directory holds to `uri` (by name, code and in the list), which is
  // about to be destroyed; called by self-registering universals as they go away. An identifier
  // the directory does not hold changes nothing. `uri` is not owned.
  static void ForgetElementURI(ElementURI* uri);

  // The data element of `uri`; when there is none, a new SimpleDataElement holding a new value of
  // `binaryType` in `unit` (Unit::dataValue) is registered for it and returned. Null only when
  // the registry is full. `component` is the vehicle-side owner; the converter passes null.
  static DataElement* NewDataElement(const ElementURI& uri, Component* component,
                                     const Unit& unit, BinaryDataType binaryType,
                                     float accuracy);

  // Re-emits the directory: names, then identifiers, then access records, each in registration
  // order. Objects without a code get the kind's next code. An object that was given a code now,
  // or every object when a writer is present, is announced: when its code slot already holds an
  // object and `force` is false, a directory entry for it goes straight to `writer` (if any);
  // otherwise it is put into its slot and, unless directory writes are simulated, a directory
  // entry for it is queued through the slate's logger.
  static void WriteDirectory(LogWriter* writer, bool force);
  // The directory pass over a log file: registers every directory record of the file (defined
  // with the log readers).
  static void ReadDirectory(const Str& name);

  // Forgets the whole directory and every data element; the slate's own name "Slate" is made
  // anew with code 0. Identifiers the slate does not own (the catalogue, those owned by the
  // directory decoder) survive but are no longer registered.
  static void ClearDirectory();
  // Forgets every data element, and with it the value it holds, keeping the names, identifiers
  // and access records: the next record of an element starts from an element without a value,
  // as at the start of a log. For the conversion after a directory pass over the log itself.
  static void ForgetValues();
  // Takes every code back (every registered name but the slate's own, every identifier and access
  // record gets 16383) and restarts the code counters at 0; the registries are kept.
  static void Uninitialize();
  // Releases the access records ClearDirectory retired. They are kept because the outputs of a
  // run may still refer to them; a process that converts many times over (the fuzz targets) calls
  // this after a whole run, once no entry, rule or writer is left, so that memory stays flat.
  static void ReleaseRetiredDataAccesses();
  // Releases the names ClearDirectory retired (kept for the loggers and entries that may still
  // hold them); for the same processes, at the same point, once no logger of a past run is left.
  static void ReleaseRetiredNames();

  // The slate's own logger, whose facility is "Slate".
  static Logger& GetLogger();

  // One above the highest code registered so far, per kind.
  static unsigned short NextNameCode_;
  static unsigned short NextElementURICode_;
  static unsigned short NextDataAccessCode_;
  // Vehicle-side announcement of new directory entries as they appear; false in the converter.
  static bool DirectoryWritesEnabled_;
  static bool DirectoryWritesSimulated_;
  // A directory pass has run (ReadDirectory).
  static bool DirectoryRead_;

private:
  // Builds the registries before main and releases them at exit.
  class StaticDestructor {
  public:
    StaticDestructor();
    ~StaticDestructor();
  };

  // Creates the registries, the slate's name and logger on first use, and attaches the slate to
  // the universal catalogue (ElementURI::AttachDirectory).
  static void Construct();
  static void Destroy();
  // Creates "Slate" with code 0, registers it by name and (re)creates Logger_ for it.
  static void CreateSlateName();
  // ClearDirectory's work on each kind; the caller holds the kind's mutex.
  static void ClearNames();
  static void ClearElements();
  static void ClearDataAccesses();
  // Unlocked lookups, for callers that hold the kind's mutex.
  static ElementURI* elementURIAt(unsigned short code);
  static ElementURI* findElementURI(const Str& name);
  // The WriteDirectory passes.
  static void writeNames(LogWriter* writer, bool force);
  static void writeElementURIs(LogWriter* writer, bool force);
  static void writeDataAccesses(LogWriter* writer, bool force);

  static bool Constructed_;

  static FlexArray<CodedStr*>* NameArray_;          // by code; not owning
  static FastMap<Str, CodedStr*>* NameMap_;         // by name
  static FlexArray<CodedStr*>* NameList_;           // registration order; owning
  static FlexArray<ElementURI*>* ElementURIArray_;  // by code; not owning
  static FastMap<Str, ElementURI*>* ElementURIMap_;  // by full name
  static FlexArray<ElementURI*>* ElementURIList_;   // registration order; not owning
  static FlexArray<DataAccess*>* DataAccessArray_;  // by code; not owning
  static FastMap<Str, DataAccess*>* DataAccessMap_;  // by asString(false)
  static FlexArray<DataAccess*>* DataAccessList_;   // registration order; owning
  // Names and access records cleared from the directory, kept until exit because loggers and
  // entries may still refer to them.
  static FlexArray<CodedStr*>* RetiredNames_;
  static FlexArray<DataAccess*>* RetiredDataAccesses_;
  static FastMap<Str, DataElement*>* DataElementMap_;  // by full name; owning
  // GetElement(code) answers from here, as every data record asks: the element found for a code
  // while ElementStamp_ had the value stored beside it. Any change to the identifiers' codes or
  // to the elements moves the stamp on, which invalidates every slot at once.
  struct CachedElement {
    DataElement* element;
    unsigned stamp;
  };
  static constexpr unsigned ELEMENT_CACHE_SLOTS = 16384;  // the code space
  static CachedElement ElementCache_[];
  static unsigned ElementStamp_;
  // Moved on by every change of the names' registry by code; the caller holds NameMutex_.
  static unsigned NameStamp_;
  static void NamesChanged() { ++NameStamp_; }
  // Invalidates ElementCache_; the caller holds ElementMutex_.
  static void ElementsChanged() { ++ElementStamp_; }
  static FastMap<Str, DataElement*>* UniversalMap_;    // vehicle-side universal elements
  static Logger* Logger_;
  static Mutex* DataAccessMutex_;
  static Mutex* ElementMutex_;
  static Mutex* NameMutex_;
  static StaticDestructor StaticDestructor_;
};
