#pragma once
// The program-wide 32-bit name hash. Names (resources, types, archive entries,
// sprites, sounds, tweaks) are compared and looked up by this number alone.
//
// It is a reflected CRC-32 (IEEE 802.3 polynomial, standard table) with an
// initial value of 0 and no final inversion, where every byte is ANDed with
// 0xDF before it enters the table step. The AND folds ASCII letters to upper
// case, so "abc", "ABC" and "Abc" hash alike; it also folds other pairs that
// differ only in bit 5 (such as '0' and 0x10). Stored hashes in data files
// depend on every detail of this: never change it.

#include <cstddef>
#include <cstdint>

namespace qon {

// Hash of a NUL-terminated name; '\' hashes as '/'. Null or empty text gives 0.
uint32_t HashName(const char* text);

// Hash of `count` raw bytes with the case fold only (slashes are not folded).
uint32_t HashNameBytes(const void* bytes, size_t count);

}  // namespace qon
