/*
 * Writes and reads temporary files through a buffered writer and reader laid over a file stream,
 * checking the bytes, the reported positions and the error text. Data goes from the caller's
 * blocks through the writer to the stream, and must be flushed before the file is read back.
 */
#include "platform/BufferedFile.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "platform/Exception.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/TestFiles.h"

TEST(BufferedFile, BlocksOfAnySizeRoundTripAcrossBufferBoundaries) {
  TTempDir dir;
  std::string data(1500000, '\0');
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 31 / 7);
  const size_t chunks[] = {1001, 300000, 1, 700000, 13};  // smaller and larger than the buffer
  {
    TFileStream file(dir.File("f"), TFileMode::Create);
    TBufferedWriter out(file);
    for (size_t at = 0, k = 0; at < data.size(); ++k) {
      const size_t n = std::min(chunks[k % 5], data.size() - at);
      out.WriteBuffer(data.data() + at, static_cast<int64_t>(n));
      at += n;
    }
    out.Flush();
  }
  EXPECT_EQ(ReadFileBytes(dir.File("f")), data);

  TFileStream file(dir.File("f"), TFileMode::OpenRead);
  TBufferedReader in(file);
  std::string back(data.size() + 10, '\0');
  size_t at = 0;
  for (size_t k = 0; at < data.size(); ++k) {
    EXPECT_EQ(in.Position(), static_cast<int64_t>(at));
    // The request is not cut to what remains: after 1302017 bytes the loop asks for 700000 with
    // 197983 left, so the returned count, not the requested one, must advance the offset.
    at += static_cast<size_t>(in.Read(back.data() + at, static_cast<int64_t>(chunks[k % 5])));
  }
  EXPECT_EQ(at, data.size());
  EXPECT_EQ(back.substr(0, at), data);
  EXPECT_EQ(in.Read(back.data(), 10), 0);
  // Seeks backwards after the end was reached, so reading must resume from the new offset.
  in.SetPosition(262150);
  char four[4];
  ASSERT_EQ(in.Read(four, 4), 4);
  EXPECT_EQ(std::string(four, 4), data.substr(262150, 4));
  EXPECT_EQ(in.Position(), 262154);
}

// A write that the system refuses (here a file-size limit, as a full disk refuses) names the
// file, or the one it is written for, and the system's reason.
TEST(BufferedFile, ARefusedWriteNamesTheFileAndTheReason) {
  TTempDir dir;
  const std::string file = dir.File("part"), target = dir.File("target.scr");
  // An empty name expects the stream's own path in the message; otherwise the target's name
  // replaces it.
  for (const std::string& shown : {std::string(), target}) {
    SCOPED_TRACE(shown);
    TFileStream stream(file, TFileMode::Create, 0644, shown);
    TBufferedWriter out(stream);
    const TFileSizeLimit limit(1000);
    try {
      // 5000 bytes exceed the limit of 1000, and the error may surface here or in Flush, so both
      // stand inside the try.
      out.WriteBuffer(std::string(5000, 'x').data(), 5000);
      out.Flush();
      ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), "Cannot write file \"" + (shown.empty() ? file : shown) + "\". " +
                                 std::strerror(EFBIG));
    }
  }
}
