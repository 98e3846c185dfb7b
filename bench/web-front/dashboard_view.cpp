/*
 * Builds the dashboard's JSON from the texts of the statistics files. dashboard_json parses the
 * server counts and modem states once, then reads each modem's own statistics and sorts its hourly
 * counts into 24 chart slots and today's sums. The parsers pass over what they cannot read and
 * leave defaults in place, so missing input still gives a complete document. Modems count from 1
 * in the server counts and the output, but from 0 in the state file and the vectors.
 */
#include "dashboard_view.h"

#include "inbox_view.h"

#include <charconv>

namespace web_front {
namespace {

constexpr std::int64_t hour_seconds = 3600;
constexpr std::size_t chart_hours = 24;
constexpr const char* sim_status_default = "Disabled - SIM Inactive";
constexpr const char* sig_val_default = "0";

template <typename T>
std::optional<T> number_of(std::string_view s) {
  T v{};
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // The whole text must be the number: "12 " and "" give nullopt, and so does "-1" for an unsigned
  // type.
  if (ec != std::errc() || end != s.data() + s.size() || s.empty()) return std::nullopt;
  return v;
}

std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> out;
  while (!text.empty()) {
    // Empty lines inside the text are kept, which jobs_waiting_of needs as it goes by position; a
    // final line end adds no extra line.
    const std::size_t nl = text.find('\n');
    out.push_back(text.substr(0, nl));
    if (nl == std::string_view::npos) break;
    text.remove_prefix(nl + 1);
  }
  return out;
}

std::vector<std::string_view> fields_of(std::string_view line) {
  std::vector<std::string_view> out;
  while (!line.empty()) {
    const std::size_t b = line.find(' ');
    // b is 0 when a space comes first, so runs of spaces make no empty fields: "queue  2 5" gives
    // three.
    if (b != 0) out.push_back(line.substr(0, b));
    if (b == std::string_view::npos) break;
    line.remove_prefix(b + 1);
  }
  return out;
}

std::string counts_json(const std::vector<std::size_t>& v) {
  std::string out = "[";
  for (std::size_t i = 0; i < v.size(); ++i) out += (i ? "," : "") + std::to_string(v[i]);
  return out + "]";
}

}  // namespace

SignalBars signal_bars(std::string_view sig_val) {
  const auto v = number_of<int>(sig_val);
  // 2 to 9 is one bar, 10 to 14 two, 15 to 19 three and 20 to 31 four. Values outside 2 to 31, or
  // not a number, show none.
  if (!v || *v < 2 || *v > 31) return SignalBars::none;
  if (*v >= 20) return SignalBars::four;
  if (*v >= 15) return SignalBars::three;
  if (*v >= 10) return SignalBars::two;
  return SignalBars::one;
}

std::optional<std::string> stats_value(std::string_view text, std::string_view key) {
  for (const std::string_view line : lines_of(text)) {
    // Either sign ends the key, so "sigVal=17" and "sigVal 17" both give "17". The first matching
    // line wins, and "sigVal=" gives an empty value, not nullopt.
    const std::size_t cut = line.find_first_of("= ");
    if (cut != std::string_view::npos && line.substr(0, cut) == key) return std::string(line.substr(cut + 1));
  }
  return std::nullopt;
}

ServerCounts parse_server_counts(std::string_view file, int modems) {
  ServerCounts out;
  // Sized before parsing, so a modem without a queue line reads 0. The max keeps a negative count
  // from turning into a huge size.
  out.queue.assign(std::size_t(std::max(modems, 0)), 0);
  for (const std::string_view line : lines_of(file)) {
    const auto f = fields_of(line);
    if (f.empty()) continue;
    const auto modem = f.size() > 1 ? number_of<int>(f[1]) : std::nullopt;
    // This range check is what makes the index below valid: "queue 3 12" sets queue[2] to 12, and
    // is skipped when there are only two modems.
    if (!modem || *modem < 1 || *modem > modems) continue;
    if (f[0] == "queue" && f.size() == 3) {
      if (const auto n = number_of<std::size_t>(f[2])) out.queue[std::size_t(*modem - 1)] = *n;
    } else if (f[0] == "hour" && f.size() == 5) {
      const auto hour = number_of<std::int64_t>(f[2]);
      const auto sent = number_of<std::size_t>(f[3]);
      const auto received = number_of<std::size_t>(f[4]);
      // An hour line counts only when all three numbers can be read; a damaged one is dropped
      // whole.
      if (hour && sent && received) out.hours.push_back({*modem, *hour, *sent, *received});
    }
  }
  return out;
}

