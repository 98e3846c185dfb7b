// The Send SMS page: what is typed, counted with the chosen encoding's
// limits (the role header loads this on every SMS page; it acts on the
// send form only).
function gwSendCount() {
  var t = document.getElementById("text");
  var e = document.getElementById("encoding");
  var out = document.getElementById("count");
  if (!t || !e || !out) return;
  var c = gwCount(t.value, e.value === "2");
  var per = e.value === "2" ? "Unicode characters (four hexadecimal digits each)" : "characters";
  out.textContent = c.chars + " " + per + ", " + c.parts + " SMS, " + c.left + " left in the last one";
  var limit = document.getElementById("limit");
  if (limit) limit.textContent = e.value === "2" ? "70" : "160";
}
