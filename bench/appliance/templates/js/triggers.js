// Page scripts of the trigger, pre-configured SMS and add/edit pages. Loaded
// after common.js: its counters and encoding functions (textCounter,
// handleOnChange, get*Link, edit_get*Link) take the place of the shared
// ones on these pages, because here a change of encoding also converts the
// text shown into the form of the new encoding.
//
// Messages: the user types text in every encoding; it is turned into the
// stored form of its encoding here, before the form is posted: 0 (ASCII)
// and 1 (Extended ASCII) the text itself, 2 to 6 (Unicode) four hex digits
// of UCS-2 a character. The Unicode forms differ only in how the lists show
// the message (2 its codes in hexadecimal, "48;69"; 3 in decimal,
// "72;105"; 4 to 6 the characters). The edit pages show encodings 2 and 3
// as such code lists: the boxes are turned back into text when the page
// has loaded. A character the encoding cannot carry is refused (offer:
// Unicode), never lost.

// Characters of one SMS part by encoding class; longer messages are sent
// in parts of six characters fewer.
var gwPartSize = {ascii: 160, extended: 140, unicode: 70};
var gwPartHeader = 6;
var gwMaxParts = 5;
var maxlmt = 160;   // the current encoding's part size (the counters' "maxlmt")
var maxdesc = 203;  // an address book description
var gwShownEncoding = null;

// These pages share one script and each holds only some of its fields (the
// add and edit forms, the counters): a field a page lacks is no fault here.
function gwById(id) { return document.querySelector("#" + id); }

// ---- Encodings -------------------------------------------------------

// The encoding chosen in the form: 0, 1, or the Unicode form 2 to 6.
function gwEncoding() {
  var sel = gwById("enctypes");
  var e = sel ? parseInt(sel.value, 10) : 0;
  if (e != 2) return isNaN(e) ? 0 : e;
  var u = gwById("unitype");
  return u ? parseInt(u.value, 10) : 6;
}
function gwPartLimit(e) { return e >= 2 ? gwPartSize.unicode : e == 1 ? gwPartSize.extended : gwPartSize.ascii; }

// The code values of a typed text in encoding e; null when the encoding
// cannot carry it (the reason in gwWhy).
var gwWhy = "";
function gwCodes(text, e) {
  var lost = gwLostCharacters(text, e);
  if (lost.length > 0) {
    gwWhy = e >= 2 ? "these characters cannot be sent: " + lost.join(" ")
                   : "these characters would be lost in " + gwEncodingName(e) + ": " + lost.join(" ") + "; choose Unicode";
    return null;
  }
  var out = [];
  for (var i = 0; i < text.length; i++) out.push(text.charCodeAt(i));
  return out;
}
// The characters of a code list as the edit pages show encodings 2 ("4a;4f",
// hexadecimal) and 3 ("74;79", decimal); null when it is not one.
function gwTextOfCodeList(list, e) {
  var items = list.split(";"), out = "";
  for (var i = 0; i < items.length; i++) {
    var s = items[i].replace(/^\s+|\s+$/g, "");
    if (s === "" && i == items.length - 1 && i > 0) continue;
    var ok = e == 2 ? /^[0-9a-fA-F]{1,4}$/.test(s) : /^[0-9]{1,5}$/.test(s);
    var v = parseInt(s, e == 2 ? 16 : 10);
    if (!ok || v > 65535) return null;
    out += String.fromCharCode(v);
  }
  return out;
}
// The stored form of a typed text; null when it cannot be stored.
function gwStored(text, e) {
  if (gwCodes(text, e) === null) return null;
  return gwStoredText(text, e);
}
function gwCharacters(text, e) { return String(text).length; }
function gwParts(k, e) {
  var limit = gwPartLimit(e);
  return k <= limit ? 1 : Math.ceil(k / (limit - gwPartHeader));
}

// The Unicode form chooser, written after the encoding selector; hidden
// unless the encoding is Unicode.
function gwUnicodeChooser(selected, shown) {
  var names = [[2, "Unicode, listed as hexadecimal codes"], [3, "Unicode, listed as decimal codes"],
               [4, "Unicode Arabic"], [5, "Unicode Hindi"], [6, "Unicode Any"]];
  var html = ' <select id="unitype" class="selectinput" onchange="handleOnChange();"' +
             (shown ? "" : ' style="display:none"') + ">";
  for (var i = 0; i < names.length; i++)
    html += '<option value="' + names[i][0] + '"' + (names[i][0] == selected ? " selected" : "") + ">" + names[i][1] + "</option>";
  return html + "</select>";
}
function get7bitLink() { gwShownEncoding = 0; return gwUnicodeChooser(6, false); }
function getextLink() { gwShownEncoding = 1; return gwUnicodeChooser(6, false); }
// Plain Unicode: typed characters on the add pages; the code values in
// hexadecimal on the action trigger's edit page (it has "indexno"), which
// shows encoding 2 so.
function getUnicodeLink() {
  gwShownEncoding = gwById("indexno") ? 2 : 6;
  return gwUnicodeChooser(gwShownEncoding, true);
}
function getUnicode_decLink() { gwShownEncoding = 3; return gwUnicodeChooser(3, true); }
function getUnicode_scriptLink(e) { gwShownEncoding = e; return gwUnicodeChooser(e, true); }
function edit_get7bitLink(mode) { return get7bitLink(); }
function edit_getextLink(mode) { return getextLink(); }
function edit_getUnicodeLink(mode) { gwShownEncoding = 2; return gwUnicodeChooser(2, true); }
function edit_getUnicode_decLink(mode) { return getUnicode_decLink(); }
function edit_getUnicode_scriptLink(e, mode) { return getUnicode_scriptLink(e); }

