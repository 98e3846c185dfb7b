#include "session_store.h"
#include "bench/common/byte_order.h"

#include <cstring>

namespace web_front {

bool session_live(const Session& s, std::int64_t now, const SessionPolicy& p) {
  return now - s.last_seen < p.idle_seconds && now - s.created < p.lifetime_seconds;
}

std::vector<Session> live_sessions(const std::vector<Session>& store, std::int64_t now, const SessionPolicy& p) {
  std::vector<Session> out;
  for (const auto& s : store)
    if (session_live(s, now, p)) out.push_back(s);
  return out;
}

std::vector<Session> store_after_login(const std::vector<Session>& store, const Session& added, std::int64_t now,
                                       const SessionPolicy& p) {
  std::vector<Session> out = live_sessions(store, now, p);
  std::size_t of_user = 0;
  for (const auto& s : out) of_user += s.user == added.user;
  // The store is in login order: the user's first ones are the oldest.
  for (auto it = out.begin(); it != out.end() && of_user + 1 > p.per_user;) {
    if (it->user == added.user) {
      it = out.erase(it);
      --of_user;
    } else {
      ++it;
    }
  }
  out.push_back(added);
  return out;
}

std::string records_of(std::string_view records, const std::vector<Session>& kept) {
  std::string out;
  for (std::size_t at = 0; at + session_record_size <= records.size(); at += session_record_size) {
    const auto id = bench::int_at<std::uint32_t>(records, at + session_record_identity_offset);
    for (const auto& k : kept)
      if (k.identity == id) {
        out.append(records.substr(at, session_record_size));
        break;
      }
  }
  return out;
}

long cookie_max_age(const Session& s, std::int64_t now, const SessionPolicy& p) {
  const std::int64_t left = s.created + p.lifetime_seconds - now;
  return left > 0 ? long(left) : 0;
}

}  // namespace web_front
