#version 130
// An explosion over the composed room picture (rows bottom-up, so the screen's
// y, top first, is 1 - v). With t = ExplosionTime and d the distance from
// ExplosionPosition (screen fractions, y top first):
// - a shock ring of radius t x P1.y and half width P1.z bends the picture
//   outwards by P2.y and glows in ColorA, fading as P1.x to the power t;
// - a flash inside radius P2.z, strength P2.w, fades over P1.w seconds;
// - smoke darkens the picture inside radius P3.x by P3.y, wobbling by P3.z;
// - the glow turns from ColorA to ColorB between P4.x and P4.y of the ring's
//   radius. P2.x scales the screen's aspect in the distance (0: square).
uniform sampler2D BaseTexture;
uniform float ExplosionTime;
uniform vec4 ExplosionParameters1;
uniform vec2 ExplosionPosition;
uniform vec4 ExplosionParameters2;
uniform vec3 ExplosionParameters3;
uniform vec4 ExplosionColorA;
uniform vec4 ExplosionColorB;
uniform vec2 ExplosionParameters4;
in vec4 vColor;
in vec2 vTexCoord;
out vec4 fragColor;
void main() {
  float t = ExplosionTime;
  vec4 p1 = ExplosionParameters1;
  vec4 p2 = ExplosionParameters2;
  vec3 p3 = ExplosionParameters3;
  vec2 screen = vec2(vTexCoord.x, 1.0 - vTexCoord.y);
  vec2 offset = screen - ExplosionPosition;
  offset.x *= 1.0 + p2.x;
  float d = length(offset);
  vec2 outwards = d > 0.0 ? offset / d : vec2(0.0);
  float radius = t * p1.y;
  float ring = 1.0 - clamp(abs(d - radius) / max(p1.z, 0.0001), 0.0, 1.0);
  float fade = pow(clamp(p1.x, 0.0, 1.0), t);
  vec2 bent = vTexCoord - vec2(outwards.x, -outwards.y) * ring * p2.y * fade;
  vec4 picture = texture(BaseTexture, bent);
  float smoke = (1.0 - clamp(d / max(p3.x, 0.0001), 0.0, 1.0)) * p3.y * (1.0 + p3.z * sin(40.0 * d - 6.0 * t));
  float flash = (1.0 - clamp(d / max(p2.z, 0.0001), 0.0, 1.0)) * p2.w * clamp(1.0 - t / max(p1.w, 0.0001), 0.0, 1.0);
  float along = clamp((d / max(radius, 0.0001) - ExplosionParameters4.x) /
                      max(ExplosionParameters4.y - ExplosionParameters4.x, 0.0001), 0.0, 1.0);
  vec4 glow = mix(ExplosionColorA, ExplosionColorB, along);
  vec3 colour = picture.rgb * (1.0 - clamp(smoke * fade, 0.0, 1.0)) + glow.rgb * glow.a * (ring * fade + flash);
  fragColor = vec4(colour, picture.a) * vColor;
}
