#include "dispatcher.h"

#include <cstdio>
#include <cstring>

namespace pagewright {
namespace {

void trace_sms_users(const WordList& words) {
  std::FILE* f = std::fopen(sms_users_trace_file, "a");
  if (f == nullptr) return;
  std::fprintf(f, "sms_users\n");
  for (int i = 0; i < words.argc; ++i) std::fprintf(f, "argv[%d] -  %s\n", i, words.argv[std::size_t(i)]);
  std::fclose(f);
}

}  // namespace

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
    if (*p == ' ') *p++ = '\0';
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
  if (k->name == sms_users_keyword) trace_sms_users(words);
  k->generate(words.argc, words.argv.data());
  return 0;
}

}  // namespace pagewright
