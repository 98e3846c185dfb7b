#include "logs_api_rebuild.h"

#include "common-corvane/fd/fd.h"

#include "pagewright/pages/api_settings.h"
#include "pagewright/services/config_reader.h"
#include "pagewright/services/request_text.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <limits>
#include <string>
#include <string_view>

namespace pagewright {
namespace {

// The send interface's binary status files (api_settings_file holds the
// key api_last_done_key: the message id up to which it has finished).
constexpr const char* api_status_file = "/var/config/api_stat.st";
constexpr const char* api_slave_ids_file = "/var/config/api_slavemsgid_stat.st";
constexpr std::string_view api_last_done_key = "last-done";

// Records read from the status file per read.
constexpr std::size_t records_per_read = 256;
constexpr mode_t rebuilt_log_mode = 0644;

// Up to length bytes at offset; fewer at the end of the file or on an error.
// An offset beyond what off_t holds (32 bits on the appliance) lies beyond
// every file: nothing, rather than the bytes at the offset cut short.
std::string read_at(int fd, std::uint64_t offset, std::size_t length) {
  constexpr auto offset_max = std::uint64_t(std::numeric_limits<off_t>::max());
  if (offset > offset_max || length > offset_max - offset) return {};
  std::string bytes(length, '\0');
  std::size_t got = 0;
  while (got < length) {
    const ssize_t n = ::pread(fd, bytes.data() + got, length - got, off_t(offset + got));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += std::size_t(n);
  }
  bytes.resize(got);
  return bytes;
}

// The slave message-id file, opened at the first record that needs it.
class SlaveIds {
 public:
  // The slave list of a record; nullopt when the file is missing, its
  // header is short, the record's entries lie before the file's first one,
  // or not one of them is there.
  std::optional<std::string> list_for(const ApiStatusRecord& record) {
    if (!opened_) {
      opened_ = true;
      file_.reset(::open(api_slave_ids_file, O_RDONLY | O_CLOEXEC));
      if (file_.valid()) base_ = api_slave_base_index_of(read_at(file_.get(), 0, api_slave_header_size));
    }
    if (!file_.valid() || !base_) return std::nullopt;
    const std::optional<std::uint64_t> offset = api_slave_entries_offset(*base_, record.first_slave_entry);
    if (!offset) return std::nullopt;
    const std::size_t count = std::size_t(record.slave_entry_count);
    const std::vector<ApiSlaveEntry> entries =
        api_slave_entries_of(read_at(file_.get(), *offset, count * api_slave_entry_size), count);
    if (entries.empty()) return std::nullopt;
    return slave_list_text(entries);
  }

 private:
  bool opened_ = false;
  corvane::Fd file_;
  std::optional<std::int32_t> base_;
};

// The first record the log reads: the sent log of a long status file
// starts 50 records before the last-done message.
std::uint64_t first_record(ApiLog log, int status_fd) {
  if (log != ApiLog::sent) return 0;
  struct stat st {};
  if (::fstat(status_fd, &st) != 0 || std::uint64_t(st.st_size) < api_status_long_file) return 0;
  std::string last_done;
  if (read_config(api_settings_file, api_last_done_key, last_done) != 1) return 0;
  const std::optional<ApiStatusRecord> first =
      api_status_record_of(read_at(status_fd, api_status_header_size, api_status_record_size));
  return sent_log_first_record(std::uint64_t(st.st_size), leading_decimal(last_done),
                               first ? std::optional<std::int32_t>(first->message_id) : std::nullopt);
}

}  // namespace

const char* rebuilt_log_path(ApiLog log) { return log == ApiLog::sent ? http_sent_log : http_send_failure_log; }

bool rebuild_api_log(ApiLog log) {
  corvane::Fd status(::open(api_status_file, O_RDONLY | O_CLOEXEC));
  if (!status.valid()) return false;

  const std::string target = rebuilt_log_path(log);
  std::string temporary = target + ".XXXXXX";
  const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) return false;
  ::fchmod(fd, rebuilt_log_mode);
  std::FILE* out = ::fdopen(fd, "w");
  if (out == nullptr) {
    ::close(fd);
    ::unlink(temporary.c_str());
    return false;
  }

  SlaveIds slaves;
  const std::size_t block = records_per_read * api_status_record_size;
  std::uint64_t offset = api_status_header_size + first_record(log, status.get()) * api_status_record_size;
  for (;;) {
    const std::string bytes = read_at(status.get(), offset, block);
    for (const ApiStatusRecord& record : api_status_records_of(bytes)) {
      if (api_log_of(record.status_code) != log) continue;
      const std::optional<std::string> list =
          log == ApiLog::sent && wants_slave_list(record) ? slaves.list_for(record) : std::nullopt;
      const std::string line = api_log_line(record, list);
      std::fwrite(line.data(), 1, line.size(), out);
    }
    if (bytes.size() < block) break;
    offset += block;
  }

  const bool written = !std::ferror(out);
  const bool closed = std::fclose(out) == 0;
  if (!written || !closed || ::rename(temporary.c_str(), target.c_str()) != 0) {
    ::unlink(temporary.c_str());
    return false;
  }
  return true;
}

}  // namespace pagewright
