#version 130
// A reflected limb: the sprite turned over about the horizontal line
// y = ReflectionPlane (room units, y down). Passes on how far below the
// plane the vertex lies and where it lands on the reflection mask, which
// covers the room's picture: the reflected room point through MaskPlacement
// (scale x, y, offset x, y), so the mask moves with the room as it scrolls.
uniform mat4 World;
uniform mat4 Projection;
uniform float ReflectionPlane;
uniform vec4 MaskPlacement;
in vec3 Position;
in vec4 Color;
in vec2 TexCoord;
out vec4 vColor;
out vec2 vTexCoord;
out float vBelow;
out vec2 vMask;
void main() {
  vec4 p = World * vec4(Position, 1.0);
  p.y = 2.0 * ReflectionPlane - p.y;
  vBelow = p.y - ReflectionPlane;
  gl_Position = Projection * p;
  vMask = p.xy * MaskPlacement.xy + MaskPlacement.zw;
  vColor = Color;
  vTexCoord = TexCoord;
}
