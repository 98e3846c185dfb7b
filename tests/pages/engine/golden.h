// Golden files: the expected text of a page case, reviewed and kept in the
// source tree, compared byte for byte with what the page printed.
//
// A case's file is <area>/golden/<Suite>/<Test>/<case>.golden, <area> the
// page case folder (GW_GOLDEN_DIR, set by its CMakeLists.txt) and <case>
// the case's name in lower case, every run of other characters than
// letters and digits one "-". The file holds the page's bytes as they are
// (a NUL or CR included); .gitattributes keeps git from touching them.
// Whatever a page prints that differs between runs or machines (a time,
// a pid, a host name, a scratch path) is replaced by a Placeholder first.
//
// After an intended change of a page's text:
//   UPDATE_GOLDEN=1 ctest -R <tests>   rewrites the golden files of those tests
//   git diff -- tests/pages            review every changed page, then commit
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#ifndef GW_GOLDEN_DIR
#error "GW_GOLDEN_DIR names the page case folder's golden directory"
#endif

namespace pagecase {

// A text of a page that changes between runs or machines, and the name
// that stands for it in the golden file as "@name@".
struct Placeholder {
  std::string text;
  std::string name;
};

// The page with every placeholder's text replaced by "@name@", in order.
inline std::string with_placeholders(std::string page, const std::vector<Placeholder>& placeholders) {
  for (const Placeholder& p : placeholders) {
    if (p.text.empty()) continue;
    const std::string mark = "@" + p.name + "@";
    for (std::size_t at = page.find(p.text); at != std::string::npos; at = page.find(p.text, at + mark.size()))
      page.replace(at, p.text.size(), mark);
  }
  return page;
}

// A case name as a file name: letters and digits in lower case, every run
// of other characters one "-", none at either end.
inline std::string golden_file_name(std::string_view case_name) {
  std::string out;
  bool gap = false;
  for (const char c : case_name) {
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (!letter) {
      gap = !out.empty();
      continue;
    }
    if (gap) out += '-';
    gap = false;
    out += c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
  }
  return out;
}

// The golden file of a case of the running test.
inline std::filesystem::path golden_path(std::string_view case_name) {
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  return std::filesystem::path(GW_GOLDEN_DIR) / test->test_suite_name() / test->name() /
         (golden_file_name(case_name) + ".golden");
}

namespace golden_detail {

inline std::optional<std::string> read_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline bool write_bytes(const std::filesystem::path& path, const std::string& bytes) {
  std::error_code ignored;
  std::filesystem::create_directories(path.parent_path(), ignored);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), std::streamsize(bytes.size()));
  return bool(out.flush());
}

// A line for the failure message: control bytes and backslashes as "\xHH".
inline std::string shown(std::string_view line) {
  std::string out;
  for (const char c : line) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7f || c == '\\') {
      constexpr std::string_view digits = "0123456789abcdef";
      out += "\\x";
      out += digits[byte >> 4];
      out += digits[byte & 0xf];
    } else {
      out += c;
    }
  }
  return out;
}

// Line number, golden line and page line of the first difference.
inline std::string first_difference(const std::string& golden, const std::string& page) {
  std::size_t at = 0, line = 1;
  while (at < golden.size() && at < page.size() && golden[at] == page[at]) {
    if (golden[at] == '\n') ++line;
    ++at;
  }
  const auto line_at = [at](const std::string& text) {
    const std::size_t from = at == 0 ? 0 : text.rfind('\n', at - 1) + 1;  // npos + 1 is 0
    const std::size_t to = text.find('\n', at);
    if (from >= text.size()) return std::string("(end of text)");
    return shown(std::string_view(text).substr(from, to == std::string::npos ? std::string::npos : to - from + 1));
  };
  std::ostringstream out;
  out << "first difference in line " << line << "\n  golden: " << line_at(golden) << "\n  page:   " << line_at(page);
  return out.str();
}

}  // namespace golden_detail

// Compares a page with its case's golden file; with UPDATE_GOLDEN=1 in the
// environment it writes the file instead where the two differ, and says so.
// A case name used twice in a test fails the test. A failure names the
// caller's file and line.
inline void expect_golden(std::string_view case_name, const std::string& page,
                          const std::vector<Placeholder>& placeholders = {}, const char* file = __builtin_FILE(),
                          int line = __builtin_LINE()) {
  static std::set<std::string> used;
  const std::filesystem::path path = golden_path(case_name);
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  if (!used.insert(std::string(test->test_suite_name()) + "." + test->name() + " " + path.string()).second) {
    ADD_FAILURE_AT(file, line) << "two cases share the golden file " << path;
    return;
  }
  const std::string text = with_placeholders(page, placeholders);
  const std::optional<std::string> golden = golden_detail::read_bytes(path);
  const char* update = std::getenv("UPDATE_GOLDEN");
  if (update != nullptr && std::string_view(update) == "1") {
    if (golden == text) return;
    if (!golden_detail::write_bytes(path, text)) ADD_FAILURE_AT(file, line) << "cannot write " << path;
    std::cout << "golden file " << (golden ? "rewritten" : "written") << ": " << path.string() << std::endl;
    return;
  }
  if (!golden) {
    ADD_FAILURE_AT(file, line) << "no golden file " << path << " (UPDATE_GOLDEN=1 writes it)";
    return;
  }
  if (*golden != text)
    ADD_FAILURE_AT(file, line) << "case \"" << case_name << "\" differs from " << path << "\n"
                               << golden_detail::first_difference(*golden, text);
}

}  // namespace pagecase
