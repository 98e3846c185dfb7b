// The SMS server's data in SQLite: the address book, groups, authentic
// users, pre-configured messages, triggers, send jobs, the outbox and the
// inbox. Every statement is prepared with its values bound, never built
// from them. Operations return "" or an error text holding "ERROR".
#pragma once

#include "protocol.h"
#include "triggers.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

struct sqlite3;

namespace sms_server {

struct Contact {
  std::string name, number, description;
};

template <typename T>
struct Page {
  std::vector<T> items;
  std::size_t total = 0;
};

struct Job {
  std::uint32_t id = 0;
  int modem = 0;  // 1 to 8; 0 (any) until a modem took it
  int encoding = 0;
  std::string text;
  std::vector<std::string> numbers;
  std::string user = "admin";
  bool direct = false;                             // a direct message (one number), not a job file
  std::int64_t first_outbox = 0, last_outbox = 0;  // its outbox rows, set by add_job
  // A share of a bulk send: when its modem sends none of it, its numbers
  // go to another modem once (the retry is no share).
  bool share = false;
};

struct Message {  // a row of the inbox or the outbox
  std::int64_t id = 0;
  int modem = 0;  // 1 to 8
  std::string number, date, time, text, status;
  int encoding = 0;
  std::string user;  // the outbox's sender; the inbox's sender's name in the address book ("" if none)
};

struct HourCount {
  int modem = 0;          // 1 to 8
  std::int64_t hour = 0;  // the hour's start, seconds since the epoch
  std::size_t sent = 0, received = 0;
};

class Store {
 public:
  Store() = default;
  ~Store();
  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;

  // Opens (creating) the database at path.
  std::string open(const std::string& path);

  Page<Contact> contacts(const std::string& search, std::size_t start);
  // The whole book in the order of its pages, read in one pass (the export).
  std::vector<Contact> all_contacts();
  bool sorted_by_number();
  std::string set_sorted_by_number(bool by_number);
  std::string add_contact(const Contact& c);
  std::string edit_contact(const std::string& old_number, const Contact& c);
  std::string delete_contacts(const std::vector<std::string>& numbers);
  bool has_contact(const std::string& number);
  // The members' numbers of a group.
  std::vector<std::string> group_numbers(const std::string& group);
  bool has_group(const std::string& group);

  Page<std::string> groups(std::size_t start);
  Page<Contact> members(const std::string& group, std::size_t start);
  std::string add_members(const std::string& group, const std::vector<std::string>& numbers);
  std::string delete_group(const std::string& group);

  std::vector<std::vector<std::string>> auth_users();
  std::string add_auth(const std::string& name, const std::string& number);
  std::string delete_auth(const std::string& number);
  std::vector<std::vector<std::string>> preconf();
  std::string add_preconf(int encoding, const std::string& text);
  std::string delete_preconf(std::size_t position);  // 1-based, in list order
  std::vector<std::vector<std::string>> triggers();
  // At most max_triggers, each group known, no two with one trigger message.
  std::string add_trigger(const Trigger& t);
  std::string edit_trigger(std::size_t position, const Trigger& t);  // 1-based, in list order
  // All or none: every position must name a trigger.
  std::string delete_triggers(const std::vector<std::size_t>& positions);
  // The five action triggers, seeded when the database is created; only
  // their message, encoding and authentication change.
  std::vector<std::vector<std::string>> actions();
  std::string edit_action(const ActionChange& a);
  // The broadcast and the action triggers as a received SMS is matched
  // against them, in list order.
  std::vector<Trigger> broadcast_triggers();
  std::vector<ActionTrigger> action_triggers();
  // Triggers received since the database was made: broadcast, action.
  std::pair<std::uint32_t, std::uint32_t> trigger_counts();
  std::string count_trigger(bool broadcast);
  std::size_t count(const std::string& kind);  // "phone_book", "trigger^|^sms", "trigger^|^ctrl_data"

  // A new job (its id set) with one outbox row per number, "queued".
  std::string add_job(Job& job);
  // A modem (1 to 8) took the job: a queued job is "sending", a direct
  // message "direct" (also one cancelled too late: it goes out).
  std::string job_taken(std::uint32_t id, int modem);
  std::string job_done(std::uint32_t id, int outcome);
  // A direct message's result from its modem (1 to 8): "sent", "failed",
  // or "waiting" while its modem waits for the SIM.
  std::string direct_done(std::uint32_t id, int modem, const std::string& status);
  // The statuses of the outbox rows first to last of user ("admin": any
  // user's): rows by status, and the modems (1 to 8) that took them.
  struct SendStatus {
    std::vector<std::pair<std::string, std::size_t>> rows;  // status, rows
    std::vector<int> modems;
  };
  SendStatus send_status(std::int64_t first, std::int64_t last, const std::string& user);
  // A share of a bulk send that failed whole (no number sent), as a new
  // job for modem (1 to 8) that takes over its outbox rows, queued again:
  // its id, numbers, text and encoding set. False when the job is none such.
  // A share sent in part moves the same way with its rows not sent.
  bool retry_failed_share(std::uint32_t id, Job& retry);
  // The numbers of the job's outbox rows, in row order; and their statuses
  // by what the modem did, one flag a row of those: sent, else failed.
  std::vector<std::string> job_numbers(std::uint32_t id);
  std::string numbers_done(std::uint32_t id, const std::vector<bool>& sent);
  int job_modem(std::uint32_t id);  // 1 to 8; 0 before a modem took it, or for no such job
  // Jobs queued or at a modem without a result.
  std::size_t pending_jobs();
  std::vector<Job> cancel_pending_jobs();

  std::string add_received(const Report& r);
  Page<Message> inbox(int modem, std::size_t start);  // modem 0: every modem
  // The inbox's messages of modems 1 to modems, in modem order; the outbox's.
  std::vector<std::size_t> inbox_counts(int modems);
  std::size_t outbox_count();
  // Messages sent (outbox rows "sent", by the time they were made) and
  // received (by the time of receipt, also of messages deleted since) per modem and hour since the epoch,
  // from the hour holding since on; and the outbox rows each modem has
  // taken without a result yet (modems 1 to modems, in modem order).
  std::vector<HourCount> hour_counts(std::int64_t since);
  std::vector<std::size_t> at_modem_counts(int modems);
  std::string clear_inbox(int modem);                 // modem 0: every modem
  std::string delete_message(std::int64_t id);        // one received message
  std::string clear_outbox(const std::string& user);  // "admin": every user's
  Page<Message> outbox(int modem, std::size_t start);
  // The outbox of a user ("admin" sees every user's), from an offset.
  Page<Message> outbox_of(const std::string& user, std::size_t offset);

 private:
  std::string exec(const char* sql);
  std::string seed_actions();
  std::string check_trigger(const Trigger& t, std::int64_t except_id);
  std::int64_t trigger_id(std::size_t position);  // 0 when there is none
  sqlite3* db_ = nullptr;
};

}  // namespace sms_server
