#include "layers/HDF5File.h"

#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "layers/HDF5Dataset.h"
#include "layers/HDF5MatlabHeader.h"
#include "layers/HDF5Print.h"

namespace {

const char* const TEMPORARY_SUFFIX = ".tmp";
const char* const REFS_GROUP = "#refs#";
// Attempts to remove the temporary file after the first, and the seconds before each.
constexpr int REMOVE_RETRIES = 5;
constexpr unsigned REMOVE_RETRY_WAIT = 3;

// Removes an old file before it is written afresh. Only regular files and links are removed: a
// device named as the output is never deleted.
void ClearFile(const Str& path) {
  struct stat info;
  if (::lstat(path.cStr(), &info) != 0) return;
  if (!S_ISREG(info.st_mode) && !S_ISLNK(info.st_mode)) return;
  if (std::remove(path.cStr()) != 0 && errno != ENOENT) {
    const int error = errno;
    HDF5Print("Error clearing file %s due to error %d: %s.\n", path.cStr(), error,
              std::strerror(error));
  }
}

// Deflating a chunk allocates zlib's state (a quarter of a megabyte) and frees it again. Left to
// itself the allocator hands that memory back to the system after every chunk and asks for it
// again with the next, zeroed page by page: blocks of up to 4 MiB come from the heap, and up to
// 8 MiB of free heap are kept for reuse.
void KeepFreedMemory() {
  static const bool kept = mallopt(M_MMAP_THRESHOLD, 4 << 20) && mallopt(M_TRIM_THRESHOLD, 8 << 20);
  (void)kept;
}

void RemoveTemporaryFile(const Str& path) {
  for (int attempt = 0;; ++attempt) {
    if (std::remove(path.cStr()) == 0 || errno == ENOENT) return;
    if (attempt == REMOVE_RETRIES) break;
    ::sleep(REMOVE_RETRY_WAIT);
  }
  const int error = errno;
  HDF5Print("Error clearing temporary file %s due to error %d: %s.\n", path.cStr(), error,
            std::strerror(error));
}

}  // namespace

HDF5File::HDF5File(const Str& path, bool matlab)
    : matlab_(matlab),
      filename_(path),
      tempFilename_(path),
      created_(false),
      createError_(0),
      keptTemporary_(false),
      refs_(nullptr) {
  if (matlab_) tempFilename_ += TEMPORARY_SUFFIX;
  ClearFile(filename_);
  if (matlab_) ClearFile(tempFilename_);
  create();
}

bool HDF5File::LibraryHasInterface() {
  unsigned major = 0;
  unsigned minor = 0;
  unsigned release = 0;
  if (H5get_libversion(&major, &minor, &release) < 0) return false;
  return major > 1 || (major == 1 && minor >= 8);
}

void HDF5File::create() {
  // The layer reports the failures that matter itself; the library's own error stacks on
  // standard error would only repeat them.
  H5Eset_auto2(H5E_DEFAULT, nullptr, nullptr);
  KeepFreedMemory();
  if (!LibraryHasInterface()) {
    HDF5Print("The HDF5 library lacks the 1.8 interface: %s not written.\n", filename_.cStr());
    createError_ = ENOSYS;
    return;
  }
  const hid_t access = H5Pcreate(H5P_FILE_ACCESS);
  H5Pset_fclose_degree(access, H5F_CLOSE_STRONG);
  errno = 0;
  id_ = H5Fcreate(tempFilename_.cStr(), H5F_ACC_TRUNC, H5P_DEFAULT, access);
  created_ = id_ >= 0;
  if (!created_) createError_ = errno != 0 ? errno : EIO;
  H5Pclose(access);
}

bool HDF5File::referenceText(const Str& text, const Unit& unit, hobj_ref_t& reference) {
  if (refs_ == nullptr) {
    refs_ = addGroup(Str(REFS_GROUP), false);
    if (refs_ == nullptr) return false;
    refs_->writeHeader();
  }
  const Str name = HDF5Dataset::ReferenceName(refs_->getDatasetCount() + 1);
  return refs_->writeScalarDataset(name, text.data(), text.length(), unit, reference);
}

bool HDF5File::finalize() {
  if (!created_) return false;
  finalizeChildren();
  HDF5HasAttributes::finalize();
  const bool flushed = H5Fflush(id_, H5F_SCOPE_GLOBAL) >= 0;
  const bool closed = H5Fclose(id_) >= 0;
  id_ = -1;
  created_ = false;
  if (!flushed || !closed) return false;
  if (!matlab_ || produceMatlabFile()) return true;
  keptTemporary_ = true;
  return false;
}

bool HDF5File::produceMatlabFile() {
  int error = 0;
  switch (
      HDF5MatlabHeader::Write(filename_.cStr(), tempFilename_.cStr(), std::time(nullptr), error)) {
    case HDF5MatlabHeader::OPEN_FAILED:
      HDF5Print("Error creating Matlab header in file %s due to error %d: %s.\n", filename_.cStr(),
                error, std::strerror(error));
      return false;
    case HDF5MatlabHeader::WRITE_FAILED:
      HDF5Print("Error writing Matlab file %s due to error %d: %s.\n", filename_.cStr(), error,
                std::strerror(error));
      return false;
    case HDF5MatlabHeader::WRITTEN:
      break;
  }
  HDF5Print("Cleaning up temporary file...\n");
  RemoveTemporaryFile(tempFilename_);
  return true;
}
