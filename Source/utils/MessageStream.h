// MessageStream: where the few lines that writers and file layers print themselves (outside the
// logger, such as "No Json file written" or a library's error text) go. Standard output normally;
// the conversion run points it at standard error while an output is written to standard output,
// so that machine-read output holds the output alone, like the run's own messages.
#pragma once

#include <cstdio>

class MessageStream {
public:
  // The stream to print on; standard output unless set otherwise.
  static FILE* Get() { return Stream_ != nullptr ? Stream_ : stdout; }
  // Prints on `stream` from now on (null: standard output again).
  static void Set(FILE* stream) { Stream_ = stream; }

private:
  inline static FILE* Stream_ = nullptr;
};
