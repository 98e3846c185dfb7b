// Helpers every page uses.
function gwFormToken() {
  var m = document.cookie.match(/(?:^|; )gw_form_token=([0-9a-f]+)/);
  return m ? m[1] : "";
}
// Puts the session's form token into every form that posts.
document.addEventListener("DOMContentLoaded", function () {
  var forms = document.querySelectorAll('form[method="post"]');
  for (var i = 0; i < forms.length; i++) {
    if (forms[i].querySelector('input[name="form_token"]')) continue;
    var t = document.createElement("input");
    t.type = "hidden";
    t.name = "form_token";
    t.value = gwFormToken();
    forms[i].appendChild(t);
  }
});
// A window a page opened (the pick lists, View) shows no menu.
(function () {
  var page = window.location.pathname.replace(/^.*\//, "");
  if (!((window.opener && /^view/.test(page)) || window.name === "windw")) return;
  document.documentElement.className += " gw-popup";
  var s = document.createElement("style");
  s.textContent = ".gw-popup #topbar, .gw-popup #menu { display: none; } .gw-popup main { margin-left: 0; }";
  document.head.appendChild(s);
})();
// Every form posted to /action carries a one-time id and the page it came
// from: the web front carries it out once and shows its result here
// (js/feedback.js, loaded when the address names a result).
function gwFormId() {
  var b = new Uint8Array(16), out = "";
  window.crypto.getRandomValues(b);
  for (var i = 0; i < b.length; i++) out += (b[i] < 16 ? "0" : "") + b[i].toString(16);
  return out;
}
function gwFormPlace(form) {
  if (form.getAttribute("action") !== "/action") return;
  var fields = {form_id: gwFormId(), from: window.location.pathname.replace(/^\//, "") + window.location.search};
  for (var k in fields) {
    var e = form.querySelector('input[name="' + k + '"]');
    if (!e) { e = document.createElement("input"); e.type = "hidden"; e.name = k; form.appendChild(e); }
    if (k === "from" || !e.value) e.value = fields[k];
  }
  form.addEventListener("submit", function () { if (window.gwKeepTyped) window.gwKeepTyped(form); });
}
document.addEventListener("DOMContentLoaded", function () {
  var forms = document.querySelectorAll('form[method="post"]');
  for (var i = 0; i < forms.length; i++) gwFormPlace(forms[i]);
  var s = document.createElement("script");
  s.src = "js/feedback.js";
  document.head.appendChild(s);
});
