// sql-display-double: the SQL display service as the inbox and outbox
// pages see it, for tests and the demo. It binds the Unix datagram sockets
// "/var/run/INBOXSQL_HTML_CM" (inbox) and "/var/run/SQL_HTML_CM" (outbox),
// records every request exactly, and answers each with the answer and the
// reply file a test gave it.
//
// Record file (default /var/bench/sql-display-received), one line per
// datagram, written before the answer is sent:
//   <list> <byte count> <bytes>\n
// <list>: "inbox" or "outbox". <bytes>: every byte from 0x20 to 0x7e as it
// is, except the backslash, written "\\"; every other byte as "\x" and two
// lower-case hex digits (the request's zero byte shows as \x00).
//
// Answer files (default /var/bench/sql-inbox-answer and
// /var/bench/sql-outbox-answer), read again for every request: the first
// line is the answer datagram, with the escapes \\ \t \n \r \0 and \xHH
// (for example "25 /var/run/sql_replies/inbox"). A missing answer file, or
// the line "@silent", answers nothing.
//
// Reply sources (default /var/bench/sql-inbox-reply and
// /var/bench/sql-outbox-reply): when one exists, its bytes are copied to the
// path the answer names (its second blank-separated word, directories made)
// before the answer is sent, so every request finds its reply file afresh.
// Reply files hold records of a 4-byte length in machine byte order and
// that many bytes of text.
//
// Options:
//   --inbox PATH          the inbox service socket
//   --outbox PATH         the outbox service socket
//   --record PATH         the record file
//   --inbox-answer PATH   --outbox-answer PATH   the answer files
//   --inbox-reply PATH    --outbox-reply PATH    the reply sources
//   --silent              never answer
//   --help                this text
//
// Prints "ready" once both sockets are bound and the record file made; runs
// until SIGTERM or SIGINT and exits 0 then.
#include "bench/common/appliance-setup/bench_socket.h"
#include "bench/common/escapes.h"
#include "bench/common/files.h"
#include "bench/common/options.h"
#include "common-corvane/fd/fd.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace {

constexpr std::string_view silent_answer = "@silent";
constexpr std::size_t max_datagram = 65536;

constexpr const char* usage_text =
    "usage: sql-display-double [--inbox PATH] [--outbox PATH] [--record PATH]\n"
    "       [--inbox-answer PATH] [--outbox-answer PATH] [--inbox-reply PATH]\n"
    "       [--outbox-reply PATH] [--silent] [--help]\n"
    "The SQL display service double: records each \"display\" request as\n"
    "\"<list> <byte count> <bytes>\" in /var/bench/sql-display-received and answers\n"
    "with the first line of /var/bench/sql-<list>-answer, after copying\n"
    "/var/bench/sql-<list>-reply to the path the answer names. Prints \"ready\".\n";

struct List {
  const char* name;
  std::string socket;
  std::string answer;
  std::string reply;
};

struct Options {
  List inbox{"inbox", "/var/run/INBOXSQL_HTML_CM", "/var/bench/sql-inbox-answer", "/var/bench/sql-inbox-reply"};
  List outbox{"outbox", "/var/run/SQL_HTML_CM", "/var/bench/sql-outbox-answer", "/var/bench/sql-outbox-reply"};
  std::string record = "/var/bench/sql-display-received";
  bool silent = false;
};

void record(const Options& options, const List& list, std::string_view datagram) {
  const std::string line = std::string(list.name) + " " + std::to_string(datagram.size()) + " " +
                           bench::escape(datagram, bench::EscapeStyle::hex_only) + "\n";
  const corvane::Fd fd(::open(options.record.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644));
  if (fd.valid()) bench::write_all(fd.get(), line);
}

// The answer for a request of list, or nullopt for none; the reply source
// is put in place first.
std::optional<std::string> answer_for(const Options& options, const List& list) {
  if (options.silent) return std::nullopt;
  const std::optional<std::string> file = bench::read_whole_file(list.answer);
  if (!file) return std::nullopt;
  const std::string_view line = std::string_view(*file).substr(0, file->find('\n'));
  if (line == silent_answer) return std::nullopt;
  const std::string answer = bench::unescape_lenient(line);
  if (const std::optional<std::string> reply = bench::read_whole_file(list.reply)) {
    const std::size_t blank = answer.find(' ');
    if (blank != std::string::npos) {
      const std::size_t end = answer.find_first_of(std::string_view(" \0", 2), blank + 1);
      const std::string path = answer.substr(blank + 1, end == std::string::npos ? end : end - blank - 1);
      std::error_code ec;
      std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
      bench::write_whole_file(path, *reply);
    }
  }
  return answer;
}

bench::OptionsRead read_command_line(int argc, char** argv, Options& options, bool& help) {
  const bench::Option table[] = {
      bench::flag("--help", help),
      bench::flag("--silent", options.silent),
      bench::text("--inbox", options.inbox.socket),
      bench::text("--outbox", options.outbox.socket),
      bench::text("--record", options.record),
      bench::text("--inbox-answer", options.inbox.answer),
      bench::text("--outbox-answer", options.outbox.answer),
      bench::text("--inbox-reply", options.inbox.reply),
      bench::text("--outbox-reply", options.outbox.reply),
  };
  return bench::read_options(argc, argv, table);
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  bool help = false;
  if (const auto refused =
          bench::refusal("sql-display-double", read_command_line(argc, argv, options, help), usage_text))
    return *refused;
  if (help) {
    std::fputs(usage_text, stdout);
    return 0;
  }
  bench::stop_on_termination();

  const List* lists[] = {&options.inbox, &options.outbox};
  pollfd waits[2] = {};
  for (int i = 0; i < 2; ++i) {
    std::string error;
    waits[i] = {bench::bind_unix_datagram(lists[i]->socket, error), POLLIN, 0};
    if (waits[i].fd < 0) {
      std::fprintf(stderr, "sql-display-double: cannot bind %s: %s\n", lists[i]->socket.c_str(), error.c_str());
      return 1;
    }
  }
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(options.record).parent_path(), ec);
  bench::write_whole_file(options.record, "");
  bench::announce_ready();

  std::string buffer(max_datagram, '\0');
  while (!bench::stop_requested()) {
    if (::poll(waits, 2, 100) <= 0) continue;
    for (int i = 0; i < 2; ++i) {
      if ((waits[i].revents & POLLIN) == 0) continue;
      sockaddr_un sender{};
      socklen_t sender_size = sizeof sender;
      const ssize_t n = ::recvfrom(waits[i].fd, buffer.data(), buffer.size(), MSG_DONTWAIT,
                                   reinterpret_cast<sockaddr*>(&sender), &sender_size);
      if (n < 0) continue;
      record(options, *lists[i], std::string_view(buffer.data(), std::size_t(n)));
      const std::optional<std::string> answer = answer_for(options, *lists[i]);
      if (answer && sender_size > sizeof(sa_family_t))
        ::sendto(waits[i].fd, answer->data(), answer->size(), 0, reinterpret_cast<const sockaddr*>(&sender),
                 sender_size);
    }
  }
  for (const pollfd& w : waits) ::close(w.fd);
  return 0;
}
