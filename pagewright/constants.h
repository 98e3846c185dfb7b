// pagewright's contract with the rest of the appliance in one place: the
// files it reads and writes, the services it talks to, the fixed texts it
// prints, and the limits that callers can observe.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace pagewright {

// --- Command line and start-up ------------------------------------------------

// Rewritten by every run: the word count and the words of the call.
inline constexpr const char* trace_file = "/var/run/page_wright_test";
inline constexpr const char* usage_line_1 = "Error: Too few argument(s)";
inline constexpr const char* usage_line_2 = "Usage: pagewright <source.html> [...]";

// The Wi-Fi independence flag: set when this key's value begins with 'e'.
inline constexpr const char* wifi_ap_config = "/var/config/wifi_ap_config";
inline constexpr const char* wifi_independence_key = "wifi-ind-subnet";
inline constexpr char wifi_independence_on = 'e';

// The request path that sends an SMS instead of rendering a page.
inline constexpr std::string_view sendmsg_path = "/sendmsg";
// The send request buffer: 256 bytes, so at most 255 characters.
inline constexpr std::size_t sendmsg_request_size = 256;
// The request is "send-sms %s" with the first argument.
inline constexpr std::string_view sendmsg_request_prefix = "send-sms ";

// --- Templates and directives -------------------------------------------------

// A template is read in pieces of at most this many characters (a line
// reader with a 255-byte buffer).
inline constexpr std::size_t piece_max = 254;
inline constexpr char directive_delimiter = '~';
inline constexpr std::string_view get_prefix = "get ";
inline constexpr std::string_view webscript_prefix = "webscript ";

// Model blocks.
inline constexpr std::string_view model_block_start = "STARTTAG";
inline constexpr std::string_view model_block_end = "ENDTAG";
inline constexpr std::string_view model_block_eight = "eightmodems";
inline constexpr std::string_view model_block_four = "fourmodems";

// The argument string: 259 bytes, so at most 258 characters.
inline constexpr std::size_t argument_string_max = 258;
// One directive with the argument string appended (a directive holds at
// most piece_max - 2 characters, so both always fit).
inline constexpr std::size_t directive_buffer_size = 1024;
// Word list of a "webscript" directive.
inline constexpr std::size_t max_words = 10;

// --- Value service ("get" directives) -----------------------------------------

inline constexpr const char* value_service_address = "127.0.0.1";
inline constexpr std::uint16_t value_service_port = 32000;
inline constexpr std::size_t value_datagram_size = 1024;

// --- Dispatcher ---------------------------------------------------------------

// Appended to before the "sms_users" generator runs.
inline constexpr const char* sms_users_trace_file = "/var/run/mypagewright";
inline constexpr std::string_view sms_users_keyword = "sms_users";

// --- User context ---------------------------------------------------------------

inline constexpr const char* user_id_file = "/var/run/user_id";
inline constexpr const char* user_id_key = "id";

// The session user file: lines of at most 49 characters (a 50-byte line
// reader), among them "RADDR=<client address>" and "username=<name>".
inline constexpr const char* session_user_file = "/var/run/tmp_ses_file";
inline constexpr std::size_t session_line_limit = 49;
inline constexpr std::string_view remote_address_prefix = "RADDR=";
inline constexpr std::string_view user_name_prefix = "username=";
// The same line as a key, for the key=value reader.
inline constexpr const char* user_name_key = "username";
inline constexpr std::string_view administrator_user_name = "admin";

// The access check rewrites one of these with the user line that decided it.
inline constexpr const char* ordinary_access_trace = "/var/run/tmp";
inline constexpr const char* administrator_access_trace = "/var/run/tmpp";

// The signal file: line 1 the signal strength, line 2 the sent total, each
// read 255 characters at a time.
inline constexpr const char* signal_file = "/var/run/sigStrength";
inline constexpr std::size_t signal_line_read_size = 256;

// --- Shared page fragments ---------------------------------------------------------

// The API settings: these keys are "enable" when switched on.
inline constexpr const char* api_settings_file = "/var/config/api.conf";
inline constexpr const char* unicode_status_key = "unicode-status";
inline constexpr const char* extended_ascii_status_key = "extendedAscii-status";

