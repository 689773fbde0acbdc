#pragma once
// What the host says of the classic data files when they cannot be played,
// in the same words wherever the engine runs (the game shell, the headless
// runner): the check of the files before the engine starts on them, and the
// file at fault once the engine has stopped on its data.

#include <string>

#include "classic/engine/data_files_check.h"

// The index and every file it names, read as the engine reads them (through
// the file shim: a copy registered in memory, else the file) and checked
// whole. True when they can be played; else the first fault.
bool CheckClassicDataFolder(vrask::DataFileFault* fault);

// After the engine stopped on its data (its error screen, or a fatal end of
// its job): the file it asked for in vain, else the data files its message is
// about, and why in the engine's own words.
void DescribeClassicDataStop(std::string* file, std::string* why);
