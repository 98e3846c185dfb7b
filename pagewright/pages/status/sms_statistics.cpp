#include "sms_statistics.h"
#include "modem_tabs.h"

#include "pagewright/engine/escape.h"
#include "pagewright/engine/output.h"
#include "pagewright/services/daemon_link.h"
#include "pagewright/services/request_text.h"
#include "pagewright/services/sms_contract.h"
#include "pagewright/services/sms_request.h"
#include "pagewright/services/sms_statistics_data.h"

#include "common-corvane/parsing/appliance_paths.h"
#include "common-corvane/parsing/parsing.h"

#include <fcntl.h>
#include <unistd.h>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <limits>
#include <string>

namespace pagewright {
namespace {

// The count and data files the statistics page reads.
constexpr const char* inbox_count_file = "/var/Inbox/inbox_count";
constexpr const char* trigger_count_file = "/var/run/trig_stat";
constexpr const char* outbox_count_file = "/var/run/outbox_count";
constexpr const char* inbox_data_file = "/var/Inbox/smsinbox.dat";
constexpr const char* outbox_data_file = "/var/Outbox/smsoutbox_new.dat";
constexpr const char* sms_stats_history_file = "/var/config/sms_stats_file";

// The international-dialing setting.
constexpr const char* international_dialing_file = "/var/config/international_dialing";

// The daemon rewrites its statistics file at once on SIGUSR1; the page
// gives it at most this long.
constexpr std::chrono::milliseconds statistics_refresh_wait{1000};
constexpr std::string_view weak_signal_mark = " (weak signal)";
// The outbox count file holds one decimal number.
constexpr std::size_t outbox_count_limit = 64;

// The kinds counted by "sms_stats", at indexes 0, 1 and 2.
constexpr std::array<const char*, 3> counted_kinds = {"phone_book", "trigger^|^sms", "trigger^|^ctrl_data"};
// The sms_stat layout is 0 to 2 for the server's counts, 3 for the inbox, 4 for the outbox and 5
// onwards for the history. The page's script reads by index, so these numbers cannot be moved on
// this side alone.
constexpr int inbox_data_index = 3;
constexpr int outbox_data_index = 4;
constexpr int first_history_index = 5;
// This index shows its value less the one before it.
constexpr int difference_index = 10;

// Without a word the first modem is meant, as modems are numbered from 1 here.
int modem_argument(int argc, char** argv) { return argc > 2 ? leading_decimal(argv[2]) : 1; }

void open_statistics_table(Output& out) {
  out.format("<tr><td><table cellspacing=0 cellpadding=3 border=0 width=98%% align=left class=tableborder>");
}

void close_statistics_table(Output& out) {
  out.format("</table></td></tr>");
  out.format("<tr><td>&nbsp;</td></tr>");
}

// Asks the selected modem's daemon to rewrite its statistics file and waits
// until it has (at most the refresh wait). The signal goes only to a running daemon named by the
// modem's first pid record; without one the file is read as it stands.
// False when the pid file cannot be opened.
bool refresh_statistics(SteadyFiles& files, int modem) {
  const auto records = read_pid_records(files);
  if (first_daemon_is_zombie(records)) return true;
  if (!records) return false;
  for (const PidRecord& record : *records) {
    if (corvane::get_modem_index(record.device.c_str()) + 1 != modem) continue;
    if (record.pid != 0) refresh_statistics_of(record.pid, statistics_file_of(modem), statistics_refresh_wait);
    break;
  }
  return true;
}

// A file of 4-byte numbers in machine byte order, read in blocks to its
// end; a number cut short by the end is not one. The open never waits (a
// FIFO without writer would hang the page).
class NumberFile {
 public:
  explicit NumberFile(const char* path) : fd_(::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK)) {}
  ~NumberFile() {
    if (fd_ >= 0) ::close(fd_);
  }
  NumberFile(const NumberFile&) = delete;
  NumberFile& operator=(const NumberFile&) = delete;

  bool opened() const { return fd_ >= 0; }
  bool next(std::int32_t& value) {
    while (end_ - at_ < sizeof value) {
      std::memmove(block_.data(), block_.data() + at_, end_ - at_);
      end_ -= at_;
      at_ = 0;
      const ssize_t n = ::read(fd_, block_.data() + end_, block_.size() - end_);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      end_ += std::size_t(n);
    }
    std::memcpy(&value, block_.data() + at_, sizeof value);
    at_ += sizeof value;
    return true;
  }

