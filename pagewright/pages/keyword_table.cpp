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

// The element type and the size of the array are deduced from the rows, so each row has to be a
// Keyword. Rows may share a function when it reads its own keyword: gen_phone_book_display looks
// at argv[1] to tell its three words apart. Match::prefix suits only a word that begins no other
// row's word. "group" also begins "group_list" and "group_display", and "phone_book" begins six
// more rows, so marking either as a prefix would make it fit its neighbours' words too.
// "lb_ldjob_stats" begins no other word here.
constexpr std::array table = {
    // Shared page fragments
    Keyword{"disp_modem_index", gen_disp_modem_index},
    Keyword{"disp_priority_options", gen_disp_priority_options},
    Keyword{"disp_encoding_styles", gen_disp_encoding_styles},
    Keyword{"csv_format_file", gen_csv_format_file},
    Keyword{"csv_format_file_status", gen_csv_format_file_status},
    // User context and page headers
    Keyword{"disp_smssend", gen_disp_smssend},
    Keyword{"disp_smsinbox", gen_disp_smsinbox},
    Keyword{"disp_smsoutbox", gen_disp_smsoutbox},
    Keyword{"check_user_level", gen_check_user_level},
    Keyword{"disp_homepage", gen_disp_homepage},
    Keyword{"signal_display", gen_signal_display},
    Keyword{"totSentMsg", gen_totSentMsg},
    // Product identity
    Keyword{"modelno", gen_modelno},
    Keyword{"model_info", gen_model_info},
    Keyword{"get_prod_variant", gen_get_prod_variant},
    Keyword{"get_spec_prod_variant", gen_get_spec_prod_variant},
    // Address book (the last three share one generator)
    Keyword{"phone_book", gen_phone_book},
    Keyword{"phone_book_name", gen_phone_book_name},
    Keyword{"phone_book_edit", gen_phone_book_edit},
    Keyword{"phone_book_list", gen_phone_book_list},
    Keyword{"phone_book_display", gen_phone_book_display},
    Keyword{"phone_book_display_add", gen_phone_book_display},
    Keyword{"phone_book_display_authusr", gen_phone_book_display},
    // Groups
    Keyword{"group_list", gen_group_list},
    Keyword{"group", gen_group},
    Keyword{"group_display", gen_group_display},
    // SMS users
    Keyword{"sms_users", gen_sms_users},
    // Broadcast triggers
    Keyword{"sms_trigger_list", gen_sms_trigger_list},
    Keyword{"edit_broadcast_trigger", gen_edit_broadcast_trigger},
    Keyword{"auth_list_broadcast", gen_auth_list_broadcast},
    // Pre-configured SMS
    Keyword{"pre_conf_sms", gen_pre_conf_sms},
    Keyword{"edit_pre_conf_sms", gen_edit_pre_conf_sms},
    Keyword{"pop_up_pre_conf_sms", gen_pop_up_pre_conf_sms},
    // Action triggers
    Keyword{"action_triggers_list", gen_action_triggers_list},
    Keyword{"edit_action_trigger", gen_edit_action_trigger},
    // Authentic list
    Keyword{"auth_users_list", gen_auth_users_list},
    Keyword{"pop_auth_list", gen_pop_auth_list},
    // Network lists
    Keyword{"networklist", gen_networklist},
    Keyword{"servicelist", gen_servicelist},
    Keyword{"service_type_array", gen_service_type_array},
    Keyword{"interface", gen_interface},
    Keyword{"interfacelist", gen_interfacelist},
    Keyword{"networklist_wointerface", gen_networklist_wointerface},
    // Redirect and HTTP access
    Keyword{"redirect", gen_redirect},
    Keyword{"ip-redirect", gen_ip_redirect},
    Keyword{"http_access", gen_http_access},
    // System and product information
    Keyword{"interface_info", gen_interface_info},
    Keyword{"product_info", gen_product_info},
    Keyword{"system_info", gen_system_info},
    // Log viewer
    Keyword{"logs", gen_logs},
    // Administrator settings
    Keyword{"admin_networks", gen_admin_networks},
    Keyword{"admin_emailid", gen_admin_emailid},
    Keyword{"admin_email_notify", gen_admin_email_notify},
    Keyword{"confFileName", gen_confFileName},
    Keyword{"get_csv_file", gen_get_csv_file},
    Keyword{"get_csv_file_name", gen_get_csv_file_name},
    Keyword{"allowednetworks", gen_allowednetworks},
    // Modem settings and admin tools
    Keyword{"get_cellModem", gen_get_cellModem},
    Keyword{"get_adminModem", gen_get_adminModem},
    // SMS statistics and signal
    Keyword{"sms_stats", gen_sms_stats},
    Keyword{"get_sms_stats", gen_get_sms_stats},
    Keyword{"international-dialing", gen_international_dialing},
    // Inbox and outbox
    Keyword{"get_sms_inbox", gen_get_sms_inbox},
    Keyword{"get_sms_outbox", gen_get_sms_outbox},
    // Receive API and load balancing ("lb_ldjob_stats" also takes longer
    // words that begin with it)
    Keyword{"lb_slave_config", gen_lb_slave_config},
    Keyword{"existing_ips", gen_existing_ips},
    Keyword{"lb_ldjob_stats", gen_lb_ldjob_stats, Match::prefix},
    Keyword{"display_recvapi_state", gen_display_recvapi_state},
};
// Pins the number of rows, so that a row lost or added by accident, for example in a merge, stops
// the build. A new keyword therefore takes two edits: with one more row the size is 69, and the
// number here has to become 69 as well. The check sees the count alone; a misspelled word, or one
// row replaced by another, leaves it at 68 and still compiles.
static_assert(table.size() == 68);

}  // namespace

// Gives a view of the table, not a copy. The array has static storage, so the span and the rows it
// points to stay valid for the whole run, and the caller has nothing to free. As the array is a
// compile-time constant, the table is also complete before any run-time initialisation starts. The
// rows are const: a keyword can't be added or changed while the program runs, only in the table
// above.
std::span<const Keyword> keyword_table() { return table; }

}  // namespace pagewright
