// Page-script functions the generated markup calls, shared by every page:
// navigation, posting the gateway's forms, lists, counters and selectors.

function gwGo(url) { window.location.href = url; }

// Every link of the pages carries the user id as its first word
// ("page?<user id>&<words>", as the generators print them); the web front
// takes it off and hands pagewright the words after it. It also sets the
// user id as a cookie for these scripts.
function gwUserId() {
  var m = document.cookie.match(/(?:^|;\s*)gw_user_id=([0-9]+)/);
  return m ? m[1] : "0";
}
function gwPageOf(base) { return String(base).split("?")[0]; }
// The link to a page with its words (base may be a generator's "page?<user id>").
function gwLink(base, words) { return [gwPageOf(base) + "?" + gwUserId()].concat(words).join("&"); }
// The templates name their own links by the words only ("smsSent.html?1"):
// the link with the user id put first. Other targets ("/phones") stay.
function gwOwnLink(target) {
  var t = String(target), q = t.indexOf("?");
  if (!/\.html(\?|$)/.test(t)) return t;
  return q < 0 ? gwLink(t, []) : gwLink(t.slice(0, q), t.slice(q + 1).split("&"));
}
// Static links and form fields of the templates' own form are marked
// data-own-link (links) or named "back" (the page a form returns to).
document.addEventListener("DOMContentLoaded", function () {
  var own = document.querySelectorAll("a[data-own-link]");
  for (var i = 0; i < own.length; i++) own[i].setAttribute("href", gwOwnLink(own[i].getAttribute("href")));
  var back = document.querySelectorAll("input[name=back]");
  for (var j = 0; j < back.length; j++) back[j].value = gwOwnLink(back[j].value);
  // The generators list "no value" as an option "[null]": not a choice.
  var opts = document.querySelectorAll("option");
  for (var k = 0; k < opts.length; k++) if (opts[k].value === "[null]") opts[k].remove();
});
// The lists' View/Edit links: replace_space('smsEditno.html?<user id>',
// '&<entry>'), replace_space('trigSmsedit.html?<user id>', '&<trigger>').
function replace_space(base, rest) {
  gwGo(gwLink(base, [String(rest).replace(/^&/, "")]));
}
// A group or search word travels with its blanks as "*^*".
function gwWord(text) { return encodeURIComponent(String(text).replace(/ /g, "*^*")); }
function gwCurrentPage() { return window.location.pathname.replace(/^.*\//, ""); }

// Posts one form of the web front (/action) and shows its answer page.
function gwPost(verb, fields, back) {
  var f = document.createElement("form");
  f.method = "post";
  f.action = "/action";
  fields.verb = verb;
  fields.back = back === undefined ? back : gwOwnLink(back);
  fields.form_token = gwFormToken();
  fields.form_id = gwFormId();
  fields.from = window.location.pathname.replace(/^\//, "") + window.location.search;
  for (var k in fields) {
    var i = document.createElement("input");
    i.type = "hidden";
    i.name = k;
    i.value = fields[k];
    f.appendChild(i);
  }
  document.body.appendChild(f);
  f.submit();
}

// Posts one form per item in turn, then calls done(failures): for the
// verbs that take one item at a time (groups, authentic users).
function gwPostEach(verb, items, done) {
  var failures = [];
  function next(i) {
    if (i >= items.length) { done(failures); return; }
    var body = new URLSearchParams(items[i]);
    body.set("verb", verb);
    body.set("form_token", gwFormToken());
    fetch("/action", {method: "POST", body: body, credentials: "same-origin"})
      .then(function (r) { return r.text(); })
      .then(function (t) { if (t.indexOf('<p id="result">OK</p>') < 0) failures.push(items[i]); next(i + 1); },
            function () { failures.push(items[i]); next(i + 1); });
  }
  next(0);
}

function gwReportEach(what) {
  return function (failures) {
    if (failures.length) alert("Not every " + what + " could be changed; the list shows what is stored.");
    window.location.reload();
  };
}

// The checked boxes named "list": their numbers (from the ids list<N>).
function gwCheckedNumbers() {
  var boxes = document.getElementsByName("list"), out = [];
  for (var i = 0; i < boxes.length; i++)
    if (boxes[i].checked) out.push(boxes[i].id.replace(/^list/, ""));
  return out;
}

// The checked entries of a list with the hidden usrnm<N> and phno<N>.
function gwCheckedEntries() {
  var picked = gwCheckedNumbers(), entries = [];
  for (var i = 0; i < picked.length; i++)
    entries.push({name: gwFieldValue("usrnm" + picked[i]), number: gwFieldValue("phno" + picked[i])});
  return entries;
}

function gwFieldValue(id) {
  var e = document.getElementById(id);
  return e ? e.value : "";
}

// A pick list in its own window hands its choice to the page that opened
// it: window.opener.gwPicked(kind, items), then closes.
function gwToOpener(kind, items, what) {
  var o = window.opener;
  if (!o || o.closed || typeof o.gwPicked !== "function") {
    alert("Open this list from the page that adds the " + what + ".");
    return;
  }
  o.gwPicked(kind, items);
  self.close();
}

// Settings this appliance does not change from its pages.
function gwNotHere(what) {
  alert(what + " cannot be changed on this appliance.");
  return false;
}

// Select all: every check box of the list takes the state of "selall".
function check(list) {
  var all = document.getElementById("selall");
  var on = all ? all.checked : true;
  if (!list) return on;
  if (list.length === undefined) list.checked = on;
  else for (var i = 0; i < list.length; i++) list[i].checked = on;
  return on;
}

// Pagination "Go": the page number typed into pg_no. The second word is
// the search word or group name of the list (the modem on the inbox).
function submitpg(base, word, button) {
  var n = parseInt(gwFieldValue("pg_no"), 10);
  var max = parseInt(gwFieldValue("max_pg_no"), 10);
  if (isNaN(n) || n < 1 || (!isNaN(max) && n > max)) { alert("Please enter a page number from 1 to " + max + "."); return; }
  var start = String((n - 1) * 10 + 1);
  var page = gwPageOf(base);
  if (page === "smsPhone.html") gwGo(gwLink(page, [gwWord(word), start, "5"]));
  else if (page === "smsSent.html") gwGo(gwLink(page, [start]));
  else if (page === "smsInbox.html") gwGo(gwLink(page, [start, word]));
  else gwGo(gwLink(page, [gwWord(word), start]));
}

// Removes the chosen entries of a selection list (groups, numbers).
function deleteOption(id) {
  var s = document.getElementById(id);
  if (!s) return;
  for (var i = s.options.length - 1; i >= 0; i--) if (s.options[i].selected) s.remove(i);
}

// Adds an option unless the list has it already.
function gwAddOption(id, value, text) {
  var s = document.getElementById(id);
  if (!s) return;
  for (var i = 0; i < s.options.length; i++) if (s.options[i].value === value) return;
  s.add(new Option(text === undefined ? value : text, value));
}

// Description box of the address book's entry form.
var maxdesc = 203;
// Message limit of the SMS forms (the SMS server takes at most 1530 bytes
// of stored text).
var maxlmt = 1530;
var gwCommonEncoding = 0;

function gwSetEncoding(code) {
  gwCommonEncoding = code;
  var span = document.getElementById("enc") || document.getElementById("lan");
  if (span) span.textContent = "";
  return "";
}
function get7bitLink() { return gwSetEncoding(0); }
function getextLink() { return gwSetEncoding(1); }
function getUnicodeLink() { return gwSetEncoding(2); }
function getUnicode_decLink() { return gwSetEncoding(3); }
function getUnicode_scriptLink(code) { return gwSetEncoding(code); }
function edit_get7bitLink(mode) { return gwSetEncoding(0); }
function edit_getextLink(mode) { return gwSetEncoding(1); }
function edit_getUnicodeLink(mode) { return gwSetEncoding(2); }
function edit_getUnicode_decLink(mode) { return gwSetEncoding(3); }
function edit_getUnicode_scriptLink(code, mode) { return gwSetEncoding(code); }

// ---- Encodings, as the modem daemons send them ---------------------------
// 0 ASCII: the phone's default alphabet; the text goes out in ISO-8859-1,
//   converted to PC code page 437 for the modem: one SMS holds 160
//   characters, a longer text goes in parts of 154.
// 1 Extended ASCII: 8-bit data, ISO-8859-1 bytes: 140, parts of 134.
// 2 to 6 Unicode: UCS-2, four hex digits a character: 70, parts of 64.
function gwEncodingName(e) { return e >= 2 ? "Unicode" : e == 1 ? "Extended ASCII" : "ASCII"; }
function gwSmsSizes(e) {
  return e >= 2 ? {single: 70, part: 64, most: 382} : e == 1 ? {single: 140, part: 134, most: 1530}
                                                             : {single: 160, part: 154, most: 1530};
}
// The ISO-8859-1 letters that come back as themselves from code page 437
// (every other one above ASCII goes out as a blank or as another letter).
var gwCp437Latin1 = "\u00a1\u00a3\u00a5\u00a7\u00bf\u00c4\u00c5\u00c6\u00c7\u00c9\u00d1\u00d6\u00dc\u00df" +
    "\u00e0\u00e1\u00e2\u00e4\u00e5\u00e6\u00e7\u00e8\u00e9\u00ea\u00eb\u00ec\u00ed\u00ee\u00ef" +
    "\u00f1\u00f2\u00f3\u00f4\u00f6\u00f9\u00fa\u00fb\u00fc\u00ff";
// The characters of text that encoding e cannot carry, each once (Ctrl-Z
// and ESC go out as "?" in ASCII and Extended ASCII; Unicode holds no
// character beyond four hex digits).
function gwLostCharacters(text, e) {
  var lost = [], chars = Array.from(String(text));
  for (var i = 0; i < chars.length; i++) {
    var ch = chars[i], c = ch.codePointAt(0), kept;
    if (e >= 2) kept = c <= 0xFFFF && !(c >= 0xD800 && c <= 0xDFFF);
    else if (c == 0x1A || c == 0x1B) kept = false;
    else if (e == 1) kept = c <= 0xFF;
    else kept = c < 0x80 || gwCp437Latin1.indexOf(ch) >= 0;
    if (!kept && lost.indexOf(ch) < 0) lost.push(ch);
  }
  return lost;
}
// The stored form of a typed text: the text itself for ASCII and Extended
// ASCII, four upper-case hex digits a character for Unicode.
function gwStoredText(text, e) {
  if (e < 2) return text;
  var s = "";
  for (var i = 0; i < text.length; i++) s += ("0000" + text.charCodeAt(i).toString(16).toUpperCase()).slice(-4);
  return s;
}
// Characters of a text as sent (a line end goes out as CR LF in ASCII and
// Extended ASCII, as the browser posts it), parts it spans and characters
// left in the last part, for encoding e.
function gwCount(text, e) {
  var z = gwSmsSizes(e);
  var chars = e >= 2 ? String(text).length : String(text).replace(/\r?\n/g, "\r\n").length;
  var parts = chars <= z.single ? 1 : Math.ceil(chars / z.part);
  var room = parts <= 1 ? z.single : parts * z.part;
  return {chars: chars, parts: chars === 0 ? 0 : parts, left: room - chars, most: z.most};
}

// The encoding selector (enctypes) changed: recount with its limits.
function handleOnChange() {
  var s = document.getElementById("enctypes");
  if (s) gwSetEncoding(parseInt(s.value, 10));
  var text = document.getElementById("sms") || document.getElementById("trigmsg");
  if (text && text.form) textCounter(text.form, maxlmt, 4);
}

// textCounter(field, max): cuts a box to max characters.
// textCounter(form, max, which): the counters of an SMS form; which 1 is
// the trigger message (trigmsg, tchar_in, tchar_left, tsms_in), the others
// the message (sms, char_in, char_left, sms_in).
function textCounter(target, max, which) {
  if (which === undefined) {
    if (target && target.value !== undefined && target.value.length > max) target.value = target.value.substring(0, max);
    return;
  }
  var first = which === 1;
  var box = document.getElementById(first ? "trigmsg" : "sms");
  if (!box) return;
  if (box.value.length > max) box.value = box.value.substring(0, max);
  var c = gwCount(box.value, gwCommonEncoding);
  var put = function (id, v) { var e = document.getElementById(id); if (e) e.value = v; };
  put(first ? "tchar_in" : "char_in", c.chars);
  put(first ? "tchar_left" : "char_left", c.left);
  put(first ? "tsms_in" : "sms_in", c.parts);
}

// ---- Layout on every screen ----------------------------------------------
// The pick lists open in small windows of their own: no menus there.
if (/^view[A-Za-z]*\.html$/.test(window.location.pathname.replace(/^.*\//, "")))
  document.documentElement.className += " popup";
// On a phone the menu folds behind a button; tables wider than the screen
// scroll inside a box of their own, never the page; the generators'
// read-only text boxes read as text, as tall as their text.
function gwLayout() {
  var menu = document.getElementById("menu");
  if (menu && !document.querySelector("#menu_toggle")) {
    var b = document.createElement("button");
    b.type = "button";
    b.id = "menu_toggle";
    b.className = "menu-toggle";
    b.textContent = "Menu";
    b.setAttribute("aria-expanded", "false");
    b.onclick = function () {
      var open = menu.className.indexOf("open") < 0;
      menu.className = open ? "open" : "";
      b.setAttribute("aria-expanded", open ? "true" : "false");
    };
    menu.parentNode.insertBefore(b, menu);
  }
  var tables = document.querySelectorAll("main table");
  for (var i = 0; i < tables.length; i++) {
    var t = tables[i], p = t.parentNode;
    if (p.closest && p.closest("table")) continue;
    if (p.className === "scroll") continue;
    var box = document.createElement("div");
    box.className = "scroll";
    p.insertBefore(box, t);
    box.appendChild(t);
  }
  var boxes = document.querySelectorAll("textarea[readonly]");
  for (var j = 0; j < boxes.length; j++) {
    boxes[j].style.height = "auto";
    boxes[j].style.height = boxes[j].scrollHeight + 2 + "px";
  }
}
document.addEventListener("DOMContentLoaded", gwLayout);
