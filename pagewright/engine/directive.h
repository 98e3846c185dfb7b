// Running one directive: a "get " directive is answered by the page's get
// answerer (the value service), a "webscript " directive by the page's
// webscript runner (its generators); any other directive (the empty one
// included) prints nothing.
#pragma once

#include "dispatcher.h"
#include "output.h"

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace pagewright {

// The directive buffer's size: a directive (at most piece_max - 2
// characters) with the argument string (at most argument_string_max)
// appended always fits.
inline constexpr std::size_t directive_buffer_size = 1024;

// What answers the page's "get" directives. Before the page is rendered
// the engine tells it every query the page will make, in template order
// (expect), so that the answers can be on their way while the page
// renders; then, as each directive is met, it asks for the text to print
// (answer). A request answer() was not told of is answered all the same.
class GetAnswers {
 public:
  virtual void expect(std::string_view request) = 0;
  virtual std::string answer(std::string_view request) = 0;

 protected:
  ~GetAnswers() = default;
};

// What runs the page's "webscript" directives: it is handed the word list
// of each (dispatcher.h), which has at least the keyword, and the page's
// output, and prints what the keyword's generator prints.
class Webscripts {
 public:
  virtual void run(WordList& words, Output& out) = 0;

 protected:
  ~Webscripts() = default;
};

// The page's answers to its directives, wired by main: the engine knows no
// service and no page.
struct DirectiveHandlers {
  Webscripts* webscripts = nullptr;
  GetAnswers* gets = nullptr;
};

enum class DirectiveKind { get, webscript, other };

DirectiveKind directive_kind(std::string_view directive);

// The directive buffer: the directive, then the argument string, then zero
// bytes up to directive_buffer_size. Both parts are cut, should they ever
// not fit, so that the buffer always ends with a zero byte.
struct DirectiveBuffer {
  std::array<char, directive_buffer_size> bytes{};
  std::size_t length = 0;
  std::string_view text() const { return {bytes.data(), length}; }
};
void fill_directive_buffer(DirectiveBuffer& buffer, std::string_view directive, std::string_view argument_string);

// Runs directive with the argument string appended; prints its result to
// out. A webscript directive without a keyword prints nothing.
void run_directive(Output& out, std::string_view directive, std::string_view argument_string,
                   const DirectiveHandlers& handlers);

}  // namespace pagewright
