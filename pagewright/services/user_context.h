// Who is logged in, as the web server's login handling records it.
#pragma once

namespace pagewright {

// The user id: key "id" of "/var/run/user_id" read as a decimal number; 0
// when the file or the key is missing. Pages number their links with it.
int user_id();

}  // namespace pagewright
