/*
 * Creates a NetCDF file in two phases: definitions first, then records. The add methods return an
 * entry that already has the name, initialize() leaves define mode, and finalize() hands over what
 * still waits and closes the file. Values come from each variable's dataValue_, for all record
 * variables at once (writeRecord) or for one (writeVarRecord), and wait in its NetCdfRecordBuffer
 * where possible; others go to the library singly. Groups are writers too, but leave define mode
 * and close with their root. A failure passed to keep() clears ok_ for good and stops further
 * work.
 */
#include "layers/NetCdfWriter.h"

#include <netcdf.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "data/BlobValue.h"
#include "data/DataValue.h"
#include "data/ElementURI.h"
#include "data/StrValue.h"
#include "data/ValueConversions.h"
#include "layers/NetCdfRecordBuffer.h"
#include "utils/MessageStream.h"
#include "utils/Timestamp.h"

namespace {

// Records deep of a NetCDF-4 record variable's chunks.
constexpr size_t CHUNK_RECORDS = 256;
// Records a classic file's variable keeps before handing them over, and the numbers a NetCDF-4
// variable's buffer holds at most (a chunk of 256 records unless its records are very wide).
constexpr size_t CLASSIC_BUFFER_RECORDS = 1024;
// 1,048,576 doubles take 8 MiB per variable. The limit starts to matter above 4096 numbers per
// record, since 256 * 4096 = 2^20.
constexpr size_t VERSION4_BUFFER_NUMBERS = size_t(1) << 20;
// Chunks a NetCDF-4 variable's cache holds.
constexpr size_t CACHED_CHUNKS = 4;
// The further dimensions a record variable has at most.
constexpr int MAX_DIMS = 4;

// Written where a variable has no value or one that gives no number; also the number shown in a
// failure message when none was read.
const double NOT_A_NUMBER = std::nan("");

// The number a byte or short variable takes: truncated and reduced to the type's width.
double ReduceTo8Bits(double value) {
  // 200.7 becomes 200 and then -56, so the result lies within -128 to 127 and can wait in a
  // buffer.
  return static_cast<signed char>(value_conversions::TruncateToInt(value));
}
double ReduceTo16Bits(double value) {
  // In the same way 40000 becomes -25536.
  return static_cast<short>(value_conversions::TruncateToInt(value));
}

// The number that is written for `value` into a variable of `type` (before the library's own
// conversion).
double Reduced(NetCdf::NetCdfType type, double value) {
  // Other types are not wrapped: 300 for an unsigned byte stays 300, is turned away by Buffers()
  // and reaches the library as a single value.
  if (type == NetCdf::NC_BYTE_TYPE) return ReduceTo8Bits(value);
  if (type == NetCdf::NC_SHORT_TYPE) return ReduceTo16Bits(value);
  return value;
}

bool IsNumeric(NetCdf::NetCdfType type) {
  return type != NetCdf::NC_CHAR_TYPE && type != NetCdf::NC_STRING_TYPE;
}

// How an attribute of each recorded type is written: shorts go to the file as 32-bit integers.
NetCdf::NetCdfType StoredType(NetCdf::NetCdfType type) {
  // Because of this, the value pointer passed to addAtt for a short must point to an int.
  return type == NetCdf::NC_SHORT_TYPE ? NetCdf::NC_INT_TYPE : type;
}

// The value's text for a message; "null" without one.
Str ValueText(const DataValue* value) { return value != nullptr ? value->toString() : Str("null"); }

}  // namespace

// The caller owns the writer returned. A constructor cannot return a status, so ok_ tells whether
// the file and its first definitions were made; if not, the library's message is printed before
// the writer is deleted.
NetCdfWriter* NetCdfWriter::NewNetCdfWriter(const char* path, bool version4,
                                            const char* trajectoryName) {
  NetCdfWriter* writer = new NetCdfWriter(path, version4, trajectoryName);
  if (writer->ok_) return writer;
  std::fprintf(MessageStream::Get(), "NetCdf error: %s\n", writer->status());
  std::fflush(MessageStream::Get());
  delete writer;
  return nullptr;
}

// blockComplete_ counts down the records until a classic file's buffers are handed over together.
// For version 4 it is 0, which turns the countdown off, since those buffers flush themselves.
NetCdfWriter::NetCdfWriter(const char* path, bool version4, const char* trajectoryName)
    : ok_(true), filename_(path), numRecs_(0),
      blockComplete_(version4 ? 0 : unsigned(CLASSIC_BUFFER_RECORDS)), initialized_(false),
      finalized_(false),
      trajectoryName_(nullptr), version4_(version4), isGroup_(false), trajectoryLenDim_(nullptr),
      trajectoryVar_(nullptr), timeDim_(nullptr), timeVar_(nullptr), groups_(false) {
  // The result is ignored: a missing file is no failure, and one that cannot be removed is left
  // for nc_create to deal with.
  std::remove(path);
  if (!keep(nc_create(path, version4 ? NC_NETCDF4 : NC_CLOBBER, &ncId_))) {
    // Keeps the base destructor from closing an id that was never opened.
    ncId_ = -1;
    return;
  }
  // An empty name would make the name's dimension unlimited; it counts as none.
  if (trajectoryName == nullptr || trajectoryName[0] == 0) return;
  trajectoryName_ = new char[std::strlen(trajectoryName) + 1];
  std::strcpy(trajectoryName_, trajectoryName);
  defineTrajectory();
  // Reached only with a trajectory name, so without one the file starts with no definitions at
  // all. A version 4 file gets the name but no Time here.
  if (!version4_) defineTime();
}

