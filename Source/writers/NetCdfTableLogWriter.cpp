/*
 * Turns log entries into NetCDF records and global attributes, one write() at a time under a
 * mutex. Each call first has the columns resolved, then tries the definitions, which may take
 * several calls because some wait for the directory. After that an entry either sets an attribute,
 * found by its element code, or goes to the base table. There writeToColumn stores values in the
 * variables' dataValue_, and writeRow has the file take them as one record. The footer must run
 * before the members are released, since it still writes rows and closes the file.
 */
#include "writers/NetCdfTableLogWriter.h"

#include <cmath>
#include <cstdio>

#include "data/DataAccess.h"
#include "data/DataValue.h"
#include "data/ElementURI.h"
#include "data/Slate.h"
#include "format/DataEntry.h"
#include "layers/NetCdfWriter.h"
#include "units/Unit.h"
#include "utils/MessageStream.h"
#include "utils/Mutex.h"
#include "writers/NetCdfNames.h"

namespace {

const char* const TRAJECTORY_NAME = "VANTUTrajectory";
// The length of the text attributes: element texts and unit names.
constexpr unsigned TEXT_LENGTH = 64;
// Passed with its full length when a text attribute is defined, which reserves the room: in a
// classic file an attribute cannot grow once define mode is left.
const char ZEROS[TEXT_LENGTH] = {0};
// One look-up slot per possible element code.
constexpr unsigned CODE_SLOTS = ElementURI::NO_CODE + 1;

const float FLOAT_NAN = std::nanf("");
const double DOUBLE_NAN = std::nan("");

// The column variable's type for `binaryType`: NC_ABSENT_TYPE for text (no variable) and, after
// the message, for a type outside the table.
NetCdf::NetCdfType ColumnType(BinaryDataType binaryType, const ElementURI& uri) {
  // Unsigned types take the next wider signed type, since the classic format has no unsigned ones:
  // 200 does not fit a signed byte, nor 60000 a short, which ends at 32767.
  switch (binaryType) {
    case NO_TYPE: case DOUBLE8: case DOUBLE6: return NetCdf::NC_DOUBLE_TYPE;
    case STRVALUE: return NetCdf::NC_ABSENT_TYPE;
    case UCHAR1: case SHORT2: return NetCdf::NC_SHORT_TYPE;
    case USHORT2: case INT4: return NetCdf::NC_INT_TYPE;
    case FLOAT2: case FLOAT3: case FLOAT4: case DOUBLE4: return NetCdf::NC_FLOAT_TYPE;
    default:
      std::fprintf(MessageStream::Get(), "Unable to handle Binary type %d for %s\n",
                   int(binaryType), uri.cStr());
      std::fflush(MessageStream::Get());
      return NetCdf::NC_ABSENT_TYPE;
  }
}

// The first directory record with a binary type whose element code (universal code with
// `byUniversal`) is `code`; null when none.
const DataAccess* FindAccess(unsigned short code, bool byUniversal) {
  // Directory records can lack a universal code; without this test a search for NO_CODE would
  // match the first of them.
  if (code == ElementURI::NO_CODE) return nullptr;
  for (unsigned short c = 0; c < Slate::NextDataAccessCode_; ++c) {
    const DataAccess* access = Slate::GetDataAccess(c);
    // A record whose type is not known yet counts as absent, so the caller can wait for it or fall
    // back.
    if (access == nullptr || access->getBinaryType() == NO_TYPE) continue;
    if ((byUniversal ? access->getUniversalCode() : access->getElementCode()) == code) {
      return access;
    }
  }
  return nullptr;
}

}  // namespace

