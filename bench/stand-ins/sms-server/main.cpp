// sms-server: the appliance's SMS server, its data in SQLite.
//
//   sms-server [--db PATH] [--modems N] [--port N] [--socket PATH]
//
// Answers the pages' requests on UDP 127.0.0.1:20205 (a length datagram,
// then the request, from one sender port; protocol.h lists the requests),
// writing every result file and fixed file a page reads before it answers;
// takes the daemons' "SMSG" reports and "SMSGapi" results, and the load
// distributor's "LDtaken", "LDfailed" and "LDdone", on the Unix datagram
// socket /var/run/UNIXSOCKET; and, as the SQL display service,
// answers "display" requests for inbox pages on /var/run/INBOXSQL_HTML_CM
// and outbox pages on /var/run/SQL_HTML_CM from the same data (reply files
// /var/run/inbox_reply_* and outbox_reply_*, which the pages delete; none
// for an empty list, whose file a page never reads).
//
// A send to one number is a direct message ("message ..."); a send to more
// becomes a job file /var/spool/sms/job-<id>-<numbers>, an API job ("api
// <path>"). Either goes to the load distributor on /var/run/LD_JOBS with
// the modem asked for (0: any) and its priority; the load distributor hands
// it to a modem's command port and tells which modem took it ("LDtaken",
// bench/stand-ins/load-distributor/job_link.h). Until then the outbox shows it queued.
// A send to many numbers for any modem is shared among the modems, one job
// each (sends.h). The load distributor writes the job statistics.
//
// A received SMS that sets off a trigger is carried out (trigger_run.h);
// carried out or refused, it is counted in /var/run/trig_stat and leaves a
// line "trigger: ..." in the system log (identity sms-server).
//
// It also keeps the counter files of the home and statistics pages
// (page_counters.h): the signal file from the daemons' statistics files,
// once a second, and the inbox and outbox counts and the dashboard's hourly
// counts after every event. A daemon rewrites its statistics file only on
// SIGUSR1, so every daemon of the pid file gets one each second: the
// counters the pages show are never more than about two seconds old.
//
// The data lives in PATH (default /var/config/sms_server.db) and survives a
// restart. Prints "ready" once its sockets are bound; SIGTERM or SIGINT end
// it with status 0. A bad request gets a text holding "ERROR".
#include "bench/common/options.h"
#include "page_counters.h"
#include "part_sends.h"
#include "protocol.h"
#include "sends.h"
#include "sent_logs.h"
#include "store.h"
#include "trigger_run.h"
#include "triggers.h"

#include "bench/common/appliance-setup/appliance_setup.h"
#include "bench/common/appliance-setup/bench_paths.h"
#include "bench/common/appliance-setup/bench_socket.h"
#include "bench/stand-ins/load-distributor/job_link.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <syslog.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <map>
#include <string>

namespace {

using namespace sms_server;

constexpr const char* response_file = "/var/run/RESPONSE_FILE";
constexpr const char* groups_file = "/var/run/sms_groups_result";
constexpr const char* members_file = "/var/run/sms_group_result";
constexpr const char* sort_status_file = "/var/AddressBook/sort_status";
constexpr const char* auth_file = "/var/config/authenticate_list_tmp";
constexpr const char* preconf_file = "/var/config/preconf_sms_tmp";
constexpr const char* actions_file = "/var/config/trigger_ctrl_tmp";
constexpr const char* triggers_file = "/var/config/trigger_broadcast_tmp";
constexpr const char* csv_export_file = "/var/run/ab_csv.csv";
constexpr const char* inbox_socket = "/var/run/INBOXSQL_HTML_CM";
constexpr const char* outbox_socket = "/var/run/SQL_HTML_CM";
constexpr std::size_t max_number = 50;
constexpr std::size_t max_text = 1530;
constexpr std::size_t max_csv = 1u << 20;
constexpr auto length_wait = std::chrono::seconds(5);
constexpr std::string_view group_prefix = "group:";
// The outbox shows a UCS-2 text as its characters: the page shows
// encoding 6 as the characters themselves, 2 as the list of their codes.
constexpr int shown_encoding_of_ucs2 = 6;
constexpr int ucs2_encoding = 2;

struct Server {
  Store store;
  int modems = 1;
  PartSends part_sends;
  // The signal file follows the daemons' statistics, looked at once a second.
  std::string signal_written;
  std::chrono::steady_clock::time_point signal_due = std::chrono::steady_clock::now();
  std::map<std::string, std::string> counters_written;

