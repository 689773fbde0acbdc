#version 130
// The actor tinted by the volume-lighting texture: 0.5 leaves it as it is,
// white doubles it, black darkens it fully. The texture is a loaded picture,
// kept as (Co, Cg, alpha, Y) texels: decoded here to RGB.
uniform sampler2D BaseTexture;
uniform mat4 ColorMap;
uniform vec4 ColorOffset;
uniform sampler2D VolumeTexture;
in vec4 vColor;
in vec2 vTexCoord;
in vec2 vLighting;
out vec4 fragColor;

vec4 DecodePicture(vec4 t) {
  float co = t.r - 128.0 / 255.0;
  float cg = t.g - 128.0 / 255.0;
  return clamp(vec4(t.a + co - cg, t.a + cg, t.a - co - cg, t.b), 0.0, 1.0);
}

void main() {
  vec4 colour = (texture(BaseTexture, vTexCoord) * ColorMap + ColorOffset) * vColor;
  vec3 light = DecodePicture(texture(VolumeTexture, vLighting)).rgb * 2.0;
  fragColor = vec4(colour.rgb * light, colour.a);
}
