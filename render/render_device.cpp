/*
 * Keeps one process-wide device record and turns it into GL state. InitDevice loads the entry
 * points and sends the defaults; later changes of viewport or mode go through ApplyViewport, which
 * sends the active record to GL and rebuilds the pixel projection in the render state. The clears
 * lift the scissor and colour mask for a moment, then put them back from the render state, which
 * still remembers them.
 */
#include "render/render_device.h"

#include "render/gl_api.h"
#include "render/render_state.h"
#include "render/rnative_render_target.h"

namespace Renderer {

namespace {

struct DeviceModule {
  ViewportRecord windowed;
  ViewportRecord fullscreen;
  bool isFullscreen = false;
  bool initialised = false;
  bool extensionsLoaded = false;
  uint32_t vertexArray = 0;
};

DeviceModule& Device() {
  static DeviceModule device;
  return device;
}

}  // namespace

// May be called again: entry points and vertex array are set up once, the viewport and other
// defaults are sent each time.
bool InitDevice() {
  DeviceModule& device = Device();
  GlApi& gl = Gl();
  if (!device.extensionsLoaded) {
    gl.InitExtensions();  // the result is not examined: a missing entry point shows at its first use
    device.extensionsLoaded = true;
  }
  // One vertex array object for the life of the context: core profiles draw
  // nothing without one, and every stream feeds its attributes through it.
  if (!device.vertexArray) {
    device.vertexArray = gl.GenVertexArray();
    gl.BindVertexArray(device.vertexArray);
  }
  // Must come before ApplyViewport, which sends glViewport only when this flag is set.
  device.initialised = true;
  ApplyViewport();
  gl.ClearColor(0.0f, 0.0f, 1.0f, 1.0f);
  gl.ClearDepth(1.0);
  gl.DepthFunc(GL_LEQUAL);
  gl.Disable(GL_CULL_FACE);
  gl.Hint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
  return true;
}

bool IsDeviceInitialised() { return Device().initialised; }

bool BindBackBuffer() {
  Gl().BindFramebuffer(GL_FRAMEBUFFER, 0);
  return true;
}

void Clear() {
  GlApi& gl = Gl();
  // glClear obeys both the scissor box and the colour mask, so either could leave part of the
  // framebuffer as it was.
  const bool scissor = IsScissorEnabled();
  if (scissor) gl.Disable(GL_SCISSOR_TEST);
  gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  gl.Clear(GetClearMask());
  if (scissor) gl.Enable(GL_SCISSOR_TEST);
  SendColourMask();
}

void ClearRectangle(int32_t x, int32_t y, int32_t width, int32_t height) {
  if (width <= 0 || height <= 0) return;
  GlApi& gl = Gl();
  const bool scissor = IsScissorEnabled();
  if (!scissor) gl.Enable(GL_SCISSOR_TEST);
  gl.Scissor(x, y, width, height);
  gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  gl.Clear(GetClearMask());
  SendColourMask();
  if (scissor) {
    int32_t box[4];
    GetScissorBox(box);
    gl.Scissor(box[0], box[1], box[2], box[3]);
  } else {
    gl.Disable(GL_SCISSOR_TEST);
  }
}

// `first` counts vertices, not triangles: 6 with 4 triangles draws vertices 6 to 17.
void DrawTriangles(uint32_t first, uint32_t triangleCount) {
  Gl().DrawArrays(GL_TRIANGLES, static_cast<GLint>(first), static_cast<GLsizei>(triangleCount * 3));
}

bool Finish() {
  Gl().Finish();
  return true;
}

bool SetFullscreen(bool fullscreen) {
  Device().isFullscreen = fullscreen;
  ApplyViewport();
  return true;
}

bool IsFullscreen() { return Device().isFullscreen; }
bool IsLimitedMode() { return false; }

// While fullscreen the record is only stored; SetFullscreen(false) applies it.
bool SetWindowedViewport(const ViewportRecord& record) {
  Device().windowed = record;
  if (!Device().isFullscreen) ApplyViewport();
  return true;
}

bool SetFullscreenViewport(const ViewportRecord& record) {
  Device().fullscreen = record;
  if (Device().isFullscreen) ApplyViewport();
  return true;
}

ViewportRecord GetViewport() { return Device().isFullscreen ? Device().fullscreen : Device().windowed; }
uint32_t GetViewportWidth() { return GetViewport().width; }
uint32_t GetViewportHeight() { return GetViewport().height; }
ViewportRecord GetWindowedViewport() { return Device().windowed; }
ViewportRecord GetFullscreenViewport() { return Device().fullscreen; }

void ApplyViewport() {
  const ViewportRecord record = GetViewport();
  if (Device().initialised)
    Gl().Viewport(0, 0, static_cast<GLsizei>(record.width), static_cast<GLsizei>(record.height));
  // At 1280x720 the centre pixel (640, 360) gives 640 * 2/1280 - 1 = 0 and 1 - 360 * 2/720 = 0.
  // Both sides are divisors, so they must not be zero.
  Matrix16 projection = IdentityMatrix();
  // Row vectors: pixel (x, y) maps to clip (2x/width - 1, 1 - 2y/height); y grows downwards.
  projection[0] = 2.0f / static_cast<float>(record.width);
  projection[5] = -2.0f / static_cast<float>(record.height);
  projection[10] = 1.0f;
  projection[12] = -1.0f;
  projection[13] = 1.0f;
  projection[15] = 1.0f;
  SetDefaultProjection(projection);
  ResetMatrix(kMatrixProjection);
}

// The vertex array's name is forgotten, not deleted; the next InitDevice makes another.
void ResetDevice() {
  Device() = DeviceModule{};
  ResetRenderTargetBinding();
}

}  // namespace Renderer