// Members are initialized in the order of their declaration, so attCount_ has to stay ahead of the
// arrays sized from it. The arrays hold at least one element, and the trailing "()" sets the
// pointers to null, which means "not defined yet" throughout.
NetCdfTableLogWriter::NetCdfTableLogWriter(const Str& filename, bool version4, int varCount,
                                           char** varList, char** unitList, bool interpolate,
                                           int attCount, char** attList)
    : TableLogWriter(varCount, varList, unitList, interpolate), filename_(filename),
      attCount_(attCount > 0 ? attCount : 0), attList_(attList),
      attUriCodes_(new unsigned short[attCount_ > 0 ? attCount_ : 1]),
      attCodeLookup_(new int[CODE_SLOTS]),
      netCdfWriter_(NetCdfWriter::NewNetCdfWriter(filename.cStr(), version4, TRAJECTORY_NAME)),
      netCdfInitialized_(false), finalized_(false),
      atts_(new NetCdf::NetCdfAtt*[attCount_ > 0 ? attCount_ : 1]()),
      attUnits_(new NetCdf::NetCdfAtt*[attCount_ > 0 ? attCount_ : 1]()),
      vars_(new NetCdf::NetCdfVar*[varCount_ > 0 ? varCount_ : 1]()), attCodesStale_(false),
      failed_(false) {
  for (int j = 0; j < attCount_; ++j) attUriCodes_[j] = ElementURI::NO_CODE;
  for (unsigned c = 0; c < CODE_SLOTS; ++c) attCodeLookup_[c] = -1;
  // With a null writer writeHeader() returns at once, so netCdfInitialized_ stays false and the
  // methods that use the writer are not reached.
  if (netCdfWriter_ == nullptr) noteFailure();
}

NetCdfTableLogWriter::~NetCdfTableLogWriter() {
  // Done here and not left to the base destructor, because virtual calls from the base still reach
  // this class's overrides at this point. It must precede the deletes, as it uses vars_ and the
  // writer.
  if (!finalized_) writeFooter();
  delete[] attUriCodes_;
  delete[] attCodeLookup_;
  delete[] atts_;
  delete[] attUnits_;
  delete[] vars_;
  delete netCdfWriter_;
}

unsigned NetCdfTableLogWriter::write(const LogEntry* entry, const Unit*) {
  MutexLocker lock(writeMutex_);
  if (entry == nullptr) return 0;
  // The columns come first, since defineColumn() reads their codes and units. Entries are dropped
  // until both the columns and the definitions are ready.
  updateColumnLookup();
  if (!initializedTableLogWriter_) return 0;
  if (!netCdfInitialized_) writeHeader();
  if (!netCdfInitialized_) return 0;
  if (attCodesStale_) resolveAttributeCodes();
  if (entry->getType() == LogEntry::DATA_LOG_ENTRY) {
    const DataEntry* data = static_cast<const DataEntry*>(entry);
    const DataAccess* access = data->getDataAccess();
    // An entry without a directory record gets NO_CODE, whose look-up slot stays -1, and so goes
    // on to the table.
    const unsigned short code = access != nullptr ? access->getElementCode() : ElementURI::NO_CODE;
    if (code < CODE_SLOTS && attCodeLookup_[code] >= 0) {
      setAttValue(*data, attCodeLookup_[code]);
      // An attribute element ends here: its entry does not reach the table, even if the same
      // element is also a column.
      return 0;
    }
  }
  return dispatch(entry);
}

unsigned NetCdfTableLogWriter::writeHeader() {
  // A file that failed is not defined again: its definitions would only be refused.
  if (netCdfInitialized_ || netCdfWriter_ == nullptr || !netCdfWriter_->isOk()) return 0;
  // A false result means that something still waits for the directory, which is no failure: the
  // next write() tries again. Failures are told by isOk() alone.
  if (netCdfInitialize()) netCdfInitialized_ = netCdfWriter_->initialize();
  if (!netCdfWriter_->isOk()) noteFailure();
  return 0;
}

bool NetCdfTableLogWriter::netCdfInitialize() {
  // The loops go on past an item that waits, so that one run defines as much as it can. Items
  // already defined are skipped by their non-null pointer.
  bool complete = true;
  for (int j = 0; j < attCount_; ++j) {
    if (atts_[j] == nullptr && !defineAttribute(j)) complete = false;
  }
  for (int i = 0; i < varCount_; ++i) {
    if (vars_[i] == nullptr && !defineColumn(i)) complete = false;
  }
  if (complete) {
    // Added only in a run that leaves nothing waiting, so that repeated runs do not add them each
    // time.
    netCdfWriter_->addGlobalAtt("Conventions", "CF-1.4");
    netCdfWriter_->addGlobalAtt("CF:featureType", "trajectory");
    // The name the CF conventions give the attribute.
    netCdfWriter_->addGlobalAtt("featureType", "trajectory");
  }
  return complete;
}

