#include "parsing.h"

#include "appliance_paths.h"

#include <sys/stat.h>
#include <cstdio>
#include <cstring>
#include <memory>

namespace corvane {
namespace {

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

File open_read(const char* path) { return File(std::fopen(path, "r")); }

// The model file's first line is read into a 64-byte buffer.
constexpr int model_line_size = 64;
// Key-value files are read 1023 characters (plus terminator) at a time.
constexpr int kv_line_size = 1024;

// The one state of the library: the field splitter's saved position.
char* field_split_position = nullptr;

}  // namespace

char* detect_model_no_at(const char* model_path, char* buf, int len) {
  if (buf == nullptr || len <= 0) return nullptr;
  const int n = len < model_line_size ? len : model_line_size;
  File f = open_read(model_path);
  if (!f) {
    const size_t keep = std::min<size_t>(std::strlen(model_default), size_t(n - 1));
    std::memcpy(buf, model_default, keep);
    buf[keep] = '\0';
    return buf;
  }
  char line[model_line_size] = {};
  if (std::fgets(line, model_line_size, f.get()) == nullptr) {
    std::perror("detect_model_no: fgets");
    return buf;
  }
  // The line, then zero bytes up to n; no terminator when it fills n.
  std::strncpy(buf, line, size_t(n));
  return buf;
}

char* detect_model_no(char* buf, int len) { return detect_model_no_at(model_file, buf, len); }

int modem_count_of_model(const char* model) {
  if (model == nullptr) return 1;
  if (std::strncmp(model, model_eight_modems.data(), model_eight_modems.size()) == 0) return 8;
  if (std::strncmp(model, model_four_modems.data(), model_four_modems.size()) == 0) return 4;
  return 1;
}

int get_modem_count() {
  char model[model_line_size + 1] = {};
  detect_model_no(model, model_line_size);
  return modem_count_of_model(model);
}

int get_modem_index(const char* device_path) {
  if (device_path == nullptr) return 0;
  for (size_t i = 0; i < modem_devices.size(); ++i)
    if (modem_devices[i] == device_path) return int(i);
  return 0;
}

off_t get_file_size(const char* path) {
  struct stat st {};
  if (path == nullptr || ::stat(path, &st) != 0) return 0;
  return st.st_size;
}

char* cut_newline(char* text) {
  if (text == nullptr) return nullptr;
  if (char* nl = std::strrchr(text, '\n')) *nl = '\0';
  return text;
}

int read_key_value(const char* path, const char* key, char* dest, int len) {
  if (path == nullptr || key == nullptr || dest == nullptr || len <= 0) return kv_bad_argument;
  File f = open_read(path);
  if (!f) return kv_no_file;
  char line[kv_line_size];
  while (std::fgets(line, kv_line_size, f.get()) != nullptr) {
    cut_newline(line);
    char* k = line + std::strspn(line, " =");
    const size_t klen = std::strcspn(k, " =");
    if (klen == 0) continue;
    if (k[klen] == '\0') continue;  // key at the end of the line: no value
    const char* value = k + klen + 1;
    if (std::strlen(key) != klen || std::strncmp(k, key, klen) != 0) continue;
    if (*value == '\0') continue;  // nothing after the separator: no value
    const size_t copy = std::min(std::strlen(value), size_t(len - 1));
    std::memcpy(dest, value, copy);
    dest[copy] = '\0';
    return kv_found;
  }
  return kv_no_key;
}

char* split_field_r(char* text, const char* sep, char** saved) {
  if (saved == nullptr || sep == nullptr || *sep == '\0') return nullptr;
  char* from = text;
  if (from == nullptr) {
    if (*saved == nullptr || **saved == '\0') return nullptr;
    from = *saved;
  }
  char* at = std::strstr(from, sep);
  if (at == nullptr) return nullptr;
  *at = '\0';
  *saved = at + std::strlen(sep);
  return from;
}

char* split_field(char* text, const char* sep) { return split_field_r(text, sep, &field_split_position); }

char* lame_imitation_tr(char* text, char oldc, char newc) {
  if (text == nullptr) return nullptr;
  std::fprintf(stderr, "debug: %s: entering %s(str:[%s], oldc:[%c], newc:[%c]\n", __FILE__, __func__, text, oldc, newc);
  // Equal characters, or a NUL as the old one, would never finish (or run
  // past the terminator): there is nothing to replace then.
  if (oldc != newc && oldc != '\0') {
    for (char* p = std::strchr(text, oldc); p != nullptr; p = std::strchr(p, oldc)) *p = newc;
  }
  std::fprintf(stderr, "debug: %s: exiting  %s(str:[%s], oldc:[%c], newc:[%c]\n", __FILE__, __func__, text, oldc, newc);
  return text;
}

}  // namespace corvane