// The CSV import page: the preview lines (read 1999 characters at a time),
// the trace of the last line's fields, and the format flag.
inline constexpr const char* csv_preview_file = "/var/run/max_filled_row";
inline constexpr std::size_t csv_line_read_size = 2000;
inline constexpr const char* csv_trace_file = "/var/run/hp_trg";
inline constexpr const char* csv_format_flag_file = "/var/run/csv_format";

// --- Settings values -------------------------------------------------------------

// The words a settings file uses for a switched-on and a switched-off item.
inline constexpr std::string_view setting_enable = "enable";
inline constexpr std::string_view setting_disable = "disable";

// --- Page arguments ----------------------------------------------------------------

// The search word of a list page called without a search.
inline constexpr std::string_view no_search_argument = "NULL";

// --- Page names -------------------------------------------------------------------

// The list pages, as their pagination bars link back to them; the address
// book, the sent list and the group members take bars of their own form.
inline constexpr std::string_view phone_book_page = "smsPhone.html";
inline constexpr std::string_view pick_list_page = "viewPhoneBook.html";
inline constexpr std::string_view pick_list_add_page = "viewPhone.html";
inline constexpr std::string_view pick_list_authusr_page = "viewPhAuthusrs.html";
inline constexpr std::string_view group_list_page = "smsGroups.html";
inline constexpr std::string_view group_display_page = "viewGrp.html";
inline constexpr std::string_view group_members_page = "smsEditgrp.html";
inline constexpr std::string_view sms_users_page = "smsUsers.html";
inline constexpr std::string_view broadcast_trigger_list_page = "trigSms.html";
inline constexpr std::string_view preconf_list_page = "trigPreconfsms.html";
inline constexpr std::string_view preconf_pop_up_page = "viewPreconfsms.html";
inline constexpr std::string_view authentic_list_page = "trigAuthlist.html";
inline constexpr std::string_view authentic_pick_list_page = "viewAuthlist.html";
inline constexpr std::string_view inbox_page = "smsInbox.html";
inline constexpr std::string_view outbox_page = "smsSent.html";

// --- Networks and interfaces -------------------------------------------------------

// The networks file: the run copy first, the settings copy where it is missing.
inline constexpr const char* networks_run_file = "/var/run/networks";
inline constexpr const char* networks_config_file = "/var/config/networks";
inline constexpr const char* interface_file = "/var/config/interface";
// The settings about to take effect after an upgrade.
inline constexpr const char* networks_upgrade_file = "/var/upgrade/config/networks";
inline constexpr const char* interface_upgrade_file = "/var/upgrade/config/interface";
inline constexpr const char* services_file = "/var/config/services";
inline constexpr const char* resolver_file = "/var/config/resolv.conf";
inline constexpr const char* wins_file = "/var/config/wins";
inline constexpr const char* alias_file = "/var/config/if-aliases";

// The network names of the appliance's own interfaces.
inline constexpr std::string_view lan_network = "LANInterface";
inline constexpr std::string_view wan1_network = "WAN1Interface";
inline constexpr std::string_view wan2_network = "WAN2Interface";
inline constexpr std::string_view wlan_network = "WLANInterface";
// The short names the settings files also use.
inline constexpr std::string_view wan1_short_network = "WAN1";
inline constexpr std::string_view wan2_short_network = "WAN2";
inline constexpr std::string_view wlan_short_network = "WLAN";
inline constexpr std::string_view any_network = "Any";

// --- Redirect ----------------------------------------------------------------------

inline constexpr const char* http_access_file = "/var/run/http_access_ip";
// Present while the appliance runs its factory image, which answers here.
inline constexpr const char* factory_image_marker = "/var/run/o-binimage";
inline constexpr const char* factory_address = "192.168.2.1";

