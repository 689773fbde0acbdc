/*
 * Keeps the wanted GL state apart from the state last sent, which saves redundant GL calls. Edits,
 * whole-block writes and stack pops change `current`; ApplyRenderState compares its CRC with that
 * of `applied`, sends the items that differ and then makes the two equal. The scissor, the clear
 * colour and ApplyBlendFunc go straight to GL, while matrices and the clear mask are just stored.
 * It all lives in one static module, so every caller shares and changes the same state.
 */
#include "render/render_state.h"

#include "runtime/debug_log.h"
#include "runtime/hash_name.h"

namespace Renderer {

namespace {

struct RenderStateModule {
  // What callers want; it runs ahead of `applied` between an edit and the next apply.
  GLStateBlock current;
  GLStateBlock applied;
  uint32_t appliedCrc = 0;  // 0: nothing sent yet, the next apply sends everything
  // While set, SetRenderState sends each edit at once.
  bool applying = false;
  std::array<GLStateBlock, kRenderStateStackDepth> stack{};
  uint32_t top = 0;
  uint32_t clearMask = GL_COLOR_BUFFER_BIT;
  bool scissor = false;
  int32_t scissorBox[4] = {0, 0, 0, 0};  // the last one enabled
  Matrix16 matrices[2] = {IdentityMatrix(), IdentityMatrix()};
  Matrix16 defaultView = IdentityMatrix();
  Matrix16 defaultProjection = IdentityMatrix();
};

// Built on the first call, so it is ready even for code that runs during static initialisation.
RenderStateModule& State() {
  static RenderStateModule state;
  return state;
}

void SendItem(uint32_t item, const GLStateBlock& block) {
  GlApi& gl = Gl();
  switch (item) {
    case kStateColourMask: {
      const ColourMaskBits bits = UnpackColorMask(block.colourMask);
      gl.ColorMask(bits.red, bits.green, bits.blue, bits.alpha);
      break;
    }
    case kStateDepthTest:
      if (block.depthTest) gl.Enable(GL_DEPTH_TEST);
      else gl.Disable(GL_DEPTH_TEST);
      break;
    case kStateDepthWrite: gl.DepthMask(block.depthWrite ? GL_TRUE : GL_FALSE); break;
    case kStateBlend:
      if (block.blend) gl.Enable(GL_BLEND);
      else gl.Disable(GL_BLEND);
      break;
    // GL takes both factors in one call, so either item sends the pair. A full send therefore
    // issues BlendFunc twice.
    case kStateSourceFactor:
    case kStateDestinationFactor:
      gl.BlendFunc(BlendFactorToGL(block.sourceFactor), BlendFactorToGL(block.destinationFactor));
      break;
    case kStateBlendEquation: gl.BlendEquation(BlendEquationToGL(block.blendEquation)); break;
    default: break;
  }
}

// Flags compare as booleans because a block set whole may hold 2 where the applied one holds 1,
// which is the same state to GL.
bool ItemDiffers(uint32_t item, const GLStateBlock& a, const GLStateBlock& b) {
  switch (item) {
    case kStateColourMask: return a.colourMask != b.colourMask;
    case kStateDepthTest: return (a.depthTest != 0) != (b.depthTest != 0);
    case kStateDepthWrite: return (a.depthWrite != 0) != (b.depthWrite != 0);
    case kStateBlend: return (a.blend != 0) != (b.blend != 0);
    case kStateSourceFactor: return a.sourceFactor != b.sourceFactor;
    case kStateDestinationFactor: return a.destinationFactor != b.destinationFactor;
    case kStateBlendEquation: return a.blendEquation != b.blendEquation;
    default: return false;
  }
}

}  // namespace

Matrix16 IdentityMatrix() { return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}; }

// Row r lands at 4r to 4r+3, so a translation kept in row 3 starts at index 12.
Matrix16 ToMatrix16(const qon::Matrix4& m) {
  Matrix16 out{};
  for (size_t row = 0; row < 4; ++row) m.rows[row].CopyTo(&out[row * 4]);
  return out;
}

// An unknown item changes nothing and sends nothing. The colour mask and the equation keep only
// their low 8 bits: 0x107 is stored as 7.
void SetRenderState(uint32_t item, uint32_t value) {
  GLStateBlock& block = State().current;
  switch (item) {
    case kStateColourMask: block.colourMask = static_cast<uint8_t>(value); break;
    case kStateDepthTest: block.depthTest = value != 0; break;
    case kStateDepthWrite: block.depthWrite = value != 0; break;
    case kStateBlend: block.blend = value != 0; break;
    case kStateSourceFactor: block.sourceFactor = value; break;
    case kStateDestinationFactor: block.destinationFactor = value; break;
    case kStateBlendEquation: block.blendEquation = static_cast<uint8_t>(value); break;
    default: return;
  }
  if (State().applying) SendItem(item, block);
}

