#pragma once
// Builds packed archives: members are added by canonical name with their
// bytes, then the archive is laid out (header, hash table, entry table, data
// area) in the layout of runtime/io/packed_archive_format.h.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace packer {

enum class Storage {
  kAuto,        // compressed when that makes the member smaller, else stored
  kStored,      // bytes as they are
  kCompressed,  // always one zlib stream
};

class PackedArchiveWriter {
 public:
  // Adds a member. The name is canonicalised (lower case, '/' separators, no
  // empty or "." parts, no leading or trailing '/'); a name that is empty or
  // has a ".." part is refused, and so is a name whose hash another member
  // already has (the reader could find only one of them). Returns false with
  // a message in *error.
  bool AddMember(std::string_view name, std::vector<uint8_t> bytes, Storage storage, std::string* error);

  // Adds every regular file under `folder`, named by its path relative to it.
  bool AddFolder(const std::string& folder, Storage storage, std::string* error);

  size_t GetMemberCount() const { return members_.size(); }

  // The whole archive; false when it would pass the 4 GiB the 32-bit fields can address.
  bool Build(std::vector<uint8_t>* archive, std::string* error) const;

  // Builds and writes the archive: a temporary file beside `path`, renamed over it.
  bool WriteFile(const std::string& path, std::string* error) const;

  static std::string CanonicalName(std::string_view name);  // empty when the name is refused

 private:
  struct Member {
    std::string name;
    uint32_t hash = 0;
    uint32_t unpackedSize = 0;
    bool compressed = false;
    std::vector<uint8_t> data;  // as stored in the archive
  };

  std::vector<Member> members_;  // kept sorted by hash
};

}  // namespace packer
