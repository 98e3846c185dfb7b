#include "directive.h"

#include "output.h"

#include <cstring>
#include <string_view>

namespace pagewright {

namespace {

constexpr std::string_view get_prefix = "get ";
constexpr std::string_view webscript_prefix = "webscript ";

}  // namespace

DirectiveKind directive_kind(std::string_view directive) {
  if (directive.starts_with(get_prefix)) return DirectiveKind::get;
  if (directive.starts_with(webscript_prefix)) return DirectiveKind::webscript;
  return DirectiveKind::other;
}

void fill_directive_buffer(DirectiveBuffer& buffer, std::string_view directive, std::string_view argument_string) {
  buffer.bytes.fill('\0');
  const std::size_t room = buffer.bytes.size() - 1;
  const std::size_t d = std::min(directive.size(), room);
  std::memcpy(buffer.bytes.data(), directive.data(), d);
  const std::size_t a = std::min(argument_string.size(), room - d);
  std::memcpy(buffer.bytes.data() + d, argument_string.data(), a);
  buffer.length = d + a;
}

void run_directive(Output& out, std::string_view directive, std::string_view argument_string,
                   const DirectiveHandlers& handlers) {
  const DirectiveKind kind = directive_kind(directive);
  if (kind == DirectiveKind::other) return;
  DirectiveBuffer buffer;
  fill_directive_buffer(buffer, directive, argument_string);
  if (kind == DirectiveKind::get) {
    if (handlers.gets != nullptr) out.raw(handlers.gets->answer(buffer.text()));
    return;
  }
  WordList words;
  split_words(buffer.bytes.data(), words);
  if (words.argc >= 2 && handlers.webscripts != nullptr) handlers.webscripts->run(words, out);
}

}  // namespace pagewright
