// Readers of the administrator's settings files: the networks file, the
// administration networks, the allowed-networks word pairs, the e-mail
// addresses, and the configuration backup's file name. Pure: text in,
// values out.
#pragma once

#include <cstddef>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pagewright {

// The networks file is read 255 characters at a time.
inline constexpr std::size_t networks_read_size = 255;
// Words of the allowed-networks file are kept to 31 characters.
inline constexpr std::size_t allowed_network_word_max = 31;

// The whole text of a settings file; nullopt when it cannot be read.
std::optional<std::string> read_text_file(const char* path);

// The network name of one read of the networks file: its first word (up
// to the first blank), the newline dropped. nullopt for a comment ('#')
// and for a read without a word.
std::optional<std::string_view> network_name_of_read(std::string_view read);

// Whether a network is shown on this appliance: "WAN2" and "WAN2Interface"
// need a second WAN port, "WLAN" and "WLANInterface" a separate wireless
// network.
bool network_shown(std::string_view name, bool second_wan, bool separate_wireless);

// The lines of the administration networks file, line breaks removed.
std::vector<std::string> admin_network_lines(std::string_view text);

// The allowed networks: the file's words (separated by any white space, each
// kept to allowed_network_word_max characters) taken two at a time; a last
// word without a partner is left out.
std::vector<std::pair<std::string, std::string>> allowed_network_pairs(std::string_view text);

// The e-mail addresses: every line that does not begin with '#', its line
// break removed.
std::vector<std::string_view> email_address_lines(std::string_view text);

// "<prefix>-07Mar2026-09-05-02.tar" for the UTC calendar time utc.
std::string backup_file_name(std::string_view prefix, const std::tm& utc);

}  // namespace pagewright
