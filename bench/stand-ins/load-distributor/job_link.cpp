/*
 * Builds and parses the text datagrams exchanged by the SMS server and the load distributor. The
 * builders join a leading word and decimal fields with single blanks. The parsers match the word,
 * then let take_number eat the fields from the front of one shrinking view, so they must be taken
 * in the order they were written. No state is kept, and one bad field refuses the whole datagram.
 */
#include "job_link.h"

#include "modem_state.h"

namespace load_distributor {
namespace {

constexpr std::string_view job_word = "job ";
constexpr std::string_view taken_word = "LDtaken ";
constexpr std::string_view failed_word = "LDfailed ";
constexpr std::string_view done_word = "LDdone ";
constexpr std::string_view direct_message_word = "message ";

constexpr std::string_view outcome_word(DirectOutcome o) {
  return o == DirectOutcome::sent ? "sent" : o == DirectOutcome::failed ? "failed" : "waiting";
}

bool starts_with(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

// Decimal digits up to the next blank (or the end when last), taken off
// text; nullopt for no digits, too many, or a value above 32 bits.
std::optional<std::uint32_t> take_number(std::string_view& text, bool last) {
  // Stopping after ten digits keeps the 64-bit sum from overflowing. 4294967296 then fails the
  // 32-bit check, and an eleventh digit fails the test of what follows, even behind leading zeros.
  std::size_t used = 0;
  std::uint64_t value = 0;
  while (used < text.size() && used < 10 && text[used] >= '0' && text[used] <= '9')
    value = value * 10 + std::uint64_t(text[used++] - '0');
  if (used == 0 || value > 0xffffffffULL) return std::nullopt;
  if (last ? used != text.size() : (used >= text.size() || text[used] != ' ')) return std::nullopt;
  // The blank goes with its number, so the next call starts right on the next field; a doubled
  // blank gives that call no digits and it fails.
  text.remove_prefix(last ? used : used + 1);
  return std::uint32_t(value);
}

}  // namespace

std::optional<Priority> priority_of(std::string_view text) {
  if (text.size() != 1 || text[0] < '1' || text[0] > '3') return std::nullopt;
  return Priority(text[0] - '0');
}

std::string job_datagram(const QueuedJob& job) {
  return std::string(job_word) + std::to_string(job.id) + " " + std::to_string(job.modem) + " " +
         std::to_string(int(job.priority)) + " " + job.command;
}

std::optional<LinkRequest> parse_link_request(std::string_view d) {
  if (d == cancel_datagram) return LinkRequest{RequestKind::cancel, {}};
  if (!starts_with(d, job_word)) return std::nullopt;
  d.remove_prefix(job_word.size());
  // A failed call leaves d unmoved and the later calls still run, perhaps on the wrong field. That
  // does no harm, as one nullopt among the three refuses the datagram below.
  const auto id = take_number(d, false);
  const auto modem = take_number(d, false);
  const auto priority = take_number(d, false);
  // "job 7 0 2 api /x" passes as id 7, any modem, normal priority, and the command keeps its own
  // blanks; "job 7 0 2 " has no command and is refused.
  if (!id || *id == toggle_job_id || !modem || *modem > std::uint32_t(max_modems) || !priority || *priority < 1 ||
      *priority > 3 || d.empty())
    return std::nullopt;
  return LinkRequest{RequestKind::job, QueuedJob{*id, int(*modem), Priority(*priority), std::string(d)}};
}

std::string taken_report(std::uint32_t id, int modem) {
  return std::string(taken_word) + std::to_string(id) + " " + std::to_string(modem);
}

std::string failed_report(std::uint32_t id) { return std::string(failed_word) + std::to_string(id); }

bool is_direct_message(std::string_view command) { return starts_with(command, direct_message_word); }

std::string done_report(std::uint32_t id, int modem, int daemon_result) {
  const DirectOutcome o = daemon_result == 1    ? DirectOutcome::sent
                          : daemon_result == -1 ? DirectOutcome::waiting
                                                : DirectOutcome::failed;
  return std::string(done_word) + std::to_string(id) + " " + std::to_string(modem) + " " + std::string(outcome_word(o));
}

std::optional<LinkReport> parse_link_report(std::string_view d) {
  if (starts_with(d, taken_word)) {
    d.remove_prefix(taken_word.size());
    const auto id = take_number(d, false);
    const auto modem = take_number(d, true);
    // Unlike a request, a report must name a real modem, so 0 is refused here.
    if (!id || !modem || *modem < 1 || *modem > std::uint32_t(max_modems)) return std::nullopt;
    return LinkReport{ReportKind::taken, *id, int(*modem)};
  }
  if (starts_with(d, failed_word)) {
    d.remove_prefix(failed_word.size());
    const auto id = take_number(d, true);
    if (!id) return std::nullopt;
    return LinkReport{ReportKind::failed, *id, 0};
  }
  if (starts_with(d, done_word)) {
    d.remove_prefix(done_word.size());
    const auto id = take_number(d, false);
    const auto modem = take_number(d, false);
    if (!id || !modem || *modem < 1 || *modem > std::uint32_t(max_modems)) return std::nullopt;
    // What is left of d is compared whole, so text after the outcome word is refused. Taking the
    // words from outcome_word keeps this in step with done_report.
    for (const DirectOutcome o : {DirectOutcome::sent, DirectOutcome::failed, DirectOutcome::waiting})
      if (d == outcome_word(o)) return LinkReport{ReportKind::done, *id, int(*modem), o};
    return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace load_distributor
