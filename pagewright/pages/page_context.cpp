#include "page_context.h"

#include "common-corvane/parsing/parsing.h"

namespace pagewright {

PageContext& page() {
  static PageContext context;
  return context;
}

int page_modem_count() {
  static const int count = corvane::get_modem_count();
  return count;
}

}  // namespace pagewright
