// One SMS server request as the pages send it (UDP 127.0.0.1:20205: its
// length, then the text); the answer, "" when none came in time.
#pragma once

#include <string>

namespace web_front {

std::string ask_sms_server(const std::string& text);

}  // namespace web_front
