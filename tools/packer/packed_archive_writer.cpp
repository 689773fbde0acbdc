/*
 * Collects members in memory and serialises them as one packed archive. AddFolder feeds AddMember,
 * which canonicalises the name, hashes it, deflates the bytes if asked and keeps members_ in hash
 * order. Build computes where each region starts and copies everything into one buffer, and
 * WriteFile puts that buffer on disk through a temporary file. Sorting and compression are done on
 * adding, so Build is const and can be repeated to get the members added so far.
 */
#include "tools/packer/packed_archive_writer.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "runtime/io/packed_archive_format.h"

namespace packer {
namespace {

namespace fs = std::filesystem;

bool Deflate(const std::vector<uint8_t>& in, std::vector<uint8_t>* out) {
  // compressBound is zlib's worst case, so the buffer cannot be too small. size goes in as the
  // capacity and comes back as the real length, hence the second resize.
  uLongf size = compressBound(static_cast<uLong>(in.size()));
  out->resize(size);
  if (compress2(out->data(), &size, in.data(), static_cast<uLong>(in.size()), Z_BEST_COMPRESSION) != Z_OK) {
    return false;
  }
  out->resize(size);
  return true;
}

}  // namespace

std::string PackedArchiveWriter::CanonicalName(std::string_view name) {
  if (name.find('\0') != std::string_view::npos) {
    return {};  // the hash would stop at the NUL
  }
  std::string out;
  size_t start = 0;
  // The last part sets end to name.size() and start one past it, which ends the loop. "A//b/"
  // yields "A", "", "b" and "", and the empty parts drop out to leave "a/b".
  while (start <= name.size()) {
    size_t end = name.find_first_of("/\\", start);
    if (end == std::string_view::npos) end = name.size();
    const std::string_view part = name.substr(start, end - start);
    start = end + 1;
    if (part.empty() || part == ".") continue;
    // ".." is refused, not resolved: "a/../b" does not become "b". The empty result is the refusal
    // that AddMember tests for.
    if (part == "..") return {};
    if (!out.empty()) out.push_back('/');
    // Only ASCII letters are lowered, whatever the locale; bytes of a multi-byte character pass
    // through unchanged.
    for (char c : part) out.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
  }
  return out;
}

bool PackedArchiveWriter::AddMember(std::string_view name, std::vector<uint8_t> bytes, Storage storage,
                                    std::string* error) {
  const std::string canonical = CanonicalName(name);
  if (canonical.empty()) {
    *error = "refused member name '" + std::string(name) + "'";
    return false;
  }
  if (bytes.size() > UINT32_MAX) {
    *error = "member '" + canonical + "' is larger than 4 GiB";
    return false;
  }
  Member member;
  member.name = canonical;
  member.hash = qon::packed::MemberNameHash(canonical.c_str());
  // Taken before compression, because bytes may be replaced by the zlib stream below.
  member.unpackedSize = static_cast<uint32_t>(bytes.size());
  // One search gives both the only place an equal hash could be and the insertion point that keeps
  // the order. The iterator stays valid because members_ is not changed before the insert.
  auto at = std::lower_bound(members_.begin(), members_.end(), member.hash,
                             [](const Member& m, uint32_t h) { return m.hash < h; });
  if (at != members_.end() && at->hash == member.hash) {
    *error = "member '" + canonical + "' has the same name hash as '" + at->name + "'";
    return false;
  }
  if (storage != Storage::kStored) {
    std::vector<uint8_t> packed;
    if (!Deflate(bytes, &packed)) {
      *error = "zlib could not compress '" + canonical + "'";
      return false;
    }
    // Under kAuto a tie stays stored: 12 bytes that deflate to 12 or more are kept as they are.
    // kCompressed keeps the stream even when it is longer.
    if (storage == Storage::kCompressed || packed.size() < bytes.size()) {
      member.compressed = true;
      bytes = std::move(packed);
    }
  }
  member.data = std::move(bytes);
  members_.insert(at, std::move(member));
  return true;
}

bool PackedArchiveWriter::AddFolder(const std::string& folder, Storage storage, std::string* error) {
  std::error_code ec;
  std::vector<fs::path> files;
  // An error while opening the folder or advancing ends the loop and is reported after it instead
  // of being thrown.
  for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (it->is_regular_file(ec)) files.push_back(it->path());
  }
  if (ec) {
    *error = "cannot list '" + folder + "': " + ec.message();
    return false;
  }
  // Directory order is unspecified, so sorting makes the same folder always stop at the same file
  // when a member is refused. Members added before that stay in the writer.
  std::sort(files.begin(), files.end());
  for (const fs::path& file : files) {
    std::ifstream in(file, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
      *error = "cannot read '" + file.string() + "'";
      return false;
    }
    if (!AddMember(fs::relative(file, folder).generic_string(), std::move(bytes), storage, error)) {
      return false;
    }
  }
  return true;
}

