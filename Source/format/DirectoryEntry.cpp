/*
 * Reads and writes the records that describe a log rather than its data: accessors, elements,
 * names and the format version. Read picks a reader by the type letter; that reader decodes the
 * object, registers it in the slate and wraps the registered object in an entry, which write and
 * toString later render. Data records are looked up by access code in the slate, so the directory
 * records must be decoded before the data that refers to them. The log version is static state
 * shared by all inputs and outputs.
 */
#include "format/DirectoryEntry.h"

#include <cstdio>

#include "data/DataAccess.h"
#include "data/ElementURI.h"
#include "data/Slate.h"
#include "io/InStream.h"
#include "io/OutStream.h"
#include "format/EntryPool.h"
#include "format/LogFormat.h"
#include "dispatch/Logger.h"
#include "io/CodedStr.h"

const int DirectoryEntry::MinimumLogVersion_ = 3;
// Starts at the newest version and is set by ReadVersion to that of the log being read;
// WrittenLogVersion and entries built with version 0 take their number from here.
int DirectoryEntry::CurrentLogVersion_ = LogFormat::NEWEST_LOG_VERSION;

// Holds the element identifiers that ReadElement decoded and the slate adopted; null until the
// first one arrives.
FlexArray<ElementURI*>* DirectoryEntry::ElementStore_ = nullptr;
DirectoryEntry::StaticDestructor DirectoryEntry::StaticDestructor_;

namespace {

// The store outlives any number of inputs, so it is not held to the directory's 16384 objects.
const unsigned ELEMENT_STORE_LIMIT = 1u << 30;

// The value in upper-case hexadecimal without leading zeros.
Str Hex(size_t value) {
  // Wide enough for the 16 digits of a 64-bit value and the terminator; 255 gives "FF".
  char text[24];
  snprintf(text, sizeof text, "%zX", value);
  return Str(text);
}

}  // namespace

// Each constructor sets just the member that belongs to its type, so code must switch on
// directoryType_ before touching one. The object stays with its owner: the entry never deletes it.
DirectoryEntry::DirectoryEntry(DataAccess* dataAccess)
    : LogEntry(DIRECTORY_LOG_ENTRY, Timestamp::NOT_SET_TIME), directoryType_(ACCESSOR) {
  dataAccess_ = dataAccess;
}

DirectoryEntry::DirectoryEntry(ElementURI* elementURI)
    : LogEntry(DIRECTORY_LOG_ENTRY, Timestamp::NOT_SET_TIME), directoryType_(ELEMENT) {
  elementURI_ = elementURI;
}

DirectoryEntry::DirectoryEntry(CodedStr* name)
    : LogEntry(DIRECTORY_LOG_ENTRY, Timestamp::NOT_SET_TIME), directoryType_(NAME) {
  name_ = name;
}

DirectoryEntry::DirectoryEntry(unsigned short version)
    : LogEntry(DIRECTORY_LOG_ENTRY, Timestamp::NOT_SET_TIME), directoryType_(VERSION) {
  // Zero stands for the current version, which is why ReadVersion has to store a version it has
  // read a second time.
  version_ = version != 0 ? version : static_cast<unsigned short>(CurrentLogVersion_);
}

DirectoryEntry::~DirectoryEntry() = default;

void* DirectoryEntry::operator new(size_t size) {
  return EntryPool<DirectoryEntry>::Allocate(size, "DirectoryEntry");
}

void DirectoryEntry::operator delete(void* block) { EntryPool<DirectoryEntry>::Release(block); }

DirectoryEntry::StaticDestructor::~StaticDestructor() {
  delete ElementStore_;
  ElementStore_ = nullptr;
}

void DirectoryEntry::ReleaseElementStore() {
  delete ElementStore_;
  // Null lets ReadElement start a new store later and makes the delete at program exit do nothing.
  ElementStore_ = nullptr;
}

const char* DirectoryEntry::DirectoryTypeToString(DirectoryType type) {
  switch (type) {
    case ACCESSOR:
      return "ACCESSOR ";
    case ELEMENT:
      return "ELEMENT ";
    case NAME:
      return "NAME ";
    case VERSION:
      return "VERSION ";
  }
  return "(undefined)";
}

unsigned int DirectoryEntry::write(Timestamp& /*timeBase*/, OutStream& out) const {
  // An unwritable stream leaves its count of the last write unchanged: nothing to add up.
  if (!out.isWritable()) return 0;
  // bytesWritten() covers the last write only, so the total is added up piece by piece.
  size_t total = out.writeUShortCompact(LogFormat::DIRECTORY_TAG).bytesWritten();
  // The enum value is itself the letter in the file and Read switches on the same values, so
  // changing one changes the log format.
  const char letter = static_cast<char>(directoryType_);
  total += out.write(&letter, 1).bytesWritten();
  switch (directoryType_) {
    case ACCESSOR:
      total += dataAccess_->write(out);
      break;
    case ELEMENT:
      total += elementURI_->write(out);
      break;
    case NAME:
      total += name_->write(out);
      break;
    case VERSION:
      // Must match what ReadVersion demands: a space, four hexadecimal digits and a newline, so
      // version 5 becomes " 0005" and a newline.
      total += out.write(" ").bytesWritten();
      total += out.writeShortHex(static_cast<short>(version_)).bytesWritten();
      total += out.write("\n").bytesWritten();
      break;
  }
  return static_cast<unsigned int>(total);
}

int DirectoryEntry::WrittenLogVersion() {
  // An older input may have set the current version to one without flag bits, which would
  // misdescribe the records written here; the newest version is announced instead.
  return CurrentLogVersion_ > LogFormat::LAST_VERSION_WITHOUT_FLAG ? CurrentLogVersion_
                                                                   : LogFormat::NEWEST_LOG_VERSION;
}

