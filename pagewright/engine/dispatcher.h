// The "webscript" dispatcher: splits a directive into its word list and
// calls the page generator its keyword names.
//
// Every page generator has the one form
//
//     void generator(int argc, char** argv);
//
// argv[0] is "webscript", argv[1] the keyword, then the words written in the
// directive after the keyword, then the words of the argument string;
// argc counts them (at most max_words) and argv[argc] is nullptr. The words
// point into the directive buffer and stay valid while the generator runs.
// A generator prints through output.h only.
//
// The dispatcher knows no generator: the keyword table is given to it
// (pagewright/pages/keyword_table.cpp binds the keywords of the pages).
#pragma once

#include "pagewright/constants.h"

#include <array>
#include <span>
#include <string_view>

namespace pagewright {

using Generator = void (*)(int argc, char** argv);

enum class Match {
  exact,   // word 1 equals the keyword
  prefix,  // word 1 begins with the keyword (tried after every exact one)
};

struct Keyword {
  std::string_view name;
  Generator generate;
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
const Keyword* find_keyword(std::span<const Keyword> table, std::string_view keyword);

// Splits text and calls the generator of its keyword from table; a missing
// or unknown keyword prints nothing. Always returns 0.
int dispatch(char* text, std::span<const Keyword> table);

}  // namespace pagewright
