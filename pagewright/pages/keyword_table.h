// The webscript keywords of the appliance's pages and their generators.
#pragma once

#include "pagewright/engine/directive.h"
#include "pagewright/engine/dispatcher.h"
#include "pagewright/pages/page_context.h"

#include <span>

namespace pagewright {

using PageKeyword = Keyword<Generator>;

std::span<const PageKeyword> keyword_table();

// The webscript directives of one page: each runs the generator its
// keyword names in table, handed the page's context and state; a keyword
// the table does not name, or names without a generator, prints nothing.
class PageWebscripts final : public Webscripts {
 public:
  PageWebscripts(const PageContext& page, PageState& state, std::span<const PageKeyword> table = keyword_table())
      : page_(page), state_(state), table_(table) {}
  void run(WordList& words, Output& out) override;

 private:
  const PageContext& page_;
  PageState& state_;
  std::span<const PageKeyword> table_;
};

}  // namespace pagewright
