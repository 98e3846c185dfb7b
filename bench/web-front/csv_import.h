// POST /data/csv-import: the address book's CSV import for the
// administrator, driven by the import page's script (js/csvimport.js):
//   ?upload=OFFSET   the file's next piece (a request body, at most 8 KiB);
//                    OFFSET 0 starts a new file
//   ?preview         the first lines into the page generator's preview file
//                    and its format flag; the page is then shown again
//   ?confirm=START   lines START.. of a batch handed to the SMS server one
//                    add request each; the answer says what was taken and
//                    what refused and why
// Every request carries the session's form token in X-Form-Token.
#pragma once

#include "cgi_io.h"

namespace web_front {

void csv_import(const Config& c);

}  // namespace web_front
