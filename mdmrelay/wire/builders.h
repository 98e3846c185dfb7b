// Builders of what the daemon sends: the report of a received SMS, part
// headers and parts, load-distributor messages, the statistics file, log
// lines. Pure functions from values to bytes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace mdmrelay {

// The report of a received SMS to the SMS server (no terminator):
//   "SMSG" [index byte when index > 0] "^|^" sender "^|^" date "^|^" time
//   "^|^" text "^|^" coding "^|^"
// The sender is cut to 50 characters and the text so that the report stays
// within 649 bytes.
std::string build_smsg(int modem_index, std::string_view sender, std::string_view date, std::string_view time,
                       std::string_view text, int coding);

// "SMSGapi %u %d": the result of a job of the HTTP send interface.
std::string build_api_report(std::uint32_t job_id, int result);

// Load-distributor messages, each ending in a line feed.
std::string ld_free(int modem_index);                                         // "free:%d\n"
std::string ld_busy(int modem_index);                                         // "busy:%d\n"
std::string ld_msg_modem(int modem_index, int result, std::uint32_t job_id);  // "Msg_Modem:%d:%d:%u\n"

// How a message of an encoding is cut into parts.
//   encoding 0: split above 160, 154 characters per part, header "(1of3)"
//   encoding 1: split above 140, 134 characters per part
//   others:     split above 280 hex digits, 256 per part, header in UCS2 hex
// The split is decided by the declared length; the parts are counted over
// the text actually present (never a part without text). Headers of ten or
// more parts are longer in encodings 0 and 1: the part size shrinks by as
// much, so that header and text never exceed 160 or 140 characters.
struct SplitPlan {
  bool split = false;
  int parts = 1;              // 1 for an unsplit message
  std::size_t part_size = 0;  // text per part
  bool too_long = false;      // more than max_parts parts
};
SplitPlan plan_split(int encoding, std::size_t declared_length, std::size_t text_length);

// The header of part n of m:
//   encodings 0, 1: "(%dof%d)"
//   encoding 2..6:  "0028" "%04x" "006F0066" "%04x" "0029" with 0x30 + n, 0x30 + m
std::string part_header(int encoding, int n, int m);
// Header and text of part n (from 1) of a planned message.
std::string build_part(int encoding, const SplitPlan& plan, int n, std::string_view text);

// The statistics file, five lines.
struct StatsValues {
  std::string sig_val = "0";
  int sms_count = 0;
  int send_rate = 0;
  int recv_rate = 0;
  std::string sim_status;
};
std::string stats_text(const StatsValues& v);

// "livelog: [SEND] : <text>"
std::string livelog_line(std::string_view direction, std::string_view text);
// "<logname>: [<event>] : <number> : [MSG] : <text>"
std::string smslog_line(std::string_view log_name, std::string_view event, std::string_view number,
                        std::string_view text);

}  // namespace mdmrelay
