/*
 * Keeps the borrowed stream pointer and the error flag that derived readers share; the decoding
 * itself is left to read().
 */
#include "format/LogReader.h"

#include "io/InStream.h"

LogReader::LogReader() : logStream_(nullptr), error_(false) {}

LogReader::~LogReader() = default;

void LogReader::setInStream(InStream& stream) { logStream_ = &stream; }

bool LogReader::isValid() { return logStream_ != nullptr && logStream_->isReadable(); }

bool LogReader::hasError() { return error_; }

void LogReader::setError(bool error) { error_ = error; }