void SetRenderStateFlag(uint32_t item, bool flag) { SetRenderState(item, flag ? 1 : 0); }

GLStateBlock GetRenderState() { return State().current; }

void SetRenderStateBlock(const GLStateBlock& block, bool apply) {
  State().current = block;
  if (apply) ApplyRenderState(false);
}

uint32_t RenderStateCrc(const GLStateBlock& block) {
  const auto bytes = block.Bytes();
  return qon::HashNameBytes(bytes.data(), bytes.size());
}

// For example, changing the destination factor from 5 to 1 after an apply gives a new CRC, one
// differing item and a single BlendFunc.
uint32_t ApplyRenderState(bool force) {
  RenderStateModule& state = State();
  const uint32_t crc = RenderStateCrc(state.current);
  // Before the first send `applied` is only a default that says nothing about GL, so comparing
  // with it could skip calls that are needed.
  force = force || state.appliedCrc == 0;
  // Equal CRCs count as equal blocks: the cost of a collision is one skipped apply.
  if (!force && crc == state.appliedCrc) return crc;
  state.applying = true;
  for (uint32_t item = kStateColourMask; item <= kStateBlendEquation; ++item) {
    if (force || ItemDiffers(item, state.current, state.applied)) SendItem(item, state.current);
  }
  // Copied only after the loop, since ItemDiffers needs the old block up to the last item.
  state.applied = state.current;
  state.applying = false;
  state.appliedCrc = RenderStateCrc(state.applied);
  return state.appliedCrc;
}

bool PushRenderState() {
  RenderStateModule& state = State();
  // `top` counts the saved blocks and is also the next free index, so 16 means full.
  if (state.top >= kRenderStateStackDepth) {
    qon::DebugLog("Renderer::PushRenderState: stack full at depth %u\n", state.top);
    return false;
  }
  state.stack[state.top++] = state.current;
  return true;
}

bool PopRenderState() {
  RenderStateModule& state = State();
  if (state.top == 0) {
    qon::DebugLog("Renderer::PopRenderState: stack empty\n");
    return false;
  }
  state.current = state.stack[--state.top];
  return true;
}

uint32_t GetRenderStateDepth() { return State().top; }

void ApplyBlendFunc() {
  const GLStateBlock& block = State().current;
  Gl().BlendFunc(BlendFactorToGL(block.sourceFactor), BlendFactorToGL(block.destinationFactor));
}

// Raises `applying` so that storing the mask's own value again reaches GL at once. `applied` and
// its CRC stay as they were.
void SendColourMask() {
  RenderStateModule& state = State();
  state.applying = true;
  SetRenderState(kStateColourMask, state.current.colourMask);
  state.applying = false;
}

void SetClearDepth(bool enable) {
  if (enable) State().clearMask |= GL_DEPTH_BUFFER_BIT;
  else State().clearMask &= ~static_cast<uint32_t>(GL_DEPTH_BUFFER_BIT);
}

uint32_t GetClearMask() { return State().clearMask; }

void SetClearColor(float r, float g, float b, float a) { Gl().ClearColor(r, g, b, a); }

void EnableScissor(int32_t x, int32_t y, int32_t width, int32_t height) {
  RenderStateModule& state = State();
  state.scissor = true;
  state.scissorBox[0] = x, state.scissorBox[1] = y, state.scissorBox[2] = width, state.scissorBox[3] = height;
  Gl().Enable(GL_SCISSOR_TEST);
  Gl().Scissor(x, y, width, height);
}

void DisableScissor() {
  State().scissor = false;
  Gl().Disable(GL_SCISSOR_TEST);
}

bool IsScissorEnabled() { return State().scissor; }

void GetScissorBox(int32_t box[4]) {
  for (int i = 0; i < 4; ++i) box[i] = State().scissorBox[i];
}

// Any nonzero slot means the projection, so no value can index past the two matrices.
Matrix16 GetMatrix(uint32_t slot) { return State().matrices[slot ? 1 : 0]; }

void SetMatrix(uint32_t slot, const Matrix16& value) { State().matrices[slot ? 1 : 0] = value; }

void ResetMatrix(uint32_t slot) {
  RenderStateModule& state = State();
  if (slot == kMatrixWorld) state.matrices[0] = state.defaultView;
  else state.matrices[1] = state.defaultProjection;
}

// Slot 1 keeps its present matrix until ResetMatrix copies this default into it.
void SetDefaultProjection(const Matrix16& projection) { State().defaultProjection = projection; }

// Makes no GL call itself. The CRC goes back to 0, so the next apply sends every item and brings
// GL back in line.
void ResetRenderState() { State() = RenderStateModule{}; }

}  // namespace Renderer