// Makes no library call: addGroup has already defined the group and passes its id.
NetCdfWriter::NetCdfWriter(int groupId)
    : ok_(true), numRecs_(0), blockComplete_(0), initialized_(false), finalized_(false),
      trajectoryName_(nullptr),
      version4_(true), isGroup_(true), trajectoryLenDim_(nullptr), trajectoryVar_(nullptr),
      timeDim_(nullptr), timeVar_(nullptr), groups_(false) {
  // Assigned in the body because a base class's member cannot stand in this initializer list.
  ncId_ = groupId;
}

NetCdfWriter::~NetCdfWriter() {
  // Groups hand their records over while the file is still open.
  groups_.clear(false);
  // finalize() returns at once when ok_ is false, so records still waiting after a failure are
  // handed over here.
  if (!finalized_) flushAll();
  finalize();
  // After a failure finalize() leaves the id set; clearing it stops the base destructor from
  // passing a group's id to nc_close.
  if (isGroup_) ncId_ = -1;
  delete[] trajectoryName_;
}

void NetCdfWriter::defineTrajectory() {
  // The length leaves out the terminating zero: "abc" gives a dimension of 3, exactly the
  // characters that nc_put_var_text later takes from the name.
  trajectoryLenDim_ = addDim("trajectoryNameLen", unsigned(std::strlen(trajectoryName_)));
  trajectoryVar_ = addStaticVar("trajectory_id", NC_CHAR_TYPE, trajectoryLenDim_);
  addVarAtt(trajectoryVar_, "standard_name", "trajectory_id");
  // What the CF conventions call the attribute that marks the trajectory's identifier.
  addVarAtt(trajectoryVar_, "cf_role", "trajectory_id");
}

void NetCdfWriter::defineTime() {
  timeDim_ = addDim("Time", 0);
  // recordValue() recognizes this variable by its pointer and gives it the record's timestamp
  // instead of its dataValue_.
  timeVar_ = addVar("Time", NC_DOUBLE_TYPE, timeDim_);
  addVarAtt(timeVar_, "standard_name", "time");
  addVarAtt(timeVar_, "units", "seconds since 1970-01-01 00:00:00");
  addVarAtt(timeVar_, "axis", "T");
}

// A later success replaces status_ but does not set ok_ again, so one failure blocks all further
// definitions and records.
bool NetCdfWriter::keep(int status) {
  status_ = status;
  if (status != NC_NOERR) ok_ = false;
  return status == NC_NOERR;
}

// ---- definitions ----

NetCdf::NetCdfDim* NetCdfWriter::addDim(const char* name, unsigned size) {
  if (!ok_ || name == nullptr) return nullptr;
  // The existing dimension is returned whatever its size: asking for "x" with 5 after "x" with 3
  // gives the one of 3.
  if (NetCdfDim* existing = findDim(name)) return existing;
  // Checked before the library call, so that the file gets no dimension that this writer could not
  // record. The null returned here leaves ok_ true.
  if (dimArray_.size() >= dimArray_.getCapacityLimit()) return nullptr;
  int dimId = -1;
  if (!keep(nc_def_dim(ncId_, name, size, &dimId))) return nullptr;
  NetCdfDim* dim = new NetCdfDim{dimId, size};
  dimArray_.push(dim);
  dims_.put(Str(name), dim);
  return dim;
}

NetCdf::NetCdfVar* NetCdfWriter::addVar(const char* name, NetCdfType type, const NetCdfDim* dim0,
                                        const NetCdfDim* dim1, const NetCdfDim* dim2,
                                        const NetCdfDim* dim3) {
  if (!ok_ || name == nullptr) return nullptr;
  if (NetCdfVar* existing = findVar(name)) return existing;
  int dimIds[MAX_DIMS];
  int nDims = 1;
  // Without dim0 the variable runs along Time, or along dimension id 0 when this writer has no
  // Time.
  dimIds[0] = dim0 != nullptr ? dim0->dimId_ : (timeDim_ != nullptr ? timeDim_->dimId_ : 0);
  // The first null ends the list: with dim1 null, a given dim2 or dim3 is not used.
  for (const NetCdfDim* dim : {dim1, dim2, dim3}) {
    if (dim == nullptr) break;
    dimIds[nDims++] = dim->dimId_;
  }
  return defineVar(name, type, nDims, dimIds, true);
}

