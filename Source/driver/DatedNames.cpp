/*
 * Splits an output's name at its last dot, fits the two date texts in, and moves the finished file
 * to the result. planName does only the string work and fills a Plan; rename then acts on it in a
 * fixed order: remove earlier dated files, rename, link. A directory that cannot be listed or a
 * link that cannot be made is logged without changing the result, while a failed rename returns
 * false before any link is tried.
 */
#include "driver/DatedNames.h"

#include <dirent.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "dispatch/Logger.h"
#include "utils/Timestamp.h"

namespace {

const char* const SLATE = "slate";
const size_t SLATE_LENGTH = 5;

// Whether `name` ends with `ending`.
bool EndsWith(const char* name, size_t nameLength, const Str& ending) {
  return nameLength >= ending.length() &&
         std::memcmp(name + nameLength - ending.length(), ending.cStr(), ending.length()) == 0;
}

}  // namespace

DatedNames::DatedNames(Logger& logger, const Str& outputName, const Str& inputFilenames,
                       bool doSymlink)
    : logger_(logger), dropSlate_(false), doSymlink_(doSymlink) {
  // find gives the first match, so an earlier occurrence hides one at the end: in "slate/slate" it
  // is 0, and 0 + 5 is not the length 11.
  const size_t slateAt = inputFilenames.find(SLATE);
  dropSlate_ = outputName.length() == 0 && slateAt != Str::NO_POS &&
               slateAt + SLATE_LENGTH == inputFilenames.length();
}

bool DatedNames::planName(const Str& filename, const Str& first, const Str& last,
                          Plan& plan) const {
  const size_t lastDotAt = filename.findLastOf('.');
  const size_t slashAt = filename.findLastOf('/');
  const size_t baseStart = slashAt == Str::NO_POS ? 0 : slashAt + 1;
  // A "." in the directory part only ("out.d/run") is no extension either.
  if (lastDotAt == Str::NO_POS || lastDotAt < baseStart) return false;
  size_t cut = lastDotAt;
  const char* datePrefix = "_";
  if (dropSlate_) {
    // "Logs/slate.asc" has its dot at 10, so the cut falls at 5, where the base also starts: the
    // base is empty and the new name opens with the first date, hence no "_" before it.
    cut = lastDotAt >= SLATE_LENGTH ? lastDotAt - SLATE_LENGTH : 0;
    datePrefix = "";
  }
  // A cut before the directory part (a name shorter than the word dropped) leaves no base.
  const size_t baseLength = cut > baseStart ? cut - baseStart : 0;
  plan.path = Str(filename, 0, baseStart);
  // Only the first date goes into the prefix, so files of an earlier run that ended at another
  // time still match it.
  plan.clobberPrefix = Str(filename, baseStart, baseLength);
  plan.clobberPrefix += datePrefix;
  plan.clobberPrefix += first;
  plan.extension = Str(filename, lastDotAt);
  plan.newName = plan.clobberPrefix;
  plan.newName += "_";
  plan.newName += last;
  plan.newName += plan.extension;
  plan.newFilename = plan.path + plan.newName;
  return true;
}

bool DatedNames::rename(const Str& filename, const Timestamp& firstTime, const Timestamp& lastTime,
                        Str* newFilename) {
  Plan plan;
  if (!planName(filename, firstTime.toSmallerString(), lastTime.toSmallerString(), plan)) {
    return false;
  }
  // This has to come before the rename: the new name itself begins with the clobber prefix and
  // ends with the extension, so a later sweep would delete the file just saved.
  removeEarlierFiles(plan);
  if (std::rename(filename.cStr(), plan.newFilename.cStr()) != 0) {
    Str message("Could not rename ");
    message << filename << " to " << plan.newFilename << " due to " << std::strerror(errno);
    logger_.syslog(message, Syslog::ERROR);
    return false;
  }
  logger_.syslog("Saved ", plan.newFilename.cStr(), Syslog::INFO);
  if (newFilename != nullptr) *newFilename = plan.newFilename;
  if (doSymlink_) link(plan, filename);
  return true;
}

void DatedNames::removeEarlierFiles(const Plan& plan) {
  DIR* directory = ::opendir(plan.path.length() > 0 ? plan.path.cStr() : ".");
  if (directory == nullptr) {
    logger_.syslog("Krovnal is unable to open directory: ", plan.path.cStr(), Syslog::ERROR);
    return;
  }
  // Names are collected first: removing entries while the directory is being listed may make
  // the listing skip or repeat entries.
  std::vector<Str> doomed;
  while (const dirent* entry = ::readdir(directory)) {
    const size_t nameLength = std::strlen(entry->d_name);
    if (std::strncmp(entry->d_name, plan.clobberPrefix.cStr(), plan.clobberPrefix.length()) != 0 ||
        !EndsWith(entry->d_name, nameLength, plan.extension)) {
      continue;
    }
    doomed.push_back(plan.path + Str(entry->d_name));
  }
  ::closedir(directory);
  for (const Str& name : doomed) std::remove(name.cStr());
}

void DatedNames::link(const Plan& plan, const Str& filename) {
  // A relative link target is resolved from the link's own directory, so the target goes without
  // its path; with it, a link in "dir/" would lead to "dir/dir/".
  if (createLink(plan.newName.cStr(), filename.cStr()) != 0) {
    Str message("Could not link ");
    message << plan.newName << " to " << filename << " due to " << std::strerror(errno);
    logger_.syslog(message, Syslog::ERROR);
    return;
  }
  logger_.syslog("Symlink: ", filename.cStr(), Syslog::INFO);
}

int DatedNames::createLink(const char* target, const char* linkPath) {
  return ::symlink(target, linkPath);
}
