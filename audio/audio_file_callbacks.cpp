/*
 * Adapts the runtime's file streams to the mixer's four callbacks. Open allocates a stream and
 * passes it out as the opaque handle, read and seek cast it back, and close deletes it, so each
 * successful open needs one close.
 */
#include "audio/audio_file_callbacks.h"

#include "runtime/io/file_stream.h"
#include "runtime/io/ifile.h"
#include "runtime/io/path.h"

namespace {

int fileOpen(const char* name, uint32_t* size, void** handle) {
  auto* stream = new qon::FileStream();
  if (!stream->Open(qon::Path(name), qon::OpenExisting)) {
    delete stream;
    return mixer::kFileNotFound;
  }
  *size = stream->GetSize();
  *handle = stream;
  return mixer::kFileOk;
}

int fileClose(void* handle) {
  delete static_cast<qon::FileStream*>(handle);
  return mixer::kFileOk;
}

int fileRead(void* handle, void* buffer, uint32_t size, uint32_t* bytesRead) {
  if (!handle) {
    *bytesRead = 0;
    return mixer::kFileBad;
  }
  *bytesRead = static_cast<qon::FileStream*>(handle)->Read(buffer, size);
  // A short read still delivers its bytes: asking for 8 with 3 left gives a count of 3 and
  // kFileEof.
  return *bytesRead == size ? mixer::kFileOk : mixer::kFileEof;
}

int fileSeek(void* handle, uint32_t position) {
  if (!handle) return mixer::kFileBad;
  static_cast<qon::FileStream*>(handle)->Seek(position, qon::SeekOrigin::Begin);
  return mixer::kFileOk;
}

}  // namespace

mixer::FileCallbacks AudioFileCallbacks() { return mixer::FileCallbacks{fileOpen, fileClose, fileRead, fileSeek}; }