// A static variable has one dimension and no buffer, and writeRecord and writeVarRecord both pass
// over it.
NetCdf::NetCdfVar* NetCdfWriter::addStaticVar(const char* name, NetCdfType type,
                                              const NetCdfDim* dim) {
  if (!ok_ || name == nullptr || dim == nullptr) return nullptr;
  if (NetCdfVar* existing = findVar(name)) return existing;
  return defineVar(name, type, 1, &dim->dimId_, false);
}

NetCdf::NetCdfVar* NetCdfWriter::defineVar(const char* name, NetCdfType type, int nDims,
                                           const int* dimIds, bool isRecord) {
  if (varArray_.size() >= varArray_.getCapacityLimit()) return nullptr;
  // Made before the library call, which stores the new id directly in the record.
  NetCdfVar* var = new NetCdfVar(nDims, dimIds, isRecord, type, ncId_);
  bool defined = keep(nc_def_var(ncId_, name, nc_type(type), nDims, dimIds, &var->varId_));
  if (defined && version4_ && isRecord) defined = chunkAndCompress(*var);
  if (!defined) {
    delete var;
    return nullptr;
  }
  var->varIndex_ = varArray_.size();
  // Must follow nc_def_var, because the buffer keeps its own copy of the variable id.
  if (isRecord) attachBuffer(*var);
  varArray_.push(var);
  vars_.put(Str(name), var);
  return var;
}

// Runs while the variable is being defined, since chunking and compression cannot be chosen once
// data is written. Dimensions of Time, 3 and an empty unlimited one give chunks of 256 x 3 x 1.
bool NetCdfWriter::chunkAndCompress(const NetCdfVar& var) {
  size_t chunks[MAX_DIMS];
  chunks[0] = CHUNK_RECORDS;
  for (int d = 1; d < var.nDims_; ++d) {
    size_t length = 0;
    if (!keep(nc_inq_dimlen(ncId_, var.dimIds_[d], &length))) return false;
    // An unlimited dimension without records has length 0, which is not a valid chunk size.
    chunks[d] = length > 0 ? length : 1;
  }
  if (!keep(nc_def_var_chunking(ncId_, var.varId_, NC_CHUNKED, chunks))) return false;
  // Records arrive in order, a chunk at a time: a cache of a few chunks lets each finished chunk
  // be compressed and written at once, so that memory does not grow with the log. The cache is
  // not part of the file.
  size_t chunkBytes = CHUNK_RECORDS * sizeof(double);
  for (int d = 1; d < var.nDims_; ++d) chunkBytes *= chunks[d];
  // A plain series has chunks of 256 * 8 = 2048 bytes, so its cache is 8192 bytes with 9 slots.
  // The preemption of 1 makes fully written chunks leave first. The result is ignored, as the
  // cache affects only speed and memory.
  nc_set_var_chunk_cache(ncId_, var.varId_, CACHED_CHUNKS * chunkBytes, CACHED_CHUNKS * 2 + 1,
                         1.0f);
  // The library refuses a filter on a string variable; such variables are only chunked.
  if (var.netCdfType_ == NC_STRING_TYPE) return true;
  // No shuffle filter, deflate on, at level 1, the fastest.
  return keep(nc_def_var_deflate(ncId_, var.varId_, 0, 1, 1));
}

// Knows only the dimensions this writer defined. A group's variable that uses a further dimension
// of its parent is therefore not found here and stays unbuffered.
bool NetCdfWriter::dimSize(int dimId, size_t& size) {
  for (int i = dimArray_.getMinIndex(); i <= dimArray_.getMaxIndex(); ++i) {
    const NetCdfDim* dim = dimArray_[unsigned(i)];
    if (dim != nullptr && dim->dimId_ == dimId) {
      size = dim->dimSize_;
      return true;
    }
  }
  return false;
}

// The first dimension is not looked up: it is the one that grows, and the buffer counts along it.
void NetCdfWriter::attachBuffer(NetCdfVar& var) {
  size_t shape[MAX_DIMS];
  size_t rowSize = 1;
  for (int d = 1; d < var.nDims_; ++d) {
    // A further dimension of unknown or growing size leaves the variable unbuffered.
    if (!dimSize(var.dimIds_[d], shape[d - 1]) || shape[d - 1] == 0) return;
    rowSize *= shape[d - 1];
  }
  size_t records = CLASSIC_BUFFER_RECORDS;
  if (version4_) {
    // Records of 10,000 numbers give 1,048,576 / 10,000 = 104 per buffer; records of 6 numbers
    // would give 174,762 and are cut to one chunk of 256.
    records = VERSION4_BUFFER_NUMBERS / rowSize;
    if (records > CHUNK_RECORDS) records = CHUNK_RECORDS;
  }
  // A record wider than the whole limit still gets a buffer of one. Only version 4 buffers flush
  // themselves; classic ones wait for flushRecords() so that all variables are written together.
  var.buffer_ = new NetCdfRecordBuffer(var.ncId_, var.varId_, var.netCdfType_, var.nDims_, shape,
                                       records > 0 ? records : 1, version4_);
}

