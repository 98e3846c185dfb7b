// The address book page and its pick lists (viewPhoneBook, viewPhone,
// viewPhAuthusrs): view, edit, delete, search, sort and the pick list's Add.

// View: the entry's name, number and description in a small window.
function viewdesc(n) {
  window.open(gwLink("viewDescription.html", [encodeURIComponent(n)]), "windw",
              "height=300,width=450,scrollbars=yes,resizable=1");
}

// Delete: the numbers of the checked entries, in one form.
function delelem() {
  var entries = gwCheckedEntries(), numbers = [];
  for (var i = 0; i < entries.length; i++) if (entries[i].number) numbers.push(entries[i].number);
  if (numbers.length === 0) { alert("Please select the entries to delete."); return; }
  if (!confirm("Delete " + numbers.length + " entr" + (numbers.length == 1 ? "y" : "ies") + " from the address book?")) return;
  gwPost("delete-entries", {numbers: numbers.join(",")}, "smsPhone.html?[null]&1&5");
}

// Search: names (or numbers, when sorted by number) starting with the word.
function searchval() {
  var word = gwFieldValue("searchtxt").replace(/^\s+|\s+$/g, "");
  var page = gwCurrentPage();
  var words = [word === "" ? "[null]" : gwWord(word), "1"];
  if (page === "smsPhone.html") words.push("5");
  gwGo(gwLink(page, words));
}

// The sort script puts the page to show next into fileName, by its words
// only ("smsPhone.html?[null]&1&<order>").
function submitTheForm(frm) {
  var next = gwFieldValue("fileName");
  if (next) gwGo(gwOwnLink(next));
  else if (frm) frm.submit();
}

// Pick list Add: the checked entries go to the window that opened the list.
function post_value() {
  var entries = gwCheckedEntries();
  if (entries.length === 0) { alert("Please select the entries to add."); return; }
  gwToOpener(gwCurrentPage() === "viewPhAuthusrs.html" ? "authentic" : "numbers", entries, "entries");
}
