// Feedback where the operator is. A form posted to /action is answered with
// a redirect back to its page, "#gw_result=<form id>" added; this script
// asks /result for what came of it and shows it at the top of the page, in
// the operator's words. A send's box follows its outbox rows until each is
// sent or failed. What was typed into a form is kept in the tab's session
// storage while it is posted, and put back when the form was refused.

var gwFeedbackPoll = 1500;  // ms between looks at a send's rows

// Called as the form is posted: its typed values, by element id.
window.gwKeepTyped = function (form) {
  var id = form.querySelector('input[name="form_id"]');
  if (!id || !window.sessionStorage) return;
  var kept = {};
  var els = form.querySelectorAll("input, textarea, select");
  for (var i = 0; i < els.length; i++) {
    var e = els[i];
    if (!e.id || e.type === "hidden" || e.type === "password" || e.type === "submit" || e.type === "button") continue;
    if (e.type === "checkbox" || e.type === "radio") kept[e.id] = {checked: e.checked};
    else if (e.tagName === "SELECT" && e.multiple) {
      var opts = [];
      for (var k = 0; k < e.options.length; k++) opts.push(e.options[k].value);
      kept[e.id] = {options: opts};
    } else kept[e.id] = {value: e.value};
  }
  try { sessionStorage.setItem("gw_form:" + id.value, JSON.stringify(kept)); } catch (x) { /* storage full: nothing kept */ }
};

function gwPutBackTyped(formId) {
  var text = window.sessionStorage ? sessionStorage.getItem("gw_form:" + formId) : null;
  if (!text) return;
  var kept = JSON.parse(text);
  for (var id in kept) {
    var e = document.getElementById(id);
    if (!e) continue;
    var v = kept[id];
    if (v.checked !== undefined) e.checked = v.checked;
    else if (v.options !== undefined) {
      while (e.options.length) e.remove(0);
      for (var k = 0; k < v.options.length; k++) e.add(new Option(v.options[k], v.options[k]));
    } else e.value = v.value;
    if (e.oninput) e.oninput();
    if (e.onchange) e.onchange();
  }
}

function gwFeedbackBox() {
  var box = document.getElementById("gw_feedback");
  if (box) return box;
  box = document.createElement("div");
  box.id = "gw_feedback";
  box.setAttribute("role", "status");
  box.style.cssText = "margin:8px 0 12px;padding:8px 12px;border:1px solid #999;background:#fff;max-width:720px";
  box.innerHTML = '<p id="gw_feedback_text" style="margin:0"></p><p id="gw_feedback_progress" style="margin:4px 0 0"></p>' +
                  '<p id="gw_feedback_links" style="margin:4px 0 0"></p>';
  var main = document.getElementById("content") || document.querySelector("main") || document.body;
  var heading = main.querySelector("h1");
  if (heading && heading.parentNode === main) main.insertBefore(box, heading.nextSibling);
  else main.insertBefore(box, main.firstChild);
  return box;
}

function gwFeedbackLink(text, href, id) {
  var a = document.createElement("a");
  a.textContent = text;
  a.href = href;
  if (id) a.id = id;
  var links = document.getElementById("gw_feedback_links");
  if (links.childNodes.length) links.appendChild(document.createTextNode(" | "));
  links.appendChild(a);
}

function gwShowResult(formId, r) {
  var box = gwFeedbackBox();
  box.className = r.ok ? "feedback ok" : "feedback refused";
  box.style.borderColor = r.ok && !r.failed ? "#3a7a3a" : "#a00";
  document.getElementById("gw_feedback_text").textContent = r.text;
  var progress = document.getElementById("gw_feedback_progress");
  progress.textContent = r.progress || "";
  var links = document.getElementById("gw_feedback_links");
  links.textContent = "";
  if (r.progress !== undefined) gwFeedbackLink("Outbox", gwLink("smsSent.html", ["1"]), "gw_feedback_outbox");
  if (r.failed) {
    if (typeof gwRole !== "undefined" && gwRole === "admin") {
      var modems = r.modems && r.modems.length ? r.modems : [1];
      for (var i = 0; i < modems.length; i++)
        gwFeedbackLink("Failure log of modem " + modems[i], gwLink("statsSmsfaillog.html", [String(modems[i])]),
                       "gw_feedback_faillog" + modems[i]);
    } else {
      progress.textContent += " The administrator finds the modem's reason in its failure log.";
    }
  }
  if (!r.ok) gwPutBackTyped(formId);
}

function gwFollowResult(formId, first) {
  fetch("/result?" + formId, {credentials: "same-origin", cache: "no-store"})
    .then(function (resp) { return resp.json(); })
    .then(function (r) {
      if (!r.found) {
        if (first) { gwFeedbackBox(); document.getElementById("gw_feedback_text").textContent = "This result is no longer kept."; }
        return;
      }
      gwShowResult(formId, r);
      if (first && r.ok && window.sessionStorage) sessionStorage.removeItem("gw_form:" + formId);
      if (!r.done || (r.progress !== undefined && !r.final))
        window.setTimeout(function () { gwFollowResult(formId, false); }, gwFeedbackPoll);
    }, function () { /* the front did not answer: the box stays as it is */ });
}

(function () {
  var m = window.location.hash.match(/^#gw_result=([0-9a-f]{16,64})$/);
  if (!m) return;
  var start = function () { gwFollowResult(m[1], true); };
  if (document.readyState === "loading") document.addEventListener("DOMContentLoaded", start);
  else start();
})();
