/*
 * Answers one AT query from the state handed in, doing no I/O and keeping nothing between calls.
 * answer_query picks a handler by name; the handler tells the read, test, bare and set forms apart
 * by the suffix. Setting handlers check what they parse before they touch QuerySettings, so a
 * refused command leaves the settings as they were. Successful answers are finished text, while
 * errors leave as a family and a number for the caller to word.
 */
#include "bench/modem-sim/queries.h"

#include "bench/modem-sim/at_args.h"
#include "bench/modem-sim/modem.h"

namespace modem_sim {
namespace {

constexpr int kStatNotRegistered = 0;
constexpr int kStatRegisteredHome = 1;
constexpr int kTypeInternational = 145;
constexpr int kTypeUnknown = 129;

QueryAnswer text(std::string answer) { return QueryAnswer{QueryAnswer::Kind::text, std::move(answer), 0}; }
// The final OK is part of the text, so "+CPIN: READY" becomes "\r\n+CPIN: READY\r\n\r\nOK\r\n" and
// the caller must not add another.
QueryAnswer info(const std::string& line) { return text(info_line(line) + final_ok()); }
QueryAnswer ok() { return text(final_ok()); }
QueryAnswer cme(int code) { return QueryAnswer{QueryAnswer::Kind::cme_error, "", code}; }
QueryAnswer cms(int code) { return QueryAnswer{QueryAnswer::Kind::cms_error, "", code}; }
QueryAnswer bad_parameters() { return cme(kCmeOperationNotAllowed); }

std::string quoted(const std::string& s) { return "\"" + s + "\""; }

// Errors of a command that needs the SIM (27.007 codes, as AT+CPIN? gives them).
std::optional<QueryAnswer> sim_error(const QueryContext& c) {
  // Absence is tested first, so a missing SIM gives 10 even when ready is false as well, and 515
  // is left for a SIM still starting.
  if (!c.sim_present) return cme(kCmeSimNotInserted);
  if (!c.ready) return cme(kCmeBusy);
  return std::nullopt;
}

// "=<n>" within [0, hi] into *value; "?" and "=?" answered.
QueryAnswer small_setting(const std::string& name, const std::string& suffix, int hi, int* value) {
  if (suffix == "?") return info(name + ": " + std::to_string(*value));
  if (suffix == "=?") return info(name + ": (0-" + std::to_string(hi) + ")");
  // The size test comes first so that front() is not called on an empty suffix; it also refuses a
  // lone "=".
  if (suffix.size() < 2 || suffix.front() != '=') return bad_parameters();
  const auto v = parse_int(std::string_view(suffix).substr(1));
  if (!v || *v < 0 || *v > hi) return bad_parameters();
  *value = *v;
  return ok();
}

// An identity line: the value for the bare command, OK for "=?".
QueryAnswer identity_line(const std::string& suffix, const char* value) {
  if (suffix.empty()) return info(value);
  if (suffix == "=?") return ok();
  return bad_parameters();
}

// "+CREG: <n>,<stat>[,"<lac>","<ci>"]" (the same for +CGREG).
QueryAnswer registration(const std::string& name, const std::string& suffix, int* n, const QueryContext& c) {
  // Only the read form differs from a plain setting; "=<n>" and "=?" are left to small_setting
  // with 0 to 2 as the range.
  if (suffix != "?") return small_setting(name, suffix, 2, n);
  // The status is worked out from the SIM on each read and is not stored. With *n at 2 and a ready
  // SIM the line is +CREG: 2,1,"00A1","1B2C"; without one it is +CREG: 2,0.
  const int stat = c.sim_present && c.ready ? kStatRegisteredHome : kStatNotRegistered;
  std::string line = name + ": " + std::to_string(*n) + "," + std::to_string(stat);
  if (*n == 2 && stat == kStatRegisteredHome)
    line += std::string(",") + quoted(identity::location_area) + "," + quoted(identity::cell);
  return info(line);
}

QueryAnswer operator_selection(const std::string& suffix, QuerySettings& s, const QueryContext& c) {
  if (suffix == "=?")
    return info(std::string("+COPS: (2,") + quoted(identity::operator_long) + "," + quoted(identity::operator_short) +
                "," + quoted(identity::operator_numeric) + "),,(0-4),(0-2)");
  if (suffix == "?") {
    if (!c.sim_present || !c.ready) return info("+COPS: 0");
    const char* name = s.cops_format == OperatorFormat::numeric      ? identity::operator_numeric
                       : s.cops_format == OperatorFormat::short_name ? identity::operator_short
                                                                     : identity::operator_long;
    return info("+COPS: 0," + std::to_string(static_cast<int>(s.cops_format)) + "," + quoted(name));
  }
  if (suffix.size() < 2 || suffix.front() != '=') return bad_parameters();
  // <mode>[,<format>[,<oper>]]: automatic selection (0) and "set the format
  // only" (3) are taken; a manual selection is not offered.
  const auto parts = split_args(std::string_view(suffix).substr(1));
  const auto mode = parse_int(parts[0]);
  // A third part is let through but not read, and the mode itself is not kept: "=3,2" has the same
  // lasting effect as "=0,2", a numeric name in the next AT+COPS? answer.
  if (!mode || (*mode != 0 && *mode != 3) || parts.size() > 3) return bad_parameters();
  if (parts.size() >= 2) {
    const auto format = parse_int(parts[1]);
    if (!format || *format < 0 || *format > 2) return bad_parameters();
    s.cops_format = static_cast<OperatorFormat>(*format);
  }
  return ok();
}

bool known_memory(const std::string& name) { return name == "SM" || name == "ME"; }

// One message storage serves every memory name: the counts are the same.
QueryAnswer message_storage(const std::string& suffix, QuerySettings& s, const QueryContext& c) {
  if (suffix == "=?") return info("+CPMS: (\"SM\",\"ME\"),(\"SM\",\"ME\"),(\"SM\",\"ME\")");
  // The two SIM states fall into different error families here: a SIM that is not ready gives CME
  // 515, a missing one CMS 310. The "=?" form above needs no SIM.
  if (c.sim_present && !c.ready) return cme(kCmeBusy);
  if (!c.sim_present) return cms(kCmsSimNotInserted);
  const std::string counts = std::to_string(c.stored) + "," + std::to_string(c.slots);
  if (suffix == "?") {
    std::string line = "+CPMS: ";
    for (std::size_t i = 0; i < s.memories.size(); ++i) {
      if (i > 0) line += ',';
      line += quoted(s.memories[i]);
      line += ',';
      line += counts;
    }
    return info(line);
  }
  if (suffix.size() < 2 || suffix.front() != '=') return cms(kCmsOperationNotAllowed);
  const auto parts = split_args(std::string_view(suffix).substr(1));
  // This bound also keeps memories[i] below within the array's three elements.
  if (parts.size() > s.memories.size()) return cms(kCmsOperationNotAllowed);
  // Changes go to a copy so that a bad name later in the list leaves s.memories whole: "SM","XX"
  // is refused without storing the first. Places not given keep their value, so a lone "ME"
  // changes the first memory alone.
  auto memories = s.memories;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const std::string name = upper(unquote(parts[i]));
    if (!known_memory(name)) return cms(kCmsOperationNotAllowed);
    memories[i] = name;
  }
  s.memories = memories;
  return info("+CPMS: " + counts + "," + counts + "," + counts);
}

QueryAnswer service_centre(const std::string& suffix, QuerySettings& s) {
  if (suffix == "?") return info("+CSCA: " + quoted(s.service_centre) + "," + std::to_string(s.service_centre_type));
  if (suffix == "=?") return ok();
  if (suffix.size() < 2 || suffix.front() != '=') return cms(kCmsOperationNotAllowed);
  const auto parts = split_args(std::string_view(suffix).substr(1));
  const std::string number = unquote(parts[0]);
  if (parts.size() > 2 || number.empty() || !valid_destination(number)) return cms(kCmsInvalidTextParameter);
  // The type is derived from the number when none is given: a leading + means 145, anything else
  // 129. An explicit second argument replaces it, even where the two disagree.
  int type = number.front() == '+' ? kTypeInternational : kTypeUnknown;
  if (parts.size() == 2) {
    const auto t = parse_int(parts[1]);
    if (!t || *t < 0 || *t > 255) return cms(kCmsInvalidTextParameter);
    type = *t;
  }
  s.service_centre = number;
  s.service_centre_type = type;
  return ok();
}

QueryAnswer sim_pin(const std::string& suffix, const QueryContext& c) {
  if (suffix == "=?") return ok();
  if (suffix != "?") return bad_parameters();  // no PIN is asked for
  if (const auto e = sim_error(c)) return *e;
  return info("+CPIN: READY");
}

QueryAnswer subscriber_identity(const std::string& suffix, const QueryContext& c) {
  // The SIM matters for the bare command alone; "=?" is answered without it, and other suffixes
  // get the bad-parameter error whatever its state.
  if (const auto e = sim_error(c); e && suffix.empty()) return *e;
  return identity_line(suffix, identity::imsi);
}

QueryAnswer battery_charge(const std::string& suffix) {
  if (suffix == "=?") return info("+CBC: (0-3),(0-100)");
  if (!suffix.empty()) return bad_parameters();
  return info("+CBC: 0," + std::to_string(identity::battery_charge));
}

QueryAnswer hang_up(const std::string& suffix) {
  if (suffix.empty() || suffix == "=?") return ok();  // no call to hang up
  return bad_parameters();
}

}  // namespace

