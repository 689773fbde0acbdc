#version 130
// Actor sprites with their place in the volume-lighting texture: the vertex
// (room units) through VolumePlacement (scale x, y, offset x, y), moved down
// one band (1 / VolumeBands of the texture) for every depth in VolumeDepths1
// and VolumeDepths2 (the first VolumeDepthCount of them) that lies above it.
uniform mat4 World;
uniform mat4 Projection;
uniform vec4 VolumePlacement;
uniform vec4 VolumeDepths1;
uniform vec4 VolumeDepths2;
uniform float VolumeDepthCount;
uniform float VolumeBands;
in vec3 Position;
in vec4 Color;
in vec2 TexCoord;
out vec4 vColor;
out vec2 vTexCoord;
out vec2 vLighting;
void main() {
  vec4 p = World * vec4(Position, 1.0);
  gl_Position = Projection * p;
  float depths[8] = float[8](VolumeDepths1.x, VolumeDepths1.y, VolumeDepths1.z, VolumeDepths1.w, VolumeDepths2.x,
                             VolumeDepths2.y, VolumeDepths2.z, VolumeDepths2.w);
  float band = 0.0;
  for (int i = 0; i < 8; ++i) {
    if (float(i) < VolumeDepthCount && depths[i] < p.y) band += 1.0;
  }
  vLighting = p.xy * VolumePlacement.xy + VolumePlacement.zw + vec2(0.0, band / max(VolumeBands, 1.0));
  vColor = Color;
  vTexCoord = TexCoord;
}
