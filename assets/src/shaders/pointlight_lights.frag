#version 130
// The limb shapes lit by LIGHT_COUNT point lights (1 to 8, defined by each
// effect of the family) into the lightmap: a room pays for the lights it has.
// A pixel's position is its place in the frame (y down, in the frame's
// Resolution pixels whatever the target's own size) with the scroll position
// added to x; its normal comes from the normal map, averaged with two further
// taps ResolutionOffset frame pixels right and down. Each light adds its
// colour (times its alpha) by the light's direction and its falloff: full up
// to the near radius, none from near + delta on; the rim term lights edges
// (normals that lean away from the viewer) whatever the light's direction.
uniform sampler2D BaseTexture;
uniform mat4 ColorMap;
uniform vec4 ColorOffset;
uniform vec2 Resolution;
uniform vec2 ResolutionOffset;
uniform float ScrollPosition;
uniform sampler2D NormalMap;
uniform vec3 Light1Position;
uniform vec3 Light1NearDeltaRim;
uniform vec4 Light1Color;
#if LIGHT_COUNT >= 2
uniform vec3 Light2Position;
uniform vec3 Light2NearDeltaRim;
uniform vec4 Light2Color;
#endif
#if LIGHT_COUNT >= 3
uniform vec3 Light3Position;
uniform vec3 Light3NearDeltaRim;
uniform vec4 Light3Color;
#endif
#if LIGHT_COUNT >= 4
uniform vec3 Light4Position;
uniform vec3 Light4NearDeltaRim;
uniform vec4 Light4Color;
#endif
#if LIGHT_COUNT >= 5
uniform vec3 Light5Position;
uniform vec3 Light5NearDeltaRim;
uniform vec4 Light5Color;
#endif
#if LIGHT_COUNT >= 6
uniform vec3 Light6Position;
uniform vec3 Light6NearDeltaRim;
uniform vec4 Light6Color;
#endif
#if LIGHT_COUNT >= 7
uniform vec3 Light7Position;
uniform vec3 Light7NearDeltaRim;
uniform vec4 Light7Color;
#endif
#if LIGHT_COUNT >= 8
uniform vec3 Light8Position;
uniform vec3 Light8NearDeltaRim;
uniform vec4 Light8Color;
#endif
in vec4 vColor;
in vec2 vTexCoord;
out vec4 fragColor;

vec3 NormalAt(vec2 framePixel) {
  return texture(NormalMap, framePixel / Resolution).xyz * 2.0 - 1.0;
}

vec3 Shade(vec3 position, vec3 nearDeltaRim, vec4 colour, vec3 pixel, vec3 normal) {
  vec3 toLight = position - pixel;
  float falloff = 1.0 - clamp((length(toLight.xy) - nearDeltaRim.x) / nearDeltaRim.y, 0.0, 1.0);
  float facing = max(dot(normal, normalize(toLight)), 0.0);
  float rim = nearDeltaRim.z * (1.0 - normal.z);
  return colour.rgb * colour.a * falloff * (facing + rim);
}

void main() {
  float opacity = ((texture(BaseTexture, vTexCoord) * ColorMap + ColorOffset) * vColor).a;
  // The lighting targets are the size the frame is shown at (the normal map's
  // size): this fragment's place in frame pixels.
  vec2 window = gl_FragCoord.xy * Resolution / vec2(textureSize(NormalMap, 0));
  vec3 n = NormalAt(window) + NormalAt(window + vec2(ResolutionOffset.x, 0.0)) +
           NormalAt(window - vec2(0.0, ResolutionOffset.y));
  // Window rows run up, the frame's down: y turns over, and so does the normal's y.
  vec3 normal = normalize(vec3(n.x, -n.y, n.z));
  vec3 pixel = vec3(window.x + ScrollPosition, Resolution.y - window.y, 0.0);
  vec3 light = vec3(0.0);
  light += Shade(Light1Position, Light1NearDeltaRim, Light1Color, pixel, normal);
#if LIGHT_COUNT >= 2
  light += Shade(Light2Position, Light2NearDeltaRim, Light2Color, pixel, normal);
#endif
#if LIGHT_COUNT >= 3
  light += Shade(Light3Position, Light3NearDeltaRim, Light3Color, pixel, normal);
#endif
#if LIGHT_COUNT >= 4
  light += Shade(Light4Position, Light4NearDeltaRim, Light4Color, pixel, normal);
#endif
#if LIGHT_COUNT >= 5
  light += Shade(Light5Position, Light5NearDeltaRim, Light5Color, pixel, normal);
#endif
#if LIGHT_COUNT >= 6
  light += Shade(Light6Position, Light6NearDeltaRim, Light6Color, pixel, normal);
#endif
#if LIGHT_COUNT >= 7
  light += Shade(Light7Position, Light7NearDeltaRim, Light7Color, pixel, normal);
#endif
#if LIGHT_COUNT >= 8
  light += Shade(Light8Position, Light8NearDeltaRim, Light8Color, pixel, normal);
#endif
  fragColor = vec4(light * opacity, 1.0);
}
