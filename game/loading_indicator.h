#pragma once
// LoadingIndicator: what the loading frames show while a fiber job runs. The
// Game holds its time at 0 for the first two seconds of a job and advances it
// after that. This one keeps the time and draws nothing: a loading frame is a
// black screen until the indicator's picture exists.

class LoadingIndicator {
 public:
  virtual ~LoadingIndicator() = default;
  void ResetTime() { time_ = 0.0f; }
  void Advance(float seconds) { time_ += seconds; }
  float GetTime() const { return time_; }
  virtual void Draw() {}
  virtual void Refresh() {}  // after the display changed

 private:
  float time_ = 0.0f;
};
