// The form selectors of the edit and send pages: each a table row holding a
// label cell and a select element.
#include "selectors.h"
#include "fragments.h"

#include "pagewright/engine/output.h"

#include <array>
#include <string_view>

namespace pagewright {
namespace {

constexpr const char* value_cell = "<td align=\"left\" class=\"celltop\">";

// The value is what the form submits and what a selected priority is compared with; the name is
// only shown.
struct Priority {
  int value;
  const char* name;
};
constexpr std::array priorities = {Priority{1, "Low"}, Priority{2, "Normal"}, Priority{3, "High"}};

void priority_options(Output& out, int selected) {
  out.raw("<tr><td valign=\"top\" class=\"celltop\"><b>Priority</b></td>");
  out.raw(value_cell);
  out.raw("<select name=\"priorityopt\" id=\"priorityopt\" class=\"selectinput\">");
  for (const Priority& p : priorities) {
    if (p.value == selected)
      out.format("<option value=%d selected>%s</option>", p.value, p.name);
    else
      out.format("<option value=%d>%s</option>", p.value, p.name);
  }
  out.raw("</select></td></tr>");
}

// The three choices of the select; the stored codes 3 to 6 show as Unicode.
enum class EncodingChoice { ascii, extended_ascii, unicode };

void encoding_select_opening(Output& out) {
  out.raw("<tr><td valign=\"top\" class=\"celltop\"><b>Encoding Type</b></td>");
  out.raw(value_cell);
  out.raw("<select name=\"enctypes\" id=\"enctypes\" class=\"selectinput\" onChange=\"handleOnChange();\">");
}

void encoding_options(Output& out, EncodingChoice selected) {
  out.raw(selected == EncodingChoice::ascii ? "<option value=\"0\" selected>ASCII</option>"
                                            : "<option value=\"0\">ASCII</option>");
  out.raw(selected == EncodingChoice::extended_ascii ? "<option value=\"1\" selected>ExtendedASCII</option>"
                                                     : "<option value=\"1\">ExtendedASCII</option>");
  out.raw(selected == EncodingChoice::unicode ? "<option value=\"2\" selected>Unicode</option>"
                                              : "<option value=\"2\">Unicode</option>");
  out.raw("</select><span id=\"enc\"></span>");
}

void encoding_row_closing(Output& out) { out.raw("</td></tr>"); }

// The edit form of the script takes the mode in modes 0 and 2.
bool edit_script_mode(int mode) { return mode == 0 || mode == 2; }

}  // namespace

void priority_selector(Output& out, int selected) { priority_options(out, selected); }

void default_priority_selector(Output& out) { priority_options(out, default_priority); }

void encoding_selector(Output& out, int encoding, int mode) {
  encoding_select_opening(out);
  const bool edit = edit_script_mode(mode);
  switch (encoding) {
    case 0:
      encoding_options(out, EncodingChoice::ascii);
      if (edit)
        out.format("<script>document.write(edit_get7bitLink(%d));</script>", mode);
      else
        out.raw("<script>document.write(get7bitLink());</script>");
      break;
    case 1:
      encoding_options(out, EncodingChoice::extended_ascii);
      if (edit)
        out.format("<script>document.write(edit_getextLink(%d));</script>", mode);
      else
        out.raw("<script>document.write(getextLink());</script>");
      break;
    case 2:
      encoding_options(out, EncodingChoice::unicode);
      if (edit)
        out.format("<script>document.write(edit_getUnicodeLink(%d));</script>", mode);
      else
        out.raw("<script>document.write(getUnicodeLink());</script>");
      break;
    case 3:
      encoding_options(out, EncodingChoice::unicode);
      if (edit)
        out.format("<script>document.write(edit_getUnicode_decLink(%d));</script>", mode);
      else
        out.raw("<script>document.write(getUnicode_decLink());</script>");
      break;
    case 4:
    case 5:
    case 6:
      encoding_options(out, EncodingChoice::unicode);
      if (edit)
        out.format("<script>document.write(edit_getUnicode_scriptLink(%d,%d));</script>", encoding, mode);
      else
        out.format("<script>document.write(getUnicode_scriptLink(%d));</script>", encoding);
      break;
    default:
      // An unknown code leaves the select open, as the page has always had it.
      return;
  }
  encoding_row_closing(out);
}

void default_encoding_selector(Output& out, DefaultEncoding encoding) {
  encoding_select_opening(out);
  switch (encoding) {
    case DefaultEncoding::unicode:
      encoding_options(out, EncodingChoice::unicode);
      out.raw("<script>document.write(getUnicodeLink());</script>");
      break;
    case DefaultEncoding::extended_ascii:
      encoding_options(out, EncodingChoice::extended_ascii);
      out.raw("<script>document.write(getextLink());</script>");
      break;
    case DefaultEncoding::ascii:
      encoding_options(out, EncodingChoice::ascii);
      out.raw("<script>document.write(get7bitLink());</script>");
      break;
  }
  encoding_row_closing(out);
}

}  // namespace pagewright
