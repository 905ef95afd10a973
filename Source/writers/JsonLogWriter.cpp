/*
 * Collects values in a cJSON tree in memory and prints the whole tree once, in the footer. For
 * each entry, write makes sure that the names are resolved and the variables placed, then the base
 * class dispatches to writeData or writeAtt, which append to the arrays that addVar made. The
 * pointers in vars_ and timeVars_ are borrowed from the tree and live as long as json_. The units_
 * of this class hides the base's: the base holds the requested units, this one the units in use.
 * resetInputs reopens the placing for variables that still have no arrays.
 */
#include "writers/JsonLogWriter.h"

#include <cjson/cJSON.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>

#include "data/BlobValue.h"
#include "data/DataAccess.h"
#include "data/ElementURI.h"
#include "data/Slate.h"
#include "data/StrValue.h"
#include "format/DataEntry.h"
#include "units/Unit.h"
#include "utils/MessageStream.h"
#include "writers/JsonPrinter.h"

namespace {

// Starting value for conversions; it is what remains when a conversion sets nothing.
const double NOT_A_NUMBER = std::numeric_limits<double>::quiet_NaN();

// The entry's time in whole milliseconds since the epoch, the nearest to its microseconds.
double Milliseconds(const Timestamp& when) {
  const int64_t micros = when.asMicros();
  // Integer division cuts toward zero, so negative times are rounded on their magnitude and
  // negated: 1500 microseconds give 2, 1499 give 1, and -1500 give -2.
  const int64_t millis = micros >= 0 ? (micros + 500) / 1000 : -((-micros + 500) / 1000);
  return static_cast<double>(millis);
}

void AppendNumber(cJSON* array, double value) {
  cJSON_AddItemToArray(array, cJSON_CreateNumber(value));
}

}  // namespace

// The base class is built first, so entryCount_ can add its counts. Null and false passed to it
// mean no output writer and no cycle starts.
JsonLogWriter::JsonLogWriter(bool formatted, int varCount, char** varList, char** unitList,
                             int attCount, char** attList)
    : FilterLogWriter(nullptr, varCount, varList, unitList, false, attCount, attList),
      json_(cJSON_CreateObject()), jsonLogWriterInitialized_(false), finalized_(false),
      formatted_(formatted), entryCount_(varCount_ + attCount_),
      vars_(new cJSON*[entryCount_ > 0 ? entryCount_ : 1]),
      timeVars_(new cJSON*[entryCount_ > 0 ? entryCount_ : 1]),
      units_(new const Unit*[entryCount_ > 0 ? entryCount_ : 1]),
      uris_(new ElementURI*[entryCount_ > 0 ? entryCount_ : 1]) {
  // The arrays come uninitialised from new, and a null in vars_ is what marks an index as not yet
  // placed.
  for (int i = 0; i < entryCount_; ++i) {
    vars_[i] = nullptr;
    timeVars_[i] = nullptr;
    units_[i] = nullptr;
    uris_[i] = nullptr;
  }
}

JsonLogWriter::~JsonLogWriter() {
  // This must come before the tree is deleted, since the footer prints it. A footer already
  // written makes the call return at once.
  if (!finalized_) writeFooter();
  cJSON_Delete(json_);
  // The descriptions are this class's own copies; the arrays in vars_ and timeVars_ went with the
  // tree, and the units are not owned.
  for (int i = 0; i < entryCount_; ++i) delete uris_[i];
  delete[] vars_;
  delete[] timeVars_;
  delete[] units_;
  delete[] uris_;
}

unsigned JsonLogWriter::writeHeader() { return 0; }

unsigned JsonLogWriter::write(const LogEntry* entry, const Unit* unit) {
  {
    // Guards the setup, so that two threads cannot both place the variables. The braces release
    // the lock before the filter's write, which would otherwise lock the same mutex a second time.
    MutexLocker lock(writeMutex_);
    if (!initializedFilterLogWriter_ &&
        Slate::GetElementURICount() != slateElementURICount_) {
      initializeFilterLogWriter();
    }
    if (!initializedFilterLogWriter_) return 0;
    if (!jsonLogWriterInitialized_) initializeJsonLogWriter();
    // Entries that arrive while a variable still waits for the directory are dropped, not kept for
    // later.
    if (!jsonLogWriterInitialized_) return 0;
  }
  // The filter takes the lock itself and hands the entry to writeData / writeAtt.
  return FilterLogWriter::write(entry, unit);
}

unsigned JsonLogWriter::writeFooter() {
  if (wroteFooter_) return 0;
  wroteFooter_ = true;
  if (!jsonLogWriterInitialized_) {
    reportNothingWritten();
    return 0;
  }
  // Without a stream the collected document is given up and no bytes are counted.
  if (logStream_ == nullptr) return 0;
  JsonPrinter printer(*logStream_, formatted_);
  return printer.print(json_);
}

