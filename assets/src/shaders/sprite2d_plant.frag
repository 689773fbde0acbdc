#version 130
// A swaying plant: the picture bends sideways (and up and down) more the
// higher the pixel, by Strength (fractions of the frame) times the sine of
// Time x Speed + Phase per axis; the foot stays put. UvPos and UvSize give the
// frame's rectangle in the texture, so the bend stays inside the frame.
uniform sampler2D BaseTexture;
uniform mat4 ColorMap;
uniform vec4 ColorOffset;
uniform float Time;
uniform vec2 Speed;
uniform vec2 Strength;
uniform vec2 Phase;
uniform vec2 UvPos;
uniform vec2 UvSize;
in vec4 vColor;
in vec2 vTexCoord;
out vec4 fragColor;
void main() {
  vec2 local = (vTexCoord - UvPos) / UvSize;
  float height = 1.0 - local.y;
  vec2 sway = Strength * sin(vec2(Time) * Speed + Phase) * height * height;
  vec2 at = local - sway;
  if (at.x < 0.0 || at.x > 1.0 || at.y < 0.0 || at.y > 1.0) discard;
  vec4 texel = texture(BaseTexture, UvPos + at * UvSize);
  fragColor = (texel * ColorMap + ColorOffset) * vColor;
}