 private:
  int fd_;
  std::array<char, 4096> block_{};
  std::size_t at_ = 0, end_ = 0;
};

int outbox_count() {
  const auto text = read_file_bytes(outbox_count_file, outbox_count_limit);
  return text ? leading_decimal(*text) : 0;
}

void sms_statistics_rows(Output& out, int modem) {
  const ModemStatistics s = read_modem_statistics(modem);
  const int inbox = modem >= 1 ? count_in_file(inbox_count_file, std::size_t(modem - 1)) : 0;
  std::string signal = html_text(s.signal);
  if (is_weak_signal(s.signal)) signal += weak_signal_mark;
  out.format(
      "<tr><td nowrap width=50%%>&nbsp;&nbsp;&nbsp;SIM Status</td><td align=\"center\" "
      "width=20%%>&nbsp;&nbsp;&nbsp;%s</td></tr><tr><td colspan=\"2\"></td></tr>",
      html_text(s.sim_status).c_str());
  out.format(
      "<tr><td nowrap width=50%%>&nbsp;&nbsp;&nbsp;Signal Strength</td><td align=\"center\" "
      "width=20%%>&nbsp;&nbsp;&nbsp;%s</td></tr><tr><td colspan=\"2\"></td></tr>",
      signal.c_str());
  out.format(
      "<tr><td nowrap>&nbsp;&nbsp;&nbsp;Messages in Inbox </td><td align=\"center\" "
      "width=20%%>&nbsp;&nbsp;&nbsp;%d</td></tr><tr><td colspan=\"2\"></td></tr>",
      inbox);
  out.format(
      "<tr><td width=50%%>&nbsp;&nbsp;&nbsp;Messages Sent</td><td align=\"center\" "
      "width=20%%>&nbsp;&nbsp;&nbsp;%d</td></tr><tr><td colspan=\"2\"></td></tr>",
      s.sms_count);
  out.format(
      "<tr><td width=50%%>&nbsp;&nbsp;&nbsp;Rate of Sent Messages</td><td align=\"center\" "
      "width=20%%>&nbsp;&nbsp;&nbsp;%d</script></td></tr><tr><td colspan=\"2\"></td></tr>",
      s.send_rate);
  out.format(
      "<tr><td width=50%%>&nbsp;&nbsp;&nbsp;Rate of Received Messages</td><td align=\"center\" "
      "width=20%%>&nbsp;&nbsp;&nbsp;%d</td></tr><tr><td colspan=\"2\"></td></tr>",
      s.recv_rate);
}

void trigger_rows(Output& out, int configured) {
  const int broadcast = count_in_file(trigger_count_file, 0);
  const int action = count_in_file(trigger_count_file, 1);
  out.format(
      "<tr><td nowrap width=50%%>&nbsp;&nbsp;&nbsp;Broadcast Triggers Configured </td><td align=\"center\" "
      "width=20%%>&nbsp;&nbsp;&nbsp;%d</td></tr><tr><td colspan=\"2\"></td></tr>",
      configured);
  out.format(
      "<tr><td nowrap width=50%%>&nbsp;&nbsp;&nbsp;Broadcast Triggers Received </td><td align=\"center\" "
      "width=20%%>&nbsp;&nbsp;&nbsp;%d</td></tr><tr><td colspan=\"2\"></td></tr>",
      broadcast);
  out.format(
      "<tr><td nowrap width=50%%>&nbsp;&nbsp;&nbsp;Action Triggers Received </td><td align=\"center\" "
      "width=20%%>&nbsp;&nbsp;&nbsp;%d</td></tr><tr><td colspan=\"2\"></td></tr>",
      action);
}

void job_rows(Output& out, SteadyFiles& files) {
  const int outbox = outbox_count();
  const JobCounters jobs = read_job_counters(files);
  out.format(
      "<tr><td nowrap width=50%%>&nbsp;&nbsp;&nbsp;Entries in Outbox </td><td align=\"center\" "
      "width=20%%>&nbsp;&nbsp;&nbsp;%d</td></tr><tr><td colspan=\"2\"></td></tr>",
      outbox);
  out.format(
      "<tr><td nowrap width=50%%>&nbsp;&nbsp;&nbsp;Low Priority Jobs Queued </td><td align=\"center\" "
      "width=20%%>&nbsp;&nbsp;&nbsp;%d</td></tr><tr><td colspan=\"2\"></td></tr>",
      jobs.low);
  out.format(
      "<tr><td nowrap width=50%%>&nbsp;&nbsp;&nbsp;Normal Priority Jobs Queued </td><td align=\"center\" "
      "width=20%%>&nbsp;&nbsp;&nbsp;%d</td></tr><tr><td colspan=\"2\"></td></tr>",
      jobs.normal);
  out.format(
      "<tr><td nowrap width=50%%>&nbsp;&nbsp;&nbsp;High Priority Jobs Queued </td><td align=\"center\" "
      "width=20%%>&nbsp;&nbsp;&nbsp;%d</td></tr><tr><td colspan=\"2\"></td></tr>",
      jobs.high);
  out.format(
      "<tr><td nowrap width=50%%>&nbsp;&nbsp;&nbsp;Jobs Distributed </td><td align=\"center\" "
      "width=20%%>&nbsp;&nbsp;&nbsp;%d</td></tr><tr><td colspan=\"2\"></td></tr>",
      jobs.distributed);
  out.format(
      "<tr><td nowrap width=50%%>&nbsp;&nbsp;&nbsp;Jobs Dispatched </td><td align=\"center\" "
      "width=20%%>&nbsp;&nbsp;&nbsp;%d</td></tr><tr><td colspan=\"2\"></td></tr>",
      jobs.dispatched);
}

}  // namespace

