// Reader of a binary log file or of a numbered series of files. For now it holds only the priority
// list: alternative file-name stems under which a missing numbered file is looked for.
#pragma once

#include "utils/FlexArray.h"

class FileLogReader {
public:
  // The alternative stems ("Courier", "Express", "Priority", "Normal"), in the order they are
  // tried; null when no list was given. Not owned: the driver points it at its own list for the
  // duration of a run.
  static FlexArray<char*>* PriorityList_;
};
