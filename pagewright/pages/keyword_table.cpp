// The one place where a page generator is plugged in: include its header and
// put its function in its keyword's row.
#include "keyword_table.h"

#include "pagewright/pages/fragment_generators.h"
#include "pagewright/pages/header_generators.h"
#include "pagewright/pages/identity_generators.h"
#include "pagewright/pages/sms/action_triggers.h"
#include "pagewright/pages/sms/address_book.h"
#include "pagewright/pages/sms/authentic_list.h"
#include "pagewright/pages/sms/broadcast_triggers.h"
#include "pagewright/pages/sms/groups.h"
#include "pagewright/pages/sms/preconfigured_sms.h"
#include "pagewright/pages/sms/sms_users.h"
#include "pagewright/pages/status/admin_settings.h"
#include "pagewright/pages/status/inbox_outbox.h"
#include "pagewright/pages/status/logs.h"
#include "pagewright/pages/status/modem_settings.h"
#include "pagewright/pages/status/network_lists.h"
#include "pagewright/pages/status/receive_api_load_balancing.h"
#include "pagewright/pages/status/redirect.h"
#include "pagewright/pages/status/sms_statistics.h"
#include "pagewright/pages/status/system_info.h"

#include <array>

namespace pagewright {
namespace {

constexpr std::array table = {
    // Shared page fragments
    PageKeyword{"disp_modem_index", gen_disp_modem_index},
    PageKeyword{"disp_priority_options", gen_disp_priority_options},
    PageKeyword{"disp_encoding_styles", gen_disp_encoding_styles},
    PageKeyword{"csv_format_file", gen_csv_format_file},
    PageKeyword{"csv_format_file_status", gen_csv_format_file_status},
    // User context and page headers
    PageKeyword{"disp_smssend", gen_disp_smssend},
    PageKeyword{"disp_smsinbox", gen_disp_smsinbox},
    PageKeyword{"disp_smsoutbox", gen_disp_smsoutbox},
    PageKeyword{"check_user_level", gen_check_user_level},
    PageKeyword{"disp_homepage", gen_disp_homepage},
    PageKeyword{"signal_display", gen_signal_display},
    PageKeyword{"totSentMsg", gen_totSentMsg},
    // Product identity
    PageKeyword{"modelno", gen_modelno},
    PageKeyword{"model_info", gen_model_info},
    PageKeyword{"get_prod_variant", gen_get_prod_variant},
    PageKeyword{"get_spec_prod_variant", gen_get_spec_prod_variant},
    // Address book (the last three share one generator)
    PageKeyword{"phone_book", gen_phone_book},
    PageKeyword{"phone_book_name", gen_phone_book_name},
    PageKeyword{"phone_book_edit", gen_phone_book_edit},
    PageKeyword{"phone_book_list", gen_phone_book_list},
    PageKeyword{"phone_book_display", gen_phone_book_display},
    PageKeyword{"phone_book_display_add", gen_phone_book_display},
    PageKeyword{"phone_book_display_authusr", gen_phone_book_display},
    // Groups
    PageKeyword{"group_list", gen_group_list},
    PageKeyword{"group", gen_group},
    PageKeyword{"group_display", gen_group_display},
    // SMS users
    PageKeyword{"sms_users", gen_sms_users},
    // Broadcast triggers
    PageKeyword{"sms_trigger_list", gen_sms_trigger_list},
    PageKeyword{"edit_broadcast_trigger", gen_edit_broadcast_trigger},
    PageKeyword{"auth_list_broadcast", gen_auth_list_broadcast},
    // Pre-configured SMS
    PageKeyword{"pre_conf_sms", gen_pre_conf_sms},
    PageKeyword{"edit_pre_conf_sms", gen_edit_pre_conf_sms},
    PageKeyword{"pop_up_pre_conf_sms", gen_pop_up_pre_conf_sms},
    // Action triggers
    PageKeyword{"action_triggers_list", gen_action_triggers_list},
    PageKeyword{"edit_action_trigger", gen_edit_action_trigger},
    // Authentic list
    PageKeyword{"auth_users_list", gen_auth_users_list},
    PageKeyword{"pop_auth_list", gen_pop_auth_list},
    // Network lists
    PageKeyword{"networklist", gen_networklist},
    PageKeyword{"servicelist", gen_servicelist},
    PageKeyword{"service_type_array", gen_service_type_array},
    PageKeyword{"interface", gen_interface},
    PageKeyword{"interfacelist", gen_interfacelist},
    PageKeyword{"networklist_wointerface", gen_networklist_wointerface},
    // Redirect and HTTP access
    PageKeyword{"redirect", gen_redirect},
    PageKeyword{"ip-redirect", gen_ip_redirect},
    PageKeyword{"http_access", gen_http_access},
    // System and product information
    PageKeyword{"interface_info", gen_interface_info},
    PageKeyword{"product_info", gen_product_info},
    PageKeyword{"system_info", gen_system_info},
    // Log viewer
    PageKeyword{"logs", gen_logs},
    // Administrator settings
    PageKeyword{"admin_networks", gen_admin_networks},
    PageKeyword{"admin_emailid", gen_admin_emailid},
    PageKeyword{"admin_email_notify", gen_admin_email_notify},
    PageKeyword{"confFileName", gen_confFileName},
    PageKeyword{"get_csv_file", gen_get_csv_file},
    PageKeyword{"get_csv_file_name", gen_get_csv_file_name},
    PageKeyword{"allowednetworks", gen_allowednetworks},
    // Modem settings and admin tools
    PageKeyword{"get_cellModem", gen_get_cellModem},
    PageKeyword{"get_adminModem", gen_get_adminModem},
    // SMS statistics and signal
    PageKeyword{"sms_stats", gen_sms_stats},
    PageKeyword{"get_sms_stats", gen_get_sms_stats},
    PageKeyword{"international-dialing", gen_international_dialing},
    // Inbox and outbox
    PageKeyword{"get_sms_inbox", gen_get_sms_inbox},
    PageKeyword{"get_sms_outbox", gen_get_sms_outbox},
    // Receive API and load balancing ("lb_ldjob_stats" also takes longer
    // words that begin with it)
    PageKeyword{"lb_slave_config", gen_lb_slave_config},
    PageKeyword{"existing_ips", gen_existing_ips},
    PageKeyword{"lb_ldjob_stats", gen_lb_ldjob_stats, Match::prefix},
    PageKeyword{"display_recvapi_state", gen_display_recvapi_state},
};
// Pins the number of rows, so that a row lost or added by accident, for example in a merge, stops
// the build. A new keyword therefore takes two edits: with one more row the size is 69, and the
// number here has to become 69 as well. The check sees the count alone; a misspelled word, or one
// row replaced by another, leaves it at 68 and still compiles.
static_assert(table.size() == 68);

}  // namespace

std::span<const PageKeyword> keyword_table() { return table; }

void PageWebscripts::run(WordList& words, Output& out) {
  const PageKeyword* k = find_keyword(table_, words.argv[1]);
  if (k == nullptr || k->generate == nullptr) return;
  k->generate(out, page_, state_, words.argc, words.argv.data());
}

}  // namespace pagewright
