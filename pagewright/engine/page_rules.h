// Page rules: which request arguments a template path passes on, as the
// argument string appended to every directive of the page.
//
// The argument string is empty, or holds each taken argument preceded by a
// blank and then one final blank (" 4 1 " for the arguments 4 and 1). It
// holds at most argument_string_max characters: arguments are taken whole,
// in order, while they fit with the final blank; the first one that does not
// fit and every one after it are dropped.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace pagewright {

// The "/sendmsg" request holds at most sendmsg_request_size - 1 (255)
// characters.
inline constexpr std::size_t sendmsg_request_size = 256;

// The argument string holds at most 258 characters.
inline constexpr std::size_t argument_string_max = 258;

enum class PageKind {
  render,   // process the template
  sendmsg,  // pass a send request to the SMS server, render nothing
};

struct PageRule {
  PageKind kind = PageKind::render;
  std::string argument_string;
  // The argument string is also appended to the start-up trace file.
  bool trace_arguments = false;
};

// template_path is word 1 of the command line, arguments the words after it
// (A1, A2, A3 ...). The first rule whose name the path contains
// wins; a path that matches none gets an empty argument string.
PageRule choose_page_rule(std::string_view template_path, std::span<const std::string_view> arguments);

// The "/sendmsg" request: "send-sms ", then the first argument, cut to
// sendmsg_request_size - 1 characters (and at its first NUL).
std::string sendmsg_request(std::string_view first_argument);

}  // namespace pagewright
