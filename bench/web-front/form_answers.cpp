/*
 * Runs a posted form and keeps its result in a record file that separate requests share under one
 * lock. A first post saves a pending record, runs the form with the lock released, then marks the
 * record done and redirects; a later post of the same id polls that record instead. answer_result
 * reads the same record for the page's script and, for a send, adds how its outbox rows stand now.
 */
#include "form_answers.h"

#include "cgi_io.h"

#include <chrono>
#include <thread>

namespace web_front {
namespace {

constexpr const char* form_results_lock = "/var/run/web_front.forms.lock";
constexpr auto pending_poll = std::chrono::milliseconds(50);

// A record file that cannot be read counts as one without records.
std::vector<FormResult> load() { return parse_form_results(read_file(form_results_file).value_or("")); }

bool save(const std::vector<FormResult>& results) {
  return write_file(form_results_file, form_results_text(results), 0600);
}

}  // namespace

void answer_form_post(std::uint32_t session, const std::string& id, const std::string& from, const CarryOut& run,
                      long bound_ms) {
  // Taken before the first lock, so time spent waiting for that lock counts against the bound too.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(bound_ms);
  bool first_post = false;
  {
    // Looking up the id and saving its pending record must happen under one hold of the lock;
    // otherwise two posts of the same id could both find no record and both run the form.
    const FileLock lock(form_results_lock, std::chrono::milliseconds(bound_ms));
    if (!lock.held()) return message_page(503, "Busy", "The gateway is busy; try again in a few seconds.");
    auto results = load();
    forget_old_results(results, now_seconds());
    if (find_form_result(results, session, id) == nullptr) {
      FormResult r;
      r.session = session;
      r.id = id;
      r.at = now_seconds();
      r.from = safe_from(from);
      results.push_back(r);
      if (!save(results)) return message_page(500, "Server error", "The form's result cannot be kept.");
      first_post = true;
    }
  }
  // Posted before: never carried out again; its result once it has one.
  while (!first_post) {
    {
      // Held for one look only and released before the sleep, so that the first post can get the
      // lock to store its result.
      const FileLock lock(form_results_lock, std::chrono::milliseconds(bound_ms));
      const auto results = load();
      const FormResult* r = find_form_result(results, session, id);
      if (r == nullptr) return message_page(410, "Gone", "This form was posted long ago; open the page again.");
      if (r->done) return redirect(result_location(*r));
    }
    if (std::chrono::steady_clock::now() >= deadline)
      return message_page(503, "Busy", "The form is still being carried out; look at the page again in a moment.");
    std::this_thread::sleep_for(pending_poll);
  }
  // Runs without the lock, as it may take long; other posts and result requests find the pending
  // record meanwhile.
  const PlainResult done = run();
  FormResult r;
  {
    const FileLock lock(form_results_lock, std::chrono::milliseconds(bound_ms));
    // Loaded afresh, since other requests may have changed the file during the run; saving the
    // earlier list would undo their records.
    auto results = load();
    for (auto& k : results)
      if (k.session == session && k.id == id) {
        k.done = true;
        k.ok = done.ok;
        k.text = done.text;
        k.first_outbox = done.first_outbox;
        k.last_outbox = done.last_outbox;
        r = k;
      }
    if (!r.done) {  // forgotten meanwhile (the cap): kept anew
      r = FormResult{session,         id, true, done.ok, now_seconds(), safe_from(from), done.text, done.first_outbox,
                     done.last_outbox};
      results.push_back(r);
    }
    save(results);
  }
  redirect(result_location(r));
}

void answer_result(std::uint32_t session, std::string_view id, const std::string& user,
                   const std::function<std::string(const std::string&)>& ask) {
  // A copy, because the list that find_form_result points into ends with the block, and the lock
  // should not be held while ask waits for the server.
  std::optional<FormResult> r;
  if (valid_form_id(id)) {
    const FileLock lock(form_results_lock, std::chrono::milliseconds(5000));
    const auto results = load();
    if (const FormResult* k = find_form_result(results, session, id)) r = *k;
  }
  if (!r) return respond(404, "application/json; charset=utf-8", "{\"found\":false}\n");
  std::string out = "{\"found\":true,\"done\":" + std::string(r->done ? "true" : "false") +
                    ",\"ok\":" + (r->ok ? "true" : "false") + ",\"text\":" + json_string(r->text);
  if (r->done && r->first_outbox > 0) {
    const std::string answer = ask("get-sms send-status " + std::to_string(r->first_outbox) + "^|^" +
                                   std::to_string(r->last_outbox) + "^|^" + user + "^|^");
    // Without an answer starting with "OK" the progress fields are left out and the stored result
    // is still given.
    if (const auto p = send_progress(answer)) {
      out += ",\"progress\":" + json_string(p->text) + ",\"final\":" + (p->final ? "true" : "false") +
             ",\"failed\":" + (p->any_failed ? "true" : "false") + ",\"modems\":[";
      for (std::size_t i = 0; i < p->modems.size(); ++i) out += (i ? "," : "") + std::to_string(p->modems[i]);
      out += "]";
    }
  }
  respond(200, "application/json; charset=utf-8", out + "}\n");
}

}  // namespace web_front
