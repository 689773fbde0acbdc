#version 130
// Render-target pictures are plain RGBA: no colour decoding.
uniform sampler2D BaseTexture;
in vec4 vColor;
in vec2 vTexCoord;
out vec4 fragColor;
void main() {
  fragColor = texture(BaseTexture, vTexCoord) * vColor;
}
