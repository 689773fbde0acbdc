/*
 * Writes a key as address text; a null type prints empty.
 */
#include "runtime/resource_key.h"

#include "runtime/format.h"

namespace qon {

void ResourceKey::Print(StringBase& out) const { Format(out, "{0}://{1}", type != nullptr ? type : "", name); }

}  // namespace qon
