#include "options.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace bench {

Option flag(std::string_view name, bool& to, bool value) {
  return {name, Takes::nothing, [&to, value](std::string_view) {
            to = value;
            return true;
          }};
}

Option text(std::string_view name, std::string& to) {
  return {name, Takes::value, [&to](std::string_view value) {
            to = value;
            return true;
          }};
}

Option with_value(std::string_view name, std::function<bool(std::string_view value)> store) {
  return {name, Takes::value, std::move(store)};
}

long leading_number_of(std::string_view value) { return std::strtol(std::string(value).c_str(), nullptr, 10); }

OptionsRead read_options(int argc, char** argv, std::span<const Option> table, Operands operands) {
  OptionsRead read;
  int i = 1;
  for (; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (operands == Operands::after_options && !arg.starts_with("--")) break;
    if (operands == Operands::after_options && arg == "--") {
      ++i;
      break;
    }
    const auto option = std::find_if(table.begin(), table.end(), [arg](const Option& o) { return o.name == arg; });
    const bool has_value = i + 1 < argc;
    if (option == table.end() || (option->takes == Takes::value && !has_value)) {
      read.complete = false;
      read.refused = arg;
      break;
    }
    const std::string_view value = option->takes == Takes::value ? std::string_view(argv[++i]) : std::string_view();
    if (!option->store(value)) {
      read.complete = false;
      read.refused = arg;
      break;
    }
  }
  read.next = i;
  return read;
}

std::optional<int> refusal(const char* program, const OptionsRead& read, const char* usage_text) {
  if (read.complete) return std::nullopt;
  return refuse_option(program, read.refused, usage_text);
}

}  // namespace bench
