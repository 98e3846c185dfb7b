// The state of one page process: filled once by start-up (main.cpp), read
// by the page generators.
#pragma once

#include "pagewright/services/product_identity.h"

#include <string>

namespace pagewright {

struct PageContext {
  // The request's arguments as appended to every directive: empty, or each
  // taken argument preceded by a blank, then a final blank.
  std::string argument_string;
  // Set at start-up from "wifi-ind-subnet" in the Wi-Fi settings.
  bool wifi_independent = false;
  ProductIdentity identity;
  // The interface rows of a page are numbered from 1, one number per
  // /proc/net/dev line read, shown or not, across the page's directives.
  int interface_row = 1;
};

// The one context of this page process.
PageContext& page();

// The modem count of the model file, read at the first call: the file is
// written at the appliance's start-up, so one page reads it once, however
// many of its generators ask.
int page_modem_count();

}  // namespace pagewright
