// OutputFiles: the files a run's outputs write, from their creation to their final names. Every
// writer that owns an output file (the file writers the run creates, and the writers registered
// as owning a named file) is held here through its parent count, so that it outlives the output
// engine: once the engine has given every writer its footer, close() closes the files and learns
// which of them were written completely. A file that was not (a failed write, or every file of an
// interrupted run) then keeps a name that says so, "<name>.partial", and is never given a dated
// name; the others that are to be dated are listed by datedNames(). What became of every file, its
// final name and the records written into it, is kept for the run's summary (written()).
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

  // What became of one output, for the run's summary.
  struct Written {
    Str name;              // its final name, or what it is shown as (e.g. "standard output")
    bool created;          // a file was created, or standard output written
    bool incomplete;       // it could not be written completely (see markIncomplete)
    bool counted;          // `records` tells what it holds
    unsigned long records;
    const char* recordsName;  // what `records` counts: "records" or "rows"
  };

  // Holds `file` (a writer that owns a file; added once however often it is given); with `dated`
  // its file is to be given a dated name at the end.
  void add(HasFilename* file, bool dated);
  // For the summary, of a file held: the name it is shown under while it has none of its own (the
  // planned name; "standard output" with `toStream`, for an output written to a stream of the
  // process); without `counted` no count is given for it (a directory dump, written whole when
  // it opens).
  void describe(HasFilename* file, const Str& shownName, bool toStream, bool counted);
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
  // The file `filename` (a name taken by collectNames()) now has the name `finalName`.
  void renamed(const Str& filename, const Str& finalName);
  // Every output, in the order they were added, once closed and renamed.
  std::vector<Written> written() const;

private:
  struct Output {
    HasFilename* file;   // null once released
    LogWriter* holder;   // the same object as a writer, held; null when it is none
    Str name;            // as taken by collectNames()
    bool created;        // the file was created (it had not failed when the name was taken)
    bool dated;
    bool failed;
    Str shownName;       // the summary's name for an output without a file name
    bool toStream;       // it writes to a stream of the process, not to a named file
    bool counted;
    unsigned long records;     // taken when it is closed
    const char* recordsName;
    Str finalName;       // its name after renaming
    bool incomplete;     // renamed to its incomplete name
  };

  // Gives the file of `output` its incomplete name, when it is a regular file.
  void rename(Output& output);

  Logger& logger_;
  std::vector<Output> outputs_;
};
