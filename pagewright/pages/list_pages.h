// What the list pages share with the pagination bar: the search word of a
// page called without a search, and the names of the pages whose bars take
// a form of their own.
#pragma once

#include <string_view>

namespace pagewright {

// The search word of a list page called without a search.
inline constexpr std::string_view no_search_argument = "NULL";

// The list pages, as their pagination bars link back to them; the address
// book, the sent list and the group members take bars of their own form.
inline constexpr std::string_view phone_book_page = "smsPhone.html";
inline constexpr std::string_view group_members_page = "smsEditgrp.html";
inline constexpr std::string_view outbox_page = "smsSent.html";

}  // namespace pagewright
