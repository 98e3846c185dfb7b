/*
 * Keeps the SMS server's lasting data in one SQLite database: address book, groups, triggers,
 * jobs, outbox, inbox and counters. open() comes first, as it makes the tables the other methods
 * query. The methods share the one connection and prepare short-lived Statements on it; those that
 * answer with a text give "" for success and otherwise one that starts with "ERROR". A job and its
 * outbox rows are made in one transaction, and later status changes are written to both tables.
 * Lists are read in pages, with the total of all matching rows beside them.
 */
#include "store.h"

#include <sqlite3.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>

namespace sms_server {
namespace {

// Run at every open, so each table has IF NOT EXISTS. That leaves an existing table as it is: a
// column added here also needs an ALTER TABLE in open(). The tables are not tied by foreign keys,
// so the methods themselves keep members in step with contacts and groups, and outbox rows in step
// with jobs. In jobs, share is 0 for an ordinary job, 1 for a share of a bulk send and 2 for a
// share already retried.
constexpr const char* schema = R"(
CREATE TABLE IF NOT EXISTS contacts (number TEXT PRIMARY KEY, name TEXT NOT NULL, description TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS settings (key TEXT PRIMARY KEY, value TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS groups (name TEXT PRIMARY KEY);
CREATE TABLE IF NOT EXISTS members (group_name TEXT NOT NULL, number TEXT NOT NULL, PRIMARY KEY (group_name, number));
CREATE TABLE IF NOT EXISTS auth_users (number TEXT PRIMARY KEY, name TEXT NOT NULL, added INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS preconf (id INTEGER PRIMARY KEY, encoding INTEGER NOT NULL, text TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS triggers (id INTEGER PRIMARY KEY, encoding INTEGER, priority INTEGER, trigger_text TEXT,
  broadcast TEXT, groups TEXT, authenticate TEXT, auth_users TEXT);
CREATE TABLE IF NOT EXISTS actions (id INTEGER PRIMARY KEY, encoding INTEGER, text TEXT, action TEXT, authenticate TEXT);
CREATE TABLE IF NOT EXISTS jobs (id INTEGER PRIMARY KEY, modem INTEGER NOT NULL, encoding INTEGER NOT NULL,
  text TEXT NOT NULL, status TEXT NOT NULL, outcome INTEGER, direct INTEGER NOT NULL DEFAULT 0,
  share INTEGER NOT NULL DEFAULT 0);
CREATE TABLE IF NOT EXISTS outbox (id INTEGER PRIMARY KEY, job INTEGER NOT NULL, modem INTEGER NOT NULL,
  number TEXT NOT NULL, text TEXT NOT NULL, encoding INTEGER NOT NULL, status TEXT NOT NULL, created INTEGER NOT NULL,
  user TEXT NOT NULL DEFAULT 'admin');
CREATE TABLE IF NOT EXISTS inbox (id INTEGER PRIMARY KEY, modem INTEGER NOT NULL, sender TEXT NOT NULL,
  date TEXT NOT NULL, time TEXT NOT NULL, text TEXT NOT NULL, coding INTEGER NOT NULL, received INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS receipts (modem INTEGER NOT NULL, received INTEGER NOT NULL);
)";

// A prepared statement, finalised with its owner.
class Statement {
 public:
  // A failed prepare or bind is kept in ok_, and the later calls then do nothing. Callers can so
  // chain their binds and test only the final step() or run().
  Statement(sqlite3* db, const char* sql) { ok_ = sqlite3_prepare_v2(db, sql, -1, &s_, nullptr) == SQLITE_OK; }
  ~Statement() { sqlite3_finalize(s_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  Statement& bind(int i, const std::string& v) {
    // SQLITE_TRANSIENT makes SQLite take its own copy, which is why temporaries can be bound. The
    // length is passed, so the text need not end at a zero byte.
    ok_ = ok_ && sqlite3_bind_text(s_, i, v.data(), int(v.size()), SQLITE_TRANSIENT) == SQLITE_OK;
    return *this;
  }
  Statement& bind(int i, std::int64_t v) {
    ok_ = ok_ && sqlite3_bind_int64(s_, i, v) == SQLITE_OK;
    return *this;
  }
  // SQLITE_ROW, SQLITE_DONE or an error code.
  int step() { return ok_ ? sqlite3_step(s_) : SQLITE_ERROR; }
  // For statements that give no rows: a SELECT that finds one stops at SQLITE_ROW and would read
  // as a failure here.
  bool run() { return step() == SQLITE_DONE; }
  std::string text(int c) {
    const auto* t = sqlite3_column_text(s_, c);
    // The text is fetched before its byte count, as the count is that of the form last asked for.
    // A NULL column gives "".
    return t ? std::string(reinterpret_cast<const char*>(t), std::size_t(sqlite3_column_bytes(s_, c))) : "";
  }
  std::int64_t integer(int c) { return sqlite3_column_int64(s_, c); }

 private:
  sqlite3_stmt* s_ = nullptr;
  bool ok_ = false;
};

// The LIKE pattern for texts that start with s, with the wildcards in s taken literally: "5%_a"
// becomes "5\%\_a%". The query has to name the backslash in its ESCAPE clause. An empty search
// gives "%", which matches every row.
std::string like_prefix(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c == '%' || c == '_' || c == '\\') out += '\\';
    out += c;
  }
  return out + "%";
}

// Positions count from 1 and SQL offsets from 0, so 1 gives 0 and 21 gives 20. A position of 0
// gives -1, which SQLite treats as no offset at all; methods that change a row by position
// therefore refuse 0 first, or they would hit the first row.
std::int64_t offset_of(std::size_t start) { return std::int64_t(start) - 1; }

// The five action triggers in their fixed order: the action text and the
// message each starts with until the administrator changes it. They
// authenticate by default: they change the address book and the groups.
struct SeedAction {
  const char* action;
  const char* message;
};
// The rows get their ids in this order, and edit_action() and actions() go by that order, so
// moving an entry changes which trigger a position means.
constexpr SeedAction seed_action_table[action_count] = {
    // clang-format off
    {"Add Number to Address Book", "ADDNO"},
    {"Create new Group or Add Number to Group", "ADDGRP"},
    {"Add New Preconfigured SMS", "ADDPRECONF"},
    {"Delete Number from Address Book", "DELNO"},
    {"Delete a Group", "DELGRP"},
    // clang-format on
};

}  // namespace

// sqlite3_close() refuses while statements are still open. Here they are locals of the methods, so
// they are finalised by the time the store goes.
Store::~Store() { sqlite3_close(db_); }

// Runs one or several statements, separated by semicolons, and stops at the first that fails. The
// message is SQLite's own memory and must go back through sqlite3_free(), which accepts null.
std::string Store::exec(const char* sql) {
  char* err = nullptr;
  if (sqlite3_exec(db_, sql, nullptr, nullptr, &err) == SQLITE_OK) return "";
  std::string e = std::string("ERROR: ") + (err ? err : "database");
  sqlite3_free(err);
  return e;
}

std::string Store::open(const std::string& path) {
  // A failed open usually still leaves a handle in db_; the destructor closes it.
  if (sqlite3_open(path.c_str(), &db_) != SQLITE_OK) return "ERROR: cannot open " + path;
  // While another connection holds the lock, a statement keeps trying for up to 2 seconds before
  // it fails as busy.
  sqlite3_busy_timeout(db_, 2000);
  if (auto e = exec(schema); !e.empty()) return e;
  // A database made before the bulk sends' shares gets their column.
  {
    // Jobs already stored get share 0, so retry_failed_share() does not take them for shares.
    Statement has(db_, "SELECT count(*) FROM pragma_table_info('jobs') WHERE name = 'share'");
    if (has.step() == SQLITE_ROW && has.integer(0) == 0)
      if (auto e = exec("ALTER TABLE jobs ADD COLUMN share INTEGER NOT NULL DEFAULT 0"); !e.empty()) return e;
  }
  return seed_actions();
}

std::string Store::seed_actions() {
  Statement c(db_, "SELECT count(*) FROM actions");
  if (c.step() != SQLITE_ROW) return "ERROR: cannot read the action triggers";
  // Only an empty table is seeded, so the administrator's changes outlast a restart.
  if (c.integer(0) != 0) return "";
  for (std::size_t i = 0; i < action_count; ++i) {
    Statement s(db_, "INSERT INTO actions (id, encoding, text, action, authenticate) VALUES (?1, 0, ?2, ?3, 'YES')");
    if (!s.bind(1, std::int64_t(i + 1))
             .bind(2, std::string(seed_action_table[i].message))
             .bind(3, std::string(seed_action_table[i].action))
             .run())
      return "ERROR: cannot seed the action triggers";
  }
  return "";
}

// Without a stored setting the order is by name.
bool Store::sorted_by_number() {
  Statement s(db_, "SELECT value FROM settings WHERE key = 'sort'");
  return s.step() == SQLITE_ROW && s.text(0) == "1";
}

std::string Store::set_sorted_by_number(bool by_number) {
  Statement s(db_, "INSERT INTO settings (key, value) VALUES ('sort', ?1) ON CONFLICT(key) DO UPDATE SET value = ?1");
  return s.bind(1, std::string(by_number ? "1" : "0")).run() ? "" : "ERROR: cannot store the order";
}

// The stored order also picks the column searched: by number the search is a number's beginning,
// by name a name's. The total counts all matches, while items holds at most page_size of them from
// position start on.
Page<Contact> Store::contacts(const std::string& search, std::size_t start) {
  Page<Contact> p;
  const bool by_number = sorted_by_number();
  const std::string pattern = like_prefix(search);
  {
    Statement c(db_, by_number ? "SELECT count(*) FROM contacts WHERE number LIKE ?1 ESCAPE '\\'"
                               : "SELECT count(*) FROM contacts WHERE name LIKE ?1 ESCAPE '\\'");
    if (c.bind(1, pattern).step() == SQLITE_ROW) p.total = std::size_t(c.integer(0));
  }
  // Equal names are ordered by number as well, so that their order is the same for each page and
  // no entry is shown twice or left out between two pages.
  Statement s(db_, by_number ? "SELECT name, number, description FROM contacts WHERE number LIKE ?1 ESCAPE '\\' "
                               "ORDER BY number LIMIT ?2 OFFSET ?3"
                             : "SELECT name, number, description FROM contacts WHERE name LIKE ?1 ESCAPE '\\' "
                               "ORDER BY name COLLATE NOCASE, number LIMIT ?2 OFFSET ?3");
  s.bind(1, pattern).bind(2, std::int64_t(page_size)).bind(3, offset_of(start));
  while (s.step() == SQLITE_ROW) p.items.push_back({s.text(0), s.text(1), s.text(2)});
  return p;
}

std::vector<Contact> Store::all_contacts() {
  std::vector<Contact> out;
  Statement s(db_, sorted_by_number()
                       ? "SELECT name, number, description FROM contacts ORDER BY number"
                       : "SELECT name, number, description FROM contacts ORDER BY name COLLATE NOCASE, number");
  while (s.step() == SQLITE_ROW) out.push_back({s.text(0), s.text(1), s.text(2)});
  return out;
}

std::string Store::add_contact(const Contact& c) {
  if (c.name.empty() || c.number.empty()) return "ERROR: a name and a number are needed";
  // number is the primary key, so a second entry with the same number is refused by the database.
  Statement s(db_, "INSERT INTO contacts (name, number, description) VALUES (?1, ?2, ?3)");
  return s.bind(1, c.name).bind(2, c.number).bind(3, c.description).run() ? ""
                                                                          : "ERROR: the number is in the book already";
}

// The entry is found by its old number. Keeping that number is fine; changing it to one that
// another entry has breaks the primary key and nothing is changed.
std::string Store::edit_contact(const std::string& old_number, const Contact& c) {
  if (c.name.empty() || c.number.empty()) return "ERROR: a name and a number are needed";
  Statement s(db_, "UPDATE contacts SET name = ?1, number = ?2, description = ?3 WHERE number = ?4");
  if (!s.bind(1, c.name).bind(2, c.number).bind(3, c.description).bind(4, old_number).run())
    return "ERROR: the new number is in the book already";
  // An UPDATE that matches no row still succeeds, so the count of changed rows tells whether the
  // entry exists. It has to be read before the next UPDATE replaces it.
  if (sqlite3_changes(db_) == 0) return "ERROR: no such entry";
  // Groups hold plain numbers, so a changed number must be carried over to them or the contact
  // would drop out of its groups.
  Statement m(db_, "UPDATE members SET number = ?1 WHERE number = ?2");
  m.bind(1, c.number).bind(2, old_number).run();
  return "";
}

// Each number leaves the address book and all groups. A number that is not in the book is no
// error, and a group stays even when its last member goes.
std::string Store::delete_contacts(const std::vector<std::string>& numbers) {
  for (const auto& n : numbers) {
    Statement s(db_, "DELETE FROM contacts WHERE number = ?1");
    Statement m(db_, "DELETE FROM members WHERE number = ?1");
    if (!s.bind(1, n).run() || !m.bind(1, n).run()) return "ERROR: cannot delete";
  }
  return "";
}

bool Store::has_contact(const std::string& number) {
  Statement s(db_, "SELECT 1 FROM contacts WHERE number = ?1");
  return s.bind(1, number).step() == SQLITE_ROW;
}

// The name must match exactly, upper and lower case included, although groups() sorts without
// regard to case.
bool Store::has_group(const std::string& group) {
  Statement s(db_, "SELECT 1 FROM groups WHERE name = ?1");
  return s.bind(1, group).step() == SQLITE_ROW;
}

// All members at once, without pages, since a send needs the whole group.
std::vector<std::string> Store::group_numbers(const std::string& group) {
  std::vector<std::string> out;
  Statement s(db_, "SELECT number FROM members WHERE group_name = ?1 ORDER BY number");
  s.bind(1, group);
  while (s.step() == SQLITE_ROW) out.push_back(s.text(0));
  return out;
}

Page<std::string> Store::groups(std::size_t start) {
  Page<std::string> p;
  {
    Statement c(db_, "SELECT count(*) FROM groups");
    if (c.step() == SQLITE_ROW) p.total = std::size_t(c.integer(0));
  }
  Statement s(db_, "SELECT name FROM groups ORDER BY name COLLATE NOCASE LIMIT ?1 OFFSET ?2");
  s.bind(1, std::int64_t(page_size)).bind(2, offset_of(start));
  while (s.step() == SQLITE_ROW) p.items.push_back(s.text(0));
  return p;
}

// Count and list use the same join with contacts, so the total covers just the members that can be
// listed.
Page<Contact> Store::members(const std::string& group, std::size_t start) {
  Page<Contact> p;
  {
    Statement c(db_, "SELECT count(*) FROM members m JOIN contacts c ON c.number = m.number WHERE m.group_name = ?1");
    if (c.bind(1, group).step() == SQLITE_ROW) p.total = std::size_t(c.integer(0));
  }
  Statement s(db_,
              "SELECT c.name, c.number, c.description FROM members m JOIN contacts c ON c.number = m.number "
              "WHERE m.group_name = ?1 ORDER BY c.name COLLATE NOCASE LIMIT ?2 OFFSET ?3");
  s.bind(1, group).bind(2, std::int64_t(page_size)).bind(3, offset_of(start));
  while (s.step() == SQLITE_ROW) p.items.push_back({s.text(0), s.text(1), s.text(2)});
  return p;
}

std::string Store::add_members(const std::string& group, const std::vector<std::string>& numbers) {
  if (group.empty()) return "ERROR: a group needs a name";
  // Every number is checked before anything is written: a refused request
  // leaves neither a new empty group nor some of its members behind.
  for (const auto& n : numbers) {
    Statement known(db_, "SELECT 1 FROM contacts WHERE number = ?1");
    if (known.bind(1, n).step() != SQLITE_ROW) return "ERROR: " + n + " is not in the address book";
  }
  // The group and its members are written in one transaction; every way out below must end it with
  // ROLLBACK or COMMIT, or the next BEGIN would fail.
  if (exec("BEGIN") != "") return "ERROR: database busy";
  // OR IGNORE makes an existing group, a member already in it and a number given twice all count
  // as success, so one call serves both to create and to extend a group.
  Statement g(db_, "INSERT OR IGNORE INTO groups (name) VALUES (?1)");
  if (!g.bind(1, group).run()) {
    exec("ROLLBACK");
    return "ERROR: cannot add the group";
  }
  for (const auto& n : numbers) {
    Statement m(db_, "INSERT OR IGNORE INTO members (group_name, number) VALUES (?1, ?2)");
    if (!m.bind(1, group).bind(2, n).run()) {
      exec("ROLLBACK");
      return "ERROR: cannot add a member";
    }
  }
  return exec("COMMIT");
}

std::string Store::delete_group(const std::string& group) {
  if (!has_group(group)) return "ERROR: there is no group \"" + group + "\"";
  Statement g(db_, "DELETE FROM groups WHERE name = ?1");
  Statement m(db_, "DELETE FROM members WHERE group_name = ?1");
  if (!g.bind(1, group).run() || !m.bind(1, group).run()) return "ERROR: cannot delete the group";
  return "";
}

std::vector<std::vector<std::string>> Store::auth_users() {
  std::vector<std::vector<std::string>> out;
  // Times are in whole seconds; number settles the order of users added within the same one.
  Statement s(db_, "SELECT name, number FROM auth_users ORDER BY added, number");
  while (s.step() == SQLITE_ROW) out.push_back({s.text(0), s.text(1)});
  return out;
}

std::string Store::add_auth(const std::string& name, const std::string& number) {
  if (name.empty() || number.empty()) return "ERROR: a name and a number are needed";
  Statement s(db_, "INSERT INTO auth_users (name, number, added) VALUES (?1, ?2, ?3)");
  return s.bind(1, name).bind(2, number).bind(3, std::int64_t(std::time(nullptr))).run()
             ? ""
             : "ERROR: the number is in the list already";
}

std::string Store::delete_auth(const std::string& number) {
  Statement s(db_, "DELETE FROM auth_users WHERE number = ?1");
  return s.bind(1, number).run() ? "" : "ERROR: cannot delete";
}

std::vector<std::vector<std::string>> Store::preconf() {
  std::vector<std::vector<std::string>> out;
  Statement s(db_, "SELECT encoding, text FROM preconf ORDER BY id");
  while (s.step() == SQLITE_ROW) out.push_back({"encoding=" + std::to_string(s.integer(0)), s.text(1), "[null]]|["});
  return out;
}

std::string Store::add_preconf(int encoding, const std::string& text) {
  if (encoding < 0 || encoding > 6 || text.empty()) return "ERROR: an encoding 0 to 6 and a text are needed";
  Statement s(db_, "INSERT INTO preconf (encoding, text) VALUES (?1, ?2)");
  return s.bind(1, std::int64_t(encoding)).bind(2, text).run() ? "" : "ERROR: cannot add";
}

std::string Store::delete_preconf(std::size_t position) {
  // A position is the row's place by id, not the id itself: with ids 2, 5 and 9, position 2 is id
  // 5. Past the end the inner SELECT gives NULL, which equals no id, so no row is deleted and the
  // count of changes below is 0.
  Statement s(db_, "DELETE FROM preconf WHERE id = (SELECT id FROM preconf ORDER BY id LIMIT 1 OFFSET ?1)");
  if (position == 0 || !s.bind(1, offset_of(position)).run()) return "ERROR: cannot delete";
  return sqlite3_changes(db_) == 0 ? "ERROR: no such message" : "";
}

std::vector<std::vector<std::string>> Store::triggers() {
  std::vector<std::vector<std::string>> out;
  Statement s(db_,
              "SELECT encoding, priority, trigger_text, broadcast, groups, authenticate, auth_users "
              "FROM triggers ORDER BY id");
  while (s.step() == SQLITE_ROW)
    out.push_back({"encoding=" + std::to_string(s.integer(0)), std::to_string(s.integer(1)), s.text(2), s.text(3),
                   s.text(4), s.text(5), s.text(6)});
  return out;
}

// The id of the trigger at a position counted from 1, or 0 when there is none. Ids made by SQLite
// here start at 1, so 0 is free to mean that.
std::int64_t Store::trigger_id(std::size_t position) {
  if (position == 0) return 0;
  Statement s(db_, "SELECT id FROM triggers ORDER BY id LIMIT 1 OFFSET ?1");
  return s.bind(1, offset_of(position)).step() == SQLITE_ROW ? s.integer(0) : 0;
}

// Every group named must exist, and no other trigger may have the same message. except_id leaves
// out the trigger being edited, which would otherwise clash with itself; a new trigger passes 0,
// an id no row has.
std::string Store::check_trigger(const Trigger& t, std::int64_t except_id) {
  for (const auto& g : t.groups) {
    Statement s(db_, "SELECT 1 FROM groups WHERE name = ?1");
    if (s.bind(1, g).step() != SQLITE_ROW) return "ERROR: there is no group " + g;
  }
  Statement same(db_, "SELECT 1 FROM triggers WHERE trigger_text = ?1 AND id != ?2");
  if (same.bind(1, t.trigger).bind(2, except_id).step() == SQLITE_ROW)
    return "ERROR: another broadcast trigger has this trigger message";
  return "";
}

std::string Store::add_trigger(const Trigger& t) {
  if (count("trigger^|^sms") >= max_triggers) return "ERROR: at most 100 broadcast triggers";
  if (auto e = check_trigger(t, 0); !e.empty()) return e;
  // Fields 4 to 6 are the groups, the authentication and the users as text, the form in which they
  // are stored; broadcast_triggers() reads them back.
  const auto f = trigger_fields(t);
  Statement s(db_,
              "INSERT INTO triggers (encoding, priority, trigger_text, broadcast, groups, authenticate, auth_users) "
              "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)");
  return s.bind(1, std::int64_t(t.encoding))
                 .bind(2, std::int64_t(t.priority))
                 .bind(3, t.trigger)
                 .bind(4, t.broadcast)
                 .bind(5, f[4])
                 .bind(6, f[5])
                 .bind(7, f[6])
                 .run()
             ? ""
             : "ERROR: cannot add the trigger";
}

std::string Store::edit_trigger(std::size_t position, const Trigger& t) {
  // The position is turned into an id once, and both the check and the UPDATE then use that id.
  const std::int64_t id = trigger_id(position);
  if (id == 0) return "ERROR: no such trigger";
  if (auto e = check_trigger(t, id); !e.empty()) return e;
  const auto f = trigger_fields(t);
  Statement s(db_,
              "UPDATE triggers SET encoding = ?1, priority = ?2, trigger_text = ?3, broadcast = ?4, groups = ?5, "
              "authenticate = ?6, auth_users = ?7 WHERE id = ?8");
  return s.bind(1, std::int64_t(t.encoding))
                 .bind(2, std::int64_t(t.priority))
                 .bind(3, t.trigger)
                 .bind(4, t.broadcast)
                 .bind(5, f[4])
                 .bind(6, f[5])
                 .bind(7, f[6])
                 .bind(8, id)
                 .run()
             ? ""
             : "ERROR: cannot change the trigger";
}

std::string Store::delete_triggers(const std::vector<std::size_t>& positions) {
  // All positions become ids before any row goes, because each delete moves the later ones up.
  // With ids 2, 5 and 9, positions 1 and 2 mean 2 and 5; looked up after the first delete,
  // position 2 would be 9. An unknown position also refuses the whole request before anything is
  // deleted.
  std::vector<std::int64_t> ids;
  for (std::size_t p : positions) {
    const std::int64_t id = trigger_id(p);
    if (id == 0) return "ERROR: no trigger " + std::to_string(p);
    ids.push_back(id);
  }
  if (exec("BEGIN") != "") return "ERROR: database busy";
  for (std::int64_t id : ids) {
    Statement s(db_, "DELETE FROM triggers WHERE id = ?1");
    if (!s.bind(1, id).run()) {
      exec("ROLLBACK");
      return "ERROR: cannot delete";
    }
  }
  return exec("COMMIT");
}

// Changes the encoding, message and authentication; what the trigger does, its action column,
// stays. A position past the end changes no row and is answered as no such trigger.
std::string Store::edit_action(const ActionChange& a) {
  Statement s(db_,
              "UPDATE actions SET encoding = ?1, text = ?2, authenticate = ?3 "
              "WHERE id = (SELECT id FROM actions ORDER BY id LIMIT 1 OFFSET ?4)");
  if (a.position == 0 || !s.bind(1, std::int64_t(a.encoding))
                              .bind(2, a.text)
                              .bind(3, std::string(a.authenticate ? "YES" : "NO"))
                              .bind(4, offset_of(a.position))
                              .run())
    return "ERROR: cannot change the action trigger";
  return sqlite3_changes(db_) == 0 ? "ERROR: no such action trigger" : "";
}

std::vector<std::vector<std::string>> Store::actions() {
  std::vector<std::vector<std::string>> out;
  Statement s(db_, "SELECT encoding, text, action, authenticate FROM actions ORDER BY id");
  while (s.step() == SQLITE_ROW)
    out.push_back({"encoding=" + std::to_string(s.integer(0)), s.text(1), s.text(2), s.text(3)});
  return out;
}

// The same rows as triggers(), but as Trigger values with the groups and users split into lists. A
// list that cannot be split becomes an empty one.
std::vector<Trigger> Store::broadcast_triggers() {
  std::vector<Trigger> out;
  Statement s(db_,
              "SELECT encoding, priority, trigger_text, broadcast, groups, authenticate, auth_users "
              "FROM triggers ORDER BY id");
  while (s.step() == SQLITE_ROW) {
    Trigger t;
    t.encoding = int(s.integer(0));
    t.priority = int(s.integer(1));
    t.trigger = s.text(2);
    t.broadcast = s.text(3);
    t.groups = split_fields(s.text(4), item_end).value_or(std::vector<std::string>{});
    t.authenticate = s.text(5) == "YES";
    auto users = split_fields(s.text(6), item_end).value_or(std::vector<std::string>{});
    // The stored marker no_users stands for an empty list, so it must not be taken for a user.
    if (!(users.size() == 1 && users[0] == no_users)) t.users = std::move(users);
    out.push_back(std::move(t));
  }
  return out;
}

// The action's name is not part of the result; the order by id is what tells the triggers apart.
std::vector<ActionTrigger> Store::action_triggers() {
  std::vector<ActionTrigger> out;
  Statement s(db_, "SELECT encoding, text, authenticate FROM actions ORDER BY id");
  while (s.step() == SQLITE_ROW) out.push_back({int(s.integer(0)), s.text(1), s.text(2) == "YES"});
  return out;
}

// Broadcast triggers first, action triggers second. The counts are kept as text in settings, and
// one not stored yet is 0.
std::pair<std::uint32_t, std::uint32_t> Store::trigger_counts() {
  std::uint32_t counts[2] = {0, 0};
  const char* keys[2] = {"broadcast_triggers_received", "action_triggers_received"};
  for (int i = 0; i < 2; ++i) {
    Statement s(db_, "SELECT value FROM settings WHERE key = ?1");
    if (s.bind(1, std::string(keys[i])).step() == SQLITE_ROW)
      counts[i] = std::uint32_t(std::strtoul(s.text(0).c_str(), nullptr, 10));
  }
  return {counts[0], counts[1]};
}

// The first trigger stores '1', later ones add to it as a number: '9' becomes '10'. Reading and
// writing happen in one statement, so no count is lost in between.
std::string Store::count_trigger(bool broadcast) {
  Statement s(db_,
              "INSERT INTO settings (key, value) VALUES (?1, '1') "
              "ON CONFLICT(key) DO UPDATE SET value = CAST(CAST(value AS INTEGER) + 1 AS TEXT)");
  return s.bind(1, std::string(broadcast ? "broadcast_triggers_received" : "action_triggers_received")).run()
             ? ""
             : "ERROR: cannot count the trigger";
}

// A kind not listed here counts as 0.
std::size_t Store::count(const std::string& kind) {
  const char* sql = kind == "phone_book"            ? "SELECT count(*) FROM contacts"
                    : kind == "trigger^|^sms"       ? "SELECT count(*) FROM triggers"
                    : kind == "trigger^|^ctrl_data" ? "SELECT count(*) FROM actions"
                                                    : nullptr;
  if (sql == nullptr) return 0;
  Statement s(db_, sql);
  return s.step() == SQLITE_ROW ? std::size_t(s.integer(0)) : 0;
}

// Stores the job and one outbox row a number, all or none, and fills in the job's id and the range
// of its rows. first_outbox must come in as 0. After an error these fields may name rows that were
// rolled back, so they are not to be used.
std::string Store::add_job(Job& job) {
  if (exec("BEGIN") != "") return "ERROR: database busy";
  Statement j(db_,
              "INSERT INTO jobs (modem, encoding, text, status, direct, share) "
              "VALUES (?1, ?2, ?3, 'queued', ?4, ?5)");
  if (!j.bind(1, std::int64_t(job.modem))
           .bind(2, std::int64_t(job.encoding))
           .bind(3, job.text)
           .bind(4, std::int64_t(job.direct ? 1 : 0))
           .bind(5, std::int64_t(job.share ? 1 : 0))
           .run()) {
    exec("ROLLBACK");
    return "ERROR: cannot store the job";
  }
  // Read before the outbox inserts, since each of them changes the last row id.
  job.id = std::uint32_t(sqlite3_last_insert_rowid(db_));
  for (const auto& n : job.numbers) {
    Statement o(db_,
                "INSERT INTO outbox (job, modem, number, text, encoding, status, created, user) "
                "VALUES (?1, ?2, ?3, ?4, ?5, 'queued', ?6, ?7)");
    if (!o.bind(1, std::int64_t(job.id))
             .bind(2, std::int64_t(job.modem))
             .bind(3, n)
             .bind(4, job.text)
             .bind(5, std::int64_t(job.encoding))
             .bind(6, std::int64_t(std::time(nullptr)))
             .bind(7, job.user)
             .run()) {
      exec("ROLLBACK");
      return "ERROR: cannot store the job";
    }
    // The rows are inserted in the order of the numbers within one transaction, so their ids
    // follow each other: three numbers after row 40 get 41 to 43. send_status() can then find a
    // send by its first and last row.
    job.last_outbox = sqlite3_last_insert_rowid(db_);
    if (job.first_outbox == 0) job.first_outbox = job.last_outbox;
  }
  return exec("COMMIT");
}

std::string Store::job_taken(std::uint32_t id, int modem) {
  // A queued job becomes 'sending', and a direct one becomes 'direct' even from 'cancelled'. Other
  // statuses stay, so a late notice does not reopen a finished job; only its modem is stored.
  Statement j(db_,
              "UPDATE jobs SET modem = ?2, status = CASE WHEN direct = 1 AND status IN ('queued', 'cancelled') "
              "THEN 'direct' WHEN status = 'queued' THEN 'sending' ELSE status END WHERE id = ?1");
  // The rows copy the status from the job, so the job has to be updated first.
  Statement o(db_, "UPDATE outbox SET modem = ?2, status = (SELECT status FROM jobs WHERE id = ?1) WHERE job = ?1");
  if (!j.bind(1, std::int64_t(id)).bind(2, std::int64_t(modem)).run() ||
      !o.bind(1, std::int64_t(id)).bind(2, std::int64_t(modem)).run())
    return "ERROR: cannot store the modem";
  return "";
}

std::string Store::job_done(std::uint32_t id, int outcome) {
  // Outcome 0 is sent, 4 failed, a negative one direct, and the rest, such as 1, partly sent.
  const std::string status = outcome == 0 ? "sent" : outcome == 4 ? "failed" : outcome < 0 ? "direct" : "partly sent";
  Statement j(db_, "UPDATE jobs SET status = ?1, outcome = ?2 WHERE id = ?3");
  // All rows of the job get the same status. For a job sent in part numbers_done() then sets each
  // row; called before this, its results would be overwritten.
  Statement o(db_, "UPDATE outbox SET status = ?1 WHERE job = ?2");
  if (!j.bind(1, status).bind(2, std::int64_t(outcome)).bind(3, std::int64_t(id)).run() ||
      !o.bind(1, status).bind(2, std::int64_t(id)).run())
    return "ERROR: cannot store the result";
  return "";
}

// For direct messages only: both updates test the job's direct flag, so the id of a job with a
// file changes nothing and is still answered with "".
std::string Store::direct_done(std::uint32_t id, int modem, const std::string& status) {
  Statement j(db_, "UPDATE jobs SET status = ?1, modem = ?2 WHERE id = ?3 AND direct = 1");
  Statement o(db_,
              "UPDATE outbox SET status = ?1, modem = ?2 WHERE job = ?3 AND "
              "EXISTS (SELECT 1 FROM jobs WHERE id = ?3 AND direct = 1)");
  if (!j.bind(1, status).bind(2, std::int64_t(modem)).bind(3, std::int64_t(id)).run() ||
      !o.bind(1, status).bind(2, std::int64_t(modem)).bind(3, std::int64_t(id)).run())
    return "ERROR: cannot store the result";
  return "";
}

// Counts the rows from first to last, both included, by status, and lists the modems they are
// with. The user 'admin' sees all rows, others only their own.
Store::SendStatus Store::send_status(std::int64_t first, std::int64_t last, const std::string& user) {
  SendStatus out;
  {
    Statement s(db_,
                "SELECT status, count(*) FROM outbox WHERE id BETWEEN ?1 AND ?2 AND (?3 = 'admin' OR user = ?3) "
                "GROUP BY status");
    s.bind(1, first).bind(2, last).bind(3, user);
    while (s.step() == SQLITE_ROW) out.rows.emplace_back(s.text(0), std::size_t(s.integer(1)));
  }
  // Modem 0 means any modem, so rows that no modem has taken yet are left out.
  Statement m(db_,
              "SELECT DISTINCT modem FROM outbox WHERE id BETWEEN ?1 AND ?2 AND (?3 = 'admin' OR user = ?3) "
              "AND modem > 0 ORDER BY modem");
  m.bind(1, first).bind(2, last).bind(3, user);
  while (m.step() == SQLITE_ROW) out.modems.push_back(int(m.integer(0)));
  return out;
}

// 0 for an unknown job as well as for one that no modem has taken.
int Store::job_modem(std::uint32_t id) {
  Statement j(db_, "SELECT modem FROM jobs WHERE id = ?1");
  j.bind(1, std::int64_t(id));
  return j.step() == SQLITE_ROW ? int(j.integer(0)) : 0;
}

// Makes a new job of a failed share's unsent rows. The caller sets retry.modem; the rest of retry
// is filled in here. False means the job is no share, did not fail, was retried before, has no
// unsent rows, or the database refused.
bool Store::retry_failed_share(std::uint32_t id, Job& retry) {
  {
    Statement j(db_,
                "SELECT encoding, text FROM jobs WHERE id = ?1 AND share = 1 AND status IN ('failed', 'partly sent')");
    j.bind(1, std::int64_t(id));
    if (j.step() != SQLITE_ROW) return false;
    retry.encoding = int(j.integer(0));
    retry.text = j.text(1);
  }
  retry.numbers.clear();
  {
    // After job_done() alone, the rows of a job sent in part all read 'partly sent' and would all
    // go again. numbers_done() has to run first to tell the sent ones apart.
    Statement o(db_, "SELECT number, user, id FROM outbox WHERE job = ?1 AND status <> 'sent' ORDER BY id");
    o.bind(1, std::int64_t(id));
    while (o.step() == SQLITE_ROW) {
      retry.numbers.push_back(o.text(0));
      // add_job() gives all rows of a job the same user, so whichever row comes last will do.
      retry.user = o.text(1);
      if (retry.first_outbox == 0) retry.first_outbox = o.integer(2);
      retry.last_outbox = o.integer(2);
    }
  }
  if (retry.numbers.empty() || exec("BEGIN") != "") return false;
  // The new job is stored with share 0, so it is not retried in its turn if it fails as well.
  Statement n(db_,
              "INSERT INTO jobs (modem, encoding, text, status, direct, share) VALUES (?1, ?2, ?3, 'queued', 0, 0)");
  // The rows move to the new job instead of being copied. They keep their ids, so the range given
  // out for the send still covers them and no number is listed twice.
  Statement m(db_, "UPDATE outbox SET job = ?1, modem = ?2, status = 'queued' WHERE job = ?3 AND status <> 'sent'");
  // 2 marks the share as retried: the SELECT above takes only share 1, so a second call for this
  // job returns false.
  Statement old(db_, "UPDATE jobs SET share = 2 WHERE id = ?1");
  if (!n.bind(1, std::int64_t(retry.modem)).bind(2, std::int64_t(retry.encoding)).bind(3, retry.text).run()) {
    exec("ROLLBACK");
    return false;
  }
  retry.id = std::uint32_t(sqlite3_last_insert_rowid(db_));
  if (!m.bind(1, std::int64_t(retry.id)).bind(2, std::int64_t(retry.modem)).bind(3, std::int64_t(id)).run() ||
      !old.bind(1, std::int64_t(id)).run()) {
    exec("ROLLBACK");
    return false;
  }
  return exec("COMMIT").empty();
}

// In the order of the row ids, which is the order the numbers had in the job. numbers_done()
// counts on the same order.
std::vector<std::string> Store::job_numbers(std::uint32_t id) {
  std::vector<std::string> out;
  Statement o(db_, "SELECT number FROM outbox WHERE job = ?1 ORDER BY id");
  o.bind(1, std::int64_t(id));
  while (o.step() == SQLITE_ROW) out.push_back(o.text(0));
  return out;
}

// sent holds one entry a row, in the order of job_numbers(): with rows 41, 42 and 43 and true,
// false, true, row 42 becomes 'failed' and the others 'sent'.
std::string Store::numbers_done(std::uint32_t id, const std::vector<bool>& sent) {
  std::vector<std::int64_t> rows;
  {
    Statement o(db_, "SELECT id FROM outbox WHERE job = ?1 ORDER BY id");
    o.bind(1, std::int64_t(id));
    while (o.step() == SQLITE_ROW) rows.push_back(o.integer(0));
  }
  // The rows may have been cleared or moved to another job since the caller read them; results by
  // place would then land on the wrong numbers.
  if (rows.size() != sent.size()) return "ERROR: the job's rows changed";
  if (auto e = exec("BEGIN"); !e.empty()) return e;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    Statement u(db_, "UPDATE outbox SET status = ?1 WHERE id = ?2");
    if (!u.bind(1, std::string(sent[i] ? "sent" : "failed")).bind(2, rows[i]).run()) {
      exec("ROLLBACK");
      return "ERROR: cannot store the rows' results";
    }
  }
  return exec("COMMIT");
}

std::size_t Store::pending_jobs() {
  Statement s(db_, "SELECT count(*) FROM jobs WHERE status IN ('queued', 'sending')");
  return s.step() == SQLITE_ROW ? std::size_t(s.integer(0)) : 0;
}

// The jobs are read before the update, as afterwards their status no longer tells them apart.
// Those returned carry only their id and modem. Direct messages already taken have the status
// 'direct' and are not touched.
std::vector<Job> Store::cancel_pending_jobs() {
  std::vector<Job> out;
  {
    Statement s(db_, "SELECT id, modem FROM jobs WHERE status IN ('queued', 'sending')");
    while (s.step() == SQLITE_ROW) out.push_back({std::uint32_t(s.integer(0)), int(s.integer(1)), 0, "", {}});
  }
  // The outbox goes first: its inner SELECT looks for jobs still queued or sending, and the second
  // UPDATE leaves none of those.
  exec(
      "UPDATE outbox SET status = 'cancelled' WHERE job IN (SELECT id FROM jobs WHERE status IN ('queued', 'sending'));"
      "UPDATE jobs SET status = 'cancelled' WHERE status IN ('queued', 'sending')");
  return out;
}

std::string Store::add_received(const Report& r) {
  // The hourly counts keep every receipt of the last two days, also of
  // messages deleted from the inbox since.
  constexpr std::int64_t kept_seconds = std::int64_t{2} * 24 * 3600;
  const auto now = std::int64_t(std::time(nullptr));
  Statement prune(db_, "DELETE FROM receipts WHERE received < ?1");
  Statement receipt(db_, "INSERT INTO receipts (modem, received) VALUES (?1, ?2)");
  // A report counts modems from 0, the tables from 1, so a report from modem 0 is stored as 1.
  // That keeps 0 free to mean all modems in inbox() and clear_inbox().
  if (!prune.bind(1, now - kept_seconds).run() || !receipt.bind(1, std::int64_t(r.modem) + 1).bind(2, now).run())
    return "ERROR: cannot store the message";
  Statement s(db_,
              "INSERT INTO inbox (modem, sender, date, time, text, coding, received) "
              "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)");
  return s.bind(1, std::int64_t(r.modem) + 1)
                 .bind(2, r.sender)
                 .bind(3, r.date)
                 .bind(4, r.time)
                 .bind(5, r.text)
                 .bind(6, std::int64_t(r.coding))
                 .bind(7, now)
                 .run()
             ? ""
             : "ERROR: cannot store the message";
}

std::vector<HourCount> Store::hour_counts(std::int64_t since) {
  constexpr std::int64_t hour = 3600;
  // Keyed by modem and hour, so sent and received counts of the same hour meet in one entry and
  // the result comes out ordered by modem, then hour. An hour with neither has no entry.
  std::map<std::pair<int, std::int64_t>, HourCount> by;
  Statement sent(db_,
                 "SELECT modem, created / 3600, count(*) FROM outbox WHERE status = 'sent' AND created >= ?1 "
                 "GROUP BY 1, 2");
  // Rounded down to the start of its hour, so the first hour is counted in full: 7300 becomes
  // 7200.
  sent.bind(1, since - since % hour);
  while (sent.step() == SQLITE_ROW) {
    auto& c = by[{int(sent.integer(0)), sent.integer(1)}];
    c.sent = std::size_t(sent.integer(2));
  }
  Statement recv(db_, "SELECT modem, received / 3600, count(*) FROM receipts WHERE received >= ?1 GROUP BY 1, 2");
  recv.bind(1, since - since % hour);
  while (recv.step() == SQLITE_ROW) {
    auto& c = by[{int(recv.integer(0)), recv.integer(1)}];
    c.received = std::size_t(recv.integer(2));
  }
  std::vector<HourCount> out;
  for (auto& [key, c] : by) {
    c.modem = key.first;
    // The key holds whole hours since the epoch; multiplied, it is a time again: 2 gives 7200.
    c.hour = key.second * hour;
    out.push_back(c);
  }
  return out;
}

std::vector<std::size_t> Store::at_modem_counts(int modems) {
  std::vector<std::size_t> out(std::size_t(std::max(modems, 0)), 0);
  // 'sending' and 'direct' are the statuses job_taken() sets, so these are rows handed to a modem
  // with no result stored yet.
  Statement s(db_, "SELECT modem, count(*) FROM outbox WHERE status IN ('sending', 'direct') GROUP BY modem");
  while (s.step() == SQLITE_ROW) {
    const auto m = s.integer(0);
    // Modem m goes to place m - 1; rows with modem 0 or one past the count are left out, or they
    // would fall outside the vector.
    if (m >= 1 && m <= modems) out[std::size_t(m - 1)] = std::size_t(s.integer(1));
  }
  return out;
}

std::string Store::clear_inbox(int modem) {
  // Modem 0 clears the messages of all modems.
  Statement s(db_, "DELETE FROM inbox WHERE ?1 = 0 OR modem = ?1");
  return s.bind(1, std::int64_t(modem)).run() ? "" : "ERROR: cannot clear the inbox";
}

std::string Store::clear_outbox(const std::string& user) {
  // 'admin' clears the whole outbox, another user only the rows sent under that name. The jobs
  // themselves stay.
  Statement s(db_, "DELETE FROM outbox WHERE ?1 = 'admin' OR user = ?1");
  return s.bind(1, user).run() ? "" : "ERROR: cannot clear the outbox";
}

std::string Store::delete_message(std::int64_t id) {
  Statement s(db_, "DELETE FROM inbox WHERE id = ?1");
  if (!s.bind(1, id).run()) return "ERROR: cannot delete the message";
  return sqlite3_changes(db_) == 1 ? "" : "ERROR: there is no message " + std::to_string(id);
}

// Newest first, for one modem or, with 0, for all of them.
Page<Message> Store::inbox(int modem, std::size_t start) {
  Page<Message> p;
  {
    Statement c(db_, "SELECT count(*) FROM inbox WHERE ?1 = 0 OR modem = ?1");
    if (c.bind(1, std::int64_t(modem)).step() == SQLITE_ROW) p.total = std::size_t(c.integer(0));
  }
  // The sender's name comes from an inner SELECT, not a join, so messages from numbers outside the
  // address book are listed too; their name is NULL, which text() turns into "".
  Statement s(db_,
              "SELECT i.id, i.modem, i.sender, i.date, i.time, i.text, i.coding, "
              "(SELECT c.name FROM contacts c WHERE c.number = i.sender) "
              "FROM inbox i WHERE ?1 = 0 OR i.modem = ?1 ORDER BY i.id DESC LIMIT ?2 OFFSET ?3");
  s.bind(1, std::int64_t(modem)).bind(2, std::int64_t(page_size)).bind(3, offset_of(start));
  while (s.step() == SQLITE_ROW)
    p.items.push_back({s.integer(0), int(s.integer(1)), s.text(2), s.text(3), s.text(4), s.text(5), "received",
                       int(s.integer(6)), s.text(7)});
  return p;
}

// One count a modem, modem 1 first; a modem without messages has no row in the result and keeps
// its 0.
std::vector<std::size_t> Store::inbox_counts(int modems) {
  std::vector<std::size_t> counts(std::size_t(std::max(modems, 0)), 0);
  Statement s(db_, "SELECT modem, count(*) FROM inbox GROUP BY modem");
  while (s.step() == SQLITE_ROW) {
    const std::int64_t modem = s.integer(0);
    if (modem >= 1 && modem <= modems) counts[std::size_t(modem - 1)] = std::size_t(s.integer(1));
  }
  return counts;
}

std::size_t Store::outbox_count() {
  Statement s(db_, "SELECT count(*) FROM outbox");
  return s.step() == SQLITE_ROW ? std::size_t(s.integer(0)) : 0;
}

namespace {

// The daemons' date and time forms: yy/mm/dd, hh:mm:ss.
void date_and_time(std::time_t t, std::string& date, std::string& time) {
  std::tm tm{};
  // In UTC, whatever time zone the system is set to.
  gmtime_r(&t, &tm);
  char d[40], h[40];
  // tm_year counts from 1900 and tm_mon from 0, so 5 March 2024 has 124 and 2 there and gives
  // "24/03/05".
  std::snprintf(d, sizeof d, "%02d/%02d/%02d", tm.tm_year % 100, tm.tm_mon + 1, tm.tm_mday);
  std::snprintf(h, sizeof h, "%02d:%02d:%02d", tm.tm_hour, tm.tm_min, tm.tm_sec);
  date = d;
  time = h;
}

}  // namespace

Page<Message> Store::outbox(int modem, std::size_t start) {
  Page<Message> p;
  {
    Statement c(db_, "SELECT count(*) FROM outbox WHERE ?1 = 0 OR modem = ?1");
    if (c.bind(1, std::int64_t(modem)).step() == SQLITE_ROW) p.total = std::size_t(c.integer(0));
  }
  Statement s(db_,
              "SELECT id, modem, number, created, text, status, encoding, user FROM outbox "
              "WHERE ?1 = 0 OR modem = ?1 ORDER BY id DESC LIMIT ?2 OFFSET ?3");
  s.bind(1, std::int64_t(modem)).bind(2, std::int64_t(page_size)).bind(3, offset_of(start));
  while (s.step() == SQLITE_ROW) {
    // Date and time start empty; the next line fills them from the stored seconds.
    Message m{s.integer(0), int(s.integer(1)), s.text(2), "", "", s.text(4), s.text(5), int(s.integer(6)), s.text(7)};
    date_and_time(std::time_t(s.integer(3)), m.date, m.time);
    p.items.push_back(std::move(m));
  }
  return p;
}

// Unlike outbox(), this takes an offset counted from 0, so it is bound as it is and not passed
// through offset_of(). 'admin' gets the rows of all users.
Page<Message> Store::outbox_of(const std::string& user, std::size_t offset) {
  Page<Message> p;
  {
    Statement c(db_, "SELECT count(*) FROM outbox WHERE ?1 = 'admin' OR user = ?1");
    if (c.bind(1, user).step() == SQLITE_ROW) p.total = std::size_t(c.integer(0));
  }
  Statement s(db_,
              "SELECT id, modem, number, created, text, status, encoding, user FROM outbox "
              "WHERE ?1 = 'admin' OR user = ?1 ORDER BY id DESC LIMIT ?2 OFFSET ?3");
  s.bind(1, user).bind(2, std::int64_t(page_size)).bind(3, std::int64_t(offset));
  while (s.step() == SQLITE_ROW) {
    Message m{s.integer(0), int(s.integer(1)), s.text(2), "", "", s.text(4), s.text(5), int(s.integer(6)), s.text(7)};
    date_and_time(std::time_t(s.integer(3)), m.date, m.time);
    p.items.push_back(std::move(m));
  }
  return p;
}

}  // namespace sms_server
