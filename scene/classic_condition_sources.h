#pragma once
// The condition sources of the running game: the live tables of the current
// classic engine and a progress-bit hook that the shell sets once the progress
// tracker exists.

#include <cstdint>
#include <functional>

#include "scene/condition_sources.h"

class ClassicConditionSources : public ConditionSources {
 public:
  bool IsInInventoryTable(uint32_t object) const override;
  int32_t ArrayElement(uint32_t variable, int32_t column) const override;
  bool IsProgressBitSet(uint32_t bit) const override;  // false while no hook is set

  void SetProgressHook(std::function<bool(uint32_t)> hook) { progress_ = std::move(hook); }

 private:
  std::function<bool(uint32_t)> progress_;
};
