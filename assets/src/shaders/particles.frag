#version 130
// Particle textures are PNG or DXT pictures, which the image readers keep as
// (Co, Cg, alpha, Y) texels: decoded here to RGBA, then tinted.
uniform sampler2D BaseTexture;
in vec4 vColor;
in vec2 vTexCoord;
out vec4 fragColor;
void main() {
  vec4 t = texture(BaseTexture, vTexCoord);
  float co = t.r - 128.0 / 255.0;
  float cg = t.g - 128.0 / 255.0;
  vec4 rgba = vec4(t.a + co - cg, t.a + cg, t.a - co - cg, t.b);
  fragColor = clamp(rgba, 0.0, 1.0) * vColor;
}
