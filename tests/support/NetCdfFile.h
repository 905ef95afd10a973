// Reads NetCDF files back through the NetCDF library, for the tests of the writers that make them:
// dimensions, variables with their types, shapes, chunking and values, attributes, and groups.
// A NetCdfFile stands for an open file or one of its groups (which keeps the file open); look-ups of missing things give
// empty results (and -1 for ids and types), so a test can assert on them directly.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace testing_support {

class NetCdfFile {
public:
  // Opens `path` read-only; ok() tells whether it opened.
  explicit NetCdfFile(const std::string& path);

  bool ok() const { return id_ >= 0; }
  // The library's format code (NC_FORMAT_CLASSIC, NC_FORMAT_NETCDF4 ...); -1 when not open.
  int format() const;
  // A group directly under this file or group; not ok() when there is none.
  NetCdfFile group(const std::string& name) const;
  std::vector<std::string> groupNames() const;

  bool hasDim(const std::string& name) const;
  // The current length of a dimension (records written, for an unlimited one); 0 when absent.
  size_t dimLength(const std::string& name) const;
  bool isUnlimited(const std::string& name) const;

  std::vector<std::string> varNames() const;
  bool hasVar(const std::string& name) const;
  // The library's type code of a variable; -1 when absent.
  int varType(const std::string& name) const;
  // The names of a variable's dimensions, in order.
  std::vector<std::string> varDims(const std::string& name) const;
  // Every value of a numeric variable, read as doubles in row-major order.
  std::vector<double> values(const std::string& name) const;
  // Every value of a variable as the bytes of its type in memory, for exact comparisons.
  std::string rawValues(const std::string& name) const;
  // The characters of a text variable.
  std::string text(const std::string& name) const;
  // Every value of a string variable.
  std::vector<std::string> strings(const std::string& name) const;
  // The chunk sizes of a chunked variable; empty for a contiguous one.
  std::vector<size_t> chunks(const std::string& name) const;
  // The deflate level; -1 without compression. `shuffle` tells whether shuffling is on.
  int deflateLevel(const std::string& name, bool* shuffle = nullptr) const;

  // Attributes of a variable, or global ones with an empty variable name.
  std::vector<std::string> attNames(const std::string& var) const;
  bool hasAtt(const std::string& var, const std::string& att) const;
  // The library's type code of an attribute; -1 when absent.
  int attType(const std::string& var, const std::string& att) const;
  size_t attLength(const std::string& var, const std::string& att) const;
  // A text attribute's bytes, all of them (zero bytes included).
  std::string textAtt(const std::string& var, const std::string& att) const;
  // A numeric attribute's first value as a double; NaN when absent.
  double numberAtt(const std::string& var, const std::string& att) const;

private:
  NetCdfFile(int id, std::shared_ptr<void> file) : id_(id), file_(std::move(file)) {}
  int varId(const std::string& name) const;
  // The variable id for attribute look-ups: NC_GLOBAL for an empty name, -2 when absent.
  int attVarId(const std::string& var) const;

  int id_;                      // file or group id; -1 when not open
  std::shared_ptr<void> file_;  // closes the file when its last file or group object goes
};

}  // namespace testing_support
