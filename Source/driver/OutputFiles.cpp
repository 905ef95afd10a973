/*
 * Keeps one entry per registered writer and takes it through stages: add() takes a parent count,
 * collectNames() fixes the name and whether the file was created, close() stores the result and
 * lets the writer go, and markIncomplete() and renamed() settle the final name. The order matters:
 * markIncomplete() reads the failure flag that close() sets, and rename() skips an entry that
 * collectNames() did not mark as created. After close() an entry's writer pointers are null, so
 * datedNames() and written() work from the stored values alone.
 */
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
      // A writer given twice keeps one entry and one parent count; once dated by either call, it
      // stays dated.
      output.dated = output.dated || dated;
      return;
    }
  }
  LogWriter* holder = dynamic_cast<LogWriter*>(file);
  if (holder != nullptr) holder->addParent();
  outputs_.push_back(Output{file, holder, Str(), false, dated, false, file->getFilename(), false,
                            true, 0, "records", Str(), false});
}

void OutputFiles::describe(HasFilename* file, const Str& shownName, bool toStream, bool counted) {
  for (Output& output : outputs_) {
    if (output.file != file) continue;
    output.shownName = shownName;
    output.toStream = toStream;
    output.counted = counted;
  }
}

void OutputFiles::collectNames() {
  for (Output& output : outputs_) {
    if (output.file == nullptr) continue;
    output.name = output.file->getFilename();
    // A failed or nameless output stays not created, which keeps it out of rename(), renamed() and
    // datedNames().
    output.created = output.name.length() > 0 && !output.file->hasFailed();
    output.finalName = output.name;
  }
}

void OutputFiles::close() {
  for (Output& output : outputs_) {
    if (output.file == nullptr) continue;
    // A file writer writes its inner writer's footer and closes its file only when asked, or when
    // it goes; the writers that own their file themselves close it with their footer.
    if (FileLogWriter* fileWriter = dynamic_cast<FileLogWriter*>(output.file)) fileWriter->close();
    // The result is read after the close, which can itself fail, and before the release, which may
    // destroy the writer.
    output.failed = output.file->hasFailed();
    output.records = output.file->recordsWritten();
    output.recordsName = output.file->recordsName();
    LogWriter::Release(output.holder);
    // Cleared so that the destructor does not give back the same parent count again.
    output.holder = nullptr;
    output.file = nullptr;
  }
}

void OutputFiles::markIncomplete(bool all) {
  for (Output& output : outputs_) {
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

void OutputFiles::renamed(const Str& filename, const Str& finalName) {
  for (Output& output : outputs_) {
    // Matched against the name taken by collectNames(), not the current final name.
    if (output.created && output.name == filename) output.finalName = finalName;
  }
}

std::vector<OutputFiles::Written> OutputFiles::written() const {
  std::vector<Written> all;
  for (const Output& output : outputs_) {
    Written item{output.finalName, output.created || output.toStream,
                 output.incomplete || output.failed,
                 output.counted, output.records, output.recordsName};
    if (output.toStream || item.name.length() == 0) item.name = output.shownName;
    all.push_back(item);
  }
  return all;
}

void OutputFiles::rename(Output& output) {
  struct stat info;
  // lstat() does not follow a symbolic link, so an output reached through one is not a regular
  // file here and keeps its name.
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
    output.finalName = incomplete;
    output.incomplete = true;
  }
  logger_.syslog(message, Syslog::ERROR);
}
