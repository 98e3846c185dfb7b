#include "session_file.h"

#include "sms_contract.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

namespace pagewright {

std::int32_t session_record_identity(std::string_view record_bytes) {
  SessionRecord record{};
  // Bytes missing from a short input stay zero, so 100 bytes or fewer give identity 0.
  std::memcpy(&record, record_bytes.data(), std::min(record_bytes.size(), sizeof record));
  return record.identity;
}

bool session_exists_at(const std::string& path, std::int32_t identity) {
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), std::fclose);
  if (!file) return false;
  char bytes[sizeof(SessionRecord)];
  // Asking for one item of full record size makes a partial last record return 0, which ends the
  // loop.
  while (std::fread(bytes, sizeof bytes, 1, file.get()) == 1)
    if (session_record_identity(std::string_view(bytes, sizeof bytes)) == identity) return true;
  return false;
}

bool session_exists(std::int32_t identity) { return session_exists_at(session_file, identity); }

std::optional<std::int32_t> parse_session_identity(std::string_view text) {
  const bool negative = text.starts_with('-');
  if (negative) text.remove_prefix(1);
  if (text.empty() || text.size() > 10) return std::nullopt;
  long long value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (negative) value = -value;
  if (value < INT32_MIN || value > std::int64_t(UINT32_MAX)) return std::nullopt;
  // Both decimal forms of the same four bytes: 4294967295 and -1 alike.
  const std::uint32_t bits = std::uint32_t(value);
  std::int32_t identity = 0;
  std::memcpy(&identity, &bits, sizeof identity);
  return identity;
}

}  // namespace pagewright
