#version 130
// A reflected limb: the sprite turned over about the horizontal line
// y = ReflectionPlane (room units, y down). Passes on how far below the
// plane the vertex lies and where it lands on the screen (0-1, top first),
// where the reflection mask is read.
uniform mat4 World;
uniform mat4 Projection;
uniform float ReflectionPlane;
in vec3 Position;
in vec4 Color;
in vec2 TexCoord;
out vec4 vColor;
out vec2 vTexCoord;
out float vBelow;
out vec2 vScreen;
void main() {
  vec4 p = World * vec4(Position, 1.0);
  p.y = 2.0 * ReflectionPlane - p.y;
  vBelow = p.y - ReflectionPlane;
  gl_Position = Projection * p;
  vScreen = gl_Position.xy / gl_Position.w * vec2(0.5, -0.5) + 0.5;
  vColor = Color;
  vTexCoord = TexCoord;
}
