// Mounts arbitrary bytes as a packed archive and reads every member it can
// find under the names the seed archives use. Nothing may read or write out of
// bounds, hang, or crash, whatever the header, tables or member data say. A
// damaged member fails alone: whatever a member delivers lies inside the file
// and inside the member (a stored member's bytes are exactly the file's bytes
// at its range; a compressed member never passes its unpacked size).

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "runtime/io/file_stream.h"
#include "runtime/io/packed_archive.h"
#include "runtime/io/packed_archive_format.h"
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
  const qon::packed::Header header = qon::packed::LoadHeader(data);  // Open read 40 bytes: they are there
  char buffer[4096];
  for (const char* name : kNames) {
    const qon::Path memberPath(name);
    const qon::packed::Entry* entry = archive.Find(memberPath);
    qon::impl::PackedFile* member = archive.OpenMember(memberPath, qon::OpenExisting, qon::AccessRead);
    if (member == nullptr) {
      continue;
    }
    const uint64_t start = uint64_t{header.dataOffset} + entry->offset;
    if (start > size) std::abort();  // a member that starts past the end must be refused
    // Bounded: a member can never deliver more than its declared size.
    uint64_t total = 0;
    for (;;) {
      const uint32_t got = member->Read(buffer, sizeof(buffer));
      if (got == 0) break;
      if (!entry->IsCompressed()) {
        // Stored: the member's own bytes, never past the file or the member.
        if (total + got > entry->storedSize || start + total + got > size) std::abort();
        if (std::memcmp(buffer, data + start + total, got) != 0) std::abort();
      } else if (total + got > entry->unpackedSize) {
        std::abort();
      }
      total += got;
      if (got < sizeof(buffer)) break;
    }
    member->Seek(-3, qon::SeekOrigin::End);
    member->Read(buffer, 7);
    delete member;
  }
  return 0;
}
