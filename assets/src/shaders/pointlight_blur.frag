#version 130
// One blur step of the limb shapes: a 3 x 3 tent filter whose taps lie
// OneOverResolution apart (texture units).
uniform sampler2D BaseTexture;
uniform vec2 OneOverResolution;
in vec2 vTexCoord;
out vec4 fragColor;
void main() {
  vec4 sum = vec4(0.0);
  for (int y = -1; y <= 1; ++y) {
    for (int x = -1; x <= 1; ++x) {
      float weight = (2.0 - abs(float(x))) * (2.0 - abs(float(y)));
      sum += weight * texture(BaseTexture, vTexCoord + vec2(float(x), float(y)) * OneOverResolution);
    }
  }
  fragColor = sum / 16.0;
}
