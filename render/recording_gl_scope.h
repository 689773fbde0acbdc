#pragma once
// Test helper: installs a RecordingGlApi for the scope and puts the renderer's
// module state back to its start-up values on entry and exit.

#include "render/recording_gl_api.h"
#include "render/render_device.h"
#include "render/render_state.h"

namespace Renderer {

class RecordingGlScope {
 public:
  RecordingGlScope() {
    ResetRenderState();
    ResetDevice();
    SetGlApi(&gl);
  }
  ~RecordingGlScope() {
    SetGlApi(nullptr);
    ResetRenderState();
    ResetDevice();
  }
  RecordingGlScope(const RecordingGlScope&) = delete;
  RecordingGlScope& operator=(const RecordingGlScope&) = delete;

  RecordingGlApi gl;
};

}  // namespace Renderer
