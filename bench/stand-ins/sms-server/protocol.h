// The SMS server's side of its contract, as pure functions: the request
// exchange's length datagram, the requests of the pages and of the web
// front's forms, the result-file records, and the daemons' reports.
//
// Requests (operand fields each end in "^|^"; lists inside a field end each
// item in "]|["):
//   get-sms phone_book START^|^                  a page of 10 entries
//   get-sms phone_book SEARCH^|^START^|^         entries whose name (or
//                                                number, when sorted so) starts with SEARCH
//   sort-address-book 0^|^ | 1^|^                by name | by number
//   get-sms groups START^|^                      a page of 10 group names (line form)
//   get-sms group NAME^|^START^|^                a page of 10 members
//   get-sms total-entries KIND^|^                phone_book, trigger^|^sms, trigger^|^ctrl_data
//   get-sms trigger sms^|^ | auth-list^|^ | preconf_sms^|^ | ctrl_data^|^
// and the verbs of the web front's forms (the web front's documentation
// lists them with their fields):
//   add-sms phone_book NAME^|^NUMBER^|^DESCRIPTION^|^
//   edit-sms phone_book OLD NUMBER^|^NAME^|^NUMBER^|^DESCRIPTION^|^
//   del-sms phone_book NUMBER^|^...               one field per entry
//   add-sms group NAME^|^NUMBER^|^...             creates it, adds the members
//   del-sms group NAME^|^
//   add-sms auth-list NAME^|^NUMBER^|^ / del-sms auth-list NUMBER^|^
//   add-sms preconf_sms ENCODING^|^TEXT^|^ / del-sms preconf_sms N^|^
//   add-sms trigger sms ENCODING^|^PRIORITY^|^TRIGGER^|^BROADCAST^|^GROUPS^|^AUTH^|^USERS^|^
//       a broadcast trigger (at most 100): TRIGGER and BROADCAST in the
//       stored form of ENCODING (0 and 1 the text, 2 to 6 four hex digits
//       of UCS-2 a character); GROUPS names each ending in "]|["; AUTH
//       "YES" or "NO"; USERS name and number each ending in "]|[", or
//       "[null]]|[" for none
//   edit-sms trigger sms N^|^ENCODING^|^...^|^USERS^|^   trigger N (1-based, list order)
//   del-sms trigger sms N^|^...                   one field per trigger
//   edit-sms trigger ctrl_data N^|^ENCODING^|^TEXT^|^AUTH^|^
//       action trigger N (1 to 5): its message, encoding and authentication
//   del-sms inbox MODEM^|^                       a modem's received messages (0: all)
//   del-sms inbox-message ID^|^                  one received message (its record's field 1)
//   del-sms outbox USER^|^                        a user's sent messages ("admin": all)
//   send-sms MODEM^|^ENCODING^|^RECIPIENTS^|^TEXT^|^[USER^|^[PRIORITY^|^]]
//       MODEM 0 for any free modem, else 1 to 8; RECIPIENTS numbers and
//       "group:NAME" items, each ending in "]|["; USER the sender the
//       outbox shows (the web front sets it from the session); PRIORITY
//       1 (low), 2 (normal, the default) or 3 (high)
//   get-sms send-status FIRST^|^LAST^|^USER^|^
//       where the outbox rows FIRST to LAST of USER's send stand: "OK",
//       then " <status>=<rows>" for each status they are in (queued,
//       sending, direct, waiting, sent, failed, partly-sent, cancelled,
//       in that order) and " modems=<N>,..." the modems that took them
//       ("admin" sees every user's rows)
//   sms-jobs-cancel
//   sms-modem-reset MODEM^|^                      1 to 8
//   CSVEXPORT                                     the book as CSV into /var/run/ab_csv.csv
//   CSVFILE PATH                                  adds the CSV lines "name,number,description"
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sms_server {

inline constexpr std::string_view field_end = "^|^";
inline constexpr std::string_view item_end = "]|[";
inline constexpr std::size_t page_size = 10;
// Below the server's 4096-byte receive buffer, so a cut datagram is refused.
inline constexpr std::size_t max_request = 4095;

// The first datagram of a request: its length as decimal digits, alone
// ("23") or followed by zero bytes up to six ("23\0\0\0\0"). nullopt for
// anything else.
std::optional<std::size_t> parse_length_datagram(std::string_view bytes);

enum class Verb {
  list_book,        // get-sms phone_book
  sort_book,        // sort-address-book
  list_groups,      // get-sms groups
  list_group,       // get-sms group
  total_entries,    // get-sms total-entries
  list_triggers,    // get-sms trigger sms
  list_auth,        // get-sms trigger auth-list
  list_preconf,     // get-sms trigger preconf_sms
  list_actions,     // get-sms trigger ctrl_data
  add_entry,        // add-sms phone_book
  edit_entry,       // edit-sms phone_book
  delete_entries,   // del-sms phone_book
  add_members,      // add-sms group
  delete_group,     // del-sms group
  add_auth,         // add-sms auth-list
  delete_auth,      // del-sms auth-list
  add_preconf,      // add-sms preconf_sms
  delete_preconf,   // del-sms preconf_sms
  add_trigger,      // add-sms trigger sms
  edit_trigger,     // edit-sms trigger sms
  delete_triggers,  // del-sms trigger sms
  edit_action,      // edit-sms trigger ctrl_data
  clear_inbox,      // del-sms inbox
  delete_message,   // del-sms inbox-message
  clear_outbox,     // del-sms outbox
  send,             // send-sms
  send_status,      // get-sms send-status
  cancel_jobs,      // sms-jobs-cancel
  reset_modem,      // sms-modem-reset
  csv_export,       // CSVEXPORT
  csv_import,       // CSVFILE
};

struct Request {
  Verb verb = Verb::list_book;
  std::vector<std::string> fields;  // the operand fields, in order
  std::string word;                 // the operand word of a verb that takes a word (CSVFILE's path)
};

struct Parsed {
  std::optional<Request> request;
  std::string error;  // holds "ERROR" when there is no request
};

// The fields of text: each ends in end; text after the last end is not a
// field (nullopt when there is any).
std::optional<std::vector<std::string>> split_fields(std::string_view text, std::string_view end = field_end);

Parsed parse_request(std::string_view text);

// A message in the stored form of its encoding: encodings 0 and 1 any
// text, 2 to 6 a whole number of four-hex-digit UCS-2 characters; never
// empty. Encodings outside 0 to 6 are refused.
bool valid_stored_message(int encoding, std::string_view text);

// A broadcast trigger as the requests carry it and the store keeps it.
struct Trigger {
  int encoding = 0;
  int priority = 2;                // 1 low, 2 normal, 3 high
  std::string trigger, broadcast;  // stored form of the encoding
  std::vector<std::string> groups;
  bool authenticate = false;
  std::vector<std::string> users;  // name, number, name, number, ...
};
inline constexpr std::string_view no_users = "[null]";
inline constexpr std::size_t max_triggers = 100;

// The seven fields ENCODING .. USERS of an add or edit request; nullopt
// with the reason in error (a text holding "ERROR") when one is not sound.
std::optional<Trigger> trigger_of(const std::vector<std::string>& fields, std::string& error);
// A trigger's seven fields as the list file holds them.
std::vector<std::string> trigger_fields(const Trigger& t);

// An action trigger's change: "N^|^ENCODING^|^TEXT^|^AUTH^|^".
struct ActionChange {
  std::size_t position = 0;  // 1 to 5
  int encoding = 0;
  std::string text;
  bool authenticate = false;
};
inline constexpr std::size_t action_count = 5;
std::optional<ActionChange> action_change_of(const std::vector<std::string>& fields, std::string& error);

// Start index of a page word: its leading digits, at least 1.
std::size_t start_index(std::string_view word);

// One record of a result file: the length of what follows it, then "^|^"
// (the three bytes readers skip), then the body.
std::string record(std::string_view body);
// An entry body: every field followed by "^|^".
std::string fields_body(const std::vector<std::string>& fields);
std::string total_record(std::size_t total);

// The SQL display service's request "display NAME NUMBER" (a terminating
// zero byte allowed): the inbox's modem number and start index, or the
// outbox's user name and offset.
struct DisplayRequest {
  std::string name;
  long number = 0;
};
std::optional<DisplayRequest> parse_display_request(std::string_view datagram);
// A record of a display reply file: the text's length as a 4-byte integer
// in host order, then the text.
std::string display_record(std::string_view text);

// "SMSG" [modem index byte, none for 0] "^|^" sender "^|^" date "^|^" time
// "^|^" text "^|^" coding "^|^".
struct Report {
  int modem = 0;
  std::string sender, date, time, text;
  int coding = 0;
};
std::optional<Report> parse_report(std::string_view datagram);

// "SMSGapi <job id> <outcome>".
struct JobResult {
  std::uint32_t job = 0;
  int outcome = 0;
};
// The outcome of a job none of whose numbers was sent.
inline constexpr int job_outcome_failed = 4;
inline constexpr int job_outcome_part_sent = 1;
std::optional<JobResult> parse_job_result(std::string_view datagram);

// A CSV line "name,number,description" (the description may hold commas;
// fields may be quoted with "", a doubled quote inside standing for one).
std::optional<std::vector<std::string>> parse_csv_line(std::string_view line);
std::string csv_line(const std::vector<std::string>& fields);

}  // namespace sms_server
