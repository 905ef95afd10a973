/*
 * Starts the shared list pointer at null until a caller sets it.
 */
#include "logger/FileLogReader.h"

FlexArray<char*>* FileLogReader::PriorityList_ = nullptr;