std::vector<std::string> modem_states_of(std::string_view file, int modems) {
  std::vector<std::string> out(std::size_t(std::max(modems, 0)), "unknown");
  for (const std::string_view line : lines_of(file)) {
    const auto f = fields_of(line);
    if (f.size() < 2) continue;
    const auto index = number_of<int>(f[0]);
    if (!index || *index < 0 || *index >= modems) continue;
    // Another word leaves the entry as it was, so only these three states reach the output.
    if (f[1] == "free" || f[1] == "busy" || f[1] == "unknown") out[std::size_t(*index)] = std::string(f[1]);
  }
  return out;
}

std::size_t jobs_waiting_of(std::string_view job_stats) {
  const auto lines = lines_of(job_stats);
  std::size_t waiting = 0;
  // The first line is skipped and the next three are added, an unreadable one as 0: "x\n2\n0\n5"
  // gives 7.
  for (std::size_t i = 1; i < 4 && i < lines.size(); ++i) waiting += number_of<std::size_t>(lines[i]).value_or(0);
  return waiting;
}

std::string dashboard_json(const DashboardInput& in) {
  const int modems = std::max(in.modems, 0);
  const auto counts = parse_server_counts(in.server_counts, modems);
  const auto states = modem_states_of(in.modem_states, modems);
  // Rounded down to the full hour: now 100000 gives 97200, and the chart then starts 23 hours
  // earlier, at 14400.
  const std::int64_t this_hour = in.now - in.now % hour_seconds;
  const std::int64_t first_hour = this_hour - std::int64_t(chart_hours - 1) * hour_seconds;
  std::string out = "{\"now\":" + std::to_string(in.now) +
                    ",\"waiting\":" + std::to_string(jobs_waiting_of(in.job_stats)) + ",\"hours\":[";
  for (std::size_t h = 0; h < chart_hours; ++h)
    out += (h ? "," : "") + std::to_string(first_hour + std::int64_t(h) * hour_seconds);
  out += "],\"modems\":[";
  for (int m = 1; m <= modems; ++m) {
    const std::size_t i = std::size_t(m - 1);
    // in.stats comes from the caller and may be short or hold nullopt; both read as empty text, so
    // the defaults below apply. states and counts.queue were sized by modems and need no such
    // test.
    const std::string stats = i < in.stats.size() && in.stats[i] ? *in.stats[i] : "";
    const std::string sig = stats_value(stats, "sigVal").value_or(sig_val_default);
    const std::string sim = stats_value(stats, "sim_status").value_or(sim_status_default);
    const long long total = number_of<long long>(stats_value(stats, "smsCount").value_or("0")).value_or(0);
    std::vector<std::size_t> sent(chart_hours, 0), received(chart_hours, 0);
    std::size_t sent_today = 0, received_today = 0;
    for (const auto& h : counts.hours) {
      if (h.modem != m) continue;
      // Tested apart from the chart's range: on a day of 25 hours, the day's first hour can lie
      // before the chart's first and still count for today.
      if (h.hour >= in.day_start && h.hour <= this_hour) {
        sent_today += h.sent;
        received_today += h.received;
      }
      // Keeps the slot below within 0 to 23: with first_hour 14400, hour 18000 falls into slot 1.
      // Several lines for one hour add up.
      if (h.hour < first_hour || h.hour > this_hour || h.hour % hour_seconds != 0) continue;
      const auto at = std::size_t((h.hour - first_hour) / hour_seconds);
      sent[at] += h.sent;
      received[at] += h.received;
    }
    out += (m > 1 ? "," : "") + std::string("{\"modem\":") + std::to_string(m) +
           ",\"sim\":" + json_string_literal(shown_text(sim, 0)) +
           ",\"signal\":" + json_string_literal(shown_text(sig, 0)) +
           ",\"bars\":" + std::to_string(int(signal_bars(sig))) + ",\"state\":" + json_string_literal(states[i]) +
           ",\"queue\":" + std::to_string(counts.queue[i]) + ",\"sentToday\":" + std::to_string(sent_today) +
           ",\"receivedToday\":" + std::to_string(received_today) + ",\"sentTotal\":" + std::to_string(total) +
           ",\"sent\":" + counts_json(sent) + ",\"received\":" + counts_json(received) + "}";
  }
  return out + "]}";
}

}  // namespace web_front