// ---- attributes ----

NetCdf::NetCdfAtts* NetCdfWriter::attsOf(NetCdfVar* var) {
  // A null variable stands for the file or group itself.
  return var != nullptr ? &var->atts_ : &gatts_;
}

// Enters the attribute in the map before it is written, so a caller whose write fails must take it
// out again, as addAtt does.
NetCdf::NetCdfAtt* NetCdfWriter::newAtt(NetCdfAtts& atts, int varId, const char* name,
                                        NetCdfType type, unsigned nelems) {
  NetCdfAtt* att = new NetCdfAtt{0, varId, Str(name), type, nelems};
  if (!atts.put(att->name_, att, true)) {
    delete att;
    return nullptr;
  }
  return att;
}

// `type` says how the memory behind `value` is read and may differ from the attribute's recorded
// type. Only text uses nelems_; types without a case of their own are read as a double.
int NetCdfWriter::putAtt(const NetCdfAtt& att, NetCdfType type, const void* value) {
  const char* name = att.name_.cStr();
  switch (type) {
    case NC_CHAR_TYPE:
      return nc_put_att_text(ncId_, att.varId_, name, att.nelems_,
                             static_cast<const char*>(value));
    case NC_BYTE_TYPE:
      return nc_put_att_uchar(ncId_, att.varId_, name, NC_BYTE, 1,
                              static_cast<const unsigned char*>(value));
    case NC_INT_TYPE:
      return nc_put_att_int(ncId_, att.varId_, name, NC_INT, 1, static_cast<const int*>(value));
    case NC_FLOAT_TYPE:
      return nc_put_att_float(ncId_, att.varId_, name, NC_FLOAT, 1,
                              static_cast<const float*>(value));
    default:
      return nc_put_att_double(ncId_, att.varId_, name, NC_DOUBLE, 1,
                               static_cast<const double*>(value));
  }
}


NetCdf::NetCdfAtt* NetCdfWriter::addAtt(NetCdfVar* var, const char* name, NetCdfType type,
                                        unsigned nelems, const void* value) {
  if (!ok_ || name == nullptr) return nullptr;
  NetCdfAtts* atts = attsOf(var);
  // An existing attribute is returned with its old value; the new one is not written. setAttValue
  // changes it.
  if (NetCdfAtt* existing = atts->get(Str(name))) return existing;
  NetCdfAtt* att = newAtt(*atts, var != nullptr ? var->varId_ : NC_GLOBAL, name, type, nelems);
  if (att == nullptr) return nullptr;
  if (keep(putAtt(*att, StoredType(type), value))) return att;
  // Keeps findAtt from returning an attribute that the file does not have.
  delete atts->pop(att->name_);
  return nullptr;
}

NetCdf::NetCdfAtt* NetCdfWriter::addVarAtt(NetCdfVar* var, const char* name, const char* text) {
  if (var == nullptr || text == nullptr) return nullptr;
  return addAtt(var, name, NC_CHAR_TYPE, unsigned(std::strlen(text)), text);
}

NetCdf::NetCdfAtt* NetCdfWriter::addGlobalAtt(const char* name, const char* text) {
  if (text == nullptr) return nullptr;
  return addAtt(nullptr, name, NC_CHAR_TYPE, unsigned(std::strlen(text)), text);
}

// Takes the length from the caller, so the text may contain zero bytes or lack a terminator.
NetCdf::NetCdfAtt* NetCdfWriter::addGlobalAtt(const char* name, const char* text,
                                              unsigned length) {
  if (text == nullptr) return nullptr;
  return addAtt(nullptr, name, NC_CHAR_TYPE, length, text);
}

NetCdf::NetCdfAtt* NetCdfWriter::addGlobalAtt(const char* name, unsigned char value) {
  return addAtt(nullptr, name, NC_BYTE_TYPE, 1, &value);
}

NetCdf::NetCdfAtt* NetCdfWriter::addGlobalAtt(const char* name, short value) {
  // StoredType makes putAtt read an int, so passing the address of the short would read past it.
  const int stored = value;
  return addAtt(nullptr, name, NC_SHORT_TYPE, 1, &stored);
}

NetCdf::NetCdfAtt* NetCdfWriter::addGlobalAtt(const char* name, int value) {
  return addAtt(nullptr, name, NC_INT_TYPE, 1, &value);
}

NetCdf::NetCdfAtt* NetCdfWriter::addGlobalAtt(const char* name, float value) {
  return addAtt(nullptr, name, NC_FLOAT_TYPE, 1, &value);
}

NetCdf::NetCdfAtt* NetCdfWriter::addGlobalAtt(const char* name, double value) {
  return addAtt(nullptr, name, NC_DOUBLE_TYPE, 1, &value);
}

