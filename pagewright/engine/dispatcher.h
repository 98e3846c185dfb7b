// The "webscript" dispatcher: splits a directive into its word list and
// finds the row of its keyword in a keyword table.
//
// The word list: argv[0] is "webscript", argv[1] the keyword, then the
// words written in the directive after the keyword, then the words of the
// argument string; argc counts them (at most max_words) and argv[argc] is
// nullptr. The words point into the directive buffer and stay valid while
// the directive runs.
//
// The dispatcher knows no generator: a keyword table binds each keyword to
// a generator of the table's own type (pagewright/pages/keyword_table.cpp
// binds the keywords of the pages).
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string_view>

namespace pagewright {

// The most words a "webscript" directive passes to its generator.
inline constexpr std::size_t max_words = 10;

enum class Match {
  exact,   // word 1 equals the keyword
  prefix,  // word 1 begins with the keyword (tried after every exact one)
};

template <class Generator>
struct Keyword {
  std::string_view name;
  Generator generate{};
  Match match = Match::exact;
};

struct WordList {
  int argc = 0;
  std::array<char*, max_words + 1> argv{};
};

// Splits text in place: cut at its first newline, then words are maximal
// runs of characters other than ' ' (tabs belong to words), each ended by a
// zero byte. Words after the max_words-th are dropped.
void split_words(char* text, WordList& words);

// The table entry for keyword: exact matches first, then prefix entries, in
// table order; nullptr when none matches.
template <class Generator>
const Keyword<Generator>* find_keyword(std::span<const Keyword<Generator>> table, std::string_view keyword) {
  for (const Keyword<Generator>& k : table)
    if (k.match == Match::exact && keyword == k.name) return &k;
  for (const Keyword<Generator>& k : table)
    if (k.match == Match::prefix && keyword.starts_with(k.name)) return &k;
  return nullptr;
}

}  // namespace pagewright
