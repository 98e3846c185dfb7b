// GET /data/csv-export: the address book as a CSV download for the
// administrator (the SMS server's CSVEXPORT, neutralised by csv_book.h).
#pragma once

#include "cgi_io.h"

namespace web_front {

void csv_export(const Config& c);

}  // namespace web_front