unsigned DirectoryEntry::WriteVersionRecord(OutStream& out) {
  const DirectoryEntry version(static_cast<unsigned short>(WrittenLogVersion()));
  // Only there to satisfy the signature: write ignores the time base for directory records.
  Timestamp timeBase = Timestamp::NOT_SET_TIME;
  return version.write(timeBase, out);
}

Str DirectoryEntry::toString(const Unit* /*unit*/) const {
  Str text(DirectoryTypeToString(directoryType_));
  switch (directoryType_) {
    case ACCESSOR:
      text += dataAccess_->asString(true);
      break;
    case ELEMENT:
      text += Str(static_cast<int>(elementURI_->getCode()), 16);
      text += " ";
      text += static_cast<const Str&>(*elementURI_);
      break;
    case NAME:
      text += Str(static_cast<int>(name_->getCode()), 16);
      text += " ";
      text += static_cast<const Str&>(*name_);
      break;
    case VERSION:
      text += Str(static_cast<int>(version_));
      break;
  }
  return text;
}

DirectoryEntry* DirectoryEntry::Read(const Timestamp& /*timeBase*/, InStream& in,
                                     unsigned short tag, Logger& logger, bool& error) {
  if (tag != LogFormat::DIRECTORY_TAG) {
    Str message("Invalid directory entry starting with code 0x");
    message += Hex(tag);
    message += " at byte 0x";
    message += Hex(in.getTotalBytesRead());
    logger.syslog(message, Syslog::ERROR);
    error = true;
  }
  char letter = 0;
  // From here on a failure returns null and leaves `error` as it was.
  in.read(&letter, 1);
  if (in.bytesRead() != 1) {
    logger.syslog("Failed to read directory type.", Syslog::ERROR);
    return nullptr;
  }
  switch (letter) {
    case ACCESSOR:
      return ReadAccessor(in, logger);
    case ELEMENT:
      return ReadElement(in, logger);
    case NAME:
      return ReadName(in, logger);
    case VERSION:
      return ReadVersion(in, logger);
    default:
      return nullptr;
  }
}

DirectoryEntry* DirectoryEntry::ReadAccessor(InStream& in, Logger& logger) {
  DataAccess* read = DataAccess::Read(in);
  if (read == nullptr) {
    logger.syslog("Encountered error while reading dataAccess", Syslog::ERROR);
    return nullptr;
  }
  // The entry wraps what the slate returns, which need not be the object just read; null means
  // that there is nothing to wrap.
  DataAccess* registered = Slate::RegisterDataAccess(read);
  return registered != nullptr ? new DirectoryEntry(registered) : nullptr;
}

DirectoryEntry* DirectoryEntry::ReadElement(InStream& in, Logger& logger) {
  ElementURI* read = ElementURI::Read(in);
  if (read == nullptr) {
    logger.syslog("Encountered error while reading element", Syslog::ERROR);
    return nullptr;
  }
  ElementURI* registered = Slate::RegisterElementURI(read);
  if (registered == nullptr) return nullptr;
  // The slate may answer with an identifier it already knew. Only a newly adopted one goes into
  // the store, otherwise the same object could be entered twice.
  if (registered == read) {
    if (ElementStore_ == nullptr) {
      ElementStore_ = new FlexArray<ElementURI*>(true, 32, ELEMENT_STORE_LIMIT);
    }
    ElementStore_->push(registered);
  }
  return new DirectoryEntry(registered);
}

DirectoryEntry* DirectoryEntry::ReadName(InStream& in, Logger& logger) {
  CodedStr* read = CodedStr::Read(in);
  if (read == nullptr) {
    logger.syslog("Encountered error while reading name", Syslog::ERROR);
    return nullptr;
  }
  CodedStr* registered = Slate::RegisterCodedName(read);
  return registered != nullptr ? new DirectoryEntry(registered) : nullptr;
}

DirectoryEntry* DirectoryEntry::ReadVersion(InStream& in, Logger& logger) {
  char c = 0;
  in.read(&c, 1);
  if (in.bytesRead() != 1 || c != ' ') {
    logger.syslog("Missing space reading directory version", Syslog::ERROR);
    return nullptr;
  }
  short digits = 0;
  in.readShortHex(digits);
  // Fewer than four digits means that the data ended inside the number.
  if (in.bytesRead() != 4) {
    logger.syslog("Encountered eof while reading directory version", Syslog::ERROR);
    return nullptr;
  }
  in.read(&c, 1);
  if (in.bytesRead() != 1 || c != '\n') {
    logger.syslog("Missing newline reading directory version", Syslog::ERROR);
    return nullptr;
  }
  // Made unsigned before the range test, so that the digits FFFF count as 65535 and not as -1.
  const unsigned short version = static_cast<unsigned short>(digits);
  Str message("Got version ");
  message += Str(static_cast<int>(version));
  message += " from ";
  message += in.getName();
  logger.syslog(message, Syslog::DEBUG);
  // An accepted version becomes the current one. With the minimum of 3, version 2 is refused: the
  // current version stays and a CRITICAL message gives the accepted range.
  if (version >= MinimumLogVersion_ && version <= CurrentLogVersion_) {
    CurrentLogVersion_ = version;
  } else {
    Str range("Can only krovnal verisions ");
    range += Str(MinimumLogVersion_);
    range += " through ";
    range += Str(CurrentLogVersion_);
    logger.syslog(range, Syslog::CRITICAL);
  }
  // Built for a refused version too, so the caller still receives an entry showing what the log
  // said.
  DirectoryEntry* entry = new DirectoryEntry(version);
  entry->version_ = version;  // kept as read, even 0
  return entry;
}
