#include "template_processor.h"

#include "directive.h"
#include "directive_scanner.h"
#include "escape.h"
#include "model_blocks.h"
#include "output.h"
#include "piece_reader.h"

#include "common-corvane/parsing/parsing.h"
#include "pagewright/constants.h"

#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace pagewright {
namespace {

class PageSink final : public PieceSink {
 public:
  PageSink(std::string_view argument_string, const DirectiveHandlers& handlers)
      : argument_string_(argument_string), handlers_(handlers) {}
  void text(std::string_view bytes) override { out_raw(bytes); }
  void directive(std::string_view directive) override {
    run_directive(directive, argument_string_, handlers_);
  }

 private:
  std::string_view argument_string_;
  const DirectiveHandlers& handlers_;
};

// The model string as the support library reads it (first line of the
// model file, or its default).
std::string read_model() {
  constexpr int model_size = 64;
  char model[model_size + 1] = {};
  corvane::detect_model_no(model, model_size);
  return model;
}

}  // namespace

void process_template(int fd, std::string_view argument_string, const DirectiveHandlers& handlers) {
  PieceReader reader(fd);
  ModelBlocks blocks;
  PageSink sink(argument_string, handlers);
  std::string_view piece;
  while (reader.next(piece)) {
    if (blocks.process(piece, read_model)) scan_piece(piece, sink);
  }
}

void render_template(const char* path, std::string_view argument_string,
                     const DirectiveHandlers& handlers) {
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    out("Unable to open : %s", html_text(path).c_str());
    return;
  }
  process_template(fd, argument_string, handlers);
  ::close(fd);
}

}  // namespace pagewright
