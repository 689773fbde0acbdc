#pragma once
// Prints a built remastered data file as the readers see it: validated first
// (a file that fails prints the reader's message), then every record through
// the readers' accessors. The kind comes from the file name: ".room" room
// data, "root.vrask.xml" or ".index" a root index, ".costume" costume data,
// ".table.csv" (the name a built table keeps) or ".table" a data table.

#include <cstdint>
#include <string>

// False (with the reason in text) when the kind is unknown or the file fails validation.
bool DumpRemasterFile(const std::string& name, const uint8_t* data, uint32_t size, std::string* text);

std::string DumpRoomData(const uint8_t* data, uint32_t size);  // a validated room data file
std::string DumpIndex(const uint8_t* data, uint32_t size);     // a validated root index
