/*
 * The constructor forks and returns to the test at once, while the child redirects its streams and
 * replaces itself with the program. Setup failures therefore show only later, as status 126 or 127
 * from wait(). The first wait() reaps the child and stores its status; later calls return that
 * status and read the captured files again.
 */
#include "support/ProgramProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testing_support {

ProgramProcess::ProgramProcess(const std::string& workDir, const std::vector<std::string>& args,
                               const ProgramOptions& options)
    : pid_(-1), waited_(false), status_(-1) {
  const std::string outPath = options.output.empty() ? capture_.file("out") : options.output;
  const std::string errPath = capture_.file("err");
  const std::string inPath = options.input.empty() ? "/dev/null" : options.input;
  std::vector<std::string> texts{KROVNAL_EXE};
  texts.insert(texts.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // These pointers lead into the strings of texts, which must stay unchanged until execv.
  for (std::string& text : texts) argv.push_back(&text[0]);
  argv.push_back(nullptr);

  pid_ = fork();
  // A failed fork leaves here too, with pid_ at -1: signal() then returns false and wait() reports
  // status -1.
  if (pid_ != 0) return;
  // Opening a pipe for reading waits for its writer, which is the test: it opens it after this.
  const int in = open(inPath.c_str(), O_RDONLY);
  const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // The files are opened before chdir, so relative input and output paths start from the test's
  // own directory.
  if (in < 0 || out < 0 || err < 0 || chdir(workDir.c_str()) != 0 || dup2(in, 0) < 0 ||
      dup2(out, 1) < 0 || dup2(err, 2) < 0) {
    _exit(126);
  }
  if (options.fileSizeLimit >= 0) {
    struct rlimit limit;
    limit.rlim_cur = limit.rlim_max = static_cast<rlim_t>(options.fileSizeLimit);
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(126);
    ::signal(SIGXFSZ, SIG_IGN);
  }
  execv(argv[0], argv.data());
  _exit(127);
}

ProgramProcess::~ProgramProcess() {
  if (!waited_) wait();
}

bool ProgramProcess::signal(int signalNumber) {
  // Once reaped, the pid may belong to another process, so nothing is sent after wait().
  return pid_ > 0 && !waited_ && kill(pid_, signalNumber) == 0;
}

ProgramResult ProgramProcess::wait() {
  if (!waited_ && pid_ > 0) {
    int status = 0;
    if (waitpid(pid_, &status, 0) == pid_ && WIFEXITED(status)) status_ = WEXITSTATUS(status);
  }
  waited_ = true;
  ProgramResult result;
  result.status = status_;
  result.out = ReadFile(capture_.file("out"));
  result.err = ReadFile(capture_.file("err"));
  return result;
}

}  // namespace testing_support
