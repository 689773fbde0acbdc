// Mounts arbitrary bytes as a packed archive and reads every member it can
// find under the names the seed archives use. Nothing may read or write out of
// bounds, hang, or crash, whatever the header, tables or member data say.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "runtime/io/file_stream.h"
#include "runtime/io/packed_archive.h"
#include "runtime/io/packed_file.h"
#include "runtime/io/path.h"

namespace {

const std::string& ArchiveName() {
  static const std::string name = "zem_fuzz_archive_" + std::to_string(getpid()) + ".ant";
  return name;
}

}  // namespace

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
  std::FILE* file = std::fopen(ArchiveName().c_str(), "wb");
  if (file == nullptr) {
    return 0;
  }
  std::fwrite(data, 1, size, file);
  std::fclose(file);

  const qon::Path path(ArchiveName().c_str());
  qon::PackedArchive archive;
  if (!archive.Open(new qon::FileStream(path, qon::OpenExisting), path, nullptr)) {
    return 0;
  }
  static const char* const kNames[] = {"a", "b", "c", "d/e.txt", "big.bin"};
  char buffer[4096];
  for (const char* name : kNames) {
    qon::impl::PackedFile* member = archive.OpenMember(qon::Path(name), qon::OpenExisting, qon::AccessRead);
    if (member == nullptr) {
      continue;
    }
    // Bounded: a member can never deliver more than its declared size.
    while (member->Read(buffer, sizeof(buffer)) == sizeof(buffer)) {
    }
    member->Seek(-3, qon::SeekOrigin::End);
    member->Read(buffer, 7);
    delete member;
  }
  return 0;
}