void JsonLogWriter::resetInputs() {
  FilterLogWriter::resetInputs();
  // The values kept stay; what the last input did not describe may be in the next one's
  // directory, which would otherwise drop that variable's values.
  if (jsonLogWriterInitialized_) {
    // One unplaced index is enough to reopen the placing. Indices already placed are skipped then,
    // so their values go on in the same arrays.
    for (int i = 0; i < entryCount_; ++i) {
      if (vars_[i] == nullptr) jsonLogWriterInitialized_ = false;
    }
  }
}

unsigned JsonLogWriter::writeData(const DataEntry* entry, int index, const Unit*) {
  if (index < 0 || index >= entryCount_ || vars_[index] == nullptr || entry == nullptr) return 0;
  const DataValue* value = entry->getDataValue();
  // An entry without a value has nothing to add; its time alone would put "time" out of step
  // with "value".
  if (value == nullptr) return 0;
  // Each path below adds exactly one item to "value", which keeps the two arrays equally long; a
  // new path must do the same.
  AppendNumber(timeVars_[index], Milliseconds(entry->getTimestamp()));
  const int dimensions = dimensionsOf(index);
  // The description and the value itself must both be arrays: appendBlob casts without a check and
  // relies on this test.
  if (dimensions >= 1 && dynamic_cast<const BlobValue*>(value) != nullptr) {
    appendBlob(index, value, dimensions);
    return 0;
  }
  const DataAccess* access = entry->getDataAccess();
  const StrValue* text = dynamic_cast<const StrValue*>(value);
  // Text is kept as text only when the record's type is STRVALUE; other text values go through the
  // numeric conversion below.
  if (dimensions == 0 && text != nullptr && access != nullptr &&
      access->getBinaryType() == STRVALUE) {
    cJSON_AddItemToArray(vars_[index], cJSON_CreateString(text->asString().cStr()));
    return 0;
  }
  double number = NOT_A_NUMBER;
  // Converts to the unit stated in the variable's "units", whatever unit the entry was recorded
  // in.
  value->copyTo(*units_[index], number);
  AppendNumber(vars_[index], number);
  return 0;
}

unsigned JsonLogWriter::writeAtt(const DataEntry* entry, int attIndex, const Unit* unit) {
  // Attributes follow the variables: with 3 variables, attribute 1 is index 4.
  return writeData(entry, attIndex + varCount_, unit);
}

void JsonLogWriter::initializeJsonLogWriter() {
  // Assumed complete until an index is found that must wait; that index clears the flag and the
  // next entry tries again.
  jsonLogWriterInitialized_ = true;
  for (int index = 0; index < entryCount_; ++index) {
    if (vars_[index] != nullptr || placeFromSlate(index)) continue;
    const Unit* requested = index < varCount_ ? FilterLogWriter::units_[index] : nullptr;
    if (requested != nullptr && varList_[index] != nullptr) {
      // Unknown to the slate but asked for in a unit: an empty placeholder of that name.
      ElementURI placeholder("", varList_[index], ElementURI::BASE_ELEMENT, *requested,
                             requested->getDefaultDataType());
      // The member appears under the name as given, with its unit and empty arrays, so the
      // document still shows a requested variable that has no data.
      addVar(index, varList_[index], placeholder, requested);
    } else if (!Slate::DirectoryRead_) {
      // Once the directory has been read, waiting is pointless: the slot stays null and writeData
      // skips that index.
      jsonLogWriterInitialized_ = false;
    }
  }
}

bool JsonLogWriter::placeFromSlate(int index) {
  const bool attribute = index >= varCount_;
  const unsigned short code = attribute ? attUriCodes_[index - varCount_] : uriCodes_[index];
  if (code == ElementURI::NO_CODE) return false;
  const ElementURI* uri = Slate::GetElementURI(code);
  if (uri == nullptr) return false;
  const DataAccess* access = FindAccess(code, !attribute && isUniversal_[index]);
  if (access == nullptr) return false;
  const Unit* requested = attribute ? nullptr : FilterLogWriter::units_[index];
  // The path comes from the slate's spelling of the name, not from the list. Without a requested
  // unit, the first matching record sets the unit for all the values, even when several records
  // feed a universal.
  addVar(index, uri->cStr(), *uri, requested != nullptr ? requested : access->getUnit());
  return true;
}

const DataAccess* JsonLogWriter::FindAccess(unsigned short code, bool byUniversal) {
  for (unsigned short accessCode = 0; accessCode < Slate::NextDataAccessCode_; ++accessCode) {
    const DataAccess* access = Slate::GetDataAccess(accessCode);
    if (access == nullptr || access->getBinaryType() == NO_TYPE) continue;
    const unsigned short matched =
        byUniversal ? access->getUniversalCode() : access->getElementCode();
    if (matched == code) return access;
  }
  return nullptr;
}