// The message boxes of the page: [textarea, typed, left, spanned].
function gwMessageBoxes() {
  return [["trigmsg", "tchar_in", "tchar_left", "tsms_in"], ["sms", "char_in", "char_left", "sms_in"]];
}

// A new encoding: the text stays as typed, the counters follow.
function handleOnChange() {
  var e = gwEncoding();
  var u = gwById("unitype");
  var sel = gwById("enctypes");
  if (u) u.style.display = sel && sel.value == "2" ? "" : "none";
  gwShownEncoding = e;
  maxlmt = gwPartLimit(e);
  gwCountAll();
}

// The edit pages show encodings 2 and 3 as code lists: back to text.
function gwCodeListsToText() {
  if (gwShownEncoding != 2 && gwShownEncoding != 3) return;
  var boxes = gwMessageBoxes();
  for (var i = 0; i < boxes.length; i++) {
    var t = gwById(boxes[i][0]);
    if (!t) continue;
    var text = gwTextOfCodeList(t.value, gwShownEncoding);
    if (text !== null) t.value = text;
  }
}

// The counters: textCounter(form, maxlmt, 1) the trigger message,
// 2 the broadcast message, 3 the action trigger's message, 4 a
// pre-configured message; textCounter(field, max) cuts a field to max.
function textCounter(target, max, which) {
  if (which === undefined) {
    if (target && target.value !== undefined && target.value.length > max) target.value = target.value.substring(0, max);
    return;
  }
  var e = gwEncoding();
  var limit = gwPartLimit(e);
  var ids = which == 1 ? gwMessageBoxes()[0] : gwMessageBoxes()[1];
  var box = gwById(ids[0]);
  if (!box) return;
  // A trigger message is one part; a broadcast or stored message up to five.
  var most = which == 2 || which == 4 ? gwMaxParts * (limit - gwPartHeader) : limit;
  var k = gwCharacters(box.value, e);
  var typed = gwById(ids[1]), left = gwById(ids[2]), spanned = gwById(ids[3]);
  if (typed) typed.value = k;
  if (left) left.value = Math.max(most - k, 0);
  if (spanned) spanned.value = gwParts(k, e);
  var lan = gwById(which == 1 ? "lan1" : "lan");
  var lost = gwLostCharacters(box.value, e);
  if (lan) lan.textContent = lost.length > 0 ? (e >= 2 ? " cannot be sent: " : " lost in " + gwEncodingName(e) + " (choose Unicode): ") + lost.join(" ")
                           : k > most ? " too long: at most " + most + " characters" : "";
}
function gwCountAll() {
  if (gwById("trigmsg")) textCounter(null, maxlmt, 1);
  if (gwById("sms")) textCounter(null, maxlmt, 2);
}

// ---- Lists of the trigger form -----------------------------------------

// The group pick list in a window of its own.
function openwin() {
  window.open("viewGrp.html?" + gwUserId() + "&0&1", "windw", "height=450,width=300,scrollbars=yes,resizable=1");
}
// The group named in the page's own box: the whole box is one name (a
// group's name may hold blanks and commas).
function gwAddGroupsTyped() {
  var box = gwById("grpadd");
  if (!box) return;
  var n = box.value.replace(/^\s+|\s+$/g, "");
  if (n !== "") gwAddOption("togrps", n, n);
  box.value = "";
}
// The authentic users picked in the page's own list go to "tonos".
function gwAddAuthPicked() {
  var s = gwById("authlist");
  if (!s) return;
  for (var i = 0; i < s.options.length; i++) {
    if (!s.options[i].selected) continue;
    var v = s.options[i].value.split("^|^");
    gwAddOption("tonos", v[0] + "^|^" + v[1] + "^|^", v[0]);
  }
}
// Called by a pick-list window with the names or "name^|^number" values
// it picked.
function gwPickedGroups(names) {
  for (var i = 0; i < names.length; i++) if (names[i] !== "[null]") gwAddOption("togrps", names[i], names[i]);
}
// A pre-configured message picked: its text as text, its encoding chosen,
// its groups added to the recipients.
function gwPickedPreconf(m) {
  var e = parseInt(m.encoding, 10);
  if (isNaN(e) || e < 0 || e > 6) e = 0;
  var sel = gwById("enctypes"), u = gwById("unitype"), box = gwById("sms");
  if (sel) sel.value = e >= 2 ? "2" : String(e);
  if (u && e >= 2) u.value = String(e);
  var text = e == 2 || e == 3 ? gwTextOfCodeList(m.text, e) : null;
  if (box) box.value = text === null ? m.text : text;
  handleOnChange();
  gwPickedGroups(m.groups || []);
}
// What the pick-list windows of the trigger forms hand back (gwToOpener).
function gwPicked(kind, items) {
  if (kind === "groups") gwPickedGroups(items);
  else if (kind === "preconf") gwPickedPreconf(items);
  else if (kind === "numbers" || kind === "authentic" || kind === "authusers")
    for (var i = 0; i < items.length; i++) gwAddOption("tonos", items[i].name + "^|^" + items[i].number + "^|^", items[i].name);
}
function gwPickedUsers(values) {
  for (var i = 0; i < values.length; i++) {
    var v = values[i].split("^|^");
    if (v.length >= 2) gwAddOption("tonos", v[0] + "^|^" + v[1] + "^|^", v[0]);
  }
}

