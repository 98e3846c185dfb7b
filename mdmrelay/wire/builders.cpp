#include "mdmrelay/wire/builders.h"

#include "mdmrelay/appliance.h"
#include "mdmrelay/wire/text.h"

namespace mdmrelay {

std::string build_smsg(int modem_index, std::string_view sender, std::string_view date, std::string_view time,
                       std::string_view text, int coding) {
  std::string out = "SMSG";
  if (modem_index > 0) out.push_back(static_cast<char>(modem_index));
  constexpr std::string_view sep = "^|^";
  auto field = [&](std::string_view v) {
    out.append(sep);
    out.append(v);
  };
  field(sender.substr(0, number_max));
  field(date);
  field(time);
  // Room left for the text: its separator, the coding digit and the final
  // separator follow it.
  const std::size_t tail = sep.size() + 1 + sep.size() + sep.size();
  const std::size_t room = out.size() + tail < sms_report_max ? sms_report_max - out.size() - tail : 0;
  field(text.substr(0, room));
  field(format("%d", coding));
  out.append(sep);
  if (out.size() > sms_report_max) out.resize(sms_report_max);
  return out;
}

std::string build_api_report(std::uint32_t job_id, int result) { return format("SMSGapi %u %d", job_id, result); }

std::string ld_free(int modem_index) { return format("free:%d%s", modem_index, "\n"); }
std::string ld_busy(int modem_index) { return format("busy:%d%s", modem_index, "\n"); }
std::string ld_msg_modem(int modem_index, int result, std::uint32_t job_id) {
  return format("Msg_Modem:%d:%d:%u%s", modem_index, result, job_id, "\n");
}

namespace {

struct EncodingLimits {
  std::size_t split_above;
  std::size_t part_size;
};

// The gap between the two limits is the shortest header: 160 - 154 = 6 for "(1of9)", and 280 - 256
// = 24 for its hex form, 4 + 4 + 8 + 4 + 4 digits.
EncodingLimits limits_of(int encoding) {
  if (encoding == 0) return {160, 154};
  if (encoding == 1) return {140, 134};
  return {280, 256};
}

int digits_of(int n) {
  int d = 1;
  while (n >= 10) {
    n /= 10;
    ++d;
  }
  return d;
}

}  // namespace

SplitPlan plan_split(int encoding, std::size_t declared_length, std::size_t text_length) {
  const EncodingLimits lim = limits_of(encoding);
  SplitPlan p;
  p.part_size = lim.part_size;
  if (declared_length <= lim.split_above) return p;
  p.split = true;
  const std::size_t length = text_length < declared_length ? text_length : declared_length;
  auto count = [&](std::size_t size) {
    const std::size_t parts_needed = length / size + (length % size != 0 ? 1 : 0);
    return static_cast<long long>(parts_needed);
  };
  long long parts = count(p.part_size);
  if (encoding == 0 || encoding == 1) {
    // The part size leaves room for a header of one-digit numbers, "(1of9)";
    // each further digit of the count takes two characters from the text.
    for (int d = 1; parts >= 10;) {
      const int needed = digits_of(static_cast<int>(parts > 1000000 ? 1000000 : parts));
      if (needed <= d) break;
      d = needed;
      p.part_size = lim.part_size - static_cast<std::size_t>(2 * (d - 1));
      parts = count(p.part_size);
    }
  }
  if (parts < 1) parts = 1;
  if (parts > max_parts) {
    p.too_long = true;
    parts = max_parts;
  }
  p.parts = static_cast<int>(parts);
  return p;
}

std::string part_header(int encoding, int n, int m) {
  if (encoding == 0 || encoding == 1) return format("%c%d%s%d%c", '(', n, "of", m, ')');
  // Adding 0x30 makes the UCS2 code of a digit: part 1 of 3 gives 0028 0031 006F0066 0033 0029,
  // without the spaces, which reads "(1of3)".
  return format("%s%04x%s%04x%s", "0028", 0x30 + n, "006F0066", 0x30 + m, "0029");
}

std::string build_part(int encoding, const SplitPlan& plan, int n, std::string_view text) {
  if (!plan.split) return std::string(text);
  std::string out = part_header(encoding, n, plan.parts);
  const std::size_t from = static_cast<std::size_t>(n - 1) * plan.part_size;
  // n starts at 1, so with 152 per part, part 3 begins at 304. The test keeps substr from throwing
  // when a part starts beyond the text; such a part is a header alone.
  if (from < text.size()) out.append(text.substr(from, plan.part_size));
  return out;
}

std::string stats_text(const StatsValues& v) {
  return format("sigVal=%s\nsmsCount=%d\nsend_rate=%d\nrecv_rate=%d\nsim_status=%s\n", v.sig_val.c_str(), v.sms_count,
                v.send_rate, v.recv_rate, v.sim_status.c_str());
}

// The views need not end in a NUL, so each is passed with its length.
std::string livelog_line(std::string_view direction, std::string_view text) {
  return format("livelog: [%.*s] : %.*s", static_cast<int>(direction.size()), direction.data(),
                static_cast<int>(text.size()), text.data());
}

std::string smslog_line(std::string_view log_name, std::string_view event, std::string_view number,
                        std::string_view text) {
  return format("%.*s: [%.*s] : %.*s : [MSG] : %.*s", static_cast<int>(log_name.size()), log_name.data(),
                static_cast<int>(event.size()), event.data(), static_cast<int>(number.size()), number.data(),
                static_cast<int>(text.size()), text.data());
}

}  // namespace mdmrelay
