// The one place where a page generator is plugged in: include its header and
// put its function in its keyword's row. A row still holding
// not_yet_built prints nothing.
#include "keyword_table.h"

#include "pagewright/services/identity_generators.h"

#include <array>

namespace pagewright {
namespace {

void not_yet_built(int, char**) {}

constexpr std::array table = {
    // Shared page fragments
    Keyword{"disp_modem_index", not_yet_built},
    Keyword{"disp_priority_options", not_yet_built},
    Keyword{"disp_encoding_styles", not_yet_built},
    Keyword{"csv_format_file", not_yet_built},
    Keyword{"csv_format_file_status", not_yet_built},
    // User context and page headers
    Keyword{"disp_smssend", not_yet_built},
    Keyword{"disp_smsinbox", not_yet_built},
    Keyword{"disp_smsoutbox", not_yet_built},
    Keyword{"check_user_level", not_yet_built},
    Keyword{"disp_homepage", not_yet_built},
    Keyword{"signal_display", not_yet_built},
    Keyword{"totSentMsg", not_yet_built},
    // Product identity
    Keyword{"modelno", gen_modelno},
    Keyword{"model_info", gen_model_info},
    Keyword{"get_prod_variant", gen_get_prod_variant},
    Keyword{"get_spec_prod_variant", gen_get_spec_prod_variant},
    // Address book (the last three share one generator)
    Keyword{"phone_book", not_yet_built},
    Keyword{"phone_book_name", not_yet_built},
    Keyword{"phone_book_edit", not_yet_built},
    Keyword{"phone_book_list", not_yet_built},
    Keyword{"phone_book_display", not_yet_built},
    Keyword{"phone_book_display_add", not_yet_built},
    Keyword{"phone_book_display_authusr", not_yet_built},
    // Groups
    Keyword{"group_list", not_yet_built},
    Keyword{"group", not_yet_built},
    Keyword{"group_display", not_yet_built},
    // SMS users (its word list is traced by the dispatcher)
    Keyword{"sms_users", not_yet_built},
    // Broadcast triggers
    Keyword{"sms_trigger_list", not_yet_built},
    Keyword{"edit_broadcast_trigger", not_yet_built},
    Keyword{"auth_list_broadcast", not_yet_built},
    // Pre-configured SMS
    Keyword{"pre_conf_sms", not_yet_built},
    Keyword{"edit_pre_conf_sms", not_yet_built},
    Keyword{"pop_up_pre_conf_sms", not_yet_built},
    // Action triggers
    Keyword{"action_triggers_list", not_yet_built},
    Keyword{"edit_action_trigger", not_yet_built},
    // Authentic list
    Keyword{"auth_users_list", not_yet_built},
    Keyword{"pop_auth_list", not_yet_built},
    // Network lists
    Keyword{"networklist", not_yet_built},
    Keyword{"servicelist", not_yet_built},
    Keyword{"service_type_array", not_yet_built},
    Keyword{"interface", not_yet_built},
    Keyword{"interfacelist", not_yet_built},
    Keyword{"networklist_wointerface", not_yet_built},
    // Redirect and HTTP access
    Keyword{"redirect", not_yet_built},
    Keyword{"ip-redirect", not_yet_built},
    Keyword{"http_access", not_yet_built},
    // System and product information
    Keyword{"interface_info", not_yet_built},
    Keyword{"product_info", not_yet_built},
    Keyword{"system_info", not_yet_built},
    // Log viewer
    Keyword{"logs", not_yet_built},
    // Administrator settings
    Keyword{"admin_networks", not_yet_built},
    Keyword{"admin_emailid", not_yet_built},
    Keyword{"admin_email_notify", not_yet_built},
    Keyword{"confFileName", not_yet_built},
    Keyword{"get_csv_file", not_yet_built},
    Keyword{"get_csv_file_name", not_yet_built},
    Keyword{"allowednetworks", not_yet_built},
    // Modem settings and admin tools
    Keyword{"get_cellModem", not_yet_built},
    Keyword{"get_adminModem", not_yet_built},
    // SMS statistics and signal
    Keyword{"sms_stats", not_yet_built},
    Keyword{"get_sms_stats", not_yet_built},
    Keyword{"international-dialing", not_yet_built},
    // Inbox and outbox
    Keyword{"get_sms_inbox", not_yet_built},
    Keyword{"get_sms_outbox", not_yet_built},
    // Receive API and load balancing ("lb_ldjob_stats" also takes longer
    // words that begin with it)
    Keyword{"lb_slave_config", not_yet_built},
    Keyword{"existing_ips", not_yet_built},
    Keyword{"lb_ldjob_stats", not_yet_built, Match::prefix},
    Keyword{"display_recvapi_state", not_yet_built},
};
static_assert(table.size() == 68);

}  // namespace

std::span<const Keyword> keyword_table() { return table; }

}  // namespace pagewright