bool NetCdfTableLogWriter::defineAttribute(int index) {
  const unsigned short code = Slate::GetElementURICode(Str(attList_[index]));
  // An unknown name does not hold the definitions up; it is tried again at the next run.
  if (code >= ElementURI::NO_CODE) return true;
  // Entered before the directory record is known; a later run just stores the same values again.
  attUriCodes_[index] = code;
  attCodeLookup_[code] = index;
  const ElementURI* uri = Slate::GetElementURI(code);
  const DataAccess* access = uri != nullptr ? FindAccess(code, false) : nullptr;
  if (access != nullptr) {
    const Str name = NetCdfNames::VariableName(*uri);
    const BinaryDataType type = access->getBinaryType();
    atts_[index] = addTypedAtt(name.cStr(), type, *uri);
    if (type != STRVALUE) {
      // For example, the element "a:b" gets the attributes "a.b" and "a.b_units". Text has no unit
      // and so no partner.
      const Str unitsName = Str(name) << "_units";
      attUnits_[index] = netCdfWriter_->addGlobalAtt(unitsName.cStr(), ZEROS, TEXT_LENGTH);
    }
    if (atts_[index] != nullptr) return true;
  }
  // While the directory is still being read, a missing record may yet arrive. Afterwards the
  // attribute is defined under its name as listed, as a float NaN.
  if (!Slate::DirectoryRead_) return false;
  atts_[index] = netCdfWriter_->addGlobalAtt(attList_[index], FLOAT_NAN);
  return true;
}

NetCdf::NetCdfAtt* NetCdfTableLogWriter::addTypedAtt(const char* name, BinaryDataType binaryType,
                                                     const ElementURI& uri) {
  // The C++ type of the initial value selects the attribute's type, so the cast to short matters:
  // a plain 0 would define an int. UCHAR1 becomes an int here, but a short as a column.
  switch (binaryType) {
    case NO_TYPE: case DOUBLE8: case DOUBLE6: return netCdfWriter_->addGlobalAtt(name, DOUBLE_NAN);
    case STRVALUE: return netCdfWriter_->addGlobalAtt(name, ZEROS, TEXT_LENGTH);
    case UCHAR1: case USHORT2: case INT4: return netCdfWriter_->addGlobalAtt(name, 0);
    case SHORT2: return netCdfWriter_->addGlobalAtt(name, static_cast<short>(0));
    case FLOAT2: case FLOAT3: case FLOAT4: case DOUBLE4:
      return netCdfWriter_->addGlobalAtt(name, FLOAT_NAN);
    default:
      std::fprintf(MessageStream::Get(), "Unable to handle Binary type %d for %s\n",
                   int(binaryType), uri.cStr());
      std::fflush(MessageStream::Get());
      return nullptr;
  }
}

bool NetCdfTableLogWriter::defineColumn(int column) {
  const unsigned short code = uriCodes_[column];
  const ElementURI* uri = code != ElementURI::NO_CODE ? Slate::GetElementURI(code) : nullptr;
  // A universal column is matched by universal code, so it takes its type from the first element
  // that carries that universal.
  const DataAccess* access = uri != nullptr ? FindAccess(code, isUniversal_[column]) : nullptr;
  if (access != nullptr) {
    // The requested unit wins over the one in the directory.
    const Unit* unit = units_[column] != nullptr ? units_[column] : access->getUnit();
    addVar(column, *uri, access->getBinaryType(), *unit, access->getUniversalCode());
    return true;
  }
  if (units_[column] != nullptr) {
    // Named exactly as requested, in the requested unit's default type.
    const Unit& unit = *units_[column];
    const Str name(varList_[column]);
    const ElementURI requested(nullptr, name.cStr(), ElementURI::BASE_ELEMENT, unit,
                               unit.getDefaultDataType());
    // The last component may name a universal: for "x.depth" the code of "depth" is looked up,
    // which lets the variable have a standard name.
    addVar(column, requested, unit.getDefaultDataType(), unit,
           Slate::GetElementURICode(NetCdfNames::LastPart(name)));
    return true;
  }
  if (!Slate::DirectoryRead_) return false;
  // Without attributes or value: every record holds NaN.
  vars_[column] = netCdfWriter_->addVar(varList_[column], NetCdf::NC_FLOAT_TYPE);
  return true;
}

