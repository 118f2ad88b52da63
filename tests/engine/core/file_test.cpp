/*
 * Exercises binary and text file access against real files in a host folder that the fixture
 * provides. The tests place content with Put, work on it through KFile or KStdioFile, and compare
 * the returned data, the reported position or the bytes that Get reads back. They cover the end of
 * a file, mixed reads and writes, failed opens, line splitting and the conversion between UTF-16
 * text and host bytes.
 */
#include "core/file.h"

#include <gtest/gtest.h>

#include "host_folder.h"

namespace {

using FileTest = HostFolderTest;

std::span<const uint8_t> Bytes(std::string_view s) {
  return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

TEST_F(FileTest, ReadsShortOnlyAtTheEnd) {
  std::string data(200000, '\0');
  // As 7 is odd, the byte pattern repeats only after 256 steps, so data from a slightly wrong
  // offset does not match.
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 7);
  Put("data.bin", data);
  KFile f(Host("data.bin"), KFile::Mode::Read);
  ASSERT_TRUE(f.IsOpen());
  EXPECT_EQ(f.GetSize(), data.size());
  // Small and large reads mixed, so that the read-ahead and direct reads both serve.
  std::string got;
  // The first four chunks take 170013 bytes, so the last read asks for 50000 and gets the
  // remaining 29987.
  for (size_t chunk : {size_t{3}, size_t{70000}, size_t{10}, size_t{100000}, size_t{50000}}) {
    std::vector<uint8_t> buffer(chunk);
    const auto n = f.Read(buffer);
    ASSERT_TRUE(n);
    got.append(buffer.begin(), buffer.begin() + static_cast<ptrdiff_t>(*n));
    EXPECT_EQ(f.Tell(), got.size());
  }
  EXPECT_EQ(got, data);
  std::vector<uint8_t> buffer(10);
  EXPECT_EQ(f.Read(buffer), 0u);  // the end is no error
  ASSERT_TRUE(f.Seek(-5, SeekOrigin::End));
  EXPECT_EQ(f.Read(buffer), 5u);
  ASSERT_TRUE(f.Seek(-2, SeekOrigin::Current));
  EXPECT_EQ(f.Tell(), data.size() - 2);
  EXPECT_FALSE(f.Seek(-1, SeekOrigin::Begin));
  EXPECT_FALSE(f.Write(Bytes("x")));  // opened for reading
}

TEST_F(FileTest, WritesAfterReadsLandAtThePosition) {
  Put("rw.bin", "0123456789");
  KFile f(Host("rw.bin"), KFile::Mode::ReadWrite);
  std::vector<uint8_t> two(2);
  ASSERT_EQ(f.Read(two), 2u);
  // Whatever the read fetched ahead, the write must land at offset 2, directly behind the bytes
  // handed to the caller.
  ASSERT_TRUE(f.Write(Bytes("ab")));
  EXPECT_EQ(f.Tell(), 4u);
  ASSERT_TRUE(f.Close());
  EXPECT_EQ(Get("rw.bin"), "01ab456789");
  EXPECT_TRUE(f.GetPath().IsEmpty());
}

TEST_F(FileTest, FailedOpenLeavesAClosedObject) {
  KFile f(Host("missing/none"), KFile::Mode::Create);
  EXPECT_FALSE(f.IsOpen());
  EXPECT_EQ(f.GetHandle(), nullptr);
  EXPECT_TRUE(f.GetPath().IsEmpty());
  std::vector<uint8_t> buffer(1);
  EXPECT_FALSE(f.Read(buffer));
  EXPECT_FALSE(f.Write(Bytes("x")));
  EXPECT_TRUE(f.Open(Host("now"), KFile::Mode::Create));
  EXPECT_EQ(f.GetPath(), Host("now"));
}

TEST_F(FileTest, LinesOfAnyLength) {
  const std::string exact(128, 'x');
  const std::string longLine(70000, 'y');
  // The bytes C3 A9 are valid UTF-8 and a lone E9 is not, yet both must read as the same letter.
  // An empty line is still a line, and the last one needs no line feed.
  Put("lines.txt", exact + "\n" + longLine + "\r\ncaf\xC3\xA9\ncaf\xE9\n\nlast");
  KStdioFile f(Host("lines.txt"), KFile::Mode::Read);
  const std::u16string expected[] = {std::u16string(128, u'x'),
                                     std::u16string(70000, u'y'),
                                     u"caf\u00E9",
                                     u"caf\u00E9",
                                     u"",
                                     u"last"};
  for (const auto& line : expected) {
    const auto got = f.ReadLine();
    ASSERT_TRUE(got);
    EXPECT_EQ(got->str(), line);
  }
  EXPECT_FALSE(f.ReadLine());
}

TEST_F(FileTest, OverlongLinesComeInPieces) {
  Put("huge.txt", std::string(KStdioFile::kMaxLineBytes + 5, 'z') + "\n");
  KStdioFile f(Host("huge.txt"), KFile::Mode::Read);
  // The five bytes over the limit come as the next line, and the line feed behind them adds no
  // empty line.
  EXPECT_EQ(f.ReadLine()->size(), KStdioFile::kMaxLineBytes);
  EXPECT_EQ(f.ReadLine()->str(), u"zzzzz");
  EXPECT_FALSE(f.ReadLine());
}

TEST_F(FileTest, TextIsWrittenInHostForm) {
  {
    // The enclosing block destroys this object, and so closes the file, before the content is read
    // back.
    KStdioFile f(Host("out.txt"), KFile::Mode::Create);
    ASSERT_TRUE(f.WriteText(u"FILE \"caf\u00E9.bin\" BINARY\r\n"));
    ASSERT_TRUE(f.WriteText(std::string_view("raw\xFF")));
    // A byte that is not UTF-8 must come through the wide string unchanged.
    ASSERT_TRUE(f.WriteText(KWideString::FromHost("\xFE")));
  }
  EXPECT_EQ(Get("out.txt"), "FILE \"caf\xC3\xA9.bin\" BINARY\r\nraw\xFF\xFE");
  KStdioFile append(Host("out.txt"), KFile::Mode::Append);
  ASSERT_TRUE(append.WriteText(u"+"));
  ASSERT_TRUE(append.Close());
  EXPECT_TRUE(Get("out.txt").ends_with("\xFE+"));
}

}  // namespace
