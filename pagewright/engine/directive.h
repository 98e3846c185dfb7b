// Running one directive: a "get " directive is answered by the page's get
// answerer (the value service), a "webscript " directive by a page
// generator; any other directive (the empty one included) prints nothing.
#pragma once

#include "dispatcher.h"

#include <span>
#include <string>
#include <string_view>

namespace pagewright {

// What answers a "get" directive: the directive buffer's text in, the text
// to print out.
using GetAnswerer = std::string (*)(std::string_view request);

// The page's answers to its directives, wired by main: the engine knows no
// service and no page.
struct DirectiveHandlers {
  std::span<const Keyword> keywords;
  GetAnswerer answer_get = nullptr;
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
void fill_directive_buffer(DirectiveBuffer& buffer, std::string_view directive,
                           std::string_view argument_string);

// Runs directive with the argument string appended; prints its result.
void run_directive(std::string_view directive, std::string_view argument_string,
                   const DirectiveHandlers& handlers);

}  // namespace pagewright
