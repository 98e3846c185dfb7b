// Readers of the records that reach the daemon from outside: job files,
// command datagrams, settings lines, the unfinished-jobs list. Pure
// functions from bytes to values.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace mdmrelay {

// ---- Job file --------------------------------------------------------------
// Host byte order throughout:
//   offset 0   int32  not used
//   offset 4   int32  encoding (0, 1, 2; 3..6 are UCS2 hex as well)
//   offset 8   int32  text length N
//   offset 12  N bytes of text, ending at its first NUL or after N bytes
//   then       50-byte NUL-padded destination numbers until the end
struct JobFileHeader {
  std::int32_t unused;
  std::int32_t encoding;
  std::int32_t length;
};
static_assert(sizeof(JobFileHeader) == 12, "the job file header is three 32-bit integers");
inline constexpr std::size_t job_header_size = sizeof(JobFileHeader);

std::optional<JobFileHeader> read_job_header(std::span<const char> bytes);
// A number record: the text up to its first NUL (all 50 bytes when none).
std::string number_from_record(std::span<const char> record);

// Encodings the daemon knows; 3..6 are held as hexadecimal UCS2 like 2.
inline bool valid_encoding(int encoding) { return encoding >= 0 && encoding <= 6; }
// The modem's character sets, each a row of modem settings (the
// parameters and character-set commands of appliance.h, in this order).
enum class CharsetRow { pccp437 = 0, gsm = 1, hex = 2 };
inline std::size_t row_index(CharsetRow row) { return static_cast<std::size_t>(row); }
// The row for a message encoding: 0 PCCP437, 1 GSM, 2..6 HEX.
inline CharsetRow encoding_row(int encoding) {
  return encoding <= 0 ? CharsetRow::pccp437 : encoding == 1 ? CharsetRow::gsm : CharsetRow::hex;
}
// The message encoding a row stands for when the daemon restores it.
inline int row_encoding(CharsetRow row) { return static_cast<int>(row); }

// ---- Command datagrams -------------------------------------------------------
//   "cmd sig_strength_cmd AT+CSQ"           new signal-strength query command
//   "cmd reset_modem"                       reset the modem
//   "cmd set_international_num_dial 12"     max_digits
//   "cmd set-sms-timer 30"                  HTTP server timeout
//   "cmd set-sms-status disable"            HTTP server status
//   "message <id>^|^<number>^|^<enc>^|^<N>^|^<text>"   direct message
//   anything else                           the path of a job file
struct Command {
  enum class Kind {
    ignored,
    sig_strength_cmd,
    reset_modem,
    set_international_num_dial,
    set_sms_timer,
    set_sms_status,
    direct_message,
    job_path,
  };
  Kind kind = Kind::ignored;
  std::string argument;  // the command text, number, word or path
};
Command classify_command(std::string_view datagram);

struct DirectMessage {
  enum class Status { ok, incomplete, number_too_long, bad_encoding };
  Status status = Status::incomplete;
  std::uint32_t job_id = 0;
  std::string number;
  int encoding = 0;
  int declared_length = 0;
  std::string text;  // at most declared_length bytes, up to a NUL
};
// Fields from the ninth character of the datagram on, separated by "^|^";
// the text is everything after the fourth separator.
DirectMessage parse_direct_message(std::string_view datagram);

// ---- Settings lines ------------------------------------------------------------

// One line of "/var/config/mdm%d_initstrings" (as read, newline kept):
//   "initstring1=AT+CSCS=\"HEX\"\n"
struct InitString {
  std::string command;                // the value cut at its first CR and LF
  std::optional<CharsetRow> charset;  // when the value sets the modem's set
};
std::optional<InitString> parse_initstring_line(std::string_view line);

// "/var/config/international_dialing": "int-dialing=disable" gives 0 and
// "max-digits=%d" the limit; the first of them ends the reading. Nothing
// when neither decides.
std::optional<int> parse_international_dialing(std::string_view content);

// The HTTP server settings of "/var/config/http_server_conf".
struct HttpSettings {
  int timeout = 0;
  bool status_on = false;
};

// ---- Unfinished jobs ---------------------------------------------------------------
// One line per accepted job, in order:
//   "<offset> <served> <api result> <job text>\n"
// offset: the file position after the last number served (0: none yet);
// served: the numbers served; api result: the outcome so far of an API job
// (-1 nothing sent, 0 all sent, 4 all failed, 1 some of each); the job text
// as it was queued, with its "api " prefix.
struct UnfinishedJob {
  std::uint32_t offset = 0;
  std::uint32_t served = 0;
  int api_result = -1;
  std::string text;
};
std::optional<UnfinishedJob> parse_unfinished_line(std::string_view line);
std::string unfinished_line(const UnfinishedJob& job);
std::vector<UnfinishedJob> parse_unfinished_list(std::string_view content);

}  // namespace mdmrelay
