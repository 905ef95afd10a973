#include "driver/DamageCountingReader.h"

#include <algorithm>

#include "io/InStream.h"

DamageCountingReader::DamageCountingReader(LogReader* decoder, std::vector<SkippedFile>& tally,
                                           std::vector<Str>* files)
    : decoder_(decoder), tally_(tally), files_(files), earlierBytes_(0), currentBytes_(0) {}

DamageCountingReader::~DamageCountingReader() { delete decoder_; }

void DamageCountingReader::setInStream(InStream& stream) {
  LogReader::setInStream(stream);
  decoder_->setInStream(stream);
}

bool DamageCountingReader::isValid() { return decoder_->isValid(); }

bool DamageCountingReader::hasError() { return decoder_->hasError(); }

void DamageCountingReader::setError(bool error) { decoder_->setError(error); }

unsigned DamageCountingReader::read() {
  if (logStream_ == nullptr) return decoder_->read();
  const size_t before = logStream_->getTotalBytesRead();
  if (before == 0) {
    // Nothing read yet from the stream: the file reader has just opened a file.
    earlierBytes_ += currentBytes_;
    if (files_ != nullptr && (files_->empty() || !(files_->back() == logStream_->getName()))) {
      files_->push_back(logStream_->getName());
    }
  }
  currentBytes_ = before;
  const unsigned count = decoder_->read();
  if (count > 0) return count;
  const size_t consumed = logStream_->getTotalBytesRead() - before;
  size_t skipped = 0;
  if (logStream_->atEnd()) {
    skipped = consumed;  // a record cut by the end of the file, damaged or not
  } else if (decoder_->hasError()) {
    skipped = 1;  // the file reader goes on one byte after the record's start
  }
  if (skipped > 0) add(logStream_->getName(), skipped);
  return count;
}

size_t DamageCountingReader::bytesRead() const {
  // A file reader that closed its file has zeroed the count: the last one taken stands in.
  const size_t current = logStream_ != nullptr ? logStream_->getTotalBytesRead() : 0;
  return earlierBytes_ + std::max(current, currentBytes_);
}

void DamageCountingReader::add(const Str& file, size_t bytes) {
  for (auto earlier = tally_.rbegin(); earlier != tally_.rend(); ++earlier) {
    if (earlier->file == file) {
      earlier->bytes += bytes;
      return;
    }
  }
  tally_.push_back(SkippedFile{file, bytes});
}
