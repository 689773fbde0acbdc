#pragma once
// The costume writer: a costume data file (docs/formats/costume-data.md) from
// a small readable source such as demo/costumes/ego.costume.txt:
//
//   costume ego
//   scale 5.69375 6.8403          # high-resolution pixels per classic pixel
//   shadow                        # a shadow record; a name after it is the texture
//   limb 0
//     atlas ego_body.png          # a PNG, compressed to an embedded DXT5 image
//     picture 0 0 0 46 164        # atlas x y width height (texels)
//   group 1 15                    # animation number, direction mask
//     track 0                     # limb
//       frame 0 -23 -164          # picture x y (high-resolution pixels)
//
// Atlas paths are relative to the source file's folder.

#include <cstdint>
#include <string>
#include <vector>

// False with a message naming the line when a line does not parse, an index
// is outside its list, a limb number is above 15 or a PNG cannot be read.
bool WriteCostumeFromSource(const std::string& source, const std::string& folder, std::vector<uint8_t>* out,
                            std::string* error);

// The costume as the reader sees it (for dump); false with the reader's message.
bool DumpCostume(const std::vector<uint8_t>& bytes, const char* file, std::string* text, std::string* error);