void JsonLogWriter::addVar(int index, const char* name, const ElementURI& uri, const Unit* unit) {
  Str last;
  cJSON* parent = parentObject(name, last);
  cJSON* variable = cJSON_CreateObject();
  // Each node is attached as soon as it is made, so the tree owns it and deleting the root frees
  // it.
  cJSON_AddItemToObject(parent, last.cStr(), variable);
  vars_[index] = cJSON_CreateArray();
  cJSON_AddItemToObject(variable, "value", vars_[index]);
  units_[index] = unit;
  cJSON_AddItemToObject(variable, "units", cJSON_CreateString(unit->getAbbreviation()));
  timeVars_[index] = cJSON_CreateArray();
  cJSON_AddItemToObject(variable, "time", timeVars_[index]);
  delete uris_[index];
  // A copy is needed because the placeholder passed by initializeJsonLogWriter ends with its
  // block, while the dimensions are read for each later value.
  uris_[index] = new ElementURI(uri);
}

cJSON* JsonLogWriter::parentObject(const char* name, Str& last) {
  Str path(name);
  path.replaceChar(':', '.');
  path.replaceChar('/', '.');
  int count = 0;
  Str* parts = path.split(count, ".");
  cJSON* parent = json_;
  // Stops before the last part: "Nav:pos/lat" splits into three, the loop walks or makes Nav and
  // pos, and "lat" is handed back for the caller to add.
  for (int i = 0; i + 1 < count; ++i) {
    cJSON* child = cJSON_GetObjectItem(parent, parts[i].cStr());
    // A member of that name that holds no object (a variable's "units") cannot take members.
    if (child == nullptr || (child->type & 0xFF) != cJSON_Object) {
      child = cJSON_CreateObject();
      cJSON_AddItemToObject(parent, parts[i].cStr(), child);
    }
    parent = child;
  }
  last = count > 0 ? parts[count - 1] : Str();
  delete[] parts;
  return parent;
}

void JsonLogWriter::appendBlob(int index, const DataValue* value, int dimensions) {
  const BlobValue* blob = static_cast<const BlobValue*>(value);
  const ElementURI& uri = *uris_[index];
  const Unit& unit = *units_[index];
  size_t rows = uri.getDimension1();
  // Without a fixed size, the rows follow from the length of the blob: 24 bytes of 8-byte elements
  // make 3 rows. An element size of 0 gives an empty array instead of a division by zero.
  if (rows == 0) {
    const size_t size = BlobValue::ElementSize(blob->getBlobType());
    rows = size > 0 ? blob->asString().length() / size : 0;
  }
  const size_t columns = uri.getDimension2();
  const size_t layers = uri.getDimension3();
  cJSON* array = cJSON_CreateArray();
  // Attached even when there are no rows, so an empty blob still takes its place beside its time.
  cJSON_AddItemToArray(vars_[index], array);
  for (size_t k = 0; k < rows; ++k) {
    double x = NOT_A_NUMBER;
    if (dimensions == 1) {
      blob->get(k, unit, x);
      AppendNumber(array, x);
      continue;
    }
    cJSON* row = cJSON_CreateArray();
    cJSON_AddItemToArray(array, row);
    for (size_t j = 0; j < columns; ++j) {
      if (dimensions == 2) {
        // Row-major order: with 3 columns, row 1 and column 2 are element 5.
        blob->get(k * columns + j, unit, x);
        AppendNumber(row, x);
        continue;
      }
      cJSON* layer = cJSON_CreateArray();
      cJSON_AddItemToArray(row, layer);
      for (size_t l = 0; l < layers; ++l) {
        // The layer varies fastest: with 3 columns and 4 layers, row 1, column 2, layer 1 is
        // element (1 * 3 + 2) * 4 + 1 = 21.
        blob->get((k * columns + j) * layers + l, unit, x);
        AppendNumber(layer, x);
      }
    }
  }
}

int JsonLogWriter::dimensionsOf(int index) const {
  // Valid only for a placed index, since addVar sets the description together with the arrays;
  // writeData tests vars_ first.
  const ElementURI& uri = *uris_[index];
  if (uri.getDimension3() != 0) return 3;
  if (uri.getDimension2() != 0) return 2;
  if (uri.getBlobType() != NOT_BLOB || uri.getDimension1() != 0) return 1;
  return 0;
}

void JsonLogWriter::reportNothingWritten() const {
  std::fprintf(MessageStream::Get(), "No Json file written\n");
  for (int i = 0; i < varCount_; ++i) {
    if (uriCodes_[i] == ElementURI::NO_CODE) {
      std::fprintf(MessageStream::Get(), "Could not find variable \"%s\"\n",
                   varList_[i] != nullptr ? varList_[i] : "");
    }
  }
  // While names are unresolved nothing has been placed, so the loop below would list every
  // variable and bury the names that are really unknown.
  if (!initializedFilterLogWriter_) return;
  for (int i = 0; i < varCount_; ++i) {
    if (vars_[i] == nullptr) {
      std::fprintf(MessageStream::Get(), "Never ran writer for variable \"%s\"\n",
                   varList_[i] != nullptr ? varList_[i] : "");
    }
  }
}