  std::string answer(std::string_view text);
  std::string send(const Request& r);
  std::string cancel();
  void take_report(std::string_view datagram);
  void take_job_result(const JobResult& j);
  void take_link_report(const load_distributor::LinkReport& l);
  void run_triggers(const Report& sms);
  void write_trigger_counts();
  std::string display(bool inbox, std::string_view datagram);
  void refresh_signal_file();
  void refresh_counter_files();

  // The requests of answer, a group of them each.
  std::string answer_book(const Request& r);
  std::string answer_triggers(const Request& r);
  std::string answer_messages(const Request& r);
  std::string sort_book(const std::string& by);
  std::string list_groups(const std::string& start);
  std::string change_trigger(const Request& r);
  std::string delete_triggers(const std::vector<std::string>& words);
  std::string edit_action(const std::vector<std::string>& f);
  std::string send_status(const std::vector<std::string>& f);
  std::string reset_modem(const std::string& word);
  std::string csv_export();
  std::string csv_import(const std::string& path);
};

std::string ok_or(const std::string& err) { return err.empty() ? "OK" : err; }

bool valid_number(const std::string& n) {
  if (n.empty() || n.size() > max_number) return false;
  for (std::size_t i = 0; i < n.size(); ++i)
    if (!((n[i] >= '0' && n[i] <= '9') || (i == 0 && n[i] == '+'))) return false;
  return true;
}

std::string write(const std::string& path, const std::string& content) {
  const std::string e = bench::write_file_atomically(path, content);
  return e.empty() ? "" : "ERROR: " + e;
}

std::string records_of(const std::vector<std::vector<std::string>>& rows) {
  std::string out;
  for (const auto& r : rows) out += record(fields_body(r));
  return out;
}

std::string contacts_file(const Page<Contact>& p) {
  std::string out;
  for (const auto& c : p.items) out += record(fields_body({c.name, c.number, c.description}));
  return out + total_record(p.total);
}

int to_int(const std::string& s, int fallback) {
  if (s.empty() || s.size() > 6) return fallback;
  for (char c : s)
    if (c < '0' || c > '9') return fallback;
  return std::atoi(s.c_str());
}

// The outbox's modem field: "Modem<N> (<status>)", "any modem" until one
// took it. The pages keep 19 characters of it, so the longer forms are
// shortened to fit whole: "partly sent" as "part sent", and a job
// cancelled before any modem took it as "cancelled" alone.
std::string modem_and_status(const Message& m) {
  constexpr std::size_t shown = 19;
  const std::string status = m.status == "partly sent" ? "part sent" : m.status;
  const std::string full =
      (m.modem == 0 ? std::string("any modem") : "Modem" + std::to_string(m.modem)) + " (" + status + ")";
  return full.size() <= shown ? full : status;
}

// The numbers of a send's recipients, a group's members in its place.
std::string add_recipients(Store& store, const std::vector<std::string>& items, std::vector<std::string>& numbers) {
  for (const auto& item : items) {
    if (item.rfind(group_prefix, 0) == 0) {
      if (auto e = add_group_members(store, item.substr(group_prefix.size()), numbers); !e.empty()) return e;
    } else if (valid_number(item)) {
      numbers.push_back(item);
    } else {
      return "ERROR: not a phone number: " + item;
    }
  }
  return "";
}

bool valid_user(const std::string& user) {
  return !user.empty() && user.size() <= 31 &&
         user.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_.-") ==
             std::string::npos;
}

std::string Server::send(const Request& r) {
  const int modem = to_int(r.fields[0], -1);
  const int encoding = to_int(r.fields[1], -1);
  if (modem < 0 || modem > modems) return "ERROR: modem must be 0 (any) or 1 to " + std::to_string(modems);
  if (encoding < 0 || encoding > 2) return "ERROR: encoding must be 0, 1 or 2";
  const std::string& text = r.fields[3];
  if (text.empty() || text.size() > max_text) return "ERROR: the text must hold 1 to 1530 bytes";
  if (encoding == 2 && !valid_stored_message(encoding, text))
    return "ERROR: a Unicode text is four hexadecimal digits a character";
  const auto items = split_fields(r.fields[2], item_end);
  if (!items || items->empty()) return "ERROR: no recipients";
  SendOrder order;
  if (auto e = add_recipients(store, *items, order.numbers); !e.empty()) return e;
  if (r.fields.size() == 6) {
    const auto p = load_distributor::priority_of(r.fields[5]);
    if (!p) return "ERROR: priority must be 1 (low), 2 (normal) or 3 (high)";
    order.priority = *p;
  }
  order.modem = modem;
  order.encoding = encoding;
  order.text = text;
  if (r.fields.size() >= 5) {
    // A user name, never a piece of a text that held the separator.
    const std::string& user = r.fields[4];
    if (!valid_user(user)) return "ERROR: not a user name (a text may not hold the field separator)";
    order.user = user;
  }
  // One number: a direct message; the modem reports its result to the load
  // distributor, which passes it on ("LDdone"): "direct" once it went, then
  // sent, failed, or waiting while its modem waits for the SIM.
  order.direct = order.numbers.size() == 1 && (*items)[0].rfind(group_prefix, 0) != 0;
  // The answer names the outbox rows too, as the outbox page numbers them.
  const SendResult sent = queue_send(store, order, current_modem_weights());
  if (sent.first_outbox == 0) return sent.answer;
  return sent.answer + " (outbox " + std::to_string(sent.first_outbox) +
         (sent.last_outbox != sent.first_outbox ? " to " + std::to_string(sent.last_outbox) : std::string()) + ")";
}

std::string Server::cancel() {
  // The jobs still queued at the load distributor are dropped there; a
  // daemon that finds its job file gone reports the job as not sent.
  const std::string ld = to_load_distributor(load_distributor::cancel_datagram);
  const auto cancelled = store.cancel_pending_jobs();
  std::error_code ec;
  for (const auto& j : cancelled)
    for (const auto& entry : std::filesystem::directory_iterator(job_dir, ec))
      if (entry.path().filename().string().rfind("job-" + std::to_string(j.id) + "-", 0) == 0)
        std::filesystem::remove(entry.path(), ec);
  if (!ld.empty()) return "ERROR: " + std::to_string(cancelled.size()) + " cancelled here, but " + ld;
  return "OK " + std::to_string(cancelled.size()) + " cancelled";
}

std::string Server::answer(std::string_view text) {
  const Parsed p = parse_request(text);
  if (!p.request) return p.error;
  const Request& r = *p.request;
  switch (r.verb) {
    case Verb::list_book:
    case Verb::sort_book:
    case Verb::list_groups:
    case Verb::list_group:
    case Verb::total_entries:
    case Verb::add_entry:
    case Verb::edit_entry:
    case Verb::delete_entries:
    case Verb::add_members:
    case Verb::delete_group:
    case Verb::csv_export:
    case Verb::csv_import:
      return answer_book(r);
    case Verb::list_triggers:
    case Verb::list_auth:
    case Verb::list_preconf:
    case Verb::list_actions:
    case Verb::add_auth:
    case Verb::delete_auth:
    case Verb::add_preconf:
    case Verb::delete_preconf:
    case Verb::add_trigger:
    case Verb::edit_trigger:
    case Verb::delete_triggers:
    case Verb::edit_action:
      return answer_triggers(r);
    case Verb::clear_inbox:
    case Verb::delete_message:
    case Verb::clear_outbox:
    case Verb::send:
    case Verb::send_status:
    case Verb::cancel_jobs:
    case Verb::reset_modem:
      return answer_messages(r);
  }
  return "ERROR: unknown request";
}

// The address book, its groups and its CSV files.
std::string Server::answer_book(const Request& r) {
  const auto& f = r.fields;
  switch (r.verb) {
    case Verb::list_book: {
      const auto page = store.contacts(f.size() == 2 ? f[0] : "", start_index(f.back()));
      if (auto e = write(response_file, contacts_file(page)); !e.empty()) return e;
      return response_file;
    }
    case Verb::sort_book:
      return sort_book(f[0]);
    case Verb::list_groups:
      return list_groups(f[0]);
    case Verb::list_group: {
      if (auto e = write(members_file, contacts_file(store.members(f[0], start_index(f[1])))); !e.empty()) return e;
      return members_file;
    }
    case Verb::total_entries: {
      if (f[0] != "phone_book" && f[0] != "trigger^|^sms" && f[0] != "trigger^|^ctrl_data")
        return "ERROR: unknown kind";
      return std::to_string(store.count(f[0]));
    }
    case Verb::add_entry: {
      if (!valid_number(f[1])) return "ERROR: not a phone number";
      return ok_or(store.add_contact({f[0], f[1], f[2]}));
    }
    case Verb::edit_entry: {
      if (!valid_number(f[2])) return "ERROR: not a phone number";
      return ok_or(store.edit_contact(f[0], {f[1], f[2], f[3]}));
    }
    case Verb::delete_entries:
      return ok_or(store.delete_contacts(f));
    case Verb::add_members:
      return ok_or(store.add_members(f[0], {f.begin() + 1, f.end()}));
    case Verb::delete_group:
      return ok_or(store.delete_group(f[0]));
    case Verb::csv_export:
      return csv_export();
    case Verb::csv_import:
      return csv_import(r.word);
    default:
      return "ERROR: unknown request";
  }
}

// The triggers, the authorised numbers, the preconfigured messages and the
// actions.
std::string Server::answer_triggers(const Request& r) {
  const auto& f = r.fields;
  switch (r.verb) {
    case Verb::list_triggers:
      if (auto e = write(triggers_file, records_of(store.triggers())); !e.empty()) return e;
      return triggers_file;
    case Verb::list_auth:
      return ok_or(write(auth_file, records_of(store.auth_users())));
    case Verb::list_preconf:
      return ok_or(write(preconf_file, records_of(store.preconf())));
    case Verb::list_actions: {
      const auto rows = store.actions();
      return ok_or(write(actions_file, records_of(rows) + total_record(rows.size())));
    }
    case Verb::add_auth:
      if (!valid_number(f[1])) return "ERROR: not a phone number";
      return ok_or(store.add_auth(f[0], f[1]));
    case Verb::delete_auth:
      return ok_or(store.delete_auth(f[0]));
    case Verb::add_preconf:
      if (!valid_stored_message(to_int(f[0], -1), f[1]))
        return "ERROR: an encoding 0 to 6 and a text in its stored form are needed";
      return ok_or(store.add_preconf(to_int(f[0], -1), f[1]));
    case Verb::delete_preconf:
      return ok_or(store.delete_preconf(std::size_t(to_int(f[0], 0))));
    case Verb::add_trigger:
    case Verb::edit_trigger:
      return change_trigger(r);
    case Verb::delete_triggers:
      return delete_triggers(f);
    case Verb::edit_action:
      return edit_action(f);
    default:
      return "ERROR: unknown request";
  }
}

// The inbox, the outbox, sends and the modems.
std::string Server::answer_messages(const Request& r) {
  const auto& f = r.fields;
  switch (r.verb) {
    case Verb::clear_inbox: {
      const int m = to_int(f[0], -1);
      if (m < 0 || m > modems) return "ERROR: no such modem";
      return ok_or(store.clear_inbox(m));
    }
    case Verb::delete_message: {
      const bool digits =
          !f[0].empty() && f[0].size() <= 18 && f[0].find_first_not_of("0123456789") == std::string::npos;
      if (!digits) return "ERROR: no such message";
      return ok_or(store.delete_message(std::stoll(f[0])));
    }
    case Verb::clear_outbox:
      return ok_or(store.clear_outbox(f[0]));
    case Verb::send:
      return send(r);
    case Verb::send_status:
      return send_status(f);
    case Verb::cancel_jobs:
      return cancel();
    case Verb::reset_modem:
      return reset_modem(f[0]);
    default:
      return "ERROR: unknown request";
  }
}

std::string Server::sort_book(const std::string& by) {
  if (by != "0" && by != "1") return "ERROR: sort by 0 (name) or 1 (number)";
  if (auto e = store.set_sorted_by_number(by == "1"); !e.empty()) return e;
  return ok_or(write(sort_status_file, by + "\n"));
}

std::string Server::list_groups(const std::string& start) {
  const auto page = store.groups(start_index(start));
  std::string out;
  for (const auto& g : page.items) out += g + "\n";
  if (auto e = write(groups_file, out + "MAX_ELEMENTS=" + std::to_string(page.total) + "\n"); !e.empty()) return e;
  return groups_file;
}

std::string Server::change_trigger(const Request& r) {
  const auto& f = r.fields;
  const bool add = r.verb == Verb::add_trigger;
  std::string e;
  const auto t = trigger_of(add ? f : std::vector<std::string>(f.begin() + 1, f.end()), e);
  if (!t) return e;
  e = add ? store.add_trigger(*t) : store.edit_trigger(std::size_t(to_int(f[0], 0)), *t);
  if (!e.empty()) return e;
  return ok_or(write(triggers_file, records_of(store.triggers())));
}

std::string Server::delete_triggers(const std::vector<std::string>& words) {
  std::vector<std::size_t> positions;
  positions.reserve(words.size());
  for (const auto& word : words) {
    const int n = to_int(word, 0);
    if (n < 1) return "ERROR: not a trigger number: " + word;
    positions.push_back(std::size_t(n));
  }
  if (auto e = store.delete_triggers(positions); !e.empty()) return e;
  return ok_or(write(triggers_file, records_of(store.triggers())));
}

std::string Server::edit_action(const std::vector<std::string>& f) {
  std::string e;
  const auto a = action_change_of(f, e);
  if (!a) return e;
  if (e = store.edit_action(*a); !e.empty()) return e;
  const auto rows = store.actions();
  return ok_or(write(actions_file, records_of(rows) + total_record(rows.size())));
}

std::string Server::send_status(const std::vector<std::string>& f) {
  const auto first = std::strtoll(f[0].c_str(), nullptr, 10), last = std::strtoll(f[1].c_str(), nullptr, 10);
  if (first < 1 || last < first) return "ERROR: not a range of outbox messages";
  const auto st = store.send_status(first, last, f[2]);
  std::string out = "OK";
  for (const char* status : {"queued", "sending", "direct", "waiting", "sent", "failed", "partly sent", "cancelled"})
    for (const auto& [s, n] : st.rows)
      if (s == status) {
        std::string word = s;
        std::replace(word.begin(), word.end(), ' ', '-');
        out += " " + word + "=" + std::to_string(n);
      }
  if (!st.modems.empty()) {
    out += " modems=";
    for (std::size_t i = 0; i < st.modems.size(); ++i) out += (i ? "," : "") + std::to_string(st.modems[i]);
  }
  return out;
}

std::string Server::reset_modem(const std::string& word) {
  const int m = to_int(word, 0);
  if (m < 1 || m > modems) return "ERROR: no such modem";
  return ok_or(bench::send_command(m - 1, "cmd reset_modem"));
}

std::string Server::csv_export() {
  // One pass: paging through a book of 20,000 would sort it 2,000 times.
  std::string out;
  for (const auto& c : store.all_contacts()) out += csv_line({c.name, c.number, c.description});
  return ok_or(write(csv_export_file, out));
}

std::string Server::csv_import(const std::string& path) {
  // Only files of the appliance's upload folder are read.
  if (path.rfind("/var/run/", 0) != 0 || path.find("..") != std::string::npos)
    return "ERROR: CSV files are read from /var/run only";
  const auto content = bench::read_whole_file(path);
  if (!content || content->size() > max_csv) return "ERROR: cannot read the CSV file";
  std::size_t added = 0, refused = 0, start = 0;
  while (start < content->size()) {
    std::size_t nl = content->find('\n', start);
    if (nl == std::string::npos) nl = content->size();
    const auto fields = parse_csv_line(std::string_view(*content).substr(start, nl - start));
    if (fields && valid_number((*fields)[1]) && store.add_contact({(*fields)[0], (*fields)[1], (*fields)[2]}).empty())
      ++added;
    else if (nl > start)
      ++refused;
    start = nl + 1;
  }
  return "OK " + std::to_string(added) + " added, " + std::to_string(refused) + " refused";
}

// The SQL display service: one page of the inbox or the outbox as a reply
// file, answered "<count> <path>".
std::string Server::display(bool inbox, std::string_view datagram) {
  const auto d = parse_display_request(datagram);
  if (!d) return "0 ERROR";
  static unsigned serial = 0;
  const std::string path = std::string(inbox ? "/var/run/inbox_reply_" : "/var/run/outbox_reply_") +
                           std::to_string(::getpid()) + "_" + std::to_string(++serial);
  std::string file;
  std::size_t total = 0;
  if (inbox) {
    const int modem = to_int(d->name, 0);
    const auto page = store.inbox(modem, std::size_t(d->number < 1 ? 1 : d->number));
    total = page.total;
    for (const auto& m : page.items)
      // Fields 1 and 6 are the service's own (the message's id and modem);
      // an 8th, past what the pages read, names the sender from the
      // address book for the all-modems view.
      file += display_record(fields_body({std::to_string(m.id), m.number, m.date, m.time, m.text,
                                          std::to_string(m.modem), std::to_string(m.encoding), m.user}));
  } else {
    const auto page = store.outbox_of(d->name, std::size_t(d->number));
    total = page.total;
    for (const auto& m : page.items)
      file += display_record(
          fields_body({std::to_string(m.id), m.user, m.number, m.text, m.date + ":" + m.time, modem_and_status(m),
                       std::to_string(m.encoding == ucs2_encoding ? shown_encoding_of_ucs2 : m.encoding)}));
  }
  // A page deletes the reply file it read, but reads none for an empty
  // list: for one, no file is written.
  if (total == 0) return "0 " + path;
  if (!write(path, file).empty()) return "0 ERROR";
  return std::to_string(total) + " " + path;
}

void Server::take_report(std::string_view d) {
  if (const auto r = parse_report(d)) {
    if (auto e = store.add_received(*r); !e.empty()) std::fprintf(stderr, "sms-server: %s\n", e.c_str());
    run_triggers(*r);
  } else if (const auto j = parse_job_result(d)) {
    take_job_result(*j);
  } else if (const auto l = load_distributor::parse_link_report(d)) {
    take_link_report(*l);
  } else {
    std::fprintf(stderr, "sms-server: a report of neither form (%zu bytes) dropped\n", d.size());
  }
}

void Server::take_job_result(const JobResult& j) {
  store.job_done(j.job, j.outcome);
  // A share of a bulk send its modem sent none of goes to another modem;
  // one sent in part waits for its modem's logs to say which numbers.
  if (j.outcome == job_outcome_part_sent) {
    part_sends.add(j.job, store.job_modem(j.job), PartSends::Clock::now());
    return;
  }
  forget_marks(j.job);
  if (j.outcome == job_outcome_failed)
    if (const std::string retried = retry_failed_share(store, j.job, current_modem_weights()); !retried.empty())
      ::syslog(LOG_INFO, "%s", retried.c_str());
}

void Server::take_link_report(const load_distributor::LinkReport& l) {
  using load_distributor::DirectOutcome;
  using load_distributor::ReportKind;
  const char* direct_outcome = l.outcome == DirectOutcome::sent     ? "sent"
                               : l.outcome == DirectOutcome::failed ? "failed"
                                                                    : "waiting";
  const std::string e = l.kind == ReportKind::taken  ? store.job_taken(l.id, l.modem)
                        : l.kind == ReportKind::done ? store.direct_done(l.id, l.modem, direct_outcome)
                                                     : store.job_done(l.id, job_outcome_failed);
  if (!e.empty()) std::fprintf(stderr, "sms-server: %s\n", e.c_str());
}

// A received SMS that sets off a trigger: carried out or refused, it is
// counted, and leaves a line in the system log.
void Server::run_triggers(const Report& sms) {
  const auto ev = carry_out_trigger(store, sms);
  if (!ev) return;
  if (auto e = store.count_trigger(ev->broadcast); !e.empty()) std::fprintf(stderr, "sms-server: %s\n", e.c_str());
  write_trigger_counts();
  ::syslog(LOG_INFO, "trigger: %s", ev->line.c_str());
}

void Server::write_trigger_counts() {
  const auto [broadcast, action] = store.trigger_counts();
  if (auto e = write(trigger_counts_file, trigger_counts_bytes(broadcast, action)); !e.empty())
    std::fprintf(stderr, "sms-server: %s\n", e.c_str());
}

// The signal file follows the daemons' statistics, looked at once a second.
void Server::refresh_signal_file() {
  const auto now = std::chrono::steady_clock::now();
  if (now < signal_due) return;
  signal_due = now + std::chrono::seconds(1);
  std::vector<std::optional<std::string>> stats;
  stats.reserve(std::size_t(modems));
  for (int i = 0; i < modems; ++i)
    stats.push_back(bench::read_whole_file(std::string(modem_stats_prefix) + std::to_string(i)));
  // Read on the next round: the daemons write their files at once.
  // Only a running mdmrelay: a stale record's id may be another process's.
  for (const unsigned pid : daemon_pids(bench::read_whole_file(bench::pid_file).value_or("")))
    if (bench::read_whole_file("/proc/" + std::to_string(pid) + "/comm").value_or("") == "mdmrelay\n")
      ::kill(pid_t(pid), SIGUSR1);
  const auto text = signal_file_text(stats);
  if (!text || *text == signal_written) return;
  if (bench::write_file_atomically(signal_file, *text).empty()) signal_written = *text;
}

// The inbox and outbox counters follow the data after every event; the
// hourly counts cover the last day and the hour it began in.
void Server::refresh_counter_files() {
  constexpr std::int64_t day_seconds = std::int64_t{24} * 3600;
  const auto per_modem = store.inbox_counts(modems);
  std::size_t inbox_total = 0;
  for (const std::size_t c : per_modem) inbox_total += c;
  const std::size_t outbox_total = store.outbox_count();
  const std::pair<const char*, std::string> files[] = {
      // clang-format off
      {inbox_count_file, count_records(per_modem)},
      {inbox_total_file, count_records({inbox_total})},
      {outbox_total_file, count_records({outbox_total})},
      {outbox_count_file, std::to_string(outbox_total) + "\n"},
      {hours_file, hours_file_text(store.at_modem_counts(modems),
                                   store.hour_counts(std::int64_t(std::time(nullptr)) - day_seconds))},
      // clang-format on
  };
  for (const auto& [path, text] : files) {
    auto& written = counters_written[path];
    if (written != text && bench::write_file_atomically(path, text).empty()) written = text;
  }
}

// The daemons' and the load distributor's reports: one, or with
// MSG_DONTWAIT all that are queued.
void take_reports(Server& server, int reports, int flags) {
  char buf[4096];
  for (ssize_t n; (n = ::recv(reports, buf, sizeof buf, flags)) > 0;) {
    server.take_report(std::string_view(buf, std::size_t(n)));
    if (flags == 0) break;
  }
}

// One request of the SQL display service, answered to its sender.
void answer_display(Server& server, int fd, bool inbox) {
  char buf[4096];
  sockaddr_un from{};
  socklen_t len = sizeof from;
  const ssize_t n = ::recvfrom(fd, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&from), &len);
  if (n < 0) return;
  const std::string reply = server.display(inbox, std::string_view(buf, std::size_t(n)));
  if (len > sizeof(sa_family_t))
    ::sendto(fd, reply.c_str(), reply.size() + 1, 0, reinterpret_cast<sockaddr*>(&from), len);
}

