#version 130
// The blurred shapes as a height field (red channel) turned into normals:
// central differences OneOverResolution apart, with NormalZ as the flat
// normal's height (larger: flatter). Stored as 0.5 + 0.5 x normal; x right and
// y up, as the target's rows run.
uniform sampler2D BaseTexture;
uniform vec2 OneOverResolution;
uniform float NormalZ;
in vec2 vTexCoord;
out vec4 fragColor;
void main() {
  float left = texture(BaseTexture, vTexCoord - vec2(OneOverResolution.x, 0.0)).r;
  float right = texture(BaseTexture, vTexCoord + vec2(OneOverResolution.x, 0.0)).r;
  float down = texture(BaseTexture, vTexCoord - vec2(0.0, OneOverResolution.y)).r;
  float up = texture(BaseTexture, vTexCoord + vec2(0.0, OneOverResolution.y)).r;
  vec3 normal = normalize(vec3(left - right, down - up, NormalZ));
  fragColor = vec4(normal * 0.5 + 0.5, 1.0);
}
