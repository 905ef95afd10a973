/*
 * Opens one HDF5 file read-only and answers questions about its objects by path, as plain values
 * that a test can compare. The constructor's file id is the only state kept between calls, so
 * queries can come in any order; if the open failed, lookups simply find nothing. Dataset queries
 * go through OpenDataset and those on a single attribute through OpenAttribute; both give a
 * negative id for something absent, which becomes an empty or marker result. Element data passes
 * through read(), whose bytes the typed getters then convert.
 */
#include "support/HDF5FileReader.h"

#include <cstring>

namespace testing_support {

namespace {

// An open object id that closes itself.
class Handle {
public:
  // The close function must match the kind of id, such as H5Dclose for a dataset. A negative id
  // marks a failed open and is never closed. Handles in one function are released in reverse
  // order, so a type or space goes before its dataset.
  Handle(hid_t id, herr_t (*close)(hid_t)) : id_(id), close_(close) {}
  ~Handle() {
    if (id_ >= 0) close_(id_);
  }
  // A copy would close the same id twice.
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  operator hid_t() const { return id_; }
  bool ok() const { return id_ >= 0; }

private:
  hid_t id_;
  herr_t (*close_)(hid_t);
};

hid_t OpenDataset(hid_t file, const std::string& path) {
  // The link is tested first so that an absent path is an ordinary answer. H5Lexists gives 0 for a
  // missing last link and a negative value when an earlier group on the path is missing; both
  // count as absent.
  if (file < 0 || H5Lexists(file, path.c_str(), H5P_DEFAULT) <= 0) return -1;
  return H5Dopen2(file, path.c_str(), H5P_DEFAULT);
}

hid_t OpenAttribute(hid_t file, const std::string& path, const std::string& name) {
  // The root group has no link leading to it, so "/" skips the link test.
  if (file < 0 || (path != "/" && H5Lexists(file, path.c_str(), H5P_DEFAULT) <= 0)) return -1;
  if (H5Aexists_by_name(file, path.c_str(), name.c_str(), H5P_DEFAULT) <= 0) return -1;
  return H5Aopen_by_name(file, path.c_str(), name.c_str(), H5P_DEFAULT, H5P_DEFAULT);
}

herr_t CollectName(hid_t, const char* name, const H5L_info_t*, void* data) {
  static_cast<std::vector<std::string>*>(data)->push_back(name);
  // Zero tells the library to go on with the next link; a positive value would end the iteration
  // early.
  return 0;
}

herr_t CollectAttribute(hid_t, const char* name, const H5A_info_t*, void* data) {
  static_cast<std::vector<std::string>*>(data)->push_back(name);
  return 0;
}

}  // namespace

HDF5FileReader::HDF5FileReader(const std::string& path) {
  // Stops the library from printing its error stack, since failed lookups are expected here. The
  // setting belongs to the library and not to this object, so it outlasts the reader.
  H5Eset_auto2(H5E_DEFAULT, nullptr, nullptr);
  file_ = H5Fopen(path.c_str(), H5F_ACC_RDONLY, H5P_DEFAULT);
}

HDF5FileReader::~HDF5FileReader() {
  if (file_ >= 0) H5Fclose(file_);
}

bool HDF5FileReader::exists(const std::string& path) const {
  return file_ >= 0 && (path == "/" || H5Lexists(file_, path.c_str(), H5P_DEFAULT) > 0);
}

bool HDF5FileReader::isGroup(const std::string& path) const {
  if (!exists(path)) return false;
  H5O_info_t info;
  if (H5Oget_info_by_name(file_, path.c_str(), &info, H5P_DEFAULT) < 0) return false;
  return info.type == H5O_TYPE_GROUP;
}

std::vector<std::string> HDF5FileReader::members(const std::string& path) const {
  std::vector<std::string> names;
  if (!isGroup(path)) return names;
  Handle group(H5Gopen2(file_, path.c_str(), H5P_DEFAULT), H5Gclose);
  // Lists direct members only, in ascending order of name and not of creation.
  H5Literate(group, H5_INDEX_NAME, H5_ITER_INC, nullptr, CollectName, &names);
  return names;
}

std::vector<hsize_t> HDF5FileReader::shape(const std::string& path) const {
  Handle dataset(OpenDataset(file_, path), H5Dclose);
  if (!dataset.ok()) return {};
  Handle space(H5Dget_space(dataset), H5Sclose);
  // A scalar dataset has rank 0 and so gives an empty list, the same answer as a missing dataset.
  std::vector<hsize_t> dims(H5Sget_simple_extent_ndims(space));
  H5Sget_simple_extent_dims(space, dims.data(), nullptr);
  return dims;
}

std::vector<hsize_t> HDF5FileReader::maxShape(const std::string& path) const {
  Handle dataset(OpenDataset(file_, path), H5Dclose);
  if (!dataset.ok()) return {};
  Handle space(H5Dget_space(dataset), H5Sclose);
  std::vector<hsize_t> dims(H5Sget_simple_extent_ndims(space));
  // Same steps as shape(), but the result is taken from the third argument, the maximum sizes. A
  // dimension that can grow without limit appears as H5S_UNLIMITED.
  H5Sget_simple_extent_dims(space, nullptr, dims.data());
  return dims;
}

std::vector<hsize_t> HDF5FileReader::chunk(const std::string& path) const {
  Handle dataset(OpenDataset(file_, path), H5Dclose);
  if (!dataset.ok()) return {};
  Handle props(H5Dget_create_plist(dataset), H5Pclose);
  // Chunk sizes exist only for the chunked layout; contiguous and compact datasets give an empty
  // list.
  if (H5Pget_layout(props) != H5D_CHUNKED) return {};
  hsize_t dims[8];
  const int rank = H5Pget_chunk(props, 8, dims);
  return std::vector<hsize_t>(dims, dims + (rank > 0 ? rank : 0));
}

int HDF5FileReader::deflateLevel(const std::string& path) const {
  Handle dataset(OpenDataset(file_, path), H5Dclose);
  if (!dataset.ok()) return -1;
  Handle props(H5Dget_create_plist(dataset), H5Pclose);
  for (int i = 0; i < H5Pget_nfilters(props); ++i) {
    unsigned flags = 0;
    // On input this is the room in values, on output the number of parameters the filter has.
    // Deflate has one, its level. The loop is needed because deflate may follow another filter,
    // such as shuffle.
    size_t count = 1;
    unsigned values[1] = {0};
    unsigned config = 0;
    const H5Z_filter_t filter =
        H5Pget_filter2(props, i, &flags, &count, values, 0, nullptr, &config);
    if (filter == H5Z_FILTER_DEFLATE) return static_cast<int>(values[0]);
  }
  // Means no deflate filter, and is also the answer for a missing dataset. Level 0 would be a
  // filter that is present.
  return -1;
}

std::string HDF5FileReader::typeName(const std::string& path) const {
  Handle dataset(OpenDataset(file_, path), H5Dclose);
  if (!dataset.ok()) return "";
  Handle type(H5Dget_type(dataset), H5Tclose);
  const size_t bits = H5Tget_size(type) * 8;
  // Used only for integers and floats: a two-byte unsigned little-endian type becomes "U16LE", a
  // big-endian double "F64BE". Strings are named by bytes instead, so twelve characters give
  // "S12".
  const std::string order = H5Tget_order(type) == H5T_ORDER_BE ? "BE" : "LE";
  switch (H5Tget_class(type)) {
    case H5T_INTEGER:
      return (H5Tget_sign(type) == H5T_SGN_NONE ? "U" : "I") + std::to_string(bits) + order;
    case H5T_FLOAT:
      return "F" + std::to_string(bits) + order;
    case H5T_REFERENCE:
      return "REF";
    case H5T_STRING:
      return "S" + std::to_string(bits / 8);
    default:
      return "class " + std::to_string(H5Tget_class(type));
  }
}

size_t HDF5FileReader::elementCount(const std::string& path) const {
  // Starting from 1 gives a scalar its single element, while a dimension of size 0 makes the
  // product 0. A missing dataset also yields 1, so read() checks for the dataset before asking.
  size_t count = 1;
  for (hsize_t size : shape(path)) count *= size;
  return count;
}

std::vector<unsigned char> HDF5FileReader::read(const std::string& path, hid_t memType) const {
  Handle dataset(OpenDataset(file_, path), H5Dclose);
  if (!dataset.ok()) return {};
  // Sized by the memory type, not the stored one: a 2 x 3 dataset read as doubles needs 6 * 8 = 48
  // bytes, whatever its type in the file. H5Dread does the conversion.
  std::vector<unsigned char> bytes(elementCount(path) * H5Tget_size(memType));
  if (bytes.empty()) return bytes;
  if (H5Dread(dataset, memType, H5S_ALL, H5S_ALL, H5P_DEFAULT, bytes.data()) < 0) return {};
  return bytes;
}

std::vector<double> HDF5FileReader::doubles(const std::string& path) const {
  const std::vector<unsigned char> bytes = read(path, H5T_NATIVE_DOUBLE);
  std::vector<double> values(bytes.size() / sizeof(double));
  // The guard avoids handing memcpy the possibly null pointers of empty vectors.
  if (!values.empty()) std::memcpy(values.data(), bytes.data(), bytes.size());
  return values;
}

std::vector<int64_t> HDF5FileReader::integers(const std::string& path) const {
  const std::vector<unsigned char> bytes = read(path, H5T_NATIVE_INT64);
  std::vector<int64_t> values(bytes.size() / sizeof(int64_t));
  if (!values.empty()) std::memcpy(values.data(), bytes.data(), bytes.size());
  return values;
}

std::vector<unsigned char> HDF5FileReader::raw(const std::string& path) const {
  Handle dataset(OpenDataset(file_, path), H5Dclose);
  if (!dataset.ok()) return {};
  Handle type(H5Dget_type(dataset), H5Tclose);
  // Using the dataset's own type as memory type means no conversion, so the bytes keep the byte
  // order of the file.
  return read(path, type);
}

std::vector<std::string> HDF5FileReader::referencedPaths(const std::string& path) const {
  const std::vector<unsigned char> bytes = read(path, H5T_STD_REF_OBJ);
  std::vector<std::string> paths;
  // H5Rget_name needs an id from the same file to know where the references point.
  Handle dataset(OpenDataset(file_, path), H5Dclose);
  for (size_t at = 0; at + sizeof(hobj_ref_t) <= bytes.size(); at += sizeof(hobj_ref_t)) {
    // Starts empty so that a reference that cannot be resolved still yields an entry, and
    // positions in the result match those in the dataset.
    char name[1024] = "";
    H5Rget_name(dataset, H5R_OBJECT, bytes.data() + at, name, sizeof name);
    paths.push_back(name);
  }
  return paths;
}

std::string HDF5FileReader::text(const std::string& path) const {
  const std::vector<unsigned char> bytes = read(path, H5T_NATIVE_USHORT);
  std::string characters;
  for (size_t at = 0; at + 1 < bytes.size(); at += 2) {
    unsigned short c = 0;
    std::memcpy(&c, bytes.data() + at, 2);
    // Keeps the low byte of each 16-bit unit: 0x0041 becomes "A". Text beyond 8 bits does not
    // survive this.
    characters.push_back(static_cast<char>(c));
  }
  return characters;
}

std::vector<std::string> HDF5FileReader::attributes(const std::string& path) const {
  std::vector<std::string> names;
  if (!exists(path)) return names;
  Handle object(H5Oopen(file_, path.c_str(), H5P_DEFAULT), H5Oclose);
  H5Aiterate2(object, H5_INDEX_CRT_ORDER, H5_ITER_INC, nullptr, CollectAttribute, &names);
  if (names.empty()) {
    // Objects made without creation-order tracking list their attributes by name.
    H5Aiterate2(object, H5_INDEX_NAME, H5_ITER_INC, nullptr, CollectAttribute, &names);
  }
  return names;
}

std::string HDF5FileReader::textAttribute(const std::string& path, const std::string& name) const {
  Handle attribute(OpenAttribute(file_, path, name), H5Aclose);
  if (!attribute.ok()) return "<missing>";
  Handle type(H5Aget_type(attribute), H5Tclose);
  // Variable-length strings are read as pointers, which the fixed buffer below could not take.
  if (H5Tget_class(type) != H5T_STRING || H5Tis_variable_str(type) > 0) return "<not fixed text>";
  std::string bytes(H5Tget_size(type), '\0');
  if (H5Aread(attribute, type, &bytes[0]) < 0) return "<unreadable>";
  // The full stored size is returned, padding included, so an expected value must contain the
  // trailing NULs or spaces.
  return bytes;
}

std::string HDF5FileReader::textAttributeType(const std::string& path,
                                              const std::string& name) const {
  Handle attribute(OpenAttribute(file_, path, name), H5Aclose);
  if (!attribute.ok()) return "<missing>";
  Handle type(H5Aget_type(attribute), H5Tclose);
  if (H5Tget_class(type) != H5T_STRING) return "class " + std::to_string(H5Tget_class(type));
  const H5T_str_t pad = H5Tget_strpad(type);
  const char* padding = pad == H5T_STR_NULLTERM  ? "NULLTERM"
                        : pad == H5T_STR_NULLPAD ? "NULLPAD"
                                                 : "SPACEPAD";
  Handle space(H5Aget_space(attribute), H5Sclose);
  // Separates a true scalar from a one-element array, which holds the same data. A complete result
  // looks like "S5 NULLTERM scalar".
  const char* scalar = H5Sget_simple_extent_type(space) == H5S_SCALAR ? " scalar" : " not scalar";
  return "S" + std::to_string(H5Tget_size(type)) + " " + padding + scalar;
}

int64_t HDF5FileReader::intAttribute(const std::string& path, const std::string& name) const {
  Handle attribute(OpenAttribute(file_, path, name), H5Aclose);
  // Returned when the attribute is missing, so a stored -999999 could not be told apart from
  // absence.
  int64_t value = -999999;
  if (attribute.ok()) H5Aread(attribute, H5T_NATIVE_INT64, &value);
  return value;
}

size_t HDF5FileReader::attributeSize(const std::string& path, const std::string& name) const {
  Handle attribute(OpenAttribute(file_, path, name), H5Aclose);
  if (!attribute.ok()) return 0;
  Handle type(H5Aget_type(attribute), H5Tclose);
  // Size of one element, not of the whole attribute: three 64-bit integers give 8.
  return H5Tget_size(type);
}

std::vector<std::string> HDF5FileReader::namesAttribute(const std::string& path,
                                                        const std::string& name) const {
  Handle attribute(OpenAttribute(file_, path, name), H5Aclose);
  if (!attribute.ok()) return {"<missing>"};
  Handle space(H5Aget_space(attribute), H5Sclose);
  const hssize_t count = H5Sget_simple_extent_npoints(space);
  // One length and pointer pair per name. The library allocates the characters during H5Aread, and
  // they carry no terminating NUL, hence the explicit length when the strings are built.
  std::vector<hvl_t> sequences(count > 0 ? count : 0);
  Handle type(H5Tvlen_create(H5T_NATIVE_CHAR), H5Tclose);
  std::vector<std::string> names;
  if (sequences.empty() || H5Aread(attribute, type, sequences.data()) < 0) return names;
  for (const hvl_t& sequence : sequences) {
    names.emplace_back(static_cast<const char*>(sequence.p), sequence.len);
  }
  // Frees the characters that the library allocated, which the vector does not own. It must come
  // after the names have been copied.
  H5Dvlen_reclaim(type, space, H5P_DEFAULT, sequences.data());
  return names;
}

}  // namespace testing_support
