/*
 * Carries log entries through a wrapped format writer into one output stream and turns stream
 * errors into one logged message per file. The format writer writes straight into the stream and
 * returns byte counts, which are added up here. Short writes are not returned to the caller: the
 * stream keeps their errno, and checkStream() collects it after the header, after an entry and
 * after the footer. Closing runs in a fixed order: footer, check, flush, close, then encoding.
 */
#include "writers/FileLogWriter.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "dispatch/Logger.h"
#include "io/FileEncoder.h"
#include "utils/MessageStream.h"
#include "writers/CountsRows.h"

namespace {

// The facility of the file writers' own messages.
const char* const FACILITY = "krovnal";

// The size of the file at `path`, 0 when there is none.
unsigned FileSize(const char* path) {
  struct stat info;
  if (::stat(path, &info) != 0) return 0;
  return static_cast<unsigned>(info.st_size);
}

// Removes an old output file before it is written afresh. Only regular files and links are
// removed: a device or a pipe named as the output (/dev/null) is written to, never deleted.
void RemoveOldFile(const char* path) {
  // lstat looks at the link itself, so a symbolic link is removed while the file it points to
  // keeps its bytes.
  struct stat info;
  if (::lstat(path, &info) != 0) return;
  if (S_ISREG(info.st_mode) || S_ISLNK(info.st_mode)) std::remove(path);
}

}  // namespace

OutStream& FileLogWriter::CheckedFileOutStream::write(const char* bytes, size_t count) {
  if (gather(bytes, count)) return *this;  // nothing to check
  if (!isWritable()) return *this;
  // Cleared first, so that a value left by an earlier call is not taken for the reason of this
  // write; if the write comes up short without setting errno, EIO stands in.
  errno = 0;
  FileOutStream::write(bytes, count);
  if (bytesWritten() < count && errorNumber_ == 0) errorNumber_ = errno != 0 ? errno : EIO;
  return *this;
}

FileLogWriter::FileLogWriter(FILE* file, LogWriter* logWriter)
    : logWriter_(nullptr), fileStream_(file, false), entriesWritten_(0), bytesInFile_(0),
      initFilename_(false), flushFreq_(FLUSH_ONCE), writtenInCycle_(false),
      fileEncoder_(nullptr), failed_(false) {
  attach(logWriter);
  if (logWriter_ != nullptr && fileStream_.isWritable()) {
    bytesInFile_ += logWriter_->writeHeader();
    checkStream();
  }
}

FileLogWriter::FileLogWriter(const Str& filename, LogWriter* logWriter, bool append,
                             FileEncoder* fileEncoder)
    : logWriter_(nullptr), entriesWritten_(0), bytesInFile_(0),
      initFilename_(filename.length() > 0), flushFreq_(FLUSH_ONCE), writtenInCycle_(false),
      fileEncoder_(fileEncoder), failed_(false) {
  // Attached before opening, because open() writes the header through the wrapped writer into the
  // stream.
  attach(logWriter);
  if (initFilename_) open(filename.cStr(), append);
}

FileLogWriter::~FileLogWriter() {
  // Must come first: closing still needs the wrapped writer for the footer and the encoder for the
  // finished file.
  close();
  LogWriter::Release(logWriter_);
  delete fileEncoder_;
}

void FileLogWriter::attach(LogWriter* logWriter) {
  logWriter_ = logWriter;
  if (logWriter_ == nullptr) return;
  // Balanced by the Release() in the destructor.
  logWriter_->addParent();
  logWriter_->setOutStream(fileStream_);
}

