// pagewright: renders one page of the web interface.
//
//   pagewright <template-path> [argument ...]
//
// Start-up traces the call, loads the Wi-Fi flag and the product identity,
// builds the argument string by the template path's page rule and then
// either renders the template to standard output or, for "/sendmsg",
// passes a send request to the SMS server. The exit status is always 0.
//
// It wires the layers: the engine renders, the services answer "get"
// directives, the pages' keyword table answers "webscript" directives.
#include "pagewright/engine/output.h"
#include "pagewright/engine/page_rules.h"
#include "pagewright/engine/template_processor.h"
#include "pagewright/pages/keyword_table.h"
#include "pagewright/pages/page_context.h"
#include "pagewright/services/cgi_common_api.h"
#include "pagewright/services/product_identity.h"
#include "pagewright/services/value_query.h"

#include <unistd.h>
#include <cstdio>
#include <string_view>
#include <vector>

namespace {

// Rewritten by every run: the word count and the words of the call.
constexpr const char* trace_file = "/var/run/page_wright_test";
// Printed when the call names no template.
constexpr const char* usage_line_1 = "Error: Too few argument(s)";
constexpr const char* usage_line_2 = "Usage: pagewright <source.html> [...]";

using namespace pagewright;

void trace_call(std::FILE* trace, int argc, char** argv) {
  if (trace == nullptr) return;
  std::fprintf(trace, "argc - %d\n", argc);
  for (int i = 0; i < argc; ++i) std::fprintf(trace, "%s ", argv[i]);
  std::fprintf(trace, "\n");
}

void trace_argument_string(const std::string& argument_string) {
  std::FILE* trace = std::fopen(trace_file, "a");
  if (trace == nullptr) return;
  std::fprintf(trace, "%s\n", argument_string.c_str());
  std::fclose(trace);
}

// The page's "get" directives, answered by the value service.
class ValueServiceGets final : public GetAnswers {
 public:
  void expect(std::string_view request) override { queries_.expect(request); }
  std::string answer(std::string_view request) override { return queries_.answer(request); }

 private:
  ValueQueries queries_;
};

// Nothing is sent without an argument or without a login session.
void send_message(const std::vector<std::string_view>& arguments) {
  if (arguments.empty()) return;
  const auto session = sendmsg_session_identity();
  if (!session) return;
  cli_set_parameter(sendmsg_request(arguments[0]), *session);
}

}  // namespace

int main(int argc, char** argv) {
  // The page's standard output, written when it fills and when main ends.
  Output out(STDOUT_FILENO);
  std::FILE* trace = std::fopen(trace_file, "w");
  if (argc < 2) {
    out.format("%s\n%s\n", usage_line_1, usage_line_2);
    if (trace != nullptr) std::fclose(trace);
    return 0;
  }

  PageContext page;
  page.wifi_independent = read_wifi_independence();
  page.identity = load_product_identity();

  trace_call(trace, argc, argv);
  if (trace != nullptr) std::fclose(trace);

  const std::vector<std::string_view> arguments(argv + 2, argv + argc);
  const PageRule rule = choose_page_rule(argv[1], arguments);
  page.argument_string = rule.argument_string;
  if (rule.trace_arguments) trace_argument_string(page.argument_string);

  if (rule.kind == PageKind::sendmsg) {
    send_message(arguments);
  } else {
    PageState state;
    PageWebscripts webscripts(page, state);
    ValueServiceGets gets;
    const DirectiveHandlers handlers{&webscripts, &gets};
    render_template(out, argv[1], page.argument_string, handlers);
  }
  return 0;
}
