#include "identity_generators.h"

#include "page_context.h"
#include "pagewright/engine/output.h"

#include <string_view>

namespace pagewright {

namespace {

// The words of the model information and the hidden product-variant fields.
constexpr std::string_view model_info_wireless = "wireless";
constexpr std::string_view model_info_wifi_independent = "wifi-independant";

constexpr const char* prod_variant_single =
    "<input type=\"hidden\" name=\"prod_variant\" id=\"prod_variant\" value=\"GW1MD\">";
constexpr const char* prod_variant_multi =
    "<input type=\"hidden\" name=\"prod_variant\" id=\"prod_variant\" value=\"GW4MD-8MD\">";
constexpr const char* spec_prod_variant_one =
    "<input type=\"hidden\" name=\"spec_prod_variant\" id=\"spec_prod_variant\" value=\"GW1MD\">";
constexpr const char* spec_prod_variant_four =
    "<input type=\"hidden\" name=\"spec_prod_variant\" id=\"spec_prod_variant\" value=\"GW4MD\">";
constexpr const char* spec_prod_variant_eight =
    "<input type=\"hidden\" name=\"spec_prod_variant\" id=\"spec_prod_variant\" value=\"GW8MD\">";

}  // namespace

void gen_modelno(Output& out, const PageContext& page, PageState&, int, char**) {
  out.format("%u", unsigned(page.identity.model_number));
}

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
    case 8:
      out.raw(spec_prod_variant_eight);
      break;
    case 4:
      out.raw(spec_prod_variant_four);
      break;
    default:
      out.raw(spec_prod_variant_one);
      break;
  }
}

}  // namespace pagewright
