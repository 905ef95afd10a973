#include "logger/FileLogReader.h"

FlexArray<const char*>* FileLogReader::PriorityList_ = nullptr;
