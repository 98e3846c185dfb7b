// Page-script functions the generated markup calls, shared by every page.
function gwGo(url) { window.location.href = url; }
// Select all: sets every check box of the list to the state of "selall".
function check(list) {
  var all = document.getElementById("selall");
  var on = all ? all.checked : true;
  if (!list) return on;
  if (list.length === undefined) list.checked = on;
  else for (var i = 0; i < list.length; i++) list[i].checked = on;
  return on;
}
// Pagination "Go": page number from the pg_no box.
function submitpg(base, search, button) {
  var box = document.getElementById("pg_no");
  var max = document.getElementById("max_pg_no");
  var n = parseInt(box ? box.value : "", 10);
  if (isNaN(n) || n < 1 || (max && n > parseInt(max.value, 10))) { alert("No such page"); return; }
  var start = (n - 1) * 10 + 1;
  gwGo(base + "&" + (search === undefined || search === "" ? "" : search + "&") + start);
}
function editgrp(base, name, start) {
  if (start === undefined) { gwGo("smsEditgrp.html?" + gwUserId() + "&" + encodeURIComponent(name)); return; }
  gwGo(base + "&" + encodeURIComponent(name) + "&" + start);
}
function gwUserId() {
  var f = document.getElementById("user_id");
  return f ? f.value : "1";
}
// Inbox: the modem tabs and the Clear button.
function changeColor(modem) { gwGo("smsInbox.html?1&" + modem); }
function gwPost(verb, fields, back) {
  var f = document.createElement("form");
  f.method = "post";
  f.action = "/action";
  fields.verb = verb;
  fields.back = back;
  fields.form_token = gwFormToken();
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
function cleanInbox(modem) {
  if (confirm("Delete every message modem " + modem + " received?")) gwPost("clear-inbox", {modem: modem}, "smsInbox.html?1&" + modem);
}
function cleanOutbox(user) {
  if (confirm("Delete the messages of the outbox?")) gwPost("clear-outbox", {}, "smsSent.html?1");
}
// Address book.
function viewdesc(n) {
  var f = document.getElementById("usrnm" + n);
  gwGo("viewDescription.html?" + n);
}
function replace_space(page, rest) { gwGo(page + rest); }
function searchval() {
  var t = document.getElementById("searchtxt").value.replace(/ /g, "*^*");
  gwGo("smsPhone.html?" + encodeURIComponent(t === "" ? "[null]" : t) + "&1&5");
}
function changesort() {}
function submitTheForm(frm) { frm.submit(); }
function textCounter(field, max) { if (field.value.length > max) field.value = field.value.substring(0, max); }
// Posts one of the gateway's forms built from the checked list entries.
function gwPostList(verb, listName, fieldName, back) {
  var boxes = document.getElementsByName(listName), picked = [];
  for (var i = 0; i < boxes.length; i++) if (boxes[i].checked) picked.push(boxes[i].value);
  if (picked.length === 0) { alert("Nothing is selected"); return; }
  var f = document.getElementById("gw_action");
  f.elements["verb"].value = verb;
  f.elements[fieldName].value = picked.join(",");
  f.elements["back"].value = back;
  f.submit();
}
// The address book's delete: the numbers of the checked entries.
function delelem() {
  var boxes = document.getElementsByName("list"), numbers = [];
  for (var i = 0; i < boxes.length; i++) {
    if (!boxes[i].checked) continue;
    var n = boxes[i].id.replace("list", "");
    var ph = document.getElementById("phno" + n);
    if (ph) numbers.push(ph.value);
  }
  if (numbers.length === 0) { alert("Nothing is selected"); return; }
  var f = document.getElementById("gw_action");
  f.elements["verb"].value = "delete-entries";
  f.elements["numbers"].value = numbers.join(",");
  f.elements["back"].value = "smsPhone.html";
  f.submit();
}
function post_value() {}
function delfrm() {}
// Encoding choice of the send page.
function get7bitLink() { return ""; }
function getextLink() { return ""; }
function getUnicodeLink() { return ""; }
