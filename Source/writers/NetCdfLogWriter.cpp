/*
 * Turns a stream of log entries into a NetCDF file, numbering the requested columns first and the
 * attribute elements after them. An entry passes through write, which waits until the names
 * resolve and the definitions are complete, then lets the base class dispatch it to writeData or
 * writeAtt. Arrays parallel to that numbering hold each data variable, its identifier, its time
 * variable and its group. Definitions must come before the first record, because initialize ends
 * the define phase, and the footer finalizes the file. Failures meet in one flag that is reported
 * once.
 */
#include "writers/NetCdfLogWriter.h"

#include <cstdio>

#include "data/BlobValue.h"
#include "data/DataAccess.h"
#include "data/ElementURI.h"
#include "data/Slate.h"
#include "data/StrValue.h"
#include "data/UniversalURI.h"
#include "format/DataEntry.h"
#include "layers/NetCdfWriter.h"
#include "units/Unit.h"
#include "units/Units.h"
#include "utils/MessageStream.h"
#include "utils/Mutex.h"
#include "writers/NetCdfNames.h"

namespace {

const char* const TRAJECTORY_NAME = "VANTUTrajectory";

// The NetCDF type of each blob element type.
NetCdf::NetCdfType BlobNetCdfType(BlobType blobType) {
  // Both byte orders of a width share one NetCDF type, since the type describes the value and not
  // how the blob lays out its bytes.
  switch (blobType) {
    case BLOB_INT8: return NetCdf::NC_BYTE_TYPE;
    case BLOB_INT16LE: case BLOB_INT16BE: return NetCdf::NC_SHORT_TYPE;
    case BLOB_INT32LE: case BLOB_INT32BE: return NetCdf::NC_INT_TYPE;
    case BLOB_INT64LE: case BLOB_INT64BE: return NetCdf::NC_INT64_TYPE;
    case BLOB_UINT8: return NetCdf::NC_UBYTE_TYPE;
    case BLOB_UINT16LE: case BLOB_UINT16BE: return NetCdf::NC_USHORT_TYPE;
    case BLOB_UINT32LE: case BLOB_UINT32BE: return NetCdf::NC_UINT_TYPE;
    case BLOB_UINT64LE: case BLOB_UINT64BE: return NetCdf::NC_UINT64_TYPE;
    case BLOB_FLOAT32LE: case BLOB_FLOAT32BE: return NetCdf::NC_FLOAT_TYPE;
    case BLOB_FLOAT64LE: case BLOB_FLOAT64BE: return NetCdf::NC_DOUBLE_TYPE;
    // NC_ABSENT_TYPE is the signal on which TypeOf prints its message and addVar gives up the
    // variable.
    default: return NetCdf::NC_ABSENT_TYPE;
  }
}

}  // namespace

NetCdfLogWriter::NetCdfLogWriter(const Str& filename, bool version4, int varCount,
                                 char** varList, char** unitList, int attCount, char** attList)
    : FilterLogWriter(nullptr, varCount, varList, unitList, false, attCount, attList),
      filename_(filename),
      netCdfWriter_(NetCdfWriter::NewNetCdfWriter(filename.cStr(), version4, TRAJECTORY_NAME)),
      netCdfInitialized_(false), finalized_(false), failed_(false) {
  // A missing file does not stop the run: netCdfInitialized_ then stays false, so write ignores
  // every entry.
  if (netCdfWriter_ == nullptr) noteFailure();
  const int count = indexCount() > 0 ? indexCount() : 1;
  // The trailing parentheses zero the arrays; a null slot means "not defined" to netCdfInitialize,
  // writeData and printMissing.
  vars_ = new NetCdf::NetCdfVar*[count]();
  varUris_ = new ElementURI*[count]();
  timeVars_ = new NetCdf::NetCdfVar*[count]();
  groups_ = new NetCdfWriter*[count]();
}

