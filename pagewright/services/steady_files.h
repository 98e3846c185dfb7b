// The files a page reads that stay the same while it renders and that it
// never writes (the daemons' pid file, the login's session and user id
// files, the load-balancing and networks settings): each is read at the
// page's first ask and kept for the rest of the page. A file a daemon or a
// tool rewrites while the page waits for it is never kept here.
#pragma once

#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

namespace pagewright {

class SteadyFiles {
 public:
  // The bytes of path, at most limit of them, as this page first read them;
  // nullopt when it could not be opened. The view lasts as long as this
  // object; an ask for more than was kept reads the file again.
  std::optional<std::string_view> text(const char* path, std::size_t limit);

 private:
  struct Kept {
    std::string path;
    std::size_t limit;
    std::optional<std::string> text;
  };
  // Never changed once kept: the views handed out stay valid.
  std::deque<Kept> kept_;
};

}  // namespace pagewright
