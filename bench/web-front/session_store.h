// What the front keeps of its sessions: a cap per user (a user's newest
// login pushes out that user's oldest session, nobody else's), an idle
// time-out and an absolute one. Pure: the store and the login records are
// text and bytes; logins.cpp reads and replaces them under the front's lock.
#pragma once

#include "session.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace web_front {

struct SessionPolicy {
  std::size_t per_user = 8;            // sessions one user keeps at once
  long idle_seconds = 30L * 60;        // a session unused this long ends
  long lifetime_seconds = 12L * 3600;  // a session ends this long after its login
  long touch_seconds = 15;             // "last seen" is rewritten at most this often
};

// True while s has neither been idle nor lived too long at now.
bool session_live(const Session& s, std::int64_t now, const SessionPolicy& p);

// The store after a login of added.user: ended sessions dropped, that
// user's oldest beyond per_user - 1 dropped, added last.
std::vector<Session> store_after_login(const std::vector<Session>& store, const Session& added, std::int64_t now,
                                       const SessionPolicy& p);

// The live sessions of store at now.
std::vector<Session> live_sessions(const std::vector<Session>& store, std::int64_t now, const SessionPolicy& p);

// The 108-byte login records of records whose identity one of kept holds
// (a short record at the end is dropped).
std::string records_of(std::string_view records, const std::vector<Session>& kept);

// The session cookie's Max-Age: what is left of the session's life.
long cookie_max_age(const Session& s, std::int64_t now, const SessionPolicy& p);

}  // namespace web_front