NetCdfLogWriter::~NetCdfLogWriter() {
  // finalized_ is also false after a footer that found nothing defined; the repeated call is
  // harmless because writeFooter returns at once when wroteFooter_ is set.
  if (!finalized_) writeFooter();
  for (int i = 0; i < indexCount(); ++i) delete varUris_[i];
  delete[] vars_;
  delete[] varUris_;
  delete[] timeVars_;
  delete[] groups_;
  delete netCdfWriter_;
}

unsigned NetCdfLogWriter::write(const LogEntry* entry, const Unit* unit) {
  if (entry == nullptr) return 0;
  // A name that did not resolve can only succeed once the element count has changed, so the lookup
  // is not repeated for every entry.
  if (!initializedFilterLogWriter_ && Slate::GetElementURICount() != slateElementURICount_) {
    initializeFilterLogWriter();
  }
  if (!initializedFilterLogWriter_) return 0;
  // A file that failed is not defined again: its definitions would only be refused.
  if (!netCdfInitialized_ && netCdfWriter_ != nullptr && netCdfWriter_->isOk() &&
      netCdfInitialize()) {
    // The entry that completes the definitions is not lost: it falls through to the dispatch
    // below.
    netCdfInitialized_ = netCdfWriter_->initialize();
  }
  if (!netCdfInitialized_) return 0;
  return FilterLogWriter::write(entry, unit);
}

// Goes on past an index that must wait, so each pass defines whatever it can and later passes skip
// the filled slots. An index that defineIndex gave up on counts as complete although its slot
// stays null.
bool NetCdfLogWriter::netCdfInitialize() {
  bool complete = true;
  for (int index = 0; index < indexCount(); ++index) {
    if (vars_[index] == nullptr && !defineIndex(index)) complete = false;
  }
  if (complete) {
    netCdfWriter_->addGlobalAtt("Conventions", "CF-1.4");
    netCdfWriter_->addGlobalAtt("CF:featureType", "trajectory");
    // The name the CF conventions give the attribute.
    netCdfWriter_->addGlobalAtt("featureType", "trajectory");
  }
  return complete;
}

const DataAccess* NetCdfLogWriter::FindAccess(unsigned short code, bool byUniversal) {
  // Without this test, NO_CODE could match records that merely have no universal code.
  if (code == ElementURI::NO_CODE) return nullptr;
  for (unsigned short c = 0; c < Slate::NextDataAccessCode_; ++c) {
    const DataAccess* access = Slate::GetDataAccess(c);
    // A record without a binary type cannot tell addVar which NetCDF type to define.
    if (access == nullptr || access->getBinaryType() == NO_TYPE) continue;
    const unsigned short matched = byUniversal ? access->getUniversalCode()
                                               : access->getElementCode();
    if (matched == code) return access;
  }
  return nullptr;
}

// Tries the directory record first, then the requested unit, and otherwise waits or gives up. A
// column with a requested unit therefore never waits, while an attribute element, having none,
// depends on the directory.
bool NetCdfLogWriter::defineIndex(int index) {
  const bool isColumn = index < varCount_;
  const unsigned short code = codeOf(index);
  const ElementURI* uri = code != ElementURI::NO_CODE ? Slate::GetElementURI(code) : nullptr;
  const bool universal = isColumn && isUniversal_[index];
  const DataAccess* access = uri != nullptr ? FindAccess(code, universal) : nullptr;
  if (access != nullptr) {
    // A requested unit takes precedence over the one the data was logged in.
    const Unit* unit = isColumn && units_[index] != nullptr ? units_[index] : access->getUnit();
    addVar(index, *uri, access->getBinaryType(), *unit, access->getUniversalCode());
    return true;
  }
  if (isColumn && units_[index] != nullptr) {
    // Named exactly as requested, in the requested unit's default type.
    const Unit& unit = *units_[index];
    const Str name(requestedName(index));
    const ElementURI requested(nullptr, name.cStr(), ElementURI::BASE_ELEMENT, unit,
                               unit.getDefaultDataType());
    addVar(index, requested, unit.getDefaultDataType(), unit,
           Slate::GetElementURICode(NetCdfNames::LastPart(name)));
    return true;
  }
  // Before the directory has been read, the record may still turn up, so the index waits.
  // Afterwards it is reported and counted as done, so that one unknown name does not keep the
  // other variables from being written.
  if (!Slate::DirectoryRead_) return false;
  std::fprintf(MessageStream::Get(), "Not found: %hd %s\n", static_cast<short>(code),
               uri != nullptr ? uri->cStr() : "?");
  std::fflush(MessageStream::Get());
  return true;
}

