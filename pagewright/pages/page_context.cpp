#include "page_context.h"

#include "common-corvane/parsing/parsing.h"

namespace pagewright {

int PageState::modem_count() {
  if (!modem_count_) modem_count_ = corvane::get_modem_count();
  return *modem_count_;
}

}  // namespace pagewright
