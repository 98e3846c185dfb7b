// What a page generator is handed: the page's output, the page's context
// (filled once by start-up, main.cpp, then only read) and the page's state
// (what changes while the page renders, across its directives).
#pragma once

#include "pagewright/engine/output.h"
#include "pagewright/services/product_identity.h"
#include "pagewright/services/steady_files.h"

#include <optional>
#include <string>

namespace pagewright {

struct PageContext {
  // The request's arguments as appended to every directive: empty, or each
  // taken argument preceded by a blank, then a final blank.
  std::string argument_string;
  // Set at start-up from "wifi-ind-subnet" in the Wi-Fi settings.
  bool wifi_independent = false;
  ProductIdentity identity;
};

// Owned by whoever renders the page (main, a test) and handed to each of
// its generators in turn.
class PageState {
 public:
  // The modem count of the model file, read at the first call: the file is
  // written at the appliance's start-up, so one page reads it once, however
  // many of its generators ask, and not at all when none asks.
  int modem_count();
  // The interface rows of a page are numbered from 1, one number per
  // /proc/net/dev line read, shown or not, across the page's directives:
  // the next row's number.
  int next_interface_row() { return interface_row_++; }
  // The files that stay the same for the whole page, read once for all
  // its generators.
  SteadyFiles& steady_files() { return steady_files_; }

 private:
  SteadyFiles steady_files_;
  std::optional<int> modem_count_;
  int interface_row_ = 1;
};

// Every page generator has the one form
//
//     void generator(Output& out, const PageContext& page, PageState& state,
//                    int argc, char** argv);
//
// with the word list of its directive (pagewright/engine/dispatcher.h).
// It prints to out only.
using Generator = void (*)(Output& out, const PageContext& page, PageState& state, int argc, char** argv);

}  // namespace pagewright