// nullopt means the name is no query at all, whereas a known name with a wrong suffix still yields
// an answer, one that holds an error.
std::optional<QueryAnswer> answer_query(const std::string& name, const std::string& suffix, QuerySettings& s,
                                        const QueryContext& c) {
  if (name == "+CGMI") return identity_line(suffix, identity::manufacturer);
  if (name == "+CGMM") return identity_line(suffix, identity::model);
  if (name == "+CGMR") return identity_line(suffix, identity::revision);
  if (name == "+CGSN") return identity_line(suffix, identity::imei);
  if (name == "+CIMI") return subscriber_identity(suffix, c);
  if (name == "+CPIN") return sim_pin(suffix, c);
  if (name == "+CPMS") return message_storage(suffix, s, c);
  if (name == "+CSCA") return service_centre(suffix, s);
  if (name == "+CBC") return battery_charge(suffix);
  if (name == "+CREG") return registration("+CREG", suffix, &s.creg, c);
  if (name == "+CGREG") return registration("+CGREG", suffix, &s.cgreg, c);
  if (name == "+CGATT") return small_setting("+CGATT", suffix, 1, &s.cgatt);
  if (name == "+COPS") return operator_selection(suffix, s, c);
  if (name == "+CUSD") return small_setting("+CUSD", suffix, 2, &s.cusd);
  if (name == "+CMMS") return small_setting("+CMMS", suffix, 2, &s.cmms);
  if (name == "+CHUP") return hang_up(suffix);
  return std::nullopt;
}

}  // namespace modem_sim
