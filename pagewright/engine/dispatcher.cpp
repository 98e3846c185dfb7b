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

}  // namespace pagewright
