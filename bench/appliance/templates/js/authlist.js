// The authentic list (trigAuthlist) and its pick list (viewAuthlist).

// Delete: the checked users, one form each.
function delelem() {
  var users = gwCheckedEntries();
  if (users.length === 0) { alert("Please select the users to delete."); return; }
  if (!confirm("Delete " + users.length + " authentic user" + (users.length == 1 ? "" : "s") + "?")) return;
  var items = [];
  for (var i = 0; i < users.length; i++) items.push({number: users[i].number});
  gwPostEach("delete-auth", items, gwReportEach("user"));
}

// The Add button's address book pick list (viewPhAuthusrs) calls this.
function gwPicked(kind, entries) {
  if (kind !== "authentic") return;
  var items = [];
  for (var i = 0; i < entries.length; i++) items.push({name: entries[i].name, number: entries[i].number});
  gwPostEach("add-auth", items, gwReportEach("user"));
}

// Pick list Add (viewAuthlist): the checked users go to the opener.
function post_value() {
  var users = gwCheckedEntries();
  if (users.length === 0) { alert("Please select the users to add."); return; }
  gwToOpener("authusers", users, "users");
}