void gen_get_sms_stats(Output& out, const PageContext&, PageState& state, int argc, char** argv) {
  const int modem = modem_argument(argc, argv);
  open_statistics_table(out);
  out.format("<tr><td bgcolor=#4f7db0 class=pghdng>&nbsp;&nbsp;Statistics & Logs >> SMS Statistics</td></tr>");
  close_statistics_table(out);

  open_statistics_table(out);
  out.format("<tr><td colspan=3 bgcolor=\"#4f7db0\" class=pghdng>&nbsp;&nbsp;SMS Statistics</td></tr>");
  modem_tabs(out, state, TabsCell::three_columns, modem);
  if (!refresh_statistics(state.steady_files(), modem)) return;
  sms_statistics_rows(out, modem);
  close_statistics_table(out);

  const std::optional<std::string> configured = sms_server_request(trigger_total_request);
  if (!configured) return;
  open_statistics_table(out);
  out.format("<tr><td colspan=3 bgcolor=\"#4f7db0\" class=pghdng>&nbsp;&nbsp;Triggers Statistics</td></tr>");
  trigger_rows(out, leading_decimal(*configured));
  close_statistics_table(out);

  open_statistics_table(out);
  out.format("<tr><td colspan=3 bgcolor=\"#4f7db0\" class=pghdng>&nbsp;&nbsp;Job Statistics</td></tr>");
  job_rows(out, state.steady_files());
  close_statistics_table(out);
}

void gen_sms_stats(Output& out, const PageContext&, PageState&, int, char**) {
  int index = 0;
  for (const char* kind : counted_kinds) {
    const std::optional<std::string> answer =
        sms_server_request(std::string(total_entries_request) + kind + corvane::field_separator);
    // Without an answer the entry is empty: no count is made up.
    out.format("sms_stat[%d]= \"%s\";", index++, js_string(answer.value_or("")).c_str());
  }
  out.format("sms_stat[%d]= \"%d\";", inbox_data_index, count_in_file(inbox_data_file, 0));
  out.format("sms_stat[%d]= \"%d\";", outbox_data_index, count_in_file(outbox_data_file, 0));

  NumberFile history(sms_stats_history_file);
  if (!history.opened()) return;
  std::int32_t previous = 0, value = 0;
  for (index = first_history_index; index < std::numeric_limits<int>::max() && history.next(value); ++index) {
    // Wraps like the appliance's 32-bit arithmetic instead of overflowing.
    const std::int32_t shown =
        index == difference_index ? std::int32_t(std::uint32_t(value) - std::uint32_t(previous)) : value;
    out.format("sms_stat[%d]= \"%d\";", index, int(shown));
    previous = value;
  }
}

void gen_international_dialing(Output& out, const PageContext&, PageState&, int, char**) {
  const auto text = read_file_bytes(international_dialing_file, settings_file_limit);
  if (!text) return;
  const InternationalDialing setting = international_dialing_of(*text);
  if (setting.disabled)
    out.format(
        "<tr><td width=40%% class=celltop><b>Disable International Number</b></td><td align=left "
        "class=celltop><input type=checkbox name=\"intldial\" id=\"intldial\" onclick=\"enablefld();\" "
        "checked></td></tr>");
  else
    out.format(
        "<tr><td width=40%% class=celltop><b>Disable International Number</b></td><td align=left "
        "class=celltop><input type=checkbox name=\"intldial\" id=\"intldial\" onclick=\"enablefld();\" "
        "></td></tr>");
  out.format(
      "<tr><td width=40%% class=celltop><b>Maximum Digits</b></td><td align=left class=celltop><input "
      "type=text name=maxdigits id=maxdigits maxLength=4 size=5 value=\"%d\" class=inputbox></td></td></tr>",
      setting.max_digits);
}

}  // namespace pagewright
