#version 130
// Textures drawn as sprites hold (Co, Cg, alpha, Y) texels, or one or two
// channels for glyph sheets; the sprite batch picks ColorMap and ColorOffset per
// texture format so that colour_i = dot(row_i, texel) + offset_i. The matrix rows
// arrive as GLSL columns, so texel * ColorMap takes those dot products.
uniform sampler2D BaseTexture;
uniform mat4 ColorMap;
uniform vec4 ColorOffset;
in vec4 vColor;
in vec2 vTexCoord;
out vec4 fragColor;
void main() {
  vec4 texel = texture(BaseTexture, vTexCoord);
  fragColor = (texel * ColorMap + ColorOffset) * vColor;
}
