// ConverterCall: runs the converter in process, as main does, on an argument vector whose file
// names lie in the scratch directory ("@name" stands for ScratchDir::File("name")), then resets
// the process state and empties the scratch directory for the next input.
#pragma once

#include <string>
#include <vector>

class ConverterCall {
public:
  // Krovnal::Run's result for "krovnal" followed by `args`.
  static int Run(const std::vector<std::string>& args);
  // `arg` with every "@" replaced by the scratch directory's path and a "/".
  static std::string InScratch(const std::string& arg);
};