// The dynamic WAN addresses: the DHCP client's and the PPP link's files.
inline constexpr const char* wan1_dhcp_info_file = "/var/run/dhcpc/dhcpcd-eth0.info";
inline constexpr const char* wan1_ppp_info_file = "/var/run/ppp-eth0.info";
inline constexpr const char* wan2_dhcp_info_file = "/var/run/dhcpc/dhcpcd-eth2.info";
inline constexpr const char* wan2_ppp_info_file = "/var/run/ppp-eth2.info";
inline constexpr const char* dhcp_address_key = "IPADDR";
inline constexpr const char* ppp_address_key = "localip";

inline constexpr const char* dhcp_client_settings = "/var/config/dhcpcd_conf";
inline constexpr const char* wan1_pppoe_settings = "/var/config/wan1_pppoe_conf";
inline constexpr const char* wan2_pppoe_settings = "/var/config/wan2_pppoe_conf";
inline constexpr const char* pppoe_status_key = "pppoe_status";

// The prepared redirect and its keys.
inline constexpr const char* prepared_redirect_file = "/var/run/ip-redirect";
inline constexpr const char* redirect_address_key = "ip-address";
inline constexpr const char* redirect_port_key = "port";
inline constexpr const char* redirect_page_key = "page";

// --- System information --------------------------------------------------------------

inline constexpr const char* proc_uptime_file = "/proc/uptime";
inline constexpr const char* proc_meminfo_file = "/proc/meminfo";
inline constexpr const char* proc_net_dev_file = "/proc/net/dev";
inline constexpr const char* version_file = "/var/config/version";
inline constexpr const char* wifi_mac_file = "/var/run/wifi-mac";
inline constexpr const char* wifi_mac_key = "wifi-mac";

// The boot loader's configuration, caught in a file that stays in place.
// The tool's words: it is run directly, its output into the file.
inline constexpr std::array<const char*, 2> boot_loader_settings_query = {"redboot_config", "-s"};
inline constexpr const char* boot_loader_settings_file = "/var/run/prod_info_tmp_file";
inline constexpr const char* eth0_mac_key = "npe_eth0_esa";
inline constexpr const char* eth1_mac_key = "npe_eth1_esa";
inline constexpr const char* eth2_mac_key = "npe_eth2_esa";

// --- Administrator settings ----------------------------------------------------------

inline constexpr const char* admin_networks_file = "/var/config/admin_networks";
inline constexpr const char* allowed_networks_file = "/var/config/allowed_networks";
inline constexpr const char* admin_emailid_file = "/var/config/admin_emailid";
inline constexpr const char* email_notify_file = "/var/config/email_notify";
inline constexpr const char* csv_export_flag_file = "/var/run/csv_export";
inline constexpr const char* csv_export_archive = "/var/run/ab_csv.tar.gz";
// The configuration backup's file name begins with the product variant.
inline constexpr const char* backup_prefix_single = "GW1MD";
inline constexpr const char* backup_prefix_multi = "GW4MD-8MD";

// --- Modem settings ------------------------------------------------------------------

// "/var/config/mdm<modem number - 1>_initstrings"
inline constexpr std::string_view modem_settings_prefix = "/var/config/mdm";
inline constexpr std::string_view modem_settings_suffix = "_initstrings";
inline constexpr std::string_view init_string_1_key = "initstring1";
inline constexpr std::string_view init_string_2_key = "initstring2";
inline constexpr std::string_view init_string_3_key = "initstring3";
inline constexpr std::string_view signal_command_key = "signal_strength_cmd";
inline constexpr std::string_view sim_number_key = "sim_number";
inline constexpr std::string_view modem_status_key = "status";
inline constexpr const char* dialout_auth_file = "/var/config/admin_dialout_auth";
// "auth<modem number - 1>"
inline constexpr std::string_view dialout_auth_key_prefix = "auth";
inline constexpr const char* service_table_file = "/var/config/inetd.conf";
inline constexpr std::string_view dialout_service = "telnet-dialout";

// --- Statistics ------------------------------------------------------------------------

