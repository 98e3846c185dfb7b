// A bench tool's command line read against a table of its options: each
// option's spelling, whether a value follows it, and where it goes. The
// tool answers for the result as usage.h says: an option not in the table,
// one without its value, or one whose value is refused is named on standard
// error with the usage after it.
#pragma once

#include "bench/common/usage.h"

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace bench {

enum class Takes { nothing, value };

struct Option {
  std::string_view name;
  Takes takes = Takes::nothing;
  // Takes the option's value ("" for an option that takes none); false
  // refuses it.
  std::function<bool(std::string_view value)> store;
};

// "NAME" sets to to value.
Option flag(std::string_view name, bool& to, bool value = true);
// "NAME VALUE" puts VALUE in to as it is.
Option text(std::string_view name, std::string& to);
// "NAME VALUE" hands VALUE to store.
Option with_value(std::string_view name, std::function<bool(std::string_view value)> store);
// "NAME VALUE" puts in to the number VALUE begins with, as strtol reads it
// (0 for none); never refused.
long leading_number_of(std::string_view value);
template <class Integer>
Option leading_number(std::string_view name, Integer& to) {
  return with_value(name, [&to](std::string_view value) {
    to = static_cast<Integer>(leading_number_of(value));
    return true;
  });
}

// Whether arguments other than options follow them: with operands, the
// options end at the first argument that does not begin with "--", or
// after a "--" of their own.
enum class Operands { none, after_options };

struct OptionsRead {
  bool complete = true;      // every option was in the table, with its value
  std::string_view refused;  // otherwise the argument that was not taken
  int next = 0;              // the first argument after the options
};

OptionsRead read_options(int argc, char** argv, std::span<const Option> table, Operands operands = Operands::none);

// The answer for a read that was not complete (refuse_option's: the usage
// on standard output for "--help", else the refused argument named and the
// usage on standard error); nullopt for a complete one.
std::optional<int> refusal(const char* program, const OptionsRead& read, const char* usage_text);

}  // namespace bench
