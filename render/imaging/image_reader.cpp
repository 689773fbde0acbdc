#include "render/imaging/image_reader.h"

#include "render/imaging/dxt_reader.h"
#include "render/imaging/ftx_reader.h"
#include "render/imaging/png_reader.h"

namespace Renderer::Imaging {

std::string_view FileExtension(std::string_view name) {
  const size_t slash = name.find_last_of("/\\");
  const size_t dot = name.find_last_of('.');
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return {};
  return name.substr(dot + 1);
}

bool ImageReader::CanRead(std::string_view name) const {
  return FileExtension(name).substr(0, 3) == Extension();
}

ImageReader* CreateImageReader(std::string_view name) {
  const std::string_view extension = FileExtension(name);
  if (extension == "png") return new PngReader();
  if (extension == "dxt") return new DxtReader();
  if (extension == "ftx") return new FtxReader();
  return nullptr;
}

}  // namespace Renderer::Imaging
