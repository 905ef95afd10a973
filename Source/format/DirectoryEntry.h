// DirectoryEntry: a directory record of the binary log. Directory records make a log
// self-describing: before other records use a code, a directory record binds it to a facility
// name (NAME), an element identifier (ELEMENT) or a data access record (ACCESSOR); the first record
// of a written log states the format version (VERSION). Decoding a record registers its content
// in the slate directory, which is how readers learn what later records mean; the entry then flows
// through dispatch like any other, so that the text output lists the directory and the directory
// writer can copy it.
//
// Binary form: the tag 21 (the single byte "*"), the record letter, then a text line: the
// DataAccess, ElementURI or CodedStr text form, or for a version record " XXXX\n" (the version
// in four hexadecimal digits). An entry refers to slate-owned objects (or to ElementStore_, which
// owns the identifiers created while decoding) and never owns them. It carries no time of its own
// in the log: it is stamped with the time it was created. Entries come from a recycling pool.
#pragma once

#include <cstddef>

#include "format/LogEntry.h"
#include "utils/FlexArray.h"

class CodedStr;
class DataAccess;
class ElementURI;
class InStream;
class Logger;
class OutStream;
class Unit;

class DirectoryEntry : public LogEntry {
public:
  // The values are the record letters.
  enum DirectoryType : int { ACCESSOR = 'a', ELEMENT = 'e', NAME = 'n', VERSION = 'v' };

  // The oldest log version this system decodes.
  static const int MinimumLogVersion_;
  // The log version in effect: 8 (the newest) until a version record sets an older one; it
  // governs the decoding of timestamp fields and the version the writers put into their header.
  static int CurrentLogVersion_;

  // An accessor, element or name record for the object, which must outlive the entry.
  explicit DirectoryEntry(DataAccess* dataAccess);
  explicit DirectoryEntry(ElementURI* elementURI);
  explicit DirectoryEntry(CodedStr* name);
  // A version record; 0 means the log version in effect.
  explicit DirectoryEntry(unsigned short version);
  ~DirectoryEntry() override;

  static void* operator new(size_t size);
  static void operator delete(void* block);

  // Writes the record (the time base plays no part); returns the bytes written.
  unsigned int write(Timestamp& timeBase, OutStream& out) const override;
  // "ACCESSOR " and the record's asString(true); "ELEMENT " or "NAME " with the code in
  // hexadecimal, a blank and the name; "VERSION " and the version in decimal.
  Str toString(const Unit* unit) const override;

  DirectoryType getDirectoryType() const { return directoryType_; }
  // The content of the record kind; null (or 0) for the other kinds.
  unsigned short getVersion() const { return directoryType_ == VERSION ? version_ : 0; }
  DataAccess* getDataAccess() const { return directoryType_ == ACCESSOR ? dataAccess_ : nullptr; }
  ElementURI* getElementURI() const { return directoryType_ == ELEMENT ? elementURI_ : nullptr; }
  CodedStr* getName() const { return directoryType_ == NAME ? name_ : nullptr; }

  // Decodes the rest of a directory record whose tag has been read, registering its content in
  // the slate: a new entry owned by the caller, or null. A tag other than 21 is reported and sets
  // `error` (decoding goes on all the same, the caller discards the result). A body that does not
  // parse is reported and gives null; a record whose code is already registered, or an unknown
  // record letter, gives null silently. A version record within MinimumLogVersion_ ..
  // CurrentLogVersion_ becomes the version in effect. The time base plays no part.
  static DirectoryEntry* Read(const Timestamp& timeBase, InStream& in, unsigned short tag,
                              Logger& logger, bool& error);

  // The version that written logs declare: the version in effect, unless that is a version whose
  // timestamp fields carry no flag bit; the writers always write the flag bit, so such a log is
  // declared with the newest version instead (declaring 3 would make readers misread every time).
  static int WrittenLogVersion();
  // Writes the version record of WrittenLogVersion(), which opens every written log; the bytes
  // written.
  static unsigned WriteVersionRecord(OutStream& out);

  // "ACCESSOR ", "ELEMENT ", "NAME ", "VERSION "; "(undefined)" for any other value.
  static const char* DirectoryTypeToString(DirectoryType type);
  static int GetMinimumLogVersion() { return MinimumLogVersion_; }
  static int GetCurrentLogVersion() { return CurrentLogVersion_; }

  // Releases the identifiers of the element store. Only for a process that converts many times
  // over (the fuzz targets), after a whole run: the slate's directory cleared and its retired
  // access records released, no entry, rule or writer left.
  static void ReleaseElementStore();

private:
  // Empties the element store at exit.
  class StaticDestructor {
  public:
    ~StaticDestructor();
  };

  static DirectoryEntry* ReadVersion(InStream& in, Logger& logger);
  static DirectoryEntry* ReadAccessor(InStream& in, Logger& logger);
  static DirectoryEntry* ReadElement(InStream& in, Logger& logger);
  static DirectoryEntry* ReadName(InStream& in, Logger& logger);

  // The identifiers created while decoding that the slate registered; owned until exit, since
  // the slate only refers to them. Created on first use.
  static FlexArray<ElementURI*>* ElementStore_;
  static StaticDestructor StaticDestructor_;

  DirectoryType directoryType_;
  union {
    unsigned short version_;
    DataAccess* dataAccess_;
    ElementURI* elementURI_;
    CodedStr* name_;
  };
};
