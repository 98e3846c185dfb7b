#include "user_context.h"

#include "config_reader.h"
#include "request_text.h"

#include "pagewright/constants.h"

#include <string>

namespace pagewright {

int user_id() {
  std::string value;
  if (read_config(user_id_file, user_id_key, value) != 1) return 0;
  return leading_decimal(value);
}

}  // namespace pagewright
