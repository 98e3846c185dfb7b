// The SMS users page: its users come from the settings files, which these
// pages do not change.
function delelem(name, row) {
  var box = document.getElementById("list" + row);
  if (box) box.checked = false;
  gwNotHere("The SMS users");
}
