#version 130
// A limb's shape for the lighting passes: its opacity in every channel. Drawn
// with the max equation, so overlapping limbs keep the most opaque.
uniform sampler2D BaseTexture;
uniform mat4 ColorMap;
uniform vec4 ColorOffset;
in vec4 vColor;
in vec2 vTexCoord;
out vec4 fragColor;
void main() {
  float opacity = ((texture(BaseTexture, vTexCoord) * ColorMap + ColorOffset) * vColor).a;
  fragColor = vec4(opacity);
}