// Changes the value only; the recorded type and length stay. A failure is printed and, through
// keep(), also stops the writer.
void NetCdfWriter::rewriteAtt(const NetCdfAtt* att, NetCdfType type, const void* value) {
  if (!ok_ || att == nullptr) return;
  if (keep(putAtt(*att, type, value))) return;
  std::fprintf(MessageStream::Get(), "Error writing to %s: %s\n", att->name_.cStr(), status());
  std::fflush(MessageStream::Get());
}

void NetCdfWriter::setAttValue(NetCdfAtt* att, const char* text) {
  if (att == nullptr || text == nullptr) return;
  // Cut or padded with zero bytes to the attribute's length.
  char* padded = new char[att->nelems_ + 1]();
  // For a length of 4, "abcdef" is written as "abcd" and "ab" as "ab" and two zero bytes. Keeping
  // the length matters because a classic file outside define mode does not let an attribute grow.
  std::strncpy(padded, text, att->nelems_);
  rewriteAtt(att, NC_CHAR_TYPE, padded);
  delete[] padded;
}

void NetCdfWriter::setAttValue(NetCdfAtt* att, unsigned char value) {
  // A text attribute stays text, with the byte as its character, instead of turning into a number.
  const bool isText = att != nullptr && att->netCdfType_ == NC_CHAR_TYPE;
  rewriteAtt(att, isText ? NC_CHAR_TYPE : NC_BYTE_TYPE, &value);
}

// Also fits an attribute recorded as short, which was stored as a 32-bit integer in the first
// place.
void NetCdfWriter::setAttValue(NetCdfAtt* att, int value) { rewriteAtt(att, NC_INT_TYPE, &value); }

void NetCdfWriter::setAttValue(NetCdfAtt* att, float value) {
  rewriteAtt(att, NC_FLOAT_TYPE, &value);
}

void NetCdfWriter::setAttValue(NetCdfAtt* att, double value) {
  rewriteAtt(att, NC_DOUBLE_TYPE, &value);
}

// ---- groups and look-ups ----

NetCdfGroup* NetCdfWriter::addGroup(const char* name) {
  if (name == nullptr) return nullptr;
  // Looked up before ok_ is tested, so existing groups can still be reached after a failure.
  if (NetCdfGroup* existing = findGroup(name)) return existing;
  if (!ok_) return nullptr;
  int groupId = -1;
  // A classic file cannot hold groups. The call fails there, and since the status goes through
  // keep(), the whole writer stops, not just the group.
  if (!keep(nc_def_grp(ncId_, name, &groupId))) {
    PrintGroupError(name, status_);
    return nullptr;
  }
  NetCdfGroup* group = new NetCdfWriter(groupId);
  if (!groups_.put(Str(name), group, true)) {
    delete group;
    return nullptr;
  }
  return group;
}

// The cases are the library's own error codes, such as -42 for NC_ENAMEINUSE.
void NetCdfWriter::PrintGroupError(const char* name, int status) {
  std::fprintf(MessageStream::Get(),
               "nc_def_grp failed to define a new NetCdf group for var %s with error: ", name);
  switch (status) {
    case -112:
      std::fprintf(MessageStream::Get(),
                   "File was created with the strict netcdf-3 flag, netcdf-4 operations are not "
                   "allowed (code %d).\n",
                   status);
      break;
    case -111:
      std::fprintf(MessageStream::Get(),
                   "Attempting a netCDF-4 operation on a netCDF-3 file (code %d).\n", status);
      break;
    case -101:
      std::fprintf(MessageStream::Get(), "An error was reported by the HDF5 layer (code %d).\n",
                   status);
      break;
    case -59:
      std::fprintf(MessageStream::Get(), "Name contains illegal characters (code %d).\n", status);
      break;
    case -53:
      std::fprintf(MessageStream::Get(), "Name exceed max length NC_MAX_NAME (code %d).\n", status);
      break;
    case -42:
      std::fprintf(MessageStream::Get(), "Name is in use (code %d).\n", status);
      break;
    case -38:
      std::fprintf(MessageStream::Get(), "Not in define mode (code %d).\n", status);
      break;
    case -37:
      std::fprintf(MessageStream::Get(), "Attempt to write to a read-only file (code %d).\n",
                   status);
      break;
    case -33:
      std::fprintf(MessageStream::Get(), "Bad group id (code %d).\n", status);
      break;
    default: break;
  }
  std::fflush(MessageStream::Get());
}

// Searches this writer's direct groups only, not groups inside them.
NetCdfGroup* NetCdfWriter::findGroup(const char* name) {
  return name != nullptr ? groups_.get(Str(name)) : nullptr;
}

NetCdf::NetCdfDim* NetCdfWriter::findDim(const char* name) {
  return name != nullptr ? dims_.get(Str(name)) : nullptr;
}

NetCdf::NetCdfVar* NetCdfWriter::findVar(const char* name) {
  return name != nullptr ? vars_.get(Str(name)) : nullptr;
}

NetCdf::NetCdfAtt* NetCdfWriter::findAtt(const char* name) {
  return name != nullptr ? gatts_.get(Str(name)) : nullptr;
}

