/*
 * Turns the arguments into a writable argument vector, runs the converter on it and cleans up the
 * process and the directory before handing back the result.
 */
#include "support/ConverterCall.h"

#include "driver/Krovnal.h"
#include "support/ProcessState.h"
#include "support/ScratchDir.h"

int ConverterCall::Run(const std::vector<std::string>& args) {
  std::vector<std::string> texts{"krovnal"};
  for (const std::string& arg : args) texts.push_back(InScratch(arg));
  std::vector<char*> argv;
  // These pointers lead into texts, so texts must not change until Run returns.
  for (std::string& text : texts) argv.push_back(&text[0]);
  argv.push_back(nullptr);
  const int result = Krovnal::Run(static_cast<int>(texts.size()), argv.data());
  ProcessState::Reset();
  ScratchDir::Clear();
  return result;
}

std::string ConverterCall::InScratch(const std::string& arg) {
  std::string text = arg;
  const std::string dir = ScratchDir::Path() + "/";
  // The search resumes behind the inserted path, so an "@" within that path is not replaced again.
  for (size_t at = text.find('@'); at != std::string::npos; at = text.find('@', at + dir.size())) {
    text.replace(at, 1, dir);
  }
  return text;
}