void NetCdfTableLogWriter::addVar(int column, const ElementURI& uri, BinaryDataType binaryType,
                                  const Unit& unit, unsigned short universalCode) {
  const Str name = NetCdfNames::VariableName(uri);
  const NetCdf::NetCdfType type = ColumnType(binaryType, uri);
  // The column keeps a null variable, which writeToColumn() skips; it still counts as defined and
  // does not hold up the file.
  if (type == NetCdf::NC_ABSENT_TYPE) return;
  // Two columns can come to the same name, which a file can hold once. They then share the
  // variable with the type, unit and attributes of the first, and its single current value.
  if (NetCdf::NetCdfVar* shared = netCdfWriter_->findVar(name.cStr())) {
    vars_[column] = shared;
    return;
  }
  NetCdf::NetCdfVar* var = netCdfWriter_->addVar(name.cStr(), type);
  if (var == nullptr) return;
  // This holds the column's current value between rows, in the column's unit and type.
  var->dataValue_ = unit.dataValue(binaryType);
  addAttributes(*var, column, unit, uri, universalCode);
  vars_[column] = var;
}

void NetCdfTableLogWriter::addAttributes(NetCdf::NetCdfVar& var, int column, const Unit& unit,
                                         const ElementURI& uri, unsigned short universalCode) {
  netCdfWriter_->addVarAtt(&var, "units", unit.getAbbreviation());
  if (universalCode == ElementURI::NO_CODE) return;
  // A universal column's own name is the standard name; for others it is the name of the universal
  // their element belongs to.
  const ElementURI* standard = isUniversal_[column] ? &uri : Slate::GetElementURI(universalCode);
  if (standard == nullptr) return;
  netCdfWriter_->addVarAtt(&var, "standard_name", standard->cStr());
  if (NetCdfNames::IsPosition(*standard)) {
    netCdfWriter_->addVarAtt(&var, "long_name", varList_[column]);
  } else {
    netCdfWriter_->addVarAtt(&var, "coordinates", "Time depth latitude longitude");
  }
}

void NetCdfTableLogWriter::setAttValue(const DataEntry& entry, int index) {
  NetCdf::NetCdfAtt* att = atts_[index];
  const DataValue* value = entry.getDataValue();
  if (att == nullptr || value == nullptr) return;
  // The value is stored in its own unit, without conversion, and the "_units" attribute below is
  // set to that same unit, so the pair stays consistent.
  const Unit& unit = value->getUnit();
  // The attribute's type decides, not the entry's, because it was fixed when the file was defined.
  switch (att->netCdfType_) {
    case NetCdf::NC_CHAR_TYPE:
    case NetCdf::NC_BYTE_TYPE:
      // The length tells a text, defined with TEXT_LENGTH characters, from a single character.
      if (att->netCdfType_ == NetCdf::NC_CHAR_TYPE && att->nelems_ > 1) {
        netCdfWriter_->setAttValue(att, value->toString(unit).cStr());
      } else {
        unsigned char c = 0;
        value->copyTo(unit, c);
        netCdfWriter_->setAttValue(att, c);
      }
      break;
    case NetCdf::NC_SHORT_TYPE:
    case NetCdf::NC_INT_TYPE: {
      int number = 0;
      value->copyTo(unit, number);
      netCdfWriter_->setAttValue(att, number);
      break;
    }
    case NetCdf::NC_FLOAT_TYPE: {
      float number = FLOAT_NAN;
      value->copyTo(unit, number);
      netCdfWriter_->setAttValue(att, number);
      break;
    }
    case NetCdf::NC_DOUBLE_TYPE: {
      double number = DOUBLE_NAN;
      value->copyTo(unit, number);
      netCdfWriter_->setAttValue(att, number);
      break;
    }
    default: {
      // The directory record cannot be null here: write() comes this far only with a code taken
      // from it.
      const ElementURI* uri = Slate::GetElementURI(entry.getDataAccess()->getElementCode());
      std::fprintf(MessageStream::Get(), "Unable to handle NetCdf type %d for %s\n",
                   int(att->netCdfType_), uri != nullptr ? uri->cStr() : "?");
      std::fflush(MessageStream::Get());
      break;
    }
  }
  if (attUnits_[index] != nullptr) netCdfWriter_->setAttValue(attUnits_[index], unit.getName());
  if (!netCdfWriter_->isOk()) noteFailure();
}