NetCdf::NetCdfAtt* NetCdfWriter::findAtt(NetCdfVar* var, const char* name) {
  return var != nullptr && name != nullptr ? var->atts_.get(Str(name)) : nullptr;
}

// ---- modes ----

bool NetCdfWriter::initialize() {
  if (!ok_) return false;
  if (initialized_) return true;
  // A group makes no nc_enddef call; its turn sets its own initialized_, without which its values
  // would bypass the buffers.
  for (unsigned i = 0; i < groups_.size() && ok_; ++i) {
    if (!groups_.getIndexed(i)->initialize()) ok_ = false;
  }
  // A NetCDF-4 file leaves define mode once for all its groups, through its root: the library
  // refuses a second nc_enddef ("Operation not allowed in data mode").
  if (ok_ && !isGroup_) keep(nc_enddef(ncId_));
  // Has to wait for nc_enddef, since a classic file takes no data in define mode.
  if (ok_ && trajectoryName_ != nullptr && trajectoryVar_ != nullptr) {
    keep(nc_put_var_text(ncId_, trajectoryVar_->varId_, trajectoryName_));
  }
  initialized_ = ok_;
  return ok_;
}

bool NetCdfWriter::finalize() {
  if (!ok_ || finalized_) return false;
  // For the root this covers the groups as well, because flushAll() descends into them, so they
  // need not be finalized first.
  const int flushed = flushRecords();
  if (flushed != NC_NOERR) {
    // Clears ok_, so the result is false, yet the file is still closed below.
    keep(flushed);
    std::fprintf(MessageStream::Get(), "NetCdf error: %s\n", status());
    std::fflush(MessageStream::Get());
  }
  if (isGroup_) {
    // A group is closed with its file.
    finalized_ = ok_;
    ncId_ = -1;
    return ok_;
  }
  nc_sync(ncId_);
  // ok_ must be true for both the flush and the close, while finalized_ follows the close alone.
  const bool closed = nc_close(ncId_) == NC_NOERR;
  ncId_ = -1;
  ok_ = ok_ && closed;
  finalized_ = closed;
  return ok_;
}

const char* NetCdfWriter::status() const { return nc_strerror(status_); }

// ---- records ----

double NetCdfWriter::recordValue(const NetCdfVar& var, const Timestamp& time) const {
  if (&var == timeVar_) return time.asDouble();
  double value = NOT_A_NUMBER;
  // Asks for the number in the value's own unit. A text that gives no number, or a missing value,
  // is written as NaN.
  if (var.dataValue_ == nullptr || !var.dataValue_->copyTo(var.dataValue_->getUnit(), value)) {
    return NOT_A_NUMBER;
  }
  return value;
}

// Writes one record of this writer's own record variables; those of its groups are not touched and
// advance through writeVarRecord on the group.
bool NetCdfWriter::writeRecord(const Timestamp& time) {
  if (!ok_ || finalized_) return false;
  const size_t record = numRecs_;
  for (int i = varArray_.getMinIndex(); i <= varArray_.getMaxIndex(); ++i) {
    NetCdfVar* var = varArray_[unsigned(i)];
    if (var == nullptr || !var->isRecord_) continue;
    const double value = recordValue(*var, time);
    if (!keep(storeValue(*var, record, value))) {
      reportRecordFailure(*var, value);
      // Hands over the earlier records still waiting in the other buffers. The statuses are
      // dropped, so status() keeps naming the write that failed.
      flushAll();
      return false;
    }
    // Set from the common count, so that a later writeVarRecord on this variable continues right
    // after this record.
    var->numRecs_ = record + 1;
  }
  ++numRecs_;
  // In a classic file every 1024th record empties all buffers together, which keeps them in step
  // for flushRecords().
  if (blockComplete_ > 0 && --blockComplete_ == 0) {
    blockComplete_ = CLASSIC_BUFFER_RECORDS;
    if (!keep(flushRecords())) {
      std::fprintf(MessageStream::Get(), "NetCdf error: %s\n", status());
      std::fflush(MessageStream::Get());
      return false;
    }
  }
  return true;
}

// True when every record variable has a buffer with the same first record and count, for example
// records 1024 to 2047 in each. One unbuffered or empty variable makes it false, because part of
// those records would then stay unwritten.
bool NetCdfWriter::recordsInStep() {
  size_t first = 0;
  size_t count = 0;
  bool any = false;
  for (NetCdfVar* var : varArray_) {
    if (var == nullptr || !var->isRecord_) continue;
    const NetCdfRecordBuffer* buffer = var->buffer_;
    if (buffer == nullptr || buffer->recordCount() == 0) return false;
    if (any && (buffer->firstRecord() != first || buffer->recordCount() != count)) return false;
    first = buffer->firstRecord();
    count = buffer->recordCount();
    any = true;
  }
  return any;
}

