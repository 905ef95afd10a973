// FileLogReader: the file side of log reading. It opens the named binary log or, when there is no
// file of that name, the numbered series "<name>0000", "<name>0001", ... (a missing or empty
// numbered file is looked for as "<file>.bak" and, with a priority list, under the alternative
// stems of the same directory), feeds the stream to its decoder one record per read(), and after
// a record that did not frame steps one byte past the start of that record and decodes again.
//
// A read() that finds no open file tries the next number of the series, so callers that keep
// calling after a 0 step over missing numbers. The reader owns its decoder and its file.
#pragma once

#include <cstdio>

#include "io/FileInStream.h"
#include "format/LogReader.h"
#include "utils/FlexArray.h"
#include "utils/Str.h"

class FileLogReader : public LogReader {
public:
  // The longest numbered file name composed; longer names open nothing.
  static constexpr size_t MAX_NUMBERED_NAME_LENGTH = 254;
  // Consecutive empty reads after which an input is finished: up to 19 missing files of a
  // numbered series are stepped over.
  static constexpr unsigned MAX_EMPTY_READS = 20;

  // Opens `name` (or the first numbered file) and gives `decoder`, which this reader owns from
  // now on, the stream, even when nothing opened.
  FileLogReader(const Str& name, LogReader* decoder);
  // Deletes the decoder and closes the file.
  ~FileLogReader() override;

  // The number of entries the decoder read in this call: 0 at the end of a file, after a damaged
  // stretch with no entry, when no file could be opened, or without a decoder.
  unsigned read() override;
  // Reads until MAX_EMPTY_READS calls of read() in a row return 0: to the end of the file or of
  // its numbered series. The number of entries read by this call.
  unsigned readToEnd();
  // A file is open.
  virtual bool valid();

  unsigned getEntriesRead() const { return entriesRead_; }
  // The name of the file being read, or last read: the candidate name when its ".bak" copy was
  // opened, the name opened otherwise; "unknown" before any file opened.
  const Str& getFilename() const { return fileStream_.getName(); }

  // Sets the alternative stems (not owned; null for none).
  static void SetPriorityList(FlexArray<char*>* list) { PriorityList_ = list; }

private:
  // One decode with resynchronisation: the decoder's count; after a record that did not frame
  // (and not at the end of the file) the file moves one byte past where that record began.
  unsigned readEntries();
  // Decodes until an entry or the end of the open file, adding to the entries read: the count,
  // 0 at the end.
  unsigned readToEntry();
  // Opens the numbered file `number` by the opening rule.
  void openNumbered(unsigned number);
  // The opening rule for `candidate`: the handle opened (null for none) and in `opened` the name
  // it is read under.
  static FILE* MatchAndOpen(const Str& candidate, Str& opened);
  // Opens `name` (with `skipEmpty`, an empty file counts as missing), else its copy "<name>.bak",
  // which may be empty: the handle opened (null for none) and in `opened` its name (the last one
  // tried when none opened).
  static FILE* OpenOrBackup(const Str& name, bool skipEmpty, Str& opened);
  // Opens `name` for binary reading; a directory counts as missing, and with `skipEmpty` so does an
  // empty file.
  static FILE* Open(const Str& name, bool skipEmpty);
  // Points the stream at `file_` under `name`, with zeroed counts.
  void attach(const Str& name);
  void closeFile();

public:
  // The alternative stems ("Courier", "Express", "Priority", "Normal"), in the order they are
  // tried; null when no list was given. Not owned: the driver points it at its own list for the
  // duration of a run.
  static FlexArray<char*>* PriorityList_;

private:
  Str filebase_;
  FILE* file_;               // owned; null when none is open
  FileInStream fileStream_;  // over file_, never closing it itself
  unsigned entriesRead_;
  LogReader* logReader_;  // owned
  unsigned nextFilenum_;  // 0 while no numbered file was tried
  size_t position_;       // offset in the open file of the next byte the stream reads
};
