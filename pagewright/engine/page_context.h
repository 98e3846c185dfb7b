// The state of one page process: filled by start-up, read by every
// directive and page generator.
#pragma once

#include <cstdint>
#include <string>

namespace pagewright {

struct ProductIdentity {
  std::uint8_t model_number = 1;  // printed by "modelno"; 4 marks a four-modem box
  std::uint8_t wan_count = 1;     // 1 or 2 WAN interfaces
  std::uint8_t wifi_variant = 0;  // 1 Wi-Fi model, 2 the other wireless variant, 0 none
};

struct PageContext {
  // The request's arguments as appended to every directive: empty, or each
  // taken argument preceded by a blank, then a final blank.
  std::string argument_string;
  // Set at start-up from "wifi-ind-subnet" in the Wi-Fi settings.
  bool wifi_independent = false;
  ProductIdentity identity;
  // The web server's port as last read (web_server_port()).
  std::string web_port;
  // The SMS server request's reply buffer: every request overwrites it.
  std::string sms_reply;
};

// The one context of this page process.
PageContext& page();

}  // namespace pagewright
