#version 130
// The reflection's opacity: the limb's own, times a fade in from
// FadeInParameters.x below the plane over FadeInParameters.y, times a fade out
// from FadeOutParameters.x over FadeOutParameters.y (room units; a length of
// 0 or less turns that fade off), times the reflection mask (red, 1 where the
// floor or water reflects) at this point of the room. The mask is a loaded
// picture, kept as (Co, Cg, alpha, Y) texels: decoded here to RGBA.
uniform sampler2D BaseTexture;
uniform mat4 ColorMap;
uniform vec4 ColorOffset;
uniform vec2 FadeInParameters;
uniform vec2 FadeOutParameters;
uniform sampler2D ReflectionMask;
in vec4 vColor;
in vec2 vTexCoord;
in float vBelow;
in vec2 vMask;
out vec4 fragColor;

vec4 DecodePicture(vec4 t) {
  float co = t.r - 128.0 / 255.0;
  float cg = t.g - 128.0 / 255.0;
  return clamp(vec4(t.a + co - cg, t.a + cg, t.a - co - cg, t.b), 0.0, 1.0);
}

void main() {
  vec4 colour = (texture(BaseTexture, vTexCoord) * ColorMap + ColorOffset) * vColor;
  float fadeIn = FadeInParameters.y > 0.0 ? clamp((vBelow - FadeInParameters.x) / FadeInParameters.y, 0.0, 1.0) : 1.0;
  float fadeOut =
      FadeOutParameters.y > 0.0 ? 1.0 - clamp((vBelow - FadeOutParameters.x) / FadeOutParameters.y, 0.0, 1.0) : 1.0;
  float mask = DecodePicture(texture(ReflectionMask, vMask)).r;
  fragColor = vec4(colour.rgb, colour.a * fadeIn * fadeOut * mask);
}
