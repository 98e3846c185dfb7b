/*
 * Splits a directive's buffer into words in place, looks up word 1 in the given table and runs
 * that entry's generator, with argv pointing into the same buffer.
 */
#include "dispatcher.h"

#include <cstring>

namespace pagewright {

void split_words(char* text, WordList& words) {
  words = WordList{};
  if (text == nullptr) return;
  if (char* newline = std::strchr(text, '\n')) *newline = '\0';
  char* p = text;
  while (*p != '\0') {
    while (*p == ' ') ++p;
    if (*p == '\0') break;
    char* word = p;
    while (*p != '\0' && *p != ' ') ++p;
    // Steps past the zero just written; staying on it would end the outer loop after the first
    // word.
    if (*p == ' ') *p++ = '\0';
    // Surplus words are not stored, so argc stays at most max_words and the extra slot is left for
    // the closing nullptr.
    if (std::size_t(words.argc) < max_words) words.argv[std::size_t(words.argc++)] = word;
  }
  words.argv[std::size_t(words.argc)] = nullptr;
}

const Keyword* find_keyword(std::span<const Keyword> table, std::string_view keyword) {
  for (const Keyword& k : table)
    if (k.match == Match::exact && keyword == k.name) return &k;
  for (const Keyword& k : table)
    if (k.match == Match::prefix && keyword.starts_with(k.name)) return &k;
  return nullptr;
}

int dispatch(char* text, std::span<const Keyword> table) {
  WordList words;
  split_words(text, words);
  if (words.argc < 2) return 0;
  const Keyword* k = find_keyword(table, words.argv[1]);
  if (k == nullptr || k->generate == nullptr) return 0;
  k->generate(words.argc, words.argv.data());
  return 0;
}

}  // namespace pagewright
