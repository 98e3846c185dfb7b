#include "page_rules.h"

#include <array>
#include <string_view>

namespace pagewright {
namespace {

// The request path that sends an SMS instead of rendering a page.
constexpr std::string_view sendmsg_path = "/sendmsg";
// The request is "send-sms %s" with the first argument.
constexpr std::string_view sendmsg_request_prefix = "send-sms ";

enum class Take {
  exactly,           // k arguments when there are exactly k, else none
  first,             // the first k arguments, whatever their number
  view_group,        // one argument when there is one, the first two when more
  joined_with_path,  // exactly one argument, written together with the path
  sendmsg,
};

// k is read for exactly and first only; the other cases ignore it. trace is copied to the result
// even when no argument is taken.
struct Rule {
  std::string_view name;
  Take take;
  std::size_t k;
  bool trace;
};

// In order: the first rule whose name the template path contains wins.
constexpr std::array rules = {
    Rule{"/dhcpRange.html", Take::exactly, 2, false},
    Rule{"/vpnIkeEdit.html", Take::exactly, 1, false},
    Rule{"/vpnManualEdit.html", Take::exactly, 1, false},
    Rule{"/proxyURLEdit.html", Take::exactly, 1, false},
    Rule{"/smsPhone.html", Take::exactly, 3, false},
    Rule{"/viewPhoneBook.html", Take::exactly, 2, true},
    Rule{"/viewPhone.html", Take::exactly, 2, true},
    Rule{"/viewPhAuthusrs.html", Take::exactly, 2, true},
    Rule{"/viewDescription.html", Take::exactly, 1, false},
    Rule{"/smsEditno.html", Take::exactly, 1, false},
    Rule{"/viewGrp.html", Take::view_group, 0, false},
    Rule{"/smsGroups.html", Take::exactly, 2, false},
    Rule{"/smsEditgrp.html", Take::exactly, 2, false},
    Rule{"/smsUsers.html", Take::exactly, 1, false},
    Rule{"/smsIntlmsg.html", Take::exactly, 1, false},
    Rule{"/netCellmodem.html", Take::first, 1, false},
    Rule{"/adminTools.html", Take::first, 1, false},
    Rule{"/statsLivelog.html", Take::first, 1, false},
    Rule{"/statsRecvlog.html", Take::first, 1, false},
    Rule{"/statsSendlog.html", Take::first, 1, false},
    Rule{"/statsSmsfaillog.html", Take::first, 1, false},
    Rule{"/lbdetails.html", Take::first, 1, false},
    Rule{"/smsInbox.html", Take::first, 2, false},
    Rule{"/smsSent.html", Take::exactly, 1, false},
    Rule{"/trigPreconfsms.html", Take::exactly, 1, false},
    Rule{"/viewPreconfsms.html", Take::exactly, 1, false},
    Rule{"/trigSms.html", Take::exactly, 1, false},
    Rule{"/trigPreconfedit.html", Take::exactly, 1, false},
    Rule{"/trigAuthlist.html", Take::exactly, 1, false},
    Rule{"/viewAuthlist.html", Take::exactly, 1, false},
    Rule{"/statsAndLogsdhcpIPs.html", Take::exactly, 3, false},
    Rule{"/trigTriggersedit.html", Take::exactly, 1, false},
    Rule{"/trigSmsedit.html", Take::joined_with_path, 1, false},
    Rule{"/trigTriggers.html", Take::exactly, 1, false},
    Rule{"/statsCorvane.html", Take::first, 1, false},
    Rule{sendmsg_path, Take::sendmsg, 0, false},
};
// Adding or removing a rule stops the build until this count is changed with it.
static_assert(rules.size() == 36);

// Appends " word" while the string, with its final blank, stays within the
// limit; false once a word does not fit.
bool take_word(std::string& out, std::string_view word) {
  // The two added ones are the blank before the word and the final blank. With " 4" in out and the
  // word "1", the sum is 2 + 1 + 1 + 1 = 5, the length of " 4 1 ".
  if (out.size() + 1 + word.size() + 1 > argument_string_max) return false;
  out += ' ';
  out += word;
  return true;
}

std::string argument_string(std::span<const std::string_view> words) {
  std::string out;
  for (const std::string_view word : words)
    if (!take_word(out, word)) break;
  // When not even the first word fits, the result stays empty instead of becoming a lone blank.
  if (!out.empty()) out += ' ';
  return out;
}

}  // namespace

PageRule choose_page_rule(std::string_view template_path, std::span<const std::string_view> arguments) {
  const std::size_t n = arguments.size();
  PageRule result;
  for (const Rule& rule : rules) {
    if (template_path.find(rule.name) == std::string_view::npos) continue;
    result.trace_arguments = rule.trace;
    switch (rule.take) {
      case Take::exactly:
        if (n == rule.k) result.argument_string = argument_string(arguments);
        break;
      case Take::first:
        // Missing arguments are not invented: fewer words give fewer.
        result.argument_string = argument_string(arguments.first(std::min(n, rule.k)));
        break;
      case Take::view_group:
        result.argument_string = argument_string(arguments.first(std::min<std::size_t>(n, 2)));
        break;
      case Take::joined_with_path:
        if (n == 1) {
          std::string joined(arguments[0]);
          joined += template_path;
          const std::string_view word = joined;
          result.argument_string = argument_string(std::span(&word, 1));
        }
        break;
      case Take::sendmsg:
        result.kind = PageKind::sendmsg;
        break;
    }
    return result;
  }
  return result;
}

std::string sendmsg_request(std::string_view first_argument) {
  std::string request(sendmsg_request_prefix);
  // Without a NUL, find returns npos and substr takes the whole argument.
  request += first_argument.substr(0, first_argument.find('\0'));
  // The limit covers the prefix and the argument together, so the prefix shortens what is left for
  // the argument.
  if (request.size() > sendmsg_request_size - 1) request.resize(sendmsg_request_size - 1);
  return request;
}

}  // namespace pagewright
