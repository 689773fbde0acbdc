#version 130
// The visibility mask of one drawn limb, written into the destination alpha
// (the room renderer draws with only the alpha channel enabled and the source
// replacing the destination). The limb's own quad comes first, drawn with an
// empty texture rectangle: its texture coordinates do not vary across the
// quad, and it writes 1 (the limb shows). Every other sprite is a mask picture
// of the room or of an object: where it is opaque it hides the limb (alpha
// 1 - opacity, so soft edges stay soft), and where it is transparent it leaves
// the mask as it was.
uniform sampler2D BaseTexture;
uniform mat4 ColorMap;
uniform vec4 ColorOffset;
in vec4 vColor;
in vec2 vTexCoord;
out vec4 fragColor;
void main() {
  vec2 change = fwidth(vTexCoord);
  vec4 texel = texture(BaseTexture, vTexCoord);
  float opacity = ((texel * ColorMap + ColorOffset) * vColor).a;
  if (change.x + change.y == 0.0) {
    fragColor = vec4(1.0);
    return;
  }
  if (opacity < 1.0 / 255.0) discard;
  fragColor = vec4(0.0, 0.0, 0.0, 1.0 - opacity);
}
