#pragma once
// The two-column CSV table loader: "key,value" lines into a string-to-string
// table ordered by the keys' name hash.
//
// Limits that callers rely on: lines are read through a default string of 15
// characters, so a longer line is split as ReadLine splits it, and keys and
// values are cut at 15 characters. A last line without a line break is not
// used. Lines with no value field are ignored. A later line with the same key
// (by name hash, so case-blind) replaces the earlier value.
//
// Fields: a field in double quotes runs to the matching closing quote, with
// "" standing for one quote; characters between the closing quote and the
// comma are dropped. An unquoted field runs to the next comma. White space
// inside or after a field is kept; only the line's leading white space goes.

#include <cstdint>

#include "runtime/io/stream.h"
#include "runtime/sorted_map.h"
#include "runtime/string.h"

namespace qon {

// Reads the whole stream; returns 0. Only the bytes actually read are used.
int32_t ReadCsvKeyValues(IStream* stream, SortedMap<String, String>& table);

bool CsvSplitLine(const StringBase& line, StringBase& key, StringBase& value);  // false: nothing to add
uint32_t CsvReadField(const StringBase& line, uint32_t start, StringBase& out);   // index after the ending comma

}  // namespace qon
