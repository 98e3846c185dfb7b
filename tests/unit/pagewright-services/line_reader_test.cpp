// The block line reader gives the pieces fgets() gives, whatever the block
// size, the line lengths, NUL bytes and the file's last line.
#include "pagewright/services/line_reader.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

using namespace pagewright;

namespace {

TEST(LineReads, LinesAndLimitLongParts) {
  using Reads = std::vector<std::string_view>;
  // The limit counts the line break as well: with limit 4, "abcd\n" gives "abcd" and then "\n" as
  // a piece of its own. Empty input gives no piece at all, not one empty piece.
  EXPECT_EQ(line_reads("", 255), Reads{});
  EXPECT_EQ(line_reads("a\nb", 255), (Reads{"a\n", "b"}));
  EXPECT_EQ(line_reads("\n\n", 255), (Reads{"\n", "\n"}));
  EXPECT_EQ(line_reads("abcdef\ng\n", 4), (Reads{"abcd", "ef\n", "g\n"}));
  EXPECT_EQ(line_reads("abcd\n", 4), (Reads{"abcd", "\n"}));
}

std::vector<std::string> by_fgets(std::FILE* file, std::size_t limit) {
  // The reader under test has moved the offset of the same descriptor, so the reference reading
  // has to go back to the start.
  std::rewind(file);
  std::vector<std::string> pieces;
  // fgets() stores one byte less than the size it is given, so the extra byte makes the pieces
  // reach exactly the limit.
  std::vector<char> buffer(limit + 1);
  for (;;) {
    const long before = std::ftell(file);
    if (std::fgets(buffer.data(), int(buffer.size()), file) == nullptr) break;
    // The piece's bytes, NUL bytes included: what fgets consumed.
    pieces.emplace_back(buffer.data(), std::size_t(std::ftell(file) - before));
  }
  return pieces;
}

TEST(BlockLineReader, PiecesAsFgetsGivesThem) {
  std::uint32_t seed = 4242;
  // The fixed seed and the wrapping unsigned arithmetic repeat the same 300 files on each run.
  const auto next = [&] { return seed = seed * 1103515245u + 12345u; };
  constexpr char alphabet[] = {'a', 'b', '\n', '\n', '\0', ',', '"', '\r'};
  for (int n = 0; n < 300; ++n) {
    std::string bytes;
    const std::size_t length = next() % 400;
    for (std::size_t i = 0; i < length; ++i) bytes += alphabet[(next() >> 8) % sizeof alphabet];
    if (n % 5 == 0) bytes += std::string(next() % 50, 'L');  // a long last line, no newline
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fflush(file);
    const std::size_t limit = 1 + next() % 20;
    // A block is never smaller than the limit: limit 7 gets blocks of 7 to 46 bytes.
    const std::size_t block = limit + next() % 40;
    ::lseek(fileno(file), 0, SEEK_SET);
    BlockLineReader reader(fileno(file), block);
    std::vector<std::string> pieces;
    for (std::string_view piece; reader.next(piece, limit);) pieces.emplace_back(piece);
    EXPECT_EQ(pieces, by_fgets(file, limit)) << "limit " << limit << " block " << block;
    std::fclose(file);
  }
}

}  // namespace
