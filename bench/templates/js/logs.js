// The modems' log pages (statsSendlog, statsRecvlog, statsSmsfaillog,
// statsLivelog): a modem selector (the page's word after the user id is
// the modem), the system logger's escapes of line ends ("#015#012") shown
// as line breaks, and the live log read again every few seconds.

var gwLiveLogSeconds = 3;

function gwLogModem() {
  var n = parseInt(window.location.search.replace(/^\?/, "").split("&")[1] || "1", 10);
  return isNaN(n) || n < 1 ? 1 : n;
}
// rsyslog writes a control character as "#" and three octal digits.
function gwLogText(text) {
  return String(text).replace(/#015#012|#012|#015/g, "\n").replace(/#011/g, "\t");
}
function gwShowLog(pre) { if (pre) pre.textContent = gwLogText(pre.textContent); }

function gwLogSelector(modems) {
  var here = gwLogModem(), box = document.getElementById("log_modems");
  if (!box || modems < 2) return;
  var label = document.createElement("label"), s = document.createElement("select");
  label.textContent = "Modem ";
  s.id = "log_modem";
  for (var m = 1; m <= modems; m++) {
    var o = new Option("Modem " + m, String(m));
    if (m == here) o.selected = true;
    s.add(o);
  }
  s.onchange = function () { gwGo(gwLink(gwCurrentPage(), [s.value])); };
  label.appendChild(s);
  box.appendChild(label);
}

// The live log: the page read again; its log replaces the one shown, and
// the view stays at the end when it was there.
function gwRefreshLiveLog() {
  var r = new XMLHttpRequest();
  r.open("GET", window.location.pathname + window.location.search);
  r.onload = function () {
    if (r.status != 200) return;
    var fresh = new DOMParser().parseFromString(r.responseText, "text/html").querySelector("#log pre");
    var log = document.getElementById("log"), pre = log ? log.querySelector("pre") : null;
    if (!fresh || !log) return;
    var atEnd = window.innerHeight + window.scrollY >= document.body.scrollHeight - 4;
    if (!pre) { pre = document.createElement("pre"); log.appendChild(pre); }
    pre.textContent = gwLogText(fresh.textContent);
    if (atEnd) window.scrollTo(0, document.body.scrollHeight);
    var stamp = document.getElementById("log_refreshed");
    if (stamp) stamp.textContent = "Read at " + new Date().toLocaleTimeString() + ".";
  };
  r.send();
}

document.addEventListener("DOMContentLoaded", function () {
  gwShowLog(document.querySelector("#log pre"));
  var r = new XMLHttpRequest();
  r.open("GET", "/data/inbox?counts=1");
  r.onload = function () {
    try { if (r.status == 200) gwLogSelector(JSON.parse(r.responseText).modems); } catch (e) {}
  };
  r.send();
  if (gwCurrentPage() === "statsLivelog.html") setInterval(gwRefreshLiveLog, gwLiveLogSeconds * 1000);
});