// The pages' requests on UDP: a length datagram, then the request from the
// same sender port within length_wait.
class PageRequests {
 public:
  void take(Server& server, int udp) {
    char buf[4096];
    sockaddr_in from{};
    socklen_t len = sizeof from;
    const ssize_t n = ::recvfrom(udp, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&from), &len);
    if (n < 0) return;
    const std::string_view d(buf, std::size_t(n));
    const auto now = std::chrono::steady_clock::now();
    const auto it = expecting_.find(from.sin_port);
    if (it != expecting_.end() && now - it->second < length_wait) {
      expecting_.erase(it);
      const std::string reply = server.answer(d);
      ::sendto(udp, reply.data(), reply.size(), 0, reinterpret_cast<sockaddr*>(&from), len);
    } else if (parse_length_datagram(d)) {
      expecting_[from.sin_port] = now;
    } else {
      const std::string reply = "ERROR: a request begins with its length";
      ::sendto(udp, reply.data(), reply.size(), 0, reinterpret_cast<sockaddr*>(&from), len);
    }
    // Forget senders that never sent their request.
    for (auto e = expecting_.begin(); e != expecting_.end();)
      e = now - e->second >= length_wait ? expecting_.erase(e) : std::next(e);
  }

 private:
  std::map<std::uint16_t, std::chrono::steady_clock::time_point> expecting_;
};

