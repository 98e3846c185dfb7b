// The group pages: the list (smsGroups), the members of one group
// (smsEditgrp) and the group pick list (viewGrp).

// editgrp(name): the members of a group, from its first page.
// editgrp('smsEditgrp.html?<user id>', name, start): another page of them.
function editgrp(base, name, start) {
  if (name === undefined) gwGo(gwLink("smsEditgrp.html", [gwWord(base), "1"]));
  else gwGo(gwLink(base, [gwWord(name), String(start)]));
}

function gwCheckedValues() {
  var boxes = document.getElementsByName("list"), out = [];
  for (var i = 0; i < boxes.length; i++) if (boxes[i].checked) out.push(boxes[i].value);
  return out;
}

// Delete the checked groups, one form each.
function delfrm() {
  var groups = gwCheckedValues();
  if (groups.length === 0) { alert("Please select the groups to delete."); return; }
  if (!confirm("Delete " + groups.length + " group" + (groups.length == 1 ? "" : "s") + "?")) return;
  var items = [];
  for (var i = 0; i < groups.length; i++) items.push({group: groups[i]});
  gwPostEach("delete-group", items, gwReportEach("group"));
}

function gwGroupName() { return gwFieldValue("groupname"); }

// Renaming and removing single members have no form on this appliance.
function editgrpname() { gwNotHere("The name of a group"); }
function delelem() { gwNotHere("The members of a group (delete the group and create it anew)"); }

// Add Members: the address book's pick list in a window of its own; its
// Add calls gwPicked below.
function add_members() {
  window.open(gwOwnLink("viewPhone.html?[null]&1"), "windw", "height=450,width=450,scrollbars=yes,resizable=1");
}
function gwPicked(kind, entries) {
  if (kind !== "numbers") return;
  var numbers = [];
  for (var i = 0; i < entries.length; i++) numbers.push(entries[i].number);
  // gwPost puts the user id first: the back page by its words only.
  gwPost("add-members", {group: gwGroupName(), numbers: numbers.join(",")},
         "smsEditgrp.html?" + gwWord(gwGroupName()) + "&1");
}

// The members' page names its group: in its heading and in the name box,
// which is read-only here (a group is not renamed on this appliance).
document.addEventListener("DOMContentLoaded", function () {
  if (gwCurrentPage() !== "smsEditgrp.html") return;
  var name = gwGroupName(), box = document.getElementById("grpnm");
  if (name === "") return;
  var h = document.querySelector("main h1");
  if (h) h.textContent = "Members of the group \u201c" + name + "\u201d";
  if (box) { box.value = name; box.readOnly = true; }
});

// Pick list Add (viewGrp): the checked group names go to the opener.
function post_value() {
  var groups = gwCheckedValues();
  if (groups.length === 0) { alert("Please select the groups to add."); return; }
  gwToOpener("groups", groups, "groups");
}
