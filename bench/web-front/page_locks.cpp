#include "page_locks.h"

#include <array>
#include <utility>

namespace web_front {
namespace {

constexpr std::array<std::pair<std::string_view, SharedFiles>, 27> page_files = {{
    // clang-format off
    {"smsInbox.html", SharedFiles::inbox},
    {"smsSent.html", SharedFiles::outbox},
    {"smsEditgrp.html", SharedFiles::sms_results},
    {"smsEditno.html", SharedFiles::sms_results},
    {"smsGroups.html", SharedFiles::sms_results},
    {"smsPhone.html", SharedFiles::sms_results},
    {"smsPhoneList.html", SharedFiles::sms_results},
    {"smsUsers.html", SharedFiles::sms_results},
    {"trigAuthlist.html", SharedFiles::sms_results},
    {"trigPreconfedit.html", SharedFiles::sms_results},
    {"trigPreconfsms.html", SharedFiles::sms_results},
    {"trigSms.html", SharedFiles::sms_results},
    {"trigSmsadd.html", SharedFiles::sms_results},
    {"trigSmsedit.html", SharedFiles::sms_results},
    {"trigTriggers.html", SharedFiles::sms_results},
    {"trigTriggersedit.html", SharedFiles::sms_results},
    {"viewAuthlist.html", SharedFiles::sms_results},
    {"viewDescription.html", SharedFiles::sms_results},
    {"viewGrp.html", SharedFiles::sms_results},
    {"viewPhAuthusrs.html", SharedFiles::sms_results},
    {"viewPhone.html", SharedFiles::sms_results},
    {"viewPhoneBook.html", SharedFiles::sms_results},
    {"viewPreconfsms.html", SharedFiles::sms_results},
    {"statsLivelog.html", SharedFiles::api_logs},
    {"statsRecvlog.html", SharedFiles::api_logs},
    {"statsSendlog.html", SharedFiles::api_logs},
    {"statsSmsfaillog.html", SharedFiles::api_logs},
    // clang-format on
}};

}  // namespace

std::vector<SharedFiles> shared_files_of(std::string_view template_name) {
  std::vector<SharedFiles> out;
  for (const auto& [name, files] : page_files)
    if (name == template_name) out.push_back(files);
  return out;
}

const char* lock_file_of(SharedFiles f) {
  switch (f) {
    case SharedFiles::sms_results:
      return "/var/run/web_front.sms_results.lock";
    case SharedFiles::inbox:
      return "/var/run/web_front.inbox.lock";
    case SharedFiles::outbox:
      return "/var/run/web_front.outbox.lock";
    case SharedFiles::api_logs:
      return "/var/run/web_front.api_logs.lock";
  }
  return "/var/run/web_front.other.lock";
}

const char* session_files_read_marker(std::string_view template_name) {
  if (template_name == "smsInbox.html") return "/var/run/INBOXSQL_HTML_CM_TEMP";
  if (template_name == "smsSent.html") return "/var/run/SQL_HTML_CM_TEMP";
  return nullptr;
}

}  // namespace web_front