struct Sockets {
  int signals;
  int udp;
  int reports;
  int inbox;
  int outbox;
};

// Serves the sockets until SIGTERM or SIGINT (0) or an error (1).
int serve(Server& server, const Sockets& s) {
  PageRequests requests;
  for (;;) {
    server.refresh_signal_file();
    server.refresh_counter_files();
    pollfd fds[5] = {{s.signals, POLLIN, 0},
                     {s.udp, POLLIN, 0},
                     {s.reports, POLLIN, 0},
                     {s.inbox, POLLIN, 0},
                     {s.outbox, POLLIN, 0}};
    if (::poll(fds, 5, server.part_sends.waiting() ? 50 : 1000) < 0) {
      if (errno == EINTR) continue;
      return 1;
    }
    for (const std::string& line : server.part_sends.settle(server.store, PartSends::Clock::now()))
      ::syslog(LOG_INFO, "%s", line.c_str());
    if (fds[0].revents) {
      // Reports already sent are kept before the server ends.
      take_reports(server, s.reports, MSG_DONTWAIT);
      break;
    }
    if (fds[2].revents & POLLIN) take_reports(server, s.reports, 0);
    if (fds[3].revents & POLLIN) answer_display(server, s.inbox, true);
    if (fds[4].revents & POLLIN) answer_display(server, s.outbox, false);
    if (fds[1].revents & POLLIN) requests.take(server, s.udp);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string db = "/var/config/sms_server.db", socket_path = "/var/run/UNIXSOCKET";
  int port = 20205;
  Server server;
  const bench::Option options[] = {
      bench::text("--db", db),
      bench::leading_number("--modems", server.modems),
      bench::leading_number("--port", port),
      bench::text("--socket", socket_path),
  };
  if (const auto refused = bench::refusal("sms-server", bench::read_options(argc, argv, options),
                                          "usage: sms-server [--db PATH] [--modems N] [--port N] [--socket PATH]\n"))
    return *refused;
  if (server.modems < 1 || server.modems > 8) server.modems = 1;
  if (auto e = server.store.open(db); !e.empty()) {
    std::fprintf(stderr, "sms-server: %s\n", e.c_str());
    return 1;
  }
  const int sfd = bench::termination_signalfd();
  std::string error;
  const int udp = bench::bind_udp_loopback(std::uint16_t(port), error);
  const int reports = bench::bind_unix_datagram(socket_path, error);
  const int inbox = bench::bind_unix_datagram(inbox_socket, error);
  const int outbox = bench::bind_unix_datagram(outbox_socket, error);
  if (sfd < 0 || udp < 0 || reports < 0 || inbox < 0 || outbox < 0) {
    std::fprintf(stderr, "sms-server: cannot bind its sockets %s\n", error.c_str());
    return 1;
  }
  ::openlog("sms-server", LOG_PID, LOG_DAEMON);
  server.write_trigger_counts();
  bench::announce_ready();

  const int status = serve(server, {sfd, udp, reports, inbox, outbox});
  if (status != 0) return status;
  ::unlink(socket_path.c_str());
  ::unlink(inbox_socket);
  ::unlink(outbox_socket);
  return 0;
}