NetCdf::NetCdfType NetCdfLogWriter::TypeOf(const ElementURI& uri, BinaryDataType binaryType) {
  switch (binaryType) {
    case NO_TYPE: case DOUBLE8: case DOUBLE6: return NetCdf::NC_DOUBLE_TYPE;
    case UCHAR1: return NetCdf::NC_UBYTE_TYPE;
    case SHORT2: return NetCdf::NC_SHORT_TYPE;
    case USHORT2: return NetCdf::NC_USHORT_TYPE;
    case INT4: return NetCdf::NC_INT_TYPE;
    case FLOAT2: case FLOAT3: case FLOAT4: case DOUBLE4: return NetCdf::NC_FLOAT_TYPE;
    // STRVALUE stands for both texts and blobs, and the identifier's blob type decides: NOT_BLOB
    // gives a string, BLOB_INT16BE gives NC_SHORT_TYPE.
    case STRVALUE: {
      if (uri.getBlobType() == NOT_BLOB) return NetCdf::NC_STRING_TYPE;
      const NetCdf::NetCdfType type = BlobNetCdfType(uri.getBlobType());
      if (type == NetCdf::NC_ABSENT_TYPE) {
        std::fprintf(MessageStream::Get(), "Unable to handle Blob type %d for %s\n",
                     int(uri.getBlobType()), uri.cStr());
        std::fflush(MessageStream::Get());
      }
      return type;
    }
    default:
      std::fprintf(MessageStream::Get(), "Unable to handle Binary type %d for %s\n",
                   int(binaryType), uri.cStr());
      std::fflush(MessageStream::Get());
      return NetCdf::NC_ABSENT_TYPE;
  }
}

// The caller stores the new object in the variable's dataValue_, where writeData overwrites it for
// every record.
DataValue* NetCdfLogWriter::NewHolder(NetCdf::NetCdfType type, const ElementURI& uri,
                                      BinaryDataType binaryType, const Unit& unit) {
  if (binaryType == STRVALUE) {
    if (type == NetCdf::NC_STRING_TYPE) return new StrValue();
    return new BlobValue(uri);
  }
  return unit.dataValue(binaryType);
}

NetCdfWriter* NetCdfLogWriter::groupFor(const Str& name, int index) {
  NetCdfWriter* group = netCdfWriter_;
  int count = 0;
  // "a.b" splits into two parts, so the loop runs once and returns group "a"; "b" alone gives one
  // part, and the loop does not run.
  Str* parts = name.split(count, ".");
  // Every component but the last names a root group; the variable goes into the last of them.
  for (int p = 0; p + 1 < count; ++p) {
    group = netCdfWriter_->addGroup(parts[p].cStr());
    if (group == nullptr) {
      std::fprintf(MessageStream::Get(),
                   "NetCdfLogWriter failed to add group %s while processing %s (index %d).\n",
                   parts[p].cStr(), name.cStr(), index);
      std::fflush(MessageStream::Get());
      break;
    }
  }
  // The loop is left by break and not by return so that the parts are freed after a failure too.
  delete[] parts;
  return group;
}

