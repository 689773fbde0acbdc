#include "render/imaging/image_reader.h"

#include <vector>

#include "render/imaging/dxt_reader.h"
#include "render/imaging/ftx_reader.h"
#include "render/imaging/png_reader.h"
#include "runtime/debug_log.h"
#include "runtime/io/file_stream.h"
#include "runtime/io/ifile.h"
#include "runtime/io/path.h"
#include "runtime/resource_load_context.h"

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

bool ImageReader::Open(const char* name, qon::ResourceLoadContext* context) {
  if (stream_) return false;
  auto* stream = new qon::FileStream();
  if (!stream->Open(qon::Path(name), qon::OpenExisting, qon::AccessRead)) {
    qon::DebugLog("Renderer::Imaging::ImageReader: cannot open %s\n", name);
    delete stream;
    return false;
  }
  stream_ = stream;
  ownsStream_ = true;
  context_ = context;
  return Read();
}

bool ImageReader::SetStream(qon::IStream* stream) {
  stream_ = stream;
  return Read();
}

bool ImageReader::Read() {
  if (!stream_) return false;
  // Whole files in one read: decoding then works on memory.
  std::vector<uint8_t> file(stream_->GetSize());
  stream_->SetPosition(0);
  // Inside a loader job the context reads asynchronously while the job yields;
  // decoding then runs here, on the job, once the bytes are in. A cancelled load
  // reads nothing and fails as a short read.
  const uint32_t size = static_cast<uint32_t>(file.size());
  const uint32_t got = context_ ? context_->Read(stream_, file.data(), size, 0, nullptr, nullptr)
                                : stream_->Read(file.data(), size);
  if (got != file.size()) {
    qon::DebugLog("Renderer::Imaging::ImageReader: short read, %u of %zu bytes\n", got, file.size());
    Release();
    return false;
  }
  return Decode(file.data(), file.size());
}

bool ImageReader::Close() {
  if (!stream_) return false;
  const bool released = Release();
  if (ownsStream_) delete stream_;
  stream_ = nullptr;
  context_ = nullptr;
  return released;
}

ImageReader* CreateImageReader(std::string_view name) {
  const std::string_view extension = FileExtension(name);
  if (extension == "png") return new PngReader();
  if (extension == "dxt") return new DxtReader();
  if (extension == "ftx") return new FtxReader();
  return nullptr;
}

}  // namespace Renderer::Imaging
