// InputFiles: the files that one input of a run stands for, found by the file reader's opening
// rule (the named file; else the numbered series "<name>0000", "<name>0001", ..., each number
// also as its ".bak" copy and, with -P, under the alternative stems of its directory, across
// gaps of up to 19 numbers) without opening any of them: a named pipe opened only to have a look
// would lose what its writer sends. The run asks it, before creating any output, whether an input
// will open at all and whether it can be read more than once, and how many bytes reading it takes
// (for the progress line); the input guard asks it which files an output must not replace; the
// run's summary asks which files of a numbered series lie beyond a gap the reader does not cross.
#pragma once

#include <sys/types.h>

#include <vector>

#include "utils/Str.h"

class InputFiles {
public:
  // One existing file of the input.
  struct File {
    Str path;
    bool regular;  // a regular file (not a pipe, a terminal or another device)
    off_t size;    // bytes, as the file system tells (0 for a pipe)
    dev_t device;  // with inode: which file it is, whatever name it is reached by
    ino_t inode;
  };

  // Looks at the files of `input` (a part of the run's input list) as they are now.
  explicit InputFiles(const Str& input);

  // Whether the reader will find a file of the input to open.
  bool opens() const { return opens_; }
  // Whether the input can be read more than once: false for a pipe, a terminal or a socket named
  // as the input, whose bytes a first reading would take away.
  bool rereadable() const { return rereadable_; }
  // The existing files the reader may open for the input, in the order it would try them.
  const std::vector<File>& files() const { return files_; }
  // The bytes of the files the reader will open, as the file system tells (0 for a pipe).
  off_t bytes() const { return bytes_; }

  // The files of the numbered series of `input` ("<input>NNNN" and "<input>NNNN.bak" in its
  // directory) whose number is above `lastNumberRead` (-1: none was read), in the order of their
  // numbers: the files after a gap that ended the reading.
  static std::vector<Str> NumberedAfter(const Str& input, int lastNumberRead);
  // The number of a numbered file name ("<base>NNNN", or with ".bak"); -1 when it has none.
  static int NumberOf(const Str& name);

  // The file at `path` as it is now; false when there is none (or it is a directory).
  static bool Find(const Str& path, File& file);

private:
  // Adds the file at `path` when it exists; whether the reader would open it (an empty file
  // counts as missing with `skipEmpty`).
  bool consider(const Str& path, bool skipEmpty);
  // Looks at the numbered file `number`, its copy and its alternative stems: whether one opens.
  bool considerNumber(const Str& input, unsigned number);

  // Adds the size of the last file considered to bytes_.
  void count();

  std::vector<File> files_;
  off_t bytes_;
  bool opens_;
  bool rereadable_;
};
