/*
 * Runs the address book's import over several requests: upload stores the file piece by piece,
 * preview writes its first lines and a format flag, and confirm hands one batch of lines to the
 * SMS server. The requests share only the upload file, so the pieces must be stored before the
 * other two can read them. The caller repeats confirm with START set to the last answer's "next"
 * until that reaches "lines". Session, role, method and form token are checked before the query is
 * looked at.
 */
#include "csv_import.h"

#include "csv_import_rules.h"
#include "logins.h"
#include "session.h"
#include "sms_request.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <charconv>
#include <optional>

namespace web_front {
namespace {

// The upload waits here for its confirm; the preview files are the page
// generator's.
constexpr const char* upload_file = "/var/run/csv_import.csv";
constexpr const char* preview_path = "/var/run/max_filled_row";
constexpr const char* format_flag = "/var/run/csv_format";
constexpr std::string_view json_type = "application/json";

void answer(int status, const std::string& json) {
  respond(status, std::string(json_type), json, "Cache-Control: no-store\r\n");
}
void refuse(int status, std::string_view why) { answer(status, "{\"error\":\"" + std::string(why) + "\"}"); }

// The number after "key=" in the query, when the query is that.
std::optional<std::size_t> query_number(std::string_view query, std::string_view key) {
  // "upload=8192" gives 8192; "upload", "upload=" and "upload=12x" give nullopt. The size is
  // tested before query[key.size()] is read, which keeps the index inside the view.
  if (query.substr(0, key.size()) != key || query.size() <= key.size() || query[key.size()] != '=') return std::nullopt;
  const std::string_view digits = query.substr(key.size() + 1);
  std::size_t n = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
  if (ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return n;
}

// A file that cannot be examined counts as empty, so a later piece sent without a first one is out
// of order.
std::size_t file_size(const char* path) {
  struct stat st {};
  return ::stat(path, &st) == 0 ? std::size_t(st.st_size) : 0;
}

void upload(std::size_t offset) {
  const std::string piece = read_body();
  if (piece.empty()) return refuse(400, "A piece of at most 8192 bytes is needed.");
  // The offset must equal the bytes stored so far: after a first piece of 8192 bytes, the next
  // offset is 8192. Offset 0 passes whatever is stored, as the open below then truncates the old
  // file.
  if (offset != (offset == 0 ? 0 : file_size(upload_file)))
    return refuse(409, "The pieces came out of order; upload the file again.");
  if (offset + piece.size() > max_import_file) return refuse(413, "The file is larger than 1 MiB.");
  Fd fd(::open(upload_file, O_WRONLY | O_CREAT | O_CLOEXEC | (offset == 0 ? O_TRUNC : O_APPEND), 0600));
  std::size_t done = 0;
  // write may take only part of the piece, so the loop goes on from done. A failed open skips the
  // loop with done at 0, which the comparison below reports, since the piece is not empty.
  while (fd.get() >= 0 && done < piece.size()) {
    const ssize_t n = ::write(fd.get(), piece.data() + done, piece.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += std::size_t(n);
  }
  if (done != piece.size()) return refuse(500, "The file could not be stored.");
  answer(200, "{\"size\":" + std::to_string(offset + piece.size()) + "}");
}

void preview() {
  const auto file = read_file(upload_file, max_import_file);
  if (!file) return refuse(404, "No file was uploaded.");
  // The lines are views into *file, so file must live as long as they are used.
  const auto lines = import_lines(*file);
  if (!write_file(preview_path, preview_file(lines, preview_lines)))
    return refuse(500, "The preview could not be written.");
  // The flag speaks by its existence. Removing it here keeps an earlier upload's flag from
  // standing for this file.
  if (import_format_ok(lines))
    write_file(format_flag, "");
  else
    ::unlink(format_flag);
  answer(200, "{\"lines\":" + std::to_string(lines.size()) + "}");
}

void confirm(std::size_t start) {
  const auto file = read_file(upload_file, max_import_file);
  if (!file) return refuse(404, "No file waits for its confirm; upload it again.");
  const auto lines = import_lines(*file);
  // start counts the non-empty lines from 0, while refusals carry the file's own line numbers.
  // With 1200 lines, START 500 handles 500 to 999 and answers next 1000.
  const std::size_t end = std::min(lines.size(), start + import_batch_lines);
  const auto total = book_total_of(ask_sms_server(std::string(book_total_request)));
  if (!total) return refuse(504, "The SMS server did not tell the address book's size.");
  std::size_t added = 0;
  std::string refused;
  for (std::size_t i = start; i < end; ++i) {
    auto c = checked_line(lines[i].text);
    // The total is asked once per request and counted up by added: at 19,999 entries, one more is
    // taken and the next valid line is refused without asking the server.
    if (c.refusal == Refusal::none && *total + added >= max_book_entries) c.refusal = Refusal::book_full;
    if (c.refusal == Refusal::none) {
      const std::string reply = ask_sms_server(add_request(c.entry));
      if (reply.empty()) return refuse(504, "The SMS server did not answer.");
      c.refusal = refusal_of_answer(reply);
    }
    if (c.refusal == Refusal::none) {
      ++added;
      continue;
    }
    if (!refused.empty()) refused += ',';
    refused += "[" + std::to_string(lines[i].number) + ",\"" + std::string(refusal_text(c.refusal)) + "\"]";
  }
  // Only the batch that reaches the last line removes the upload; earlier ones leave it for the
  // next confirm.
  if (end >= lines.size()) ::unlink(upload_file);
  answer(200, "{\"lines\":" + std::to_string(lines.size()) + ",\"next\":" + std::to_string(end) +
                  ",\"added\":" + std::to_string(added) + ",\"refused\":[" + refused + "]}");
}

}  // namespace

void csv_import(const Config& c) {
  const auto session = current_session(c);
  if (!session) return refuse(401, "Log in first.");
  const auto user = user_named(session->user);
  if (!user) return refuse(401, "Log in first.");
  if (!user->admin) return refuse(403, "The address book's import is the administrator's.");
  // A login alone is not enough: the header must repeat the session's token, compared in a time
  // that does not tell how much of it matched.
  if (env("REQUEST_METHOD") != "POST" || !constant_time_equal(env("HTTP_X_FORM_TOKEN"), session->form_token))
    return refuse(403, "The import must be sent from the gateway's own page.");
  const std::string query = raw_query();
  if (const auto offset = query_number(query, "upload")) return upload(*offset);
  if (query == "preview") return preview();
  if (const auto start = query_number(query, "confirm")) return confirm(*start);
  refuse(400, "upload=OFFSET, preview or confirm=START is needed.");
}

}  // namespace web_front
