// OutputFiles: the files a run's outputs write, from their creation to their final names. Every
// writer that owns an output file (the file writers the run creates, and the writers registered
// as owning a named file) is held here through its parent count, so that it outlives the output
// engine: once the engine has given every writer its footer, close() closes the files and learns
// which of them were written completely. A file that was not (a failed write, or every file of an
// interrupted run) then keeps a name that says so, "<name>.partial", and is never given a dated
// name; the others that are to be dated are listed by datedNames().
//
// Only regular files are renamed: an output that is a device or a pipe (/dev/null, /dev/full)
// keeps its name, and the failure message of its writer is all there is.
#pragma once

#include <vector>

#include "utils/Str.h"

class HasFilename;
class LogWriter;
class Logger;

class OutputFiles {
public:
  // The name that an incomplete file gets: its own with this appended.
  static const char* const INCOMPLETE_SUFFIX;

  // Messages go to `logger`, which must outlive this object.
  explicit OutputFiles(Logger& logger);
  // Releases the writers still held.
  ~OutputFiles();
  OutputFiles(const OutputFiles&) = delete;
  OutputFiles& operator=(const OutputFiles&) = delete;

  // Holds `file` (a writer that owns a file; added once however often it is given); with `dated`
  // its file is to be given a dated name at the end.
  void add(HasFilename* file, bool dated);
  // Takes the name of every file as it is now, once the outputs are created. A file that could
  // not be created is never renamed: what may be found under its name is not this run's.
  void collectNames();
  // Closes every file still open, notes which files failed, and releases the writers. Call after
  // the output engine has finished.
  void close();
  // Renames every file that failed, or with `all` every file, to its incomplete name, reporting
  // each at ERROR with the name it now has.
  void markIncomplete(bool all);
  // The names, in registration order, of the files to be given dated names: those registered as
  // dated that did not fail.
  std::vector<Str> datedNames() const;

private:
  struct Output {
    HasFilename* file;   // null once released
    LogWriter* holder;   // the same object as a writer, held; null when it is none
    Str name;            // as taken by collectNames()
    bool created;        // the file was created (it had not failed when the name was taken)
    bool dated;
    bool failed;
  };

  // Gives the file of `output` its incomplete name, when it is a regular file.
  void rename(const Output& output);

  Logger& logger_;
  std::vector<Output> outputs_;
};