// Every early return leaves vars_[index] null, and writeData then ignores the entries of that
// index.
void NetCdfLogWriter::addVar(int index, const ElementURI& uri, BinaryDataType binaryType,
                             const Unit& unit, unsigned short universalCode) {
  const Str name = NetCdfNames::VariableName(uri);
  NetCdfWriter* group = groupFor(name, index);
  if (group == nullptr) return;
  const NetCdf::NetCdfType type = TypeOf(uri, binaryType);
  if (type == NetCdf::NC_ABSENT_TYPE) return;
  const Str shortName = NetCdfNames::LastPart(name);
  // A name already present in the group is not defined a second time; the later index keeps its
  // null slot.
  if (group->findVar(shortName.cStr()) != nullptr) return;
  // Variables are logged at different moments, so each has a time dimension of its own. Length 0
  // is NetCDF's notation for unlimited.
  NetCdf::NetCdfDim* timeDim = group->addDim((Str(shortName) << "_time").cStr(), 0);
  NetCdf::NetCdfDim* dims[3] = {nullptr, nullptr, nullptr};
  const unsigned short sizes[3] = {uri.getDimension1(), uri.getDimension2(),
                                   uri.getDimension3()};
  const char* const suffixes[3] = {"_M", "_N", "_O"};
  int extra = 0;
  // Used dimensions are packed to the front while keeping their own suffix: sizes 4, 0, 3 give
  // dims[0] as "_M" of 4, dims[1] as "_O" of 3, and dims[2] null. A scalar has none.
  for (int d = 0; d < 3; ++d) {
    if (sizes[d] == 0) continue;
    dims[extra++] = group->addDim((Str(shortName) << suffixes[d]).cStr(), sizes[d]);
  }
  NetCdf::NetCdfVar* var =
      timeDim == nullptr ? nullptr
                         : group->addVar(shortName.cStr(), type, timeDim, dims[0], dims[1], dims[2]);
  if (var == nullptr || (extra > 0 && dims[extra - 1] == nullptr)) {
    std::fprintf(MessageStream::Get(), "Failed to add variable: %s (index %d).\n", name.cStr(),
                 index);
    std::fflush(MessageStream::Get());
    return;
  }
  var->dataValue_ = NewHolder(type, uri, binaryType, unit);
  addAttributes(*group, *var, index, unit, uri, universalCode);
  // The slots below are filled only once the time variable exists, so a non-null vars_ entry
  // guarantees the time variable, identifier and group that writeData uses unchecked.
  if (!addTimeVar(*group, index, shortName.cStr(), *timeDim)) return;
  vars_[index] = var;
  // Copied because uri may be the local identifier built in defineIndex, which dies when that
  // method returns.
  varUris_[index] = new ElementURI(uri);
  groups_[index] = group;
}

void NetCdfLogWriter::addAttributes(NetCdfWriter& group, NetCdf::NetCdfVar& var, int index,
                                    const Unit& unit, const ElementURI& uri,
                                    unsigned short universalCode) {
  group.addVarAtt(&var, "units", unit.getAbbreviation());
  if (universalCode == ElementURI::NO_CODE) return;
  // An attribute element counts as not universal.
  const bool universal = index < varCount_ && isUniversal_[index];
  // For a column requested by its universal name, uri already is the standard element; otherwise
  // it is looked up by its code.
  const ElementURI* standard = universal ? &uri : Slate::GetElementURI(universalCode);
  if (standard == nullptr) return;
  group.addVarAtt(&var, "standard_name", standard->cStr());
  if (NetCdfNames::IsPosition(*standard)) {
    group.addVarAtt(&var, "long_name", requestedName(index));
  } else {
    group.addVarAtt(&var, "coordinates", "time depth latitude longitude");
  }
}