void NetCdfTableLogWriter::resetInputs() {
  TableLogWriter::resetInputs();
  for (int j = 0; j < attCount_; ++j) {
    // Clears just the slots in use instead of the whole table, so the old code must be read before
    // it is overwritten. An unresolved element clears the NO_CODE slot, which is -1 anyway.
    if (attUriCodes_[j] < CODE_SLOTS) attCodeLookup_[attUriCodes_[j]] = -1;
    attUriCodes_[j] = ElementURI::NO_CODE;
  }
  // The look-up is put off until write() finds the columns resolved again.
  attCodesStale_ = true;
}

void NetCdfTableLogWriter::resolveAttributeCodes() {
  attCodesStale_ = false;
  for (int j = 0; j < attCount_; ++j) {
    // Without an attribute in the file there is nothing to set, and the definitions are already
    // closed.
    if (atts_[j] == nullptr) continue;
    const unsigned short code = Slate::GetElementURICode(Str(attList_[j]));
    // An element unknown to the new input keeps the attribute value it had.
    if (code >= ElementURI::NO_CODE) continue;
    attUriCodes_[j] = code;
    attCodeLookup_[code] = j;
  }
}

void NetCdfTableLogWriter::clearRow() {}

unsigned NetCdfTableLogWriter::writeRow() {
  if (!netCdfInitialized_) return 0;
  // Only a record the file accepted is counted as a row.
  if (netCdfWriter_->writeRecord(lastTime_)) {
    ++rowsWritten_;
  } else {
    noteFailure();
  }
  return 0;
}

unsigned NetCdfTableLogWriter::writeToColumn(const DataEntry* entry, int column) {
  if (column < 0 || column >= varCount_) return 0;
  NetCdf::NetCdfVar* var = vars_[column];
  // Text columns have no variable, and columns defined without a unit have no dataValue_; both
  // ignore values.
  if (var == nullptr || var->dataValue_ == nullptr) return 0;
  if (entry == nullptr) {
    // NaN is given in the variable's own unit, so no conversion is involved. An entry without a
    // value, in contrast, leaves the previous one standing.
    var->dataValue_->setFrom(var->dataValue_->getUnit(), DOUBLE_NAN);
  } else if (entry->getDataValue() != nullptr) {
    entry->getDataValue()->copyTo(*var->dataValue_);
  }
  return 0;
}

unsigned NetCdfTableLogWriter::writeFooter() {
  if (wroteFooter_) return 0;
  // Set first, so that the destructor does not repeat the footer after a file that was not defined
  // or could not be closed.
  wroteFooter_ = true;
  TableLogWriter::writeFooter();
  if (!netCdfInitialized_) {
    printMissing();
    if (netCdfWriter_ != nullptr && !netCdfWriter_->isOk()) noteFailure();
    return 0;
  }
  // The base footer has dealt with the pending rows by now; the last record has to go out before
  // finalize() closes the file.
  if (footerRowWanted()) writeRow();
  finalized_ = netCdfWriter_->finalize();
  if (!finalized_) noteFailure();
  return 0;
}

void NetCdfTableLogWriter::printMissing() const {
  std::fprintf(MessageStream::Get(), "No netCDF file written\n");
  for (int i = 0; i < varCount_; ++i) {
    if (uriCodes_[i] == ElementURI::NO_CODE) {
      std::fprintf(MessageStream::Get(), "Could not find variable \"%s\"\n", varList_[i]);
    }
  }
  // Runs only if the columns were resolved; before that, no variable could have been defined and
  // the list would say nothing new.
  for (int i = 0; initializedTableLogWriter_ && i < varCount_; ++i) {
    if (vars_[i] == nullptr)
      std::fprintf(MessageStream::Get(), "Never ran writer for variable \"%s\"\n", varList_[i]);
  }
  std::fflush(MessageStream::Get());
}

void NetCdfTableLogWriter::noteFailure() {
  // A failing file can fail again at each row; the flag limits the report to one.
  if (failed_) return;
  failed_ = true;
  ReportFailure();
}
