// Fuzz target of template reading: pieces, model blocks, directive scanning,
// word splitting and the keyword lookup, on any template bytes.
#include "fuzz_target.h"

#include "pagewright/engine/directive.h"
#include "pagewright/engine/directive_scanner.h"
#include "pagewright/engine/dispatcher.h"
#include "pagewright/engine/model_blocks.h"
#include "pagewright/engine/piece_reader.h"
#include "pagewright/pages/keyword_table.h"

#include <sys/mman.h>
#include <unistd.h>
#include <string>

namespace {

using fuzzing::promise;

// Keeps what a page would get, and checks the scanner's promises.
class CheckingSink final : public pagewright::PieceSink {
 public:
  void text(std::string_view bytes) override { printed += bytes.size(); }
  // Takes a directive the way to its keyword: joined with an argument string in the buffer, split
  // into words, then looked up. The directive "webscript modelno" becomes the words webscript,
  // modelno, A1 and A2.
  void directive(std::string_view directive) override {
    promise(directive.find(pagewright::directive_delimiter) == std::string_view::npos, "no '~' in a directive");
    pagewright::DirectiveBuffer buffer;
    pagewright::fill_directive_buffer(buffer, directive, " A1 A2 ");
    // Strictly less, so that the index length itself is still inside the buffer, for the closing
    // zero.
    promise(buffer.length < buffer.bytes.size(), "the buffer keeps its terminator");
    pagewright::WordList words;
    pagewright::split_words(buffer.bytes.data(), words);
    promise(words.argc >= 0 && std::size_t(words.argc) <= pagewright::max_words, "at most ten words");
    // Reads one slot past the last word: with ten words this is argv[10], so the array needs one
    // slot more than max_words.
    promise(words.argv[std::size_t(words.argc)] == nullptr, "the word list ends with nullptr");
    for (int i = 0; i < words.argc; ++i) {
      const std::string_view word = words.argv[std::size_t(i)];
      promise(!word.empty() && word.find(' ') == std::string_view::npos, "words are blank-free and not empty");
    }
    // With a single word, argv[1] is the closing nullptr and must not be looked up.
    if (words.argc >= 2) pagewright::find_keyword(pagewright::keyword_table(), words.argv[1]);
  }
  std::size_t printed = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // PieceReader reads from a descriptor, so the input goes into a file in memory. Where none can
  // be made, the input is skipped and does not count as a failure.
  const int fd = ::memfd_create("template", MFD_CLOEXEC);
  if (fd < 0) return 0;
  // A short write skips the input too, as the bounds below compare with the full size. An empty
  // input writes nothing and goes on as an empty template.
  if (size > 0 && ::write(fd, data, size) != ssize_t(size)) {
    ::close(fd);
    return 0;
  }
  ::lseek(fd, 0, SEEK_SET);
  {
    // The inner block ends reader before its descriptor is closed.
    pagewright::PieceReader reader(fd);
    pagewright::ModelBlocks blocks;
    CheckingSink sink;
    std::string_view piece;
    std::size_t read = 0;
    while (reader.next(piece)) {
      promise(piece.size() <= pagewright::piece_max && !piece.empty(), "pieces of 1 to 254 characters");
      read += piece.size();
      // Together with the promise of no empty piece this bounds the loop: each round adds at least
      // 1 to read, so there are at most size rounds.
      promise(read <= size, "no more bytes than the template holds");
      // One ModelBlocks serves the whole template, since a block can span many pieces. Pieces it
      // turns down never reach the scanner; with this model, those inside an eightmodems block are
      // left out.
      if (blocks.process(piece, [] { return std::string("GW4-MDM"); })) pagewright::scan_piece(piece, sink);
    }
  }
  ::close(fd);
  return 0;
}
