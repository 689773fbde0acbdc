#version 130
// The actor tinted by the volume-lighting texture: 0.5 leaves it as it is,
// white doubles it, black darkens it fully.
uniform sampler2D BaseTexture;
uniform mat4 ColorMap;
uniform vec4 ColorOffset;
uniform sampler2D VolumeTexture;
in vec4 vColor;
in vec2 vTexCoord;
in vec2 vLighting;
out vec4 fragColor;
void main() {
  vec4 colour = (texture(BaseTexture, vTexCoord) * ColorMap + ColorOffset) * vColor;
  vec3 light = texture(VolumeTexture, vLighting).rgb * 2.0;
  fragColor = vec4(colour.rgb * light, colour.a);
}