int NetCdfWriter::flushRecords() {
  // When every record variable waits with the same records, the block put writes every value of
  // those records, and the library need not fill them first (which costs it a look-up per
  // variable and record); otherwise it fills as usual.
  int previous = NC_FILL;
  // The conditions are tested in this order so that fill mode changes only for a classic file
  // whose buffers are in step.
  const bool unfilled = !version4_ && recordsInStep() &&
                        nc_set_fill(ncId_, NC_NOFILL, &previous) == NC_NOERR;
  const int status = flushAll();
  if (unfilled) {
    // Restored even after a failed flush, as later records may again be written partly. The
    // flush's own error takes precedence over one from here.
    const int restored = nc_set_fill(ncId_, NC_FILL, &previous);
    if (status == NC_NOERR) return restored;
  }
  return status;
}

bool NetCdfWriter::writeVarRecord(NetCdfVar* var, const ElementURI* uri) {
  if (!ok_ || finalized_ || var == nullptr || !var->isRecord_) return false;
  // Each variable counts its own records here, so variables may advance at different rates.
  const size_t record = var->numRecs_;
  int status = NC_NOERR;
  double last = NOT_A_NUMBER;
  // The cast of a null value gives null, so a variable without a value ends up in the last branch
  // and gets NaN.
  const BlobValue* blob = dynamic_cast<const BlobValue*>(var->dataValue_);
  const StrValue* text = dynamic_cast<const StrValue*>(var->dataValue_);
  // One nonzero dimension or a blob type is enough to make it an array; without a URI the value is
  // treated as a scalar.
  const bool isArray = uri != nullptr && (uri->getDimension3() != 0 ||
                                          uri->getDimension2() != 0 ||
                                          uri->getBlobType() != NOT_BLOB ||
                                          uri->getDimension1() != 0);
  if (isArray && blob != nullptr) {
    status = storeBlob(*var, record, *uri, last);
  } else if (var->netCdfType_ == NC_STRING_TYPE && text != nullptr) {
    status = storeString(*var, record, text->asString());
  } else {
    last = recordValue(*var, Timestamp::NOT_SET_TIME);
    status = storeValue(*var, record, last);
  }
  if (!keep(status)) {
    // Called before numRecs_ moves on, so the message carries the index of the record that failed.
    reportVarRecordFailure(*var, last);
    flushAll();
    return false;
  }
  ++var->numRecs_;
  return true;
}

int NetCdfWriter::storeValue(NetCdfVar& var, size_t record, double value) {
  // Before initialize() the buffer is left out and the value goes straight to the library.
  NetCdfRecordBuffer* buffer = initialized_ ? var.buffer_ : nullptr;
  const double reduced = Reduced(var.netCdfType_, value);
  const bool asChar = var.netCdfType_ == NC_CHAR_TYPE;
  // A scalar fills a whole record only when the row size is 1. For a wider record it is put at
  // position 0 of the further dimensions instead.
  if (buffer != nullptr && buffer->rowSize() == 1 &&
      (asChar || NetCdfRecordBuffer::Buffers(var.netCdfType_, reduced))) {
    // A gap or a repeated record needs a new block. A classic buffer can also be full here,
    // because writeVarRecord does not run the countdown that empties it.
    if (!buffer->follows(record) || buffer->isFull()) {
      const int status = buffer->flush();
      if (status != NC_NOERR) return status;
    }
    if (asChar) {
      *buffer->charsOf(record) = static_cast<char>(value_conversions::TruncateToInt(value));
    } else {
      *buffer->numbersOf(record) = reduced;
    }
    return buffer->commit();
  }
  // Earlier records go first, so that their errors surface before this value's. A value of 1e39
  // for a float variable takes this way.
  const int status = flushVar(var);
  if (status != NC_NOERR) return status;
  const size_t index[MAX_DIMS] = {record, 0, 0, 0};
  return putValue(var, index, value);
}

