#include "driver/OutputFiles.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "dispatch/LogWriter.h"
#include "dispatch/Logger.h"
#include "writers/FileLogWriter.h"
#include "writers/HasFilename.h"

const char* const OutputFiles::INCOMPLETE_SUFFIX = ".partial";

OutputFiles::OutputFiles(Logger& logger) : logger_(logger) {}

OutputFiles::~OutputFiles() {
  for (Output& output : outputs_) LogWriter::Release(output.holder);
}

void OutputFiles::add(HasFilename* file, bool dated) {
  if (file == nullptr) return;
  for (Output& output : outputs_) {
    if (output.file == file) {
      output.dated = output.dated || dated;
      return;
    }
  }
  LogWriter* holder = dynamic_cast<LogWriter*>(file);
  if (holder != nullptr) holder->addParent();
  outputs_.push_back(Output{file, holder, Str(), false, dated, false});
}

void OutputFiles::collectNames() {
  for (Output& output : outputs_) {
    if (output.file == nullptr) continue;
    output.name = output.file->getFilename();
    output.created = output.name.length() > 0 && !output.file->hasFailed();
  }
}

void OutputFiles::close() {
  for (Output& output : outputs_) {
    if (output.file == nullptr) continue;
    // A file writer writes its inner writer's footer and closes its file only when asked, or when
    // it goes; the writers that own their file themselves close it with their footer.
    if (FileLogWriter* fileWriter = dynamic_cast<FileLogWriter*>(output.file)) fileWriter->close();
    output.failed = output.file->hasFailed();
    LogWriter::Release(output.holder);
    output.holder = nullptr;
    output.file = nullptr;
  }
}

void OutputFiles::markIncomplete(bool all) {
  for (const Output& output : outputs_) {
    if (all || output.failed) rename(output);
  }
}

std::vector<Str> OutputFiles::datedNames() const {
  std::vector<Str> names;
  for (const Output& output : outputs_) {
    if (output.dated && output.created && !output.failed) names.push_back(output.name);
  }
  return names;
}

void OutputFiles::rename(const Output& output) {
  struct stat info;
  if (!output.created || ::lstat(output.name.cStr(), &info) != 0 ||
      !S_ISREG(info.st_mode)) {
    return;
  }
  const Str incomplete = output.name + Str(INCOMPLETE_SUFFIX);
  Str message;
  if (std::rename(output.name.cStr(), incomplete.cStr()) != 0) {
    message << "Could not rename the incomplete output file " << output.name << " to "
            << incomplete << " due to " << std::strerror(errno);
  } else {
    message << "Output file " << output.name << " is incomplete: kept as " << incomplete;
  }
  logger_.syslog(message, Syslog::ERROR);
}