// "/var/run/sms_stats_modem<modem number - 1>", written by the modem's daemon,
// and its keys.
inline constexpr std::string_view statistics_file_prefix = "/var/run/sms_stats_modem";
inline constexpr std::string_view signal_key = "sigVal";
inline constexpr std::string_view sms_count_key = "smsCount";
inline constexpr std::string_view send_rate_key = "send_rate";
inline constexpr std::string_view recv_rate_key = "recv_rate";
inline constexpr std::string_view sim_status_key = "sim_status";

inline constexpr const char* inbox_count_file = "/var/Inbox/inbox_count";
inline constexpr const char* trigger_count_file = "/var/run/trig_stat";
inline constexpr const char* outbox_count_file = "/var/run/outbox_count";
inline constexpr const char* inbox_data_file = "/var/Inbox/smsinbox.dat";
inline constexpr const char* outbox_data_file = "/var/Outbox/smsoutbox_new.dat";
inline constexpr const char* sms_stats_history_file = "/var/config/sms_stats_file";

// The international-dialing setting and its keys.
inline constexpr const char* international_dialing_file = "/var/config/international_dialing";
inline constexpr std::string_view int_dialing_marker = "int-dialing";
inline constexpr std::string_view int_dialing_prefix = "int-dialing=";
inline constexpr std::string_view max_digits_marker = "max-digits";
inline constexpr std::string_view max_digits_prefix = "max-digits=";

// --- Receive API and load balancing ----------------------------------------------------

inline constexpr const char* receive_api_file = "/var/config/http_server_conf";
inline constexpr const char* receive_api_server_file = "/var/config/http_server_conf_1";
// Keys of the first file.
inline constexpr std::string_view receive_api_status_key = "status";
inline constexpr std::string_view receive_api_protocol_key = "protocol";
inline constexpr std::string_view receive_api_timeout_key = "timeout";
// Keys of the server file.
inline constexpr std::string_view receive_api_hostname_key = "hostname";
inline constexpr std::string_view receive_api_port_key = "port";
inline constexpr std::string_view receive_api_default_page_key = "default-page";
inline constexpr std::string_view receive_api_authentication_key = "authentication";
inline constexpr std::string_view receive_api_username_key = "username";
inline constexpr std::string_view receive_api_password_key = "password";
// Lines of six words; the first line's first word begins with this on the
// master appliance.
inline constexpr const char* lb_conf_file = "/var/config/lb_conf";
inline constexpr std::string_view load_balancing_master = "master";
inline constexpr const char* job_distribution_file = "/var/tmp/ld_n_job_stats";

// --- Logs ------------------------------------------------------------------------------

// "/var/log/modem<modem number - 1>_<kind>.log"
inline constexpr std::string_view modem_log_prefix = "/var/log/modem";
inline constexpr std::string_view modem_log_suffix = ".log";
inline constexpr const char* load_balance_log = "/var/log/loadbalance_live.log";
inline constexpr const char* recv_api_fail_log = "/var/log/recv_api_fail.log";
inline constexpr const char* recv_api_live_log = "/var/log/recv_api_live.log";
inline constexpr const char* system_log = "/var/log/system.log";
inline constexpr const char* send_http_api_live_log = "/var/log/send_http_api_live.log";
inline constexpr const char* send_tcp_api_live_log = "/var/log/send_tcp_api_live.log";

// The send interface's binary status files (api_settings_file holds the
// key api_last_done_key: the message id up to which it has finished) and
// the text logs rebuilt from them.
inline constexpr const char* api_status_file = "/var/config/api_stat.st";
inline constexpr const char* api_slave_ids_file = "/var/config/api_slavemsgid_stat.st";
inline constexpr std::string_view api_last_done_key = "last-done";
inline constexpr const char* http_sent_log = "/var/run/http-sent-logs";
inline constexpr const char* http_send_failure_log = "/var/run/http-send-failure-log";

// --- Inbox and outbox ------------------------------------------------------------------

