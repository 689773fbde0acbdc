/*
 * Checks compressed streams against zlib's own one-shot functions, on real files in a temporary
 * directory. Reading is tested by packing a reproducible pattern with Deflate, writing it to a
 * file and inflating it back through CompressedStream<FileStream>; the write test goes the other
 * way and unpacks the result with uncompress. Blocks of 0x1000 bytes, far smaller than the data,
 * make one transfer pass through the buffers many times.
 */
#include "runtime/io/compressed_stream.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <string>
#include <vector>

#include "runtime/io/file_stream.h"
#include "runtime/io/path.h"

namespace qon {
namespace {

// The fixed seed gives the same text on every run, and twelve distinct characters keep it
// compressible. The index comes from the upper bits because the low bits of such a generator
// repeat after short cycles.
std::string Pattern(size_t n) {
  std::string s(n, '\0');
  uint32_t seed = 99;
  for (size_t i = 0; i < n; ++i) {
    seed = seed * 1103515245u + 12345u;
    s[i] = static_cast<char>("qwerty uiop\n"[(seed >> 16) % 12]);
  }
  return s;
}

std::string Deflate(const std::string& in) {
  // compressBound gives the worst-case size; compress2 then sets size to the bytes really used,
  // and resize trims the rest.
  uLongf size = compressBound(in.size());
  std::string out(size, '\0');
  compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(in.data()), in.size(), 6);
  out.resize(size);
  return out;
}

class CompressedStreamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char templ[] = "/tmp/zem_zstream_XXXXXX";
    // mkdtemp replaces the X characters in place, so templ holds the real directory name
    // afterwards.
    ASSERT_NE(mkdtemp(templ), nullptr);
    dir_ = templ;
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof(cwd)), nullptr);
    oldDir_ = cwd;
    ASSERT_EQ(chdir(dir_.c_str()), 0);
  }
  void TearDown() override {
    // The process leaves the directory before it is deleted; the relative file names in the tests
    // depend on the chdir in SetUp.
    ASSERT_EQ(chdir(oldDir_.c_str()), 0);
    std::system(("rm -rf " + dir_).c_str());
  }
  void WriteFile(const char* name, const std::string& bytes) {
    std::FILE* f = std::fopen(name, "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
  std::string dir_;
  std::string oldDir_;
};

TEST_F(CompressedStreamTest, ReadsAZlibStreamFromAByteRange) {
  const std::string plain = Pattern(70000);
  const std::string packed = Deflate(plain);
  WriteFile("range.bin", "HEAD" + packed + "TAIL");
  // Start 4 skips HEAD, and the stored size ends the range before TAIL.
  auto* stream = CompressedStream<FileStream>::Create(Path("range.bin"), 4, static_cast<uint32_t>(packed.size()),
                                                      0x1000, 70000, nullptr);
  ASSERT_TRUE(stream->IsOpen());
  EXPECT_EQ(stream->GetSize(), 70000u);
  EXPECT_TRUE(stream->CanRead());
  EXPECT_FALSE(stream->CanWrite());
  EXPECT_FALSE(stream->CanSeek());
  EXPECT_EQ(stream->Write("x", 1), 0u);
  std::string out(80000, '\0');
  EXPECT_EQ(stream->Read(out.data(), 80000), 70000u);  // never past the size
  out.resize(70000);
  EXPECT_EQ(out, plain);
  EXPECT_EQ(stream->Tell(), 70000u);
  EXPECT_EQ(stream->Read(out.data(), 1), 0u);
  delete stream;
}

TEST_F(CompressedStreamTest, ReadsStopAtTheDeclaredSizeWhateverTheDataHolds) {
  // The data inflates to 70,000 bytes; the declared size decides what a read
  // delivers, also when a read crosses it and when the data holds more.
  const std::string plain = Pattern(70000);
  const std::string packed = Deflate(plain);
  WriteFile("sized.bin", packed);
  struct Case {
    uint32_t declared;
    std::vector<uint32_t> reads;
    std::vector<uint32_t> delivered;
  };
  // In the second row 20000 of 50000 bytes remain after the first read, so the next 30000-byte
  // read gives 20000 and the third 0.
  const Case cases[] = {
      {50000, {80000, 1}, {50000, 0}},
      {50000, {30000, 30000, 30000}, {30000, 20000, 0}},
      {50000, {50000, 1}, {50000, 0}},
      {1, {2, 1}, {1, 0}},
      {0, {10}, {0}},
      {90000, {100000, 1}, {70000, 0}},  // more declared than the data holds: a short read
  };
  for (const Case& c : cases) {
    auto* stream = CompressedStream<FileStream>::Create(Path("sized.bin"), 0, static_cast<uint32_t>(packed.size()),
                                                        0x1000, c.declared, nullptr);
    ASSERT_TRUE(stream->IsOpen()) << c.declared;
    std::string out;
    for (size_t i = 0; i < c.reads.size(); ++i) {
      // Sixteen spare bytes catch a write past the request. The filler 0x5A is 'Z', which Pattern
      // does not produce, so a stray byte of plain text shows up.
      std::string piece(c.reads[i] + 16, '\x5A');
      EXPECT_EQ(stream->Read(piece.data(), c.reads[i]), c.delivered[i]) << c.declared << " read " << i;
      EXPECT_EQ(piece.substr(c.delivered[i]), std::string(c.reads[i] + 16 - c.delivered[i], '\x5A'))
          << "written past what the read delivered";
      out += piece.substr(0, c.delivered[i]);
    }
    EXPECT_EQ(out, plain.substr(0, out.size())) << c.declared;
    EXPECT_EQ(stream->Tell(), static_cast<uint32_t>(out.size())) << c.declared;
    delete stream;
  }
}

TEST_F(CompressedStreamTest, ShortInputGivesAShortRead) {
  const std::string plain = Pattern(70000);
  const std::string packed = Deflate(plain);
  WriteFile("cut.bin", packed.substr(0, packed.size() / 2));
  // The stored size still names the full length, so the input runs out at the end of the file and
  // not at the end of the range.
  auto* stream = CompressedStream<FileStream>::Create(Path("cut.bin"), 0, static_cast<uint32_t>(packed.size()),
                                                      0x1000, 70000, nullptr);
  ASSERT_TRUE(stream->IsOpen());
  std::string out(70000, '\0');
  const uint32_t got = stream->Read(out.data(), 70000);
  EXPECT_GT(got, 0u);
  EXPECT_LT(got, 70000u);
  EXPECT_EQ(out.substr(0, got), plain.substr(0, got));
  delete stream;
}

TEST_F(CompressedStreamTest, MissingFileLeavesTheStreamClosed) {
  auto* stream = CompressedStream<FileStream>::Create(Path("absent.bin"), 0, 10, 0x1000, 10, nullptr);
  // Create still returns an object here, so the caller tests IsOpen and deletes it as usual.
  EXPECT_FALSE(stream->IsOpen());
  char c;
  EXPECT_EQ(stream->Read(&c, 1), 0u);
  delete stream;
}

TEST_F(CompressedStreamTest, WriteModeProducesOneZlibStream) {
  const std::string plain = Pattern(300000);
  {
    CompressedStream<FileStream> stream;
    ASSERT_TRUE(stream.GetInner().Open(Path("out.z"), CreateAlways));
    ASSERT_TRUE(stream.Init(CompressedStreamBase::kModeWrite, 0x1000, 0, nullptr));
    EXPECT_TRUE(stream.CanWrite());
    // Read returns for the wrong mode before it touches the buffer, so null is fine.
    EXPECT_EQ(stream.Read(nullptr, 0), 0u);
    // 300000 bytes in steps of 7000 take 43 writes, the last one 6000 bytes long.
    for (size_t at = 0; at < plain.size(); at += 7000) {
      const uint32_t n = static_cast<uint32_t>(std::min<size_t>(7000, plain.size() - at));
      ASSERT_EQ(stream.Write(plain.data() + at, n), n);
    }
    // In write mode the size counts plain bytes accepted, not compressed bytes written.
    EXPECT_EQ(stream.GetSize(), plain.size());
    stream.Close();  // finishes the zlib stream
    EXPECT_FALSE(stream.IsOpen());
  }
  std::FILE* f = std::fopen("out.z", "rb");
  ASSERT_NE(f, nullptr);
  std::string packed;
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof(buffer), f)) > 0;) packed.append(buffer, n);
  std::fclose(f);
  std::string back(plain.size(), '\0');
  uLongf size = back.size();
  ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(back.data()), &size, reinterpret_cast<const Bytef*>(packed.data()),
                       packed.size()),
            Z_OK);
  EXPECT_EQ(back, plain);
}

}  // namespace
}  // namespace qon
