#include "template_processor.h"

#include "common-corvane/fd/fd.h"

#include "directive.h"
#include "directive_scanner.h"
#include "escape.h"
#include "model_blocks.h"
#include "output.h"
#include "piece_reader.h"

#include "common-corvane/parsing/parsing.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>
#include <optional>
#include <string>

namespace pagewright {
namespace {

class PageSink final : public PieceSink {
 public:
  PageSink(Output& out, std::string_view argument_string, const DirectiveHandlers& handlers)
      : out_(out), argument_string_(argument_string), handlers_(handlers) {}
  void text(std::string_view bytes) override { out_.raw(bytes); }
  void directive(std::string_view directive) override { run_directive(out_, directive, argument_string_, handlers_); }

 private:
  Output& out_;
  // Neither the string nor the handlers are owned, so both must outlive the sink.
  std::string_view argument_string_;
  const DirectiveHandlers& handlers_;
};

// The first pass: every "get" directive the page will run, with the
// argument string appended, told to the answerer in template order.
class GetCollector final : public PieceSink {
 public:
  GetCollector(std::string_view argument_string, GetAnswers& gets) : argument_string_(argument_string), gets_(gets) {}
  void text(std::string_view) override {}
  void directive(std::string_view directive) override {
    if (directive_kind(directive) != DirectiveKind::get) return;
    fill_directive_buffer(buffer_, directive, argument_string_);
    gets_.expect(buffer_.text());
  }

 private:
  std::string_view argument_string_;
  GetAnswers& gets_;
  DirectiveBuffer buffer_;
};

// The model string as the support library reads it (first line of the
// model file, or its default).
std::string read_model() {
  // The zeroed array is one byte longer than the size passed on, which keeps a terminator even
  // after 64 characters.
  constexpr int model_size = 64;
  char model[model_size + 1] = {};
  corvane::detect_model_no(model, model_size);
  return model;
}

// Opens path for reading when it names a template; none otherwise. The open
// never waits (a FIFO without writer would hang the page).
corvane::Fd open_template(const char* path) {
  if (climbs_out(path)) return corvane::Fd();
  corvane::Fd fd(::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (!fd.valid()) return fd;
  struct stat st {};
  struct statfs fs {};
  const bool regular = ::fstat(fd.get(), &st) == 0 && S_ISREG(st.st_mode);
  const bool kernel_file = ::fstatfs(fd.get(), &fs) != 0 || fs.f_type == PROC_SUPER_MAGIC || fs.f_type == SYSFS_MAGIC;
  if (!regular || kernel_file) return corvane::Fd();
  return fd;
}

}  // namespace

bool climbs_out(std::string_view path) {
  std::size_t at = 0;
  // Whole components are compared: "a/../b" yields "a", then ".." and true, while "a..b" is one
  // component and passes.
  while (at <= path.size()) {
    std::size_t end = path.find('/', at);
    if (end == std::string_view::npos) end = path.size();
    if (path.substr(at, end - at) == "..") return true;
    at = end + 1;
  }
  return false;
}

void process_template(Output& out, int fd, std::string_view argument_string, const DirectiveHandlers& handlers) {
  // The model file is read at the first model block, once for both passes.
  std::optional<std::string> model;
  const auto page_model = [&model] {
    if (!model) model = read_model();
    return *model;
  };
  const auto render = [&](PieceReader& reader) {
    ModelBlocks blocks;
    PageSink sink(out, argument_string, handlers);
    std::string_view piece;
    while (reader.next(piece)) {
      if (blocks.process(piece, page_model)) scan_piece(piece, sink);
    }
  };
  // The page's queries go out together, before it is rendered, so that it
  // waits for the slowest answer, not for their sum. Only a template that
  // can be read twice is read twice; one that the first pass holds whole
  // is rendered from there.
  const off_t start = ::lseek(fd, 0, SEEK_CUR);
  if (handlers.gets != nullptr && start >= 0) {
    PieceReader first_pass(fd);
    ModelBlocks blocks;
    GetCollector collector(argument_string, *handlers.gets);
    std::string_view piece;
    while (first_pass.next(piece)) {
      if (blocks.process(piece, page_model)) scan_piece(piece, collector);
    }
    if (first_pass.rewind()) {
      render(first_pass);
      return;
    }
    if (::lseek(fd, start, SEEK_SET) != start) return;
  }
  PieceReader reader(fd);
  render(reader);
}

void render_template(Output& out, const char* path, std::string_view argument_string,
                     const DirectiveHandlers& handlers) {
  const corvane::Fd fd = open_template(path);
  if (!fd.valid()) {
    out.format("Unable to open : %s", html_text(path).c_str());
    return;
  }
  process_template(out, fd.get(), argument_string, handlers);
}

}  // namespace pagewright
