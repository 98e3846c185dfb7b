# Warnings are errors; printf-style formats are checked as errors.
add_compile_options(
  -Wall -Wextra -Wpedantic -Werror
  -Wformat=2 -Werror=format-nonliteral -Wformat-overflow=2 -Wformat-truncation=2
  -Wshadow -Wnon-virtual-dtor -Wold-style-cast -Wcast-align -Wnull-dereference
  -Wimplicit-fallthrough -Wundef -Wvla)
