// Readers of the network settings files: networks, services, name servers
// and interface aliases, and the plain text readers the status pages share
// (line reads of a settings file, words).
#pragma once

#include <array>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pagewright {

// Settings lines are read in pieces of at most settings_line_read - 1 (255)
// characters: a longer line gives several reads, each taken on its own.
inline constexpr std::size_t settings_line_read = 256;

// Reads a text file in those pieces: one line with its newline, or a
// settings_line_read - 1 character part of a longer line. A read ends at a
// NUL byte.
class SettingsLines {
 public:
  explicit SettingsLines(const char* path);
  // The first of the two files that can be opened.
  SettingsLines(const char* path, const char* fallback);
  SettingsLines(const SettingsLines&) = delete;
  SettingsLines& operator=(const SettingsLines&) = delete;
  ~SettingsLines();
  explicit operator bool() const { return file_ != nullptr; }
  // The next read; nullopt at the end of the file (or when not open).
  std::optional<std::string_view> next();

 private:
  std::FILE* file_;
  std::array<char, settings_line_read> buffer_{};
};

// The same reads of a file's text.
std::vector<std::string_view> settings_reads_of(std::string_view text);

// Reads the whitespace-separated words of a file one by one, as a "%s"
// scan does (blanks, tabs and line breaks all separate).
class FileWords {
 public:
  explicit FileWords(const char* path);
  FileWords(const FileWords&) = delete;
  FileWords& operator=(const FileWords&) = delete;
  ~FileWords();
  explicit operator bool() const { return file_ != nullptr; }
  std::optional<std::string> next();

 private:
  std::FILE* file_;
};

// The line without its newline: only a final newline is dropped, so a last
// line without one keeps all its characters.
std::string_view without_newline(std::string_view line);

// The words of a line separated by blanks; runs of blanks separate like
// one and give no empty words. Tabs and line breaks belong to words.
std::vector<std::string_view> blank_words(std::string_view line);

// The lines of a text, each without its newline; text after the last
// newline is a line too.
std::vector<std::string_view> text_lines(std::string_view text);

// --- Network and service lists -------------------------------------------------

// The mask that marks a host in the networks file.
inline constexpr std::string_view host_mask = "255.255.255.255";
inline constexpr char comment_mark = '#';

// Names the appliance reserves for its own networks.
inline constexpr std::array<std::string_view, 9> reserved_network_names = {
    "Any", "LAN", "LANInterface", "WAN1", "WAN1Interface", "WAN2", "WAN2Interface", "WLAN", "WLANInterface"};
bool is_reserved_network(std::string_view name);

// Which interfaces this appliance has.
struct InterfacePresence {
  bool second_wan = false;        // WAN count 2: eth2 is WAN2
  bool wireless = false;          // Wi-Fi variant 1
  bool wifi_independent = false;  // the Wi-Fi independence flag
  // The wireless interface bridged into the LAN: the LAN is br0.
  bool bridged() const { return wireless && !wifi_independent; }
  // The wireless interface a network of its own on ra0 (the LAN is eth1).
  bool separate_wlan() const { return wireless && wifi_independent; }
};

// The filter argument of the network list.
enum class NetworkFilter { none, hosts, no_any };
NetworkFilter network_filter_of(const char* argument);

// The network name a networks-file line (read without its newline) puts
// into the network list, or nullopt when the line is left out.
std::optional<std::string_view> listed_network(std::string_view line, const InterfacePresence& has,
                                               NetworkFilter filter);

// The name of a user network that is not a host, or nullopt.
std::optional<std::string_view> user_network(std::string_view line);

// The first word of a services-file line unless it is a comment.
std::optional<std::string_view> listed_service(std::string_view line);
// The second word (the protocol) of a services-file line, comments included.
std::optional<std::string_view> service_protocol(std::string_view line);

// --- Interface aliases ----------------------------------------------------------

// One line of the alias file: interface name, a field not shown, and two
// fields shown as they are.
struct AliasLine {
  std::string_view name;
  std::string_view first;
  std::string_view second;
};
inline constexpr char alias_separator = ':';

// The interfaces that keep an alias index of their own (eth1 and br0 share
// the LAN's).
enum class AliasInterface { wan1, lan, wan2, wlan };
inline constexpr std::size_t alias_interface_count = 4;

// The alias line of an alias-file read, with its interface; nullopt for a
// line the list leaves out (absent interface, other names, fewer than four
// fields).
struct ListedAlias {
  AliasLine line;
  AliasInterface interface;
};
std::optional<ListedAlias> listed_alias(std::string_view read, const InterfacePresence& has, unsigned wan_count);

}  // namespace pagewright