bool FileLogWriter::open(const char* path, bool append) {
  // The previous file is closed before the name changes, since its messages and its encoding use
  // the old name.
  if (valid()) close();
  filename_ = path;
  entriesWritten_ = 0;
  failed_ = false;
  fileStream_.clearError();
  if (append) {
    bytesInFile_ = FileSize(path);
  } else {
    RemoveOldFile(path);
    bytesInFile_ = 0;
  }
  if (!fileStream_.open(path, append)) {
    reportFailure("Could not create output file ", errno);
    return false;
  }
  // Appending to a file of 500 bytes starts the count at 500 and skips the header; appending to an
  // empty or absent file starts at 0 and writes it.
  if (bytesInFile_ == 0 && logWriter_ != nullptr) {
    bytesInFile_ += logWriter_->writeHeader();
    checkStream();
  }
  wroteFooter_ = false;
  return true;
}

void FileLogWriter::close() {
  const bool wasOpen = valid();
  if (wasOpen) {
    if (logWriter_ != nullptr) logWriter_->writeFooter();
    checkStream();
    // Buffered bytes can still fail here, and failed_ must be settled before the encoder is
    // considered.
    flushChecked();
    fileStream_.close();
    bytesInFile_ = 0;
  }
  // A file that failed is left as it is: packing a truncated file would hide the loss.
  if (wasOpen && initFilename_ && fileEncoder_ != nullptr && !failed_ &&
      !fileEncoder_->encode(filename_.cStr(), nullptr, nullptr)) {
    std::fprintf(MessageStream::Get(), "Error encoding %s\n", filename_.cStr());
  }
  if (!valid()) filename_ = "";
}

void FileLogWriter::resetFilename(const Str& name) {
  close();
  open(name.cStr(), false);
}

unsigned FileLogWriter::write(const LogEntry* entry, const Unit* unit) {
  MutexLocker lock(writeMutex_);
  if (!valid() || logWriter_ == nullptr) return 0;
  const unsigned bytes = logWriter_->write(entry, unit);
  if (fileStream_.errorNumber() != 0) checkStream();
  if (bytes > 0) {
    writtenInCycle_ = true;
    if (flushFreq_ == FLUSH_PER_WRITE) flushChecked();
  }
  // Counts entries handed on, including those for which the wrapped writer produced no bytes.
  ++entriesWritten_;
  bytesInFile_ += bytes;
  return bytes;
}

void FileLogWriter::endCycle() {
  if (writtenInCycle_ && flushFreq_ == FLUSH_PER_CYCLE) {
    flushChecked();
    writtenInCycle_ = false;
  }
}

void FileLogWriter::resetInputs() {
  if (logWriter_ != nullptr) logWriter_->resetInputs();
}

bool FileLogWriter::valid() { return fileStream_.isWritable(); }

const Str& FileLogWriter::getFilename() const { return filename_; }

void FileLogWriter::checkStream() {
  const int errorNumber = fileStream_.errorNumber();
  if (errorNumber == 0) return;
  reportFailure("Could not write output file ", errorNumber);
  // Clearing the stream's error does not clear failed_, which lasts until the next open().
  fileStream_.clearError();
}

bool FileLogWriter::flushChecked() {
  errno = 0;
  if (fileStream_.flush()) return true;
  // A failed flush is reported only while a file is open.
  if (valid()) reportFailure("Could not write output file ", errno != 0 ? errno : EIO);
  return false;
}

void FileLogWriter::reportFailure(const char* prefix, int errorNumber) {
  // The process-wide flag is set even when this file's message has already been given.
  ReportFailure();
  if (failed_) return;
  failed_ = true;
  Str message(prefix);
  message += displayName();
  message += ": ";
  message += std::strerror(errorNumber);
  Logger(FACILITY).syslog(message, Syslog::ERROR);
}

const char* FileLogWriter::displayName() const {
  return filename_.length() > 0 ? filename_.cStr() : "standard output";
}

unsigned long FileLogWriter::recordsWritten() const {
  // The cast gives null both for a writer that is not a table and for a null writer, so either
  // falls back to the entry count.
  const CountsRows* table = dynamic_cast<const CountsRows*>(logWriter_);
  return table != nullptr ? table->rowsWritten() : entriesWritten_;
}

const char* FileLogWriter::recordsName() const {
  return dynamic_cast<const CountsRows*>(logWriter_) != nullptr ? "rows" : "records";
}
