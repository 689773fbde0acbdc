#version 130
// The actors as the point lights show them: the limb's colour times the room's
// ambient level plus the lightmap at this pixel (the lightmap has the size of
// the target the actors are drawn into, which is the size the frame is shown at).
uniform sampler2D BaseTexture;
uniform mat4 ColorMap;
uniform vec4 ColorOffset;
uniform vec2 Resolution;
uniform float DiffuseLightIntensity;
uniform sampler2D Lightmap;
in vec4 vColor;
in vec2 vTexCoord;
out vec4 fragColor;
void main() {
  vec4 colour = (texture(BaseTexture, vTexCoord) * ColorMap + ColorOffset) * vColor;
  vec3 light = texture(Lightmap, gl_FragCoord.xy / vec2(textureSize(Lightmap, 0))).rgb;
  fragColor = vec4(colour.rgb * (vec3(DiffuseLightIntensity) + light), colour.a);
}
