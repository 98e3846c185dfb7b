// Fuzz target of the line readers of the settings and run files the status
// and SMS pages read: networks, services, aliases, /proc texts, the users
// file, trigger records and authentic pairs. Every reader takes any bytes;
// what it gives lies inside what it was given.
#include "fuzz_target.h"

#include "pagewright/pages/sms/broadcast_triggers_records.h"
#include "pagewright/pages/sms/sms_users_files.h"
#include "pagewright/services/modem_settings_data.h"
#include "pagewright/services/network_lists_data.h"
#include "pagewright/services/result_file.h"
#include "pagewright/services/system_info_data.h"

#include <string>

using fuzzing::promise;

namespace {

// Compares addresses, not contents: a part with the right characters in a copy elsewhere fails. An
// empty part passes wherever it points, since an empty view may hold a null pointer. In a text of
// 10 bytes, a part at offset 8 passes with size 2 and fails with size 3.
bool inside(std::string_view part, std::string_view whole) {
  return part.empty() || (part.data() >= whole.data() && part.data() + part.size() <= whole.data() + whole.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = fuzzing::bytes_of(data, size);

  // What the readers give may depend on has, so the whole text is walked once for each of these
  // three values.
  for (const pagewright::InterfacePresence has :
       {pagewright::InterfacePresence{}, pagewright::InterfacePresence{true, true, false},
        pagewright::InterfacePresence{true, true, true}}) {
    for (const std::string_view line : pagewright::text_lines(text)) {
      promise(inside(line, text), "lines inside the file");
      for (const auto filter :
           {pagewright::NetworkFilter::none, pagewright::NetworkFilter::hosts, pagewright::NetworkFilter::no_any})
        if (const auto name = pagewright::listed_network(line, has, filter))
          promise(inside(*name, line), "a name inside its line");
      if (const auto s = pagewright::listed_service(line)) promise(inside(*s, line), "a service inside its line");
      // The results of these calls are dropped: they only have to get through any line without a
      // crash or a sanitizer report.
      pagewright::service_protocol(line);
      pagewright::user_network(line);
      for (unsigned wan = 0; wan <= 2; ++wan) pagewright::listed_alias(line, has, wan);
    }
  }

  pagewright::uptime_seconds(text);
  pagewright::memory_lines(text);
  pagewright::free_block_words(text);
  // interface_counters is fed what interface_reads gives, not the raw text, so the two are tried
  // as a chain.
  for (const std::string& read : pagewright::interface_reads(text, "eth0")) pagewright::interface_counters(read);
  pagewright::version_of_read(text);
  pagewright::squeeze_blanks(text);
  pagewright::dialout_port(text, 1);
  pagewright::dialout_port(text, 8);

  {
    pagewright::TextSource source(text);
    int lines = 0;
    std::string previous;
    while (const auto line = pagewright::next_settings_line(source)) {
      // There is no allowance of one here: an empty input must give no line at all.
      promise(++lines <= int(size), "no more lines than bytes");
      pagewright::user_name_of(*line, previous);
      // Set only after user_name_of has run, so that call gets the current line and the one before
      // it; on the first line previous is empty.
      previous = *line;
    }
    // The loop above has read source to its end, so the count needs a source of its own that
    // starts at the first byte.
    pagewright::TextSource again(text);
    promise(pagewright::count_configured_users(again) <= int(size) + 1, "a count within the file");
  }

  const pagewright::TriggerRecord record = pagewright::trigger_record(std::string(text));
  promise(record.fields.size() <= size, "no more fields than bytes");
  // Walks the pairs without a promise on what they hold.
  for (const auto& pair : pagewright::authentic_pairs(text)) static_cast<void>(pair);
  pagewright::authenticate_text(text);
  return 0;
}
