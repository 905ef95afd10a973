/*
 * Sets the starting log versions, a fixed minimum and a changeable current one.
 */
#include "logger/DirectoryEntry.h"

const int DirectoryEntry::MinimumLogVersion_ = 3;
int DirectoryEntry::CurrentLogVersion_ = 8;
