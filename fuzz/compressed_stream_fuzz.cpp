// Inflates arbitrary bytes through CompressedStream<FileStream>. The first byte
// picks the read size, the next four the declared uncompressed size (capped),
// the rest is the zlib stream. Damaged data must end in a short read, never in
// an out-of-bounds access or a hang.

#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "runtime/byte_order.h"
#include "runtime/io/compressed_stream.h"
#include "runtime/io/file_stream.h"
#include "runtime/io/path.h"

// Works in a private temporary folder: data names are relative to the working folder.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  static char folder[] = "/tmp/zem_fuzz_XXXXXX";
  if (mkdtemp(folder) != nullptr && chdir(folder) == 0) {
    std::atexit([] {
      if (chdir("/") == 0) std::system((std::string("rm -rf ") + folder).c_str());
    });
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 5) {
    return 0;
  }
  static const std::string name = "zem_fuzz_zlib_" + std::to_string(getpid()) + ".z";
  std::FILE* file = std::fopen(name.c_str(), "wb");
  if (file == nullptr) {
    return 0;
  }
  std::fwrite(data + 5, 1, size - 5, file);
  std::fclose(file);

  const uint32_t chunk = 1u + data[0] * 37u;
  const uint32_t declared = std::min<uint32_t>(qon::LoadLE32(data + 1), 4u << 20);
  auto* stream = qon::CompressedStream<qon::FileStream>::Create(qon::Path(name.c_str()), 0,
                                                                static_cast<uint32_t>(size - 5), 0x400, declared,
                                                                nullptr);
  std::vector<uint8_t> buffer(chunk);
  uint32_t total = 0;
  for (uint32_t got; (got = stream->Read(buffer.data(), chunk)) > 0;) {
    total += got;
    if (total > declared) __builtin_trap();  // a read must never pass the declared size
  }
  delete stream;
  return 0;
}
