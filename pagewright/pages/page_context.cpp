/*
 * Holds the one page context, built on the first page() call.
 */
#include "page_context.h"

namespace pagewright {

PageContext& page() {
  static PageContext context;
  return context;
}

}  // namespace pagewright
