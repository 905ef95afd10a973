// Reads an HDF5 file back through the HDF5 library, for the tests of the HDF5 layer and writer:
// the shape, chunking, filters and type of a dataset, its values, the attributes of an object and
// the texts that object references point at. A Matlab file opens too (the library finds the HDF5
// data after the 512-byte header). Every accessor answers an empty or impossible value when the
// object is missing, so that a test fails on the comparison rather than crashing.
#pragma once

#include <hdf5.h>

#include <cstdint>
#include <string>
#include <vector>

namespace testing_support {

class HDF5FileReader {
public:
  explicit HDF5FileReader(const std::string& path);
  ~HDF5FileReader();
  HDF5FileReader(const HDF5FileReader&) = delete;
  HDF5FileReader& operator=(const HDF5FileReader&) = delete;

  bool isOpen() const { return file_ >= 0; }
  // Whether the object (group or dataset) at `path` exists.
  bool exists(const std::string& path) const;
  bool isGroup(const std::string& path) const;
  // The names of a group's members, in the library's (name) order.
  std::vector<std::string> members(const std::string& path) const;

  // A dataset's current and maximum dimension sizes (H5S_UNLIMITED for an unlimited one), and
  // its chunk sizes (empty when not chunked).
  std::vector<hsize_t> shape(const std::string& path) const;
  std::vector<hsize_t> maxShape(const std::string& path) const;
  std::vector<hsize_t> chunk(const std::string& path) const;
  // The deflate level of a dataset's filter, -1 without deflate.
  int deflateLevel(const std::string& path) const;
  // A dataset's type, as "I16LE", "U8LE", "F32LE", "F64BE", "REF" (object reference) ...
  std::string typeName(const std::string& path) const;

  // Every element of a dataset, read as doubles (integers converted by the library).
  std::vector<double> doubles(const std::string& path) const;
  // Every element read as 64-bit signed integers.
  std::vector<int64_t> integers(const std::string& path) const;
  // The raw bytes of every element, in the file's type.
  std::vector<unsigned char> raw(const std::string& path) const;
  // The object references of a reference dataset, each as the path of the object it refers to.
  std::vector<std::string> referencedPaths(const std::string& path) const;
  // The characters of a text dataset, one per element (16-bit or 8-bit elements).
  std::string text(const std::string& path) const;

  // Names of the attributes of an object, in creation order.
  std::vector<std::string> attributes(const std::string& path) const;
  // A fixed-length text attribute's bytes (its whole size, padding included).
  std::string textAttribute(const std::string& path, const std::string& name) const;
  // The size, padding and class of a text attribute's type: "S<size> NULLTERM", "S<size>
  // NULLPAD", or the class number for other types.
  std::string textAttributeType(const std::string& path, const std::string& name) const;
  // An integer attribute's value and its type's size in bytes.
  int64_t intAttribute(const std::string& path, const std::string& name) const;
  size_t attributeSize(const std::string& path, const std::string& name) const;
  // A list of names stored as variable-length sequences of characters ("MATLAB_fields").
  std::vector<std::string> namesAttribute(const std::string& path, const std::string& name) const;

private:
  // Reads every element of a dataset in `memType` into bytes.
  std::vector<unsigned char> read(const std::string& path, hid_t memType) const;
  size_t elementCount(const std::string& path) const;

  hid_t file_;
};

}  // namespace testing_support
