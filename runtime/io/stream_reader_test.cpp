#include "runtime/io/stream_reader.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "runtime/io/memory_stream.h"
#include "runtime/string.h"

namespace qon {
namespace {

// Both readers must split lines alike: the memory reader reads the buffer
// directly, the base reader goes through the stream one byte at a time.
template <typename Reader>
std::vector<std::pair<std::string, bool>> SplitLines(const std::string& text, uint32_t width) {
  std::string data = text;
  MemoryStream stream(data.data(), static_cast<uint32_t>(data.size()), false);
  Reader reader;
  reader.Attach(&stream, true);
  std::vector<std::pair<std::string, bool>> lines;
  std::vector<char> buffer(width + 1);
  for (int guard = 0; guard < 20; ++guard) {
    const bool more = reader.ReadLine(buffer.data(), width);
    lines.emplace_back(buffer.data(), more);
    if (!more) break;
  }
  return lines;
}

TEST(StreamReader, LineEndingsAndLongLines) {
  using Lines = std::vector<std::pair<std::string, bool>>;
  struct Case {
    std::string text;
    uint32_t width;
    Lines lines;
  } cases[] = {
      {"ab\r\ncd\r\n", 15, {{"ab", true}, {"cd", true}, {"", false}}},
      {"ab\ncd", 15, {{"ab", true}, {"cd", false}}},
      {"ab\rcd\r", 15, {{"ab", true}, {"d", false}}},  // a lone CR takes the next character along
      {"12345678901234567890\n", 15, {{"123456789012345", true}, {"7890", true}, {"", false}}},
      {"", 15, {{"", false}}},
      {std::string("a\0b\n", 4), 15, {{"a", false}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SplitLines<StreamReader<MemoryStream>>(c.text, c.width), c.lines) << c.text;
    EXPECT_EQ(SplitLines<StreamReaderBase>(c.text, c.width), c.lines) << c.text;
  }
}

TEST(StreamReader, CharactersBytesAndPeeking) {
  std::string data = "xyz0123456789";
  MemoryStream stream(data.data(), static_cast<uint32_t>(data.size()), false);
  StreamReader<MemoryStream> reader;
  EXPECT_TRUE(reader.Attach(&stream, true));
  EXPECT_EQ(reader.PeekChar(), 'x');
  EXPECT_EQ(reader.ReadChar(), 'x');
  char bytes[5];
  EXPECT_EQ(reader.ReadBytes(bytes, 4), 4u);
  EXPECT_STREQ(bytes, "yz01");  // NUL-terminated after the bytes read
  String text;
  EXPECT_EQ(reader.ReadString(text, 3), 3u);
  EXPECT_STREQ(text.CStr(), "234");
  EXPECT_EQ(reader.ReadString(text), 5u);  // up to the capacity; only 5 bytes remain
  EXPECT_STREQ(text.CStr(), "56789");
  EXPECT_EQ(reader.ReadChar(), 0);
  EXPECT_EQ(reader.PeekChar(), 0);
  reader.Seek(1, SeekOrigin::Begin);
  EXPECT_EQ(reader.ReadChar(), 'y');
  reader.Close();
  EXPECT_EQ(stream.Tell(), 2u);  // the stream is left where the reader stopped
  EXPECT_TRUE(stream.IsOpen());  // borrowed: detaching does not close it
}

TEST(StreamReader, OwnedStreamIsClosedOnDetach) {
  std::string data = "abc";
  auto stream = std::make_unique<MemoryStream>(data.data(), 3u, false);
  StreamReaderBase reader;
  reader.Attach(stream.get(), false);
  EXPECT_EQ(reader.PeekChar(), 'a');
  EXPECT_EQ(reader.ReadChar(), 'a');
  reader.Close();
  EXPECT_FALSE(stream->IsOpen());
}

}  // namespace
}  // namespace qon
