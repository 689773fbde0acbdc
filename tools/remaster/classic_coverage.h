#pragma once
// The root index must name a room resource for every room the classic game
// declares and a costume resource for every classic costume: a room or actor
// without one would have nothing to draw in the remastered look.

#include <string>

#include "tools/classic/classic_source.h"
#include "tools/remaster/index_source.h"

// True when every classic room and costume of the source has a non-empty name
// in the index. Otherwise false, with one line per missing name in error
// ("classic room 2 (garden) has no room resource in the index").
bool CheckIndexCoversClassic(const IndexSource& index, const classic_builder::ClassicSource& classic,
                             std::string* error);
