/*
 * Loads an effect program from its file in one pass inside the constructor: check the path, open,
 * read everything, build. program_ is created before the first check, so a step that fails only
 * records its reason in failure_ and returns, leaving an object that can still be called.
 */
#include "render/rnative_effect.h"

#include <string>
#include <vector>

#include "runtime/debug_log.h"
#include "runtime/io/file_stream.h"
#include "runtime/io/file_system.h"
#include "runtime/io/ifile.h"
#include "runtime/io/path.h"

namespace Renderer {

RNativeEffect::RNativeEffect(const char* name) : program_(std::make_unique<EffectProgram>()) {
  const std::string fileName = std::string(name) + ".gl";
  const qon::Path path(fileName.c_str());
  if (path.IsRefused()) {
    qon::DebugLog("Renderer::RNativeEffect: refused name %s\n", name);
    failure_ = "the name is refused";
    return;
  }
  qon::FileStream stream;
  if (!stream.Open(path, qon::OpenExisting, qon::AccessRead)) {
    qon::DebugLog("Renderer::RNativeEffect: cannot open %s\n", fileName.c_str());
    // Asked only after the open has failed, to tell a file that exists but will not open from one
    // that is absent.
    failure_ = qon::FileSystem::Instance().Exists(path) ? "the file cannot be opened" : "the file is missing";
    return;
  }
  std::vector<uint8_t> file(stream.GetSize());
  if (stream.Read(file.data(), static_cast<uint32_t>(file.size())) != file.size()) {
    qon::DebugLog("Renderer::RNativeEffect: short read of %s\n", fileName.c_str());
    failure_ = "the file cannot be read";
    return;
  }
  stream.Close();
  program_->Build(file.data(), file.size(), &failure_);
}

}  // namespace Renderer