bool PackedArchiveWriter::Build(std::vector<uint8_t>* archive, std::string* error) const {
  namespace pk = qon::packed;
  // The sums are 64-bit so that they cannot wrap before the limit check. Each offset is at most
  // total, so once that check passes the 32-bit casts below lose nothing.
  const uint64_t count = members_.size();
  const uint64_t hashOffset = pk::kHeaderSize;
  const uint64_t entryOffset = hashOffset + count * pk::kHashRecordSize;
  const uint64_t dataOffset = entryOffset + count * pk::kEntrySize;
  uint64_t total = dataOffset;
  for (const Member& m : members_) total += m.data.size();
  if (total > UINT32_MAX) {
    *error = "archive would be larger than 4 GiB";
    return false;
  }

  archive->assign(total, 0);
  uint8_t* out = archive->data();
  pk::Header header;
  header.magic = pk::kMagic;
  header.version = pk::kVersion;
  header.hashTableOffset = static_cast<uint32_t>(hashOffset);
  header.entryTableOffset = static_cast<uint32_t>(entryOffset);
  header.memberCount = static_cast<uint32_t>(count);
  header.dataOffset = static_cast<uint32_t>(dataOffset);
  header.hashTableBytes = static_cast<uint32_t>(count * pk::kHashRecordSize);
  header.entryTableBytes = static_cast<uint32_t>(count * pk::kEntrySize);
  pk::StoreHeader(header, out);

  uint32_t memberOffset = 0;
  // Hash record i and entry i describe the same member, so both tables must be filled in the same
  // order.
  for (size_t i = 0; i < members_.size(); ++i) {
    const Member& m = members_[i];
    qon::StoreLE32(out + hashOffset + i * pk::kHashRecordSize, m.hash);
    pk::Entry entry;
    // Offsets count from dataOffset, not from the start of the archive: stored sizes 12 and 30 get
    // offsets 0 and 12.
    entry.offset = memberOffset;
    entry.storedSize = static_cast<uint32_t>(m.data.size());
    entry.unpackedSize = m.unpackedSize;
    entry.flags = m.compressed ? pk::kEntryFlagCompressed : 0;
    pk::StoreEntry(entry, out + entryOffset + i * pk::kEntrySize);
    std::copy(m.data.begin(), m.data.end(), out + dataOffset + memberOffset);
    memberOffset += entry.storedSize;
  }
  return true;
}

bool PackedArchiveWriter::WriteFile(const std::string& path, std::string* error) const {
  std::vector<uint8_t> archive;
  if (!Build(&archive, error)) {
    return false;
  }
  const std::string temp = path + ".tmp";
  std::FILE* file = std::fopen(temp.c_str(), "wb");
  if (file == nullptr) {
    *error = "cannot create '" + temp + "'";
    return false;
  }
  const bool written = std::fwrite(archive.data(), 1, archive.size(), file) == archive.size();
  // Buffered data may fail only at the flush or close, so all three results count. Each is its own
  // statement so that the file is closed even after a short write.
  const bool flushed = std::fflush(file) == 0;
  const bool closed = std::fclose(file) == 0;
  // The rename is evaluated last, so `path` is not touched until the temporary file has been
  // written and closed.
  if (!written || !flushed || !closed || std::rename(temp.c_str(), path.c_str()) != 0) {
    std::remove(temp.c_str());
    *error = "cannot write '" + path + "'";
    return false;
  }
  return true;
}

}  // namespace packer