// The variable takes the same name as its dimension, for example "depth_time", which is how NetCDF
// marks a coordinate variable.
bool NetCdfLogWriter::addTimeVar(NetCdfWriter& group, int index, const char* shortName,
                                 const NetCdf::NetCdfDim& timeDim) {
  const Str name = Str(shortName) << "_time";
  NetCdf::NetCdfVar* time = group.addVar(name.cStr(), NetCdf::NC_DOUBLE_TYPE, &timeDim);
  if (time == nullptr) {
    // Without its time axis the variable's records could not be placed: it takes none.
    std::fprintf(MessageStream::Get(), "Failed to add variable: %s (index %d).\n", name.cStr(),
                 index);
    std::fflush(MessageStream::Get());
    return false;
  }
  // Present-day epoch seconds, around 1.7e9, need the 8-byte type: a 4-byte float could only step
  // by 128 seconds there.
  time->dataValue_ = Units::SECOND.dataValue(DOUBLE8);
  group.addVarAtt(time, "units", "seconds since 1970-01-01 00:00:00Z");
  timeVars_[index] = time;
  return true;
}

// The unit argument is ignored, since the holder made in addVar already fixed the variable's unit.
unsigned NetCdfLogWriter::writeData(const DataEntry* entry, int index, const Unit*) {
  if (entry == nullptr || index < 0 || index >= indexCount()) return 0;
  NetCdf::NetCdfVar* var = vars_[index];
  if (var == nullptr || var->dataValue_ == nullptr || entry->getDataValue() == nullptr) return 0;
  entry->getDataValue()->copyTo(*var->dataValue_);
  NetCdf::NetCdfVar* time = timeVars_[index];
  time->dataValue_->setFrom(Units::SECOND, entry->getTimestamp().asDouble());
  NetCdfWriter& group = *groups_[index];
  // The time is written only after the value succeeded, and recordsWritten_ counts only complete
  // pairs.
  if (!group.writeVarRecord(var, varUris_[index]) || !group.writeVarRecord(time, nullptr)) {
    noteFailure();
  } else {
    ++recordsWritten_;
  }
  // Success also returns 0; what was written shows in recordsWritten_ instead.
  return 0;
}

unsigned NetCdfLogWriter::writeAtt(const DataEntry* entry, int index, const Unit* unit) {
  // Attribute elements follow the columns: with 3 variables, attribute element 1 is index 4.
  return writeData(entry, varCount_ + index, unit);
}

unsigned NetCdfLogWriter::writeFooter() {
  if (wroteFooter_) return 0;
  wroteFooter_ = true;
  if (!netCdfInitialized_) {
    printMissing();
    // A run that merely never found its variables is not a failure; only a file in error is. A
    // null writer was already noted by the constructor.
    if (netCdfWriter_ != nullptr && !netCdfWriter_->isOk()) noteFailure();
    return 0;
  }
  finalized_ = netCdfWriter_->finalize();
  if (!finalized_) noteFailure();
  return 0;
}

bool NetCdfLogWriter::hasFailed() const { return failed_; }

void NetCdfLogWriter::noteFailure() {
  // Many records may fail in one run, but ReportFailure is called once per writer.
  if (failed_) return;
  failed_ = true;
  ReportFailure();
}

void NetCdfLogWriter::printMissing() const {
  std::fprintf(MessageStream::Get(), "No netCDF file written\n");
  for (int i = 0; i < varCount_; ++i) {
    if (uriCodes_[i] == ElementURI::NO_CODE) {
      std::fprintf(MessageStream::Get(), "Could not find variable \"%s\"\n", varList_[i]);
    }
  }
  // This list makes sense only after the names resolved; before that every slot is null and all
  // variables would be printed.
  for (int i = 0; initializedFilterLogWriter_ && i < varCount_; ++i) {
    if (vars_[i] == nullptr)
      std::fprintf(MessageStream::Get(), "Never ran writer for variable \"%s\"\n", varList_[i]);
  }
  std::fflush(MessageStream::Get());
}

const char* NetCdfLogWriter::requestedName(int index) const {
  return index < varCount_ ? varList_[index] : attList_[index - varCount_];
}

unsigned short NetCdfLogWriter::codeOf(int index) const {
  return index < varCount_ ? uriCodes_[index] : attUriCodes_[index - varCount_];
}
