/*
 * Reads a netCDF file back through the C library, by name. The constructor opens the file, and the
 * objects made by group() share its handle, so the file stays open until the last of them is gone.
 * The other methods turn a name into an id, ask the library for a size, then fill a buffer of that
 * size. A failed lookup gives an empty, zero, false, negative or NaN answer instead of an
 * exception.
 */
#include "support/NetCdfFile.h"

#include <netcdf.h>

#include <cmath>

namespace testing_support {

NetCdfFile::NetCdfFile(const std::string& path) : id_(-1) {
  if (nc_open(path.c_str(), NC_NOWRITE, &id_) != NC_NOERR) {
    id_ = -1;
    return;
  }
  const int id = id_;
  // A shared_ptr runs its deleter even for a null pointer, so this one serves purely as a
  // reference count that closes the file. The id is captured by value because the object that
  // opened the file may be gone by then.
  file_ = std::shared_ptr<void>(nullptr, [id](void*) { nc_close(id); });
}

int NetCdfFile::format() const {
  int format = -1;
  return ok() && nc_inq_format(id_, &format) == NC_NOERR ? format : -1;
}

NetCdfFile NetCdfFile::group(const std::string& name) const {
  int groupId = -1;
  if (!ok() || nc_inq_grp_ncid(id_, name.c_str(), &groupId) != NC_NOERR) groupId = -1;
  // A group id is valid only while its file is open, hence the shared handle. A group that is not
  // found gets -1 and no handle, so it does not hold the file open.
  return NetCdfFile(groupId, groupId >= 0 ? file_ : nullptr);
}

std::vector<std::string> NetCdfFile::groupNames() const {
  std::vector<std::string> names;
  int count = 0;
  // The first call, with a null list, only asks for the count; the second fills a list of that
  // size.
  if (!ok() || nc_inq_grps(id_, &count, nullptr) != NC_NOERR || count == 0) return names;
  std::vector<int> ids(static_cast<size_t>(count));
  nc_inq_grps(id_, &count, ids.data());
  for (int id : ids) {
    char name[NC_MAX_NAME + 1] = {0};
    nc_inq_grpname(id, name);
    names.push_back(name);
  }
  return names;
}

bool NetCdfFile::hasDim(const std::string& name) const {
  int dimId = -1;
  return ok() && nc_inq_dimid(id_, name.c_str(), &dimId) == NC_NOERR;
}

// 0 means a missing dimension, but also an unlimited one without records; hasDim() tells them
// apart.
size_t NetCdfFile::dimLength(const std::string& name) const {
  int dimId = -1;
  size_t length = 0;
  if (!ok() || nc_inq_dimid(id_, name.c_str(), &dimId) != NC_NOERR) return 0;
  nc_inq_dimlen(id_, dimId, &length);
  return length;
}

bool NetCdfFile::isUnlimited(const std::string& name) const {
  int dimId = -1;
  if (!ok() || nc_inq_dimid(id_, name.c_str(), &dimId) != NC_NOERR) return false;
  int count = 0;
  nc_inq_unlimdims(id_, &count, nullptr);
  // The spare element keeps data() from being null when the count is 0, since the library takes a
  // null list as not wanted. The other id lists sized count + 1 rely on the same.
  std::vector<int> ids(static_cast<size_t>(count) + 1);
  nc_inq_unlimdims(id_, &count, ids.data());
  for (int i = 0; i < count; ++i) {
    if (ids[static_cast<size_t>(i)] == dimId) return true;
  }
  return false;
}

std::vector<std::string> NetCdfFile::varNames() const {
  std::vector<std::string> names;
  int count = 0;
  if (!ok() || nc_inq_nvars(id_, &count) != NC_NOERR) return names;
  std::vector<int> ids(static_cast<size_t>(count) + 1);
  nc_inq_varids(id_, &count, ids.data());
  for (int i = 0; i < count; ++i) {
    char name[NC_MAX_NAME + 1] = {0};
    nc_inq_varname(id_, ids[static_cast<size_t>(i)], name);
    names.push_back(name);
  }
  return names;
}

// Ids start at 0, so only a negative result means missing. The ok() check is made here, which lets
// callers test the id alone.
int NetCdfFile::varId(const std::string& name) const {
  int id = -1;
  if (!ok() || nc_inq_varid(id_, name.c_str(), &id) != NC_NOERR) return -1;
  return id;
}

bool NetCdfFile::hasVar(const std::string& name) const { return varId(name) >= 0; }

int NetCdfFile::varType(const std::string& name) const {
  const int id = varId(name);
  nc_type type = -1;
  if (id < 0 || nc_inq_vartype(id_, id, &type) != NC_NOERR) return -1;
  return type;
}

std::vector<std::string> NetCdfFile::varDims(const std::string& name) const {
  std::vector<std::string> names;
  const int id = varId(name);
  int count = 0;
  if (id < 0 || nc_inq_varndims(id_, id, &count) != NC_NOERR) return names;
  std::vector<int> dimIds(static_cast<size_t>(count) + 1);
  nc_inq_vardimid(id_, id, dimIds.data());
  for (int i = 0; i < count; ++i) {
    char dimName[NC_MAX_NAME + 1] = {0};
    nc_inq_dimname(id_, dimIds[static_cast<size_t>(i)], dimName);
    names.push_back(dimName);
  }
  return names;
}

namespace {

// The number of values of variable `id`: the product of its dimensions' current lengths.
size_t ValueCount(int ncId, int id) {
  int count = 0;
  nc_inq_varndims(ncId, id, &count);
  std::vector<int> dimIds(static_cast<size_t>(count) + 1);
  nc_inq_vardimid(ncId, id, dimIds.data());
  // Starting from 1 gives a scalar variable, which has no dimensions, one value. Lengths 3 and 4
  // give 12, and an unlimited dimension still at 0 gives 0.
  size_t values = 1;
  for (int i = 0; i < count; ++i) {
    size_t length = 0;
    nc_inq_dimlen(ncId, dimIds[static_cast<size_t>(i)], &length);
    values *= length;
  }
  return values;
}

}  // namespace

// The library converts each number to double. It refuses to convert text, so a character variable
// comes back empty.
std::vector<double> NetCdfFile::values(const std::string& name) const {
  const int id = varId(name);
  if (id < 0) return {};
  std::vector<double> values(ValueCount(id_, id));
  if (values.empty()) return values;
  if (nc_get_var_double(id_, id, values.data()) != NC_NOERR) return {};
  return values;
}

std::string NetCdfFile::rawValues(const std::string& name) const {
  const int id = varId(name);
  nc_type type = NC_NAT;
  size_t size = 0;
  if (id < 0 || nc_inq_vartype(id_, id, &type) != NC_NOERR) return "";
  // Elements of a string variable would be read as pointers rather than characters, so that type
  // is turned away.
  if (type == NC_STRING || nc_inq_type(id_, type, nullptr, &size) != NC_NOERR) return "";
  // Three NC_SHORT values take 3 * 2 = 6 bytes. The library delivers them in the machine's byte
  // order, whatever order the file uses.
  std::string bytes(ValueCount(id_, id) * size, '\0');
  if (bytes.empty() || nc_get_var(id_, id, &bytes[0]) != NC_NOERR) return "";
  return bytes;
}

std::string NetCdfFile::text(const std::string& name) const {
  const int id = varId(name);
  if (id < 0) return "";
  // Every character of the variable is kept, including padding and NULs.
  std::string chars(ValueCount(id_, id), '\0');
  if (chars.empty() || nc_get_var_text(id_, id, &chars[0]) != NC_NOERR) return "";
  return chars;
}

std::vector<std::string> NetCdfFile::strings(const std::string& name) const {
  const int id = varId(name);
  if (id < 0) return {};
  std::vector<char*> pointers(ValueCount(id_, id));
  if (pointers.empty() || nc_get_var_string(id_, id, pointers.data()) != NC_NOERR) return {};
  // The library allocated each text, so the copies must be made before nc_free_string releases
  // them.
  std::vector<std::string> texts(pointers.begin(), pointers.end());
  nc_free_string(pointers.size(), pointers.data());
  return texts;
}

std::vector<size_t> NetCdfFile::chunks(const std::string& name) const {
  const int id = varId(name);
  int storage = NC_CONTIGUOUS;
  int count = 0;
  if (id < 0 || nc_inq_varndims(id_, id, &count) != NC_NOERR) return {};
  std::vector<size_t> sizes(static_cast<size_t>(count) + 1);
  if (nc_inq_var_chunking(id_, id, &storage, sizes.data()) != NC_NOERR) return {};
  if (storage != NC_CHUNKED) return {};
  // Drops the spare element, leaving one chunk size per dimension.
  sizes.resize(static_cast<size_t>(count));
  return sizes;
}

// The level is -1 both for a missing variable and for one without deflate. `shuffle` may be null;
// it is set whenever the query succeeds, even without deflate, and left untouched otherwise.
int NetCdfFile::deflateLevel(const std::string& name, bool* shuffle) const {
  const int id = varId(name);
  int shuffled = 0;
  int deflated = 0;
  int level = 0;
  if (id < 0 || nc_inq_var_deflate(id_, id, &shuffled, &deflated, &level) != NC_NOERR) return -1;
  if (shuffle != nullptr) *shuffle = shuffled != 0;
  return deflated ? level : -1;
}

int NetCdfFile::attVarId(const std::string& var) const {
  if (var.empty()) return NC_GLOBAL;
  const int id = varId(var);
  // NC_GLOBAL is itself -1, so a missing variable needs another value; with -1 its queries would
  // silently answer from the global attributes. Callers must compare with -2 rather than test for
  // a negative id.
  return id >= 0 ? id : -2;
}

std::vector<std::string> NetCdfFile::attNames(const std::string& var) const {
  std::vector<std::string> names;
  const int id = attVarId(var);
  int count = 0;
  // An empty `var` gives NC_GLOBAL even when no file is open, hence the separate ok() check here
  // and in the other attribute queries.
  if (!ok() || id == -2 || nc_inq_varnatts(id_, id, &count) != NC_NOERR) return names;
  for (int i = 0; i < count; ++i) {
    char name[NC_MAX_NAME + 1] = {0};
    nc_inq_attname(id_, id, i, name);
    names.push_back(name);
  }
  return names;
}

bool NetCdfFile::hasAtt(const std::string& var, const std::string& att) const {
  return attType(var, att) >= 0;
}

// Type numbers of real attributes are positive, so -1 can stand for absent, which hasAtt() relies
// on.
int NetCdfFile::attType(const std::string& var, const std::string& att) const {
  const int id = attVarId(var);
  nc_type type = -1;
  if (!ok() || id == -2 || nc_inq_atttype(id_, id, att.c_str(), &type) != NC_NOERR) return -1;
  return type;
}

size_t NetCdfFile::attLength(const std::string& var, const std::string& att) const {
  const int id = attVarId(var);
  size_t length = 0;
  if (!ok() || id == -2 || nc_inq_attlen(id_, id, att.c_str(), &length) != NC_NOERR) return 0;
  return length;
}

std::string NetCdfFile::textAtt(const std::string& var, const std::string& att) const {
  const size_t length = attLength(var, att);
  // A zero length covers a missing attribute and an empty one alike; both give an empty text.
  if (length == 0 || attType(var, att) != NC_CHAR) return "";
  std::string bytes(length, '\0');
  nc_get_att_text(id_, attVarId(var), att.c_str(), &bytes[0]);
  return bytes;
}

double NetCdfFile::numberAtt(const std::string& var, const std::string& att) const {
  const size_t length = attLength(var, att);
  const int type = attType(var, att);
  if (length == 0 || type < 0 || type == NC_CHAR || type == NC_STRING) return std::nan("");
  // The library writes all the values of the attribute, so the buffer must hold them all although
  // only the first is returned.
  std::vector<double> values(length);
  nc_get_att_double(id_, attVarId(var), att.c_str(), values.data());
  return values[0];
}

}  // namespace testing_support
