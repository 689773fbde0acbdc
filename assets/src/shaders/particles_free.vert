#version 130
// Free-motion particles: the CPU integrates each particle and writes its
// position and age ratio (age / life; 1 and above is dead) into its six
// vertices, with the quad corner and one random value r per particle. The
// fade times are fractions of the life here: this model does not know lives.
uniform mat4 World;
uniform mat4 Projection;
uniform float CurrentTime;
uniform float FadeInTime;
uniform float FadeOutTime;
uniform vec4 ColorStart;
uniform vec4 ColorMid;
uniform vec4 ColorEnd;
uniform vec2 SizeStart;
uniform vec2 SizeMid;
uniform vec2 SizeEnd;
uniform vec4 RotationStartEndRandomStartSpeed;  // start, end (radians), random start (0 or 1), turns per second
uniform vec4 UVRectangle;                      // u, v, width, height
in vec3 PositionAge;
in vec3 CornerRandom;
out vec4 vColor;
out vec2 vTexCoord;

vec4 ThreeStops(vec4 a, vec4 b, vec4 c, float t) {
  return t < 0.5 ? mix(a, b, t * 2.0) : mix(b, c, t * 2.0 - 1.0);
}

void main() {
  float t = PositionAge.z;
  if (t < 0.0 || t >= 1.0) {
    gl_Position = vec4(2.0, 2.0, 2.0, 1.0);
    vColor = vec4(0.0);
    vTexCoord = vec2(0.0);
    return;
  }
  vec4 colour = ThreeStops(ColorStart, ColorMid, ColorEnd, t);
  if (FadeInTime > 0.0) colour.a *= clamp(t / FadeInTime, 0.0, 1.0);
  if (FadeOutTime > 0.0) colour.a *= clamp((1.0 - t) / FadeOutTime, 0.0, 1.0);
  vec2 size = ThreeStops(vec4(SizeStart, 0.0, 0.0), vec4(SizeMid, 0.0, 0.0), vec4(SizeEnd, 0.0, 0.0), t).xy;
  vec4 spin = RotationStartEndRandomStartSpeed;
  float angle = mix(spin.x, spin.y, t) + spin.z * CornerRandom.z * 6.2831853 + spin.w * 6.2831853 * CurrentTime;
  vec2 corner = CornerRandom.xy * size * 0.5;
  vec2 turned = vec2(corner.x * cos(angle) - corner.y * sin(angle), corner.x * sin(angle) + corner.y * cos(angle));
  gl_Position = Projection * (World * vec4(PositionAge.xy + turned, 0.0, 1.0));
  vColor = colour;
  vTexCoord = UVRectangle.xy + (CornerRandom.xy * 0.5 + 0.5) * UVRectangle.zw;
}
