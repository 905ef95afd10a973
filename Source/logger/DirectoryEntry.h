// A directory record of the binary log. For now it holds only the log versions this system knows:
// the oldest it decodes and the one in effect, which the program's version line prints.
#pragma once

class DirectoryEntry {
public:
  // The oldest log version this system decodes.
  static const int MinimumLogVersion_;
  // The log version in effect: the newest known until a version record sets an older one.
  static int CurrentLogVersion_;
};
