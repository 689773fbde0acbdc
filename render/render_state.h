#pragma once
// The renderer's module-level drawing state: the current and last-applied
// render-state blocks with their CRC, a 16-deep block stack, the clear mask, the
// scissor flag and the two matrix slots (0 world, 1 projection). Main thread only.
//
// Trap: SetRenderState only edits the current block; GL sees the change at the
// next ApplyRenderState (or at once while an apply is in progress).

#include <array>
#include <cstdint>

#include "render/gl_state_block.h"
#include "runtime/matrix4.h"

namespace Renderer {

using Matrix16 = std::array<float, 16>;  // row-vector convention, row by row

constexpr uint32_t kRenderStateStackDepth = 16;
constexpr uint32_t kMatrixWorld = 0;
constexpr uint32_t kMatrixProjection = 1;

void SetRenderState(uint32_t item, uint32_t value);  // items 1-3 store value != 0
void SetRenderStateFlag(uint32_t item, bool flag);
GLStateBlock GetRenderState();
void SetRenderStateBlock(const GLStateBlock& block, bool apply);  // apply: ApplyRenderState(false) at once
uint32_t ApplyRenderState(bool force);                            // sends what changed; returns the applied CRC
uint32_t RenderStateCrc(const GLStateBlock& block);
bool PushRenderState();  // false (nothing changes) when the stack is full
bool PopRenderState();   // false (nothing changes) at depth 0; GL is not touched either way
uint32_t GetRenderStateDepth();
void ApplyBlendFunc();
void SendColourMask();   // re-sends the current block's colour mask

void SetClearDepth(bool enable);
uint32_t GetClearMask();
void SetClearColor(float r, float g, float b, float a);

void EnableScissor(int32_t x, int32_t y, int32_t width, int32_t height);  // GL window coordinates
void DisableScissor();
bool IsScissorEnabled();
void GetScissorBox(int32_t box[4]);  // x, y, width, height of the last EnableScissor

Matrix16 GetMatrix(uint32_t slot);
void SetMatrix(uint32_t slot, const Matrix16& value);  // nothing is sent: effects read the slots in Begin
void ResetMatrix(uint32_t slot);                       // world = default view, projection = default projection
void SetDefaultProjection(const Matrix16& projection);
Matrix16 IdentityMatrix();
Matrix16 ToMatrix16(const qon::Matrix4& m);  // the same rows, as the matrix slots hold them

void ResetRenderState();  // every value back to its start-up state (tests, shutdown)

}  // namespace Renderer