// Authenticate switched: the authentic users' links shown or hidden.
function authlistval() {
  var on = gwById("authenticate") && gwById("authenticate").checked;
  var span = gwById("addrbk");
  var picker = gwById("authpick");
  if (picker) picker.style.display = on ? "" : "none";
  if (!span) return;
  var uid = gwUserId();
  span.innerHTML = on ? '<a href="#" onclick=\'window.open("viewAuthlist.html?' + uid +
      '&1","windw","height=450,width=450,scrollbars=yes,resizable=1");return false;\'><b><u>[Authentic List]</u></b></a>&nbsp;&nbsp;' +
      '<a href="#" onclick=\'window.open("viewPhone.html?' + uid +
      '&[null]&1","windw","height=450,width=450,scrollbars=yes,resizable=1");return false;\'><b><u>[Address book]</u></b></a>&nbsp;&nbsp;' +
      '<a href="#" onclick="deleteOption(\'tonos\');return false;"><u><b>[Delete]</b></u></a>' : "";
}

// ---- Posting (gwPost of js/common.js: values set as properties, so line
// breaks in them survive) ------------------------------------------------

function gwOptionValues(id) {
  var s = gwById(id), out = [];
  if (s) for (var i = 0; i < s.options.length; i++) out.push(s.options[i].value);
  return out;
}
function gwStoredOrSay(box, what, e) {
  var t = gwById(box);
  var text = t ? t.value.replace(/^\s+|\s+$/g, "") : "";
  if (text === "") { alert("The " + what + " is empty."); return null; }
  var s = gwStored(text, e);
  if (s === null) alert("The " + what + " cannot be stored: " + gwWhy + ".");
  return s;
}

// The broadcast trigger form: add (no position) or save trigger N.
function gwSaveTrigger(position) {
  var e = gwEncoding();
  var trig = gwStoredOrSay("trigmsg", "trigger message", e);
  if (trig === null) return;
  var msg = gwStoredOrSay("sms", "broadcast message", e);
  if (msg === null) return;
  var groups = gwOptionValues("togrps");
  if (groups.length === 0) { alert("Choose at least one group."); return; }
  var users = [], values = gwOptionValues("tonos");
  for (var i = 0; i < values.length; i++) {
    var v = values[i].split("^|^");
    if (v.length >= 2 && v[0] !== "[null]") users.push(v[0] + "," + v[1]);
  }
  var prio = gwById("priorityopt");
  var fields = {encoding: String(e), priority: prio ? prio.value : "2", trigger: trig, broadcast: msg,
                groups: groups.join("\n"), authenticate: gwById("authenticate").checked ? "YES" : "NO",
                users: users.join("\n")};
  if (position) fields.position = String(position);
  gwPost(position ? "edit-trigger" : "add-trigger", fields, "trigSms.html?1");
}
function gwSaveTriggerShown() {
  var n = gwById("indexno");
  if (!n) { alert("There is no trigger on this page."); return; }
  gwSaveTrigger(n.value);
}
// The list's Delete box: trigger N, once confirmed.
function deltrig(n) {
  if (!confirm("Delete broadcast trigger " + n + "?")) {
    var boxes = document.getElementsByName("del");
    for (var i = 0; i < boxes.length; i++) boxes[i].checked = false;
    return;
  }
  gwPost("delete-triggers", {positions: String(n)}, "trigSms.html?1");
}

// The action trigger form.
function gwSaveAction() {
  var n = gwById("indexno");
  if (!n) { alert("There is no action trigger on this page."); return; }
  var e = gwEncoding();
  var text = gwStoredOrSay("sms", "trigger message", e);
  if (text === null) return;
  gwPost("edit-action", {position: n.value, encoding: String(e), text: text,
                           authenticate: gwById("authenticate").checked ? "YES" : "NO"}, "trigTriggers.html?1");
}

// A pre-configured message.
function gwSavePreconf() {
  var e = gwEncoding();
  var text = gwStoredOrSay("sms", "message", e);
  if (text === null) return;
  gwPost("add-preconf", {encoding: String(e), text: text}, "trigPreconfsms.html?1");
}

document.addEventListener("DOMContentLoaded", function () {
  gwCodeListsToText();
  gwShownEncoding = gwEncoding();
  maxlmt = gwPartLimit(gwShownEncoding);
  gwCountAll();
});
