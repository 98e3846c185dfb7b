#include "identity_generators.h"

#include "pagewright/constants.h"
#include "pagewright/engine/output.h"
#include "page_context.h"


#include <string_view>

namespace pagewright {

void gen_modelno(Output& out, const PageContext& page, PageState&, int, char**) { out.format("%u", unsigned(page.identity.model_number)); }

void gen_model_info(Output& out, const PageContext& page, PageState&, int argc, char** argv) {
  if (argc < 3) return;
  const std::string_view item = argv[2];
  const bool wifi_model = page.identity.wifi_variant == 1;
  if (item == model_info_wireless) {
    out.raw(wifi_model ? "1" : "0");
  } else if (item == model_info_wifi_independent) {
    out.raw(wifi_model && page.wifi_independent ? "1" : "0");
  }
}

void gen_get_prod_variant(Output& out, const PageContext&, PageState& state, int, char**) {
  out.raw(state.modem_count() == 1 ? prod_variant_single : prod_variant_multi);
}

void gen_get_spec_prod_variant(Output& out, const PageContext&, PageState& state, int, char**) {
  switch (state.modem_count()) {
    case 8: out.raw(spec_prod_variant_eight); break;
    case 4: out.raw(spec_prod_variant_four); break;
    default: out.raw(spec_prod_variant_one); break;
  }
}

}  // namespace pagewright