int NetCdfWriter::storeBlob(NetCdfVar& var, size_t record, const ElementURI& uri, double& last) {
  // The highest nonzero dimension decides: 3, 4, 0 gives two further dimensions and the shape {3,
  // 4, 1}.
  const int extraDims = uri.getDimension3() != 0 ? 3 : uri.getDimension2() != 0 ? 2 : 1;
  const size_t shape[3] = {uri.getDimension1(), extraDims >= 2 ? uri.getDimension2() : size_t(1),
                           extraDims == 3 ? uri.getDimension3() : size_t(1)};
  const size_t count = shape[0] * shape[1] * shape[2];
  // A blob type with a first dimension of 0 writes nothing, but writeVarRecord still counts the
  // record.
  if (count == 0) return NC_NOERR;
  // Relies on writeVarRecord having checked with dynamic_cast that the value is a blob.
  const BlobValue& blob = static_cast<const BlobValue&>(*var.dataValue_);
  NetCdfRecordBuffer* buffer = initialized_ ? var.buffer_ : nullptr;
  // The array must match the variable's defined shape exactly to wait as a whole row; otherwise
  // its elements are put singly.
  if (buffer != nullptr && IsNumeric(var.netCdfType_) && buffer->hasRowShape(extraDims, shape)) {
    if (!buffer->follows(record)) {
      const int status = buffer->flush();
      if (status != NC_NOERR) return status;
    }
    double* row = buffer->numbersOf(record);
    bool buffered = true;
    for (size_t e = 0; e < count && buffered; ++e) {
      blob.get(e, blob.getUnit(), last);
      row[e] = Reduced(var.netCdfType_, last);
      buffered = NetCdfRecordBuffer::Buffers(var.netCdfType_, row[e]);
    }
    // If one element may not wait, the row is left uncommitted and so forgotten, and all its
    // elements are written again below.
    if (buffered) return buffer->commit();
  }
  // Element by element, in row-major order, stopping at the first failure.
  const int status = flushVar(var);
  if (status != NC_NOERR) return status;
  size_t index[MAX_DIMS] = {record, 0, 0, 0};
  for (size_t e = 0; e < count; ++e) {
    // With the shape {2, 3, 4}, element 17 gets 17 / 12 = 1, 17 / 4 % 3 = 1 and 17 % 4 = 1, and 1
    // * 12 + 1 * 4 + 1 is 17 again.
    index[1] = e / (shape[1] * shape[2]);
    index[2] = e / shape[2] % shape[1];
    index[3] = e % shape[2];
    blob.get(e, blob.getUnit(), last);
    const int put = putValue(var, index, last);
    // Elements put before the failure stay in the file, though the record is not counted.
    if (put != NC_NOERR) return put;
  }
  return NC_NOERR;
}

int NetCdfWriter::storeString(NetCdfVar& var, size_t record, const Str& text) {
  NetCdfRecordBuffer* buffer = initialized_ ? var.buffer_ : nullptr;
  if (buffer != nullptr && buffer->rowSize() == 1) {
    if (!buffer->follows(record)) {
      const int status = buffer->flush();
      if (status != NC_NOERR) return status;
    }
    return buffer->addString(record, text);
  }
  // Used before initialize(), without a buffer, or when the variable's further dimensions hold
  // more than one text.
  const int status = flushVar(var);
  if (status != NC_NOERR) return status;
  const size_t index[MAX_DIMS] = {record, 0, 0, 0};
  const char* chars = text.cStr();
  return nc_put_var1_string(var.ncId_, var.varId_, index, &chars);
}

// `index` has four entries, of which the library reads as many as the variable has dimensions. A
// number out of the type's range comes back as an error status.
int NetCdfWriter::putValue(const NetCdfVar& var, const size_t* index, double value) {
  if (var.netCdfType_ == NC_CHAR_TYPE) {
    const char c = static_cast<char>(value_conversions::TruncateToInt(value));
    return nc_put_var1_text(var.ncId_, var.varId_, index, &c);
  }
  const double reduced = Reduced(var.netCdfType_, value);
  return nc_put_var1_double(var.ncId_, var.varId_, index, &reduced);
}

int NetCdfWriter::flushVar(NetCdfVar& var) {
  return var.buffer_ != nullptr ? var.buffer_->flush() : NC_NOERR;
}

// Goes on after a failure, so that one bad variable does not hold back the others' records, and
// returns the first error, whether from a variable or a group.
int NetCdfWriter::flushAll() {
  int first = NC_NOERR;
  for (int i = varArray_.getMinIndex(); i <= varArray_.getMaxIndex(); ++i) {
    NetCdfVar* var = varArray_[unsigned(i)];
    const int status = var != nullptr ? flushVar(*var) : NC_NOERR;
    if (first == NC_NOERR) first = status;
  }
  for (unsigned g = 0; g < groups_.size(); ++g) {
    const int status = groups_.getIndexed(g)->flushAll();
    if (first == NC_NOERR) first = status;
  }
  return first;
}

void NetCdfWriter::reportRecordFailure(const NetCdfVar& var, double value) {
  static const Str UNKNOWN("unknown");
  // A variable does not know its own name, so the map is searched backwards by pointer. The cast
  // is needed because the map holds non-const pointers.
  const Str& name = vars_.findKey(const_cast<NetCdfVar*>(&var), UNKNOWN);
  std::fprintf(MessageStream::Get(),
               "writeRecord #%d, var#%d (name=\"%s\", value=%s), write %g error: %s\n",
               int(numRecs_), int(var.varIndex_), name.cStr(), ValueText(var.dataValue_).cStr(),
               value, status());
  std::fflush(MessageStream::Get());
}

// Shows the variable's own record count and library id, where reportRecordFailure shows the
// writer's count and the array position. After a failed string the number is NaN, and the text
// appears as the value.
void NetCdfWriter::reportVarRecordFailure(const NetCdfVar& var, double value) {
  std::fprintf(MessageStream::Get(),
               "writeVarRecord #%zu, var#%d (value=%s, netCdfType=%d), write %g error: %s\n",
               var.numRecs_, var.varId_, ValueText(var.dataValue_).cStr(), int(var.netCdfType_),
               value, status());
  std::fflush(MessageStream::Get());
}
