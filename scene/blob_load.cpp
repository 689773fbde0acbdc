/*
 * Runs a format's check, given as a table or as a function, over bytes in memory or over a file
 * read through a load context. Each entry point builds one Checker per block and passes it the
 * check: ValidateBytes hands verdict and message to its caller, while LoadBlob logs and reports a
 * refused block and frees it. The other functions shape the text of such messages.
 */
#include "scene/blob_load.h"

#include "runtime/debug_log.h"
#include "runtime/io/file_system.h"
#include "runtime/io/path.h"
#include "runtime/resource_blob.h"
#include "runtime/resource_load_context.h"

namespace blob {
namespace {

// The message is copied only on failure, so after a success the caller's string keeps what it
// held; error may be null.
bool Finish(Checker& checker, bool valid, std::string* error) {
  if (!valid && error != nullptr) *error = checker.Error();
  return valid;
}

template <typename Check>
qon::ResourceBlob* Load(const char* name, qon::ResourceLoadContext* context, Check check) {
  qon::ResourceBlob* loaded = qon::ReadResourceBlob(name, context);
  // With no bytes to check, nothing is reported from here; the fault below is for a block that was
  // read and then refused.
  if (loaded == nullptr) return nullptr;
  Checker checker(loaded->Data(), loaded->Size(), name);
  if (!check(checker)) {
    qon::DebugLog("LoadBlob: %s\n", checker.Error().c_str());
    if (context != nullptr) context->ReportFault(name, WithoutFileName(checker.Error(), name).c_str());
    qon::FreeResourceBlob(loaded);
    return nullptr;
  }
  return loaded;
}

}  // namespace

std::string Printable(const std::string& text) {
  static const char kHex[] = "0123456789abcdef";
  std::string shown;
  // The bytes must be unsigned: as a negative char, 0xE9 would index before kHex, where now it
  // shows as \xe9. A backslash becomes \x5c, so an escape cannot be mistaken for literal text.
  for (const unsigned char c : text) {
    if (c >= 0x20 && c < 0x7F && c != '\\') {
      shown += static_cast<char>(c);
    } else {
      shown += "\\x";
      shown += kHex[c >> 4];
      shown += kHex[c & 15];
    }
  }
  return shown;
}

std::string DescribeUnusablePicture(const std::string& texture) {
  if (texture.empty()) return "a picture it holds names a texture by an empty name";
  const bool there = qon::FileSystem::Instance().Exists(qon::Path(texture.c_str()));
  return "the picture " + Printable(texture) + " it names " + (there ? "cannot be decoded" : "is missing");
}

std::string WithoutFileName(const std::string& error, const char* file) {
  const std::string prefix = std::string(file) + ": ";
  // Only a leading prefix is cut: "a.blob: Header.name" becomes "Header.name", and a message
  // without it is returned whole.
  return error.starts_with(prefix) ? error.substr(prefix.size()) : error;
}

bool ValidateBytes(const uint8_t* data, uint32_t size, const char* file, const RecordSpec& header, std::string* error) {
  Checker checker(data, size, file);
  return Finish(checker, Validate(checker, header), error);
}

bool ValidateBytes(const uint8_t* data, uint32_t size, const char* file, Validator validator, std::string* error) {
  Checker checker(data, size, file);
  return Finish(checker, validator(checker), error);
}

qon::ResourceBlob* LoadBlob(const char* name, qon::ResourceLoadContext* context, const RecordSpec& header) {
  return Load(name, context, [&header](Checker& checker) { return Validate(checker, header); });
}

qon::ResourceBlob* LoadBlob(const char* name, qon::ResourceLoadContext* context, Validator validator) {
  return Load(name, context, validator);
}

}  // namespace blob
