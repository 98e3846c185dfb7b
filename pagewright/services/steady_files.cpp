#include "steady_files.h"

#include "file_text.h"

namespace pagewright {

std::optional<std::string_view> SteadyFiles::text(const char* path, std::size_t limit) {
  const Kept* answer = nullptr;
  for (const Kept& k : kept_) {
    // A read answers an ask that it holds whole: one within its limit, or
    // any when the file was missing or ended before the limit.
    if (k.path == path && (limit <= k.limit || !k.text || k.text->size() < k.limit)) answer = &k;
  }
  if (answer == nullptr) answer = &kept_.emplace_back(Kept{path, limit, read_file_text(path, limit)});
  if (!answer->text) return std::nullopt;
  return std::string_view(*answer->text).substr(0, limit);
}

}  // namespace pagewright
