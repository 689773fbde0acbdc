#pragma once
// What a condition program reads beside the frame snapshot: two live tables of
// the classic engine (the whole inventory table and script arrays) and the
// running game's progress bits. The shell installs one implementation at start
// (ClassicConditionSources over the engine, with its progress hook); tests
// install fakes. Without one, every such read answers false or 0.
//
// Main thread only: the live reads are safe because the engine and the
// presentation take turns on that thread.

#include <cstdint>

class ConditionSources {
 public:
  virtual ~ConditionSources() = default;
  // Some inventory slot 1 .. size - 1 of any owner holds the object.
  virtual bool IsInInventoryTable(uint32_t object) const = 0;
  // Row 0, the given column, of the array named by global variable `variable`:
  // 0 to 255 for byte arrays, sign-extended for word arrays; 0 when the
  // variable is out of range, names no array or the column is outside it.
  virtual int32_t ArrayElement(uint32_t variable, int32_t column) const = 0;
  // Progress bit n of the running game (an inventory bit); false out of range.
  virtual bool IsProgressBitSet(uint32_t bit) const = 0;
};

void SetConditionSources(const ConditionSources* sources);  // null: the reads answer false / 0
const ConditionSources* GetConditionSources();
