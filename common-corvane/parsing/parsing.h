// The support library of both programs: product model, modem count and
// index, file size, key-value reader, field splitter, character replacement.
//
// The functions work on NUL-terminated text that the caller owns (for
// example std::string::data()); none keeps a pointer into it except the
// field splitter's saved position.
#pragma once

#include <sys/types.h>
#include <cstddef>

namespace corvane {

// Writes the model string (first line of the model file, its newline kept)
// into buf, at most min(len, 64) bytes, zero-padded; a line as long as that
// or longer is copied without terminator. Missing model file: "GW1-MDM", cut
// to n - 1 characters and terminated. Empty or unreadable file: prints
// "detect_model_no: fgets" with the system error and leaves buf unchanged.
// Returns buf, or nullptr when buf is missing or len is not positive.
char* detect_model_no(char* buf, int len);
char* detect_model_no_at(const char* model_path, char* buf, int len);

// 8 for "GW8-MDM", 4 for "GW4-MDM" (first 7 characters), else 1.
int get_modem_count();
int modem_count_of_model(const char* model);

// 0 to 7 for "/dev/ttyMU1a" to "/dev/ttyMU1h" (whole path); else 0.
int get_modem_index(const char* device_path);

// Size recorded by the file system; 0 when the path cannot be examined.
off_t get_file_size(const char* path);

// Cuts text at its last newline, if it has one. Returns text (nullptr
// stays nullptr).
char* cut_newline(char* text);

// Key-value reader results.
inline constexpr int kv_found = 0;
inline constexpr int kv_bad_argument = -1;
inline constexpr int kv_no_file = -2;
inline constexpr int kv_no_key = -3;

// Finds the first line whose key (first run of characters other than blank
// and "=", leading blanks and "=" skipped) equals key and that has a value
// after the one character ending the key; copies at most len - 1 characters
// of the value into dest and terminates it. Lines are read 1023 characters
// at a time. dest is untouched unless kv_found is returned.
int read_key_value(const char* path, const char* key, char* dest, int len);

// Returns the next field ended by the separator string sep, cutting it in
// place (a zero byte at the separator). With text, searches from its start;
// without (nullptr), from the saved position. Returns nullptr when there is
// no saved position, it points at empty text, or sep does not occur; the
// saved position is then left as it was. Text after the last separator is
// never a field.
char* split_field(char* text, const char* sep);
// The same with the saved position in *saved; nullptr at once when saved is
// missing.
char* split_field_r(char* text, const char* sep, char** saved);

// Replaces every oldc in text by newc, tracing entry and exit to standard
// error. Returns text, or nullptr for no text.
char* lame_imitation_tr(char* text, char oldc, char newc);

}  // namespace corvane