// The SQL display service's sockets: the page binds the client address; the
// service listens on its own.
inline constexpr const char* inbox_sql_client = "/var/run/INBOXSQL_HTML_CM_TEMP";
inline constexpr const char* inbox_sql_service = "/var/run/INBOXSQL_HTML_CM";
inline constexpr const char* outbox_sql_client = "/var/run/SQL_HTML_CM_TEMP";
inline constexpr const char* outbox_sql_service = "/var/run/SQL_HTML_CM";
// The test hook that shortens the wait for the service's answer.
inline constexpr const char* sql_timeout_variable = "PAGEWRIGHT_SQL_TIMEOUT_MS";
inline constexpr const char* date_format_file = "/var/config/date_format";
// Kept for whatever reads the year the inbox last showed.
inline constexpr const char* system_year_file = "/var/run/system_year";

// --- SMS users -------------------------------------------------------------------------

inline constexpr const char* configured_sms_users_file = "/var/config/sms-users";
inline constexpr const char* listed_sms_users_file = "/var/config/user-sms";

// --- Modem daemons ------------------------------------------------------------------

// One 20-byte record per modem daemon, written by the daemon.
inline constexpr const char* pid_file = "/var/run/mdmrelay_pid_file";
// A page signals only a process of this name ("/proc/<pid>/comm"); the
// state word of "/proc/<pid>/status" tells a zombie.
inline constexpr std::string_view proc_directory = "/proc/";
inline constexpr const char* proc_comm_leaf = "comm";
inline constexpr const char* proc_status_leaf = "status";
inline constexpr std::string_view daemon_process_name = "mdmrelay";
inline constexpr std::string_view state_prefix = "State:";
inline constexpr std::string_view zombie_state = "zombie";
// The factor of the page's waits for a daemon (tests only).
inline constexpr const char* time_scale_variable = "PAGEWRIGHT_TIME_SCALE";

// --- Configuration readers ----------------------------------------------------

// Settings files are read 255 characters (a 256-byte buffer) at a time.
inline constexpr std::size_t config_read_size = 256;

inline constexpr const char* boa_config_upgrade = "/var/upgrade/config/boa.conf";
inline constexpr const char* boa_config = "/var/config/boa.conf";
inline constexpr std::string_view boa_port_prefix = "Port ";
inline constexpr const char* default_web_port = "80";
// The web server port text is kept in a 512-byte buffer.
inline constexpr std::size_t web_port_max = 511;

// --- Product identity -----------------------------------------------------------

inline constexpr std::string_view wan_two_code = "-P2";
inline constexpr std::string_view wan_one_code = "-P1";
inline constexpr std::string_view wifi_one_code = "-Q1";
inline constexpr std::string_view wifi_two_code = "-Q2";

// --- Boot-loader model ----------------------------------------------------------

inline constexpr std::array<const char*, 4> boot_loader_query = {"redboot_config", "-r", "-n", "model_number"};
inline constexpr const char* boot_loader_answer = "/var/run/config-model";
// The answer's first line is read into 64 bytes: at most 63 characters.
inline constexpr std::size_t boot_loader_model_max = 63;
inline constexpr std::string_view boot_loader_ignored_prefix = "KBZVPN";
inline constexpr const char* boot_loader_auto = "AUTO";

// --- Product identity generators --------------------------------------------------

inline constexpr std::string_view model_info_wireless = "wireless";
inline constexpr std::string_view model_info_wifi_independent = "wifi-independant";

inline constexpr const char* prod_variant_single =
    "<input type=\"hidden\" name=\"prod_variant\" id=\"prod_variant\" value=\"GW1MD\">";
inline constexpr const char* prod_variant_multi =
    "<input type=\"hidden\" name=\"prod_variant\" id=\"prod_variant\" value=\"GW4MD-8MD\">";
inline constexpr const char* spec_prod_variant_one =
    "<input type=\"hidden\" name=\"spec_prod_variant\" id=\"spec_prod_variant\" value=\"GW1MD\">";
inline constexpr const char* spec_prod_variant_four =
    "<input type=\"hidden\" name=\"spec_prod_variant\" id=\"spec_prod_variant\" value=\"GW4MD\">";
inline constexpr const char* spec_prod_variant_eight =
    "<input type=\"hidden\" name=\"spec_prod_variant\" id=\"spec_prod_variant\" value=\"GW8MD\">";

}  // namespace pagewright
