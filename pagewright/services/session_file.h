// The login records of the web server's login handling, as far as
// pagewright reads them: the session identity of each record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pagewright {

// One record of "/var/run/.session_file". Only the identity is read; it is
// a 32-bit integer in the machine's byte order.
struct SessionRecord {
  char login_data[100];
  std::int32_t identity;
  char reserved[4];
};
static_assert(sizeof(SessionRecord) == 108, "login records are 108 bytes");
static_assert(offsetof(SessionRecord, identity) == 100, "the identity is at bytes 100 to 103");

// The identity held by one record's bytes (exactly sizeof(SessionRecord)).
std::int32_t session_record_identity(std::string_view record_bytes);

// True when a whole record of the session file (or the file at path) has
// the identity; reading stops at the first match. A missing file, and a
// short record at its end, hold no session.
bool session_exists(std::int32_t identity);
bool session_exists_at(const std::string& path, std::int32_t identity);

// The identity of a login session written as decimal text: an optional
// minus sign and digits, nothing else; nullopt otherwise. All 32 bits in
// either form: -2147483648 to 4294967295, a value above 2147483647 the
// same four bytes as its negative signed form (4294967295 is -1).
std::optional<std::int32_t> parse_session_identity(std::string_view text);

}  // namespace pagewright
