#version 130
// Sprite vertices: pixel positions with depth, a colour and texture coordinates.
// Matrices arrive as row vectors stored row by row, which GLSL reads as their
// transpose: Projection * (World * p) is p x World x Projection.
uniform mat4 World;
uniform mat4 Projection;
in vec3 Position;
in vec4 Color;
in vec2 TexCoord;
out vec4 vColor;
out vec2 vTexCoord;
void main() {
  gl_Position = Projection * (World * vec4(Position, 1.0));
  vColor = Color;
  vTexCoord = TexCoord;
}
