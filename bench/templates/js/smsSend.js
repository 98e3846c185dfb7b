// The Send SMS page: counts what is typed.
function gwCount() {
  var t = document.getElementById("text");
  var c = document.getElementById("count");
  if (t && c) c.textContent = t.value.length + " characters";
}
