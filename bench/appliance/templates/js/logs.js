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

// The failure log opened from a failed outbox row ("#failed=<number>@<time>"):
// the line of that number logged at or after the row's time (the latest
// such; the latest of the number when none is), marked and scrolled to.
function gwLineTime(line) {
  var t = line.match(/^[A-Z][a-z]{2} [ \d]\d (\d\d:\d\d:\d\d) /);
  return t ? t[1] : "";
}
function gwMarkFailedLine(pre) {
  var want = decodeURIComponent((window.location.hash.match(/^#failed=(.*)$/) || [])[1] || "");
  var at = want.lastIndexOf("@");
  if (!pre || at < 1) return null;
  var number = want.substring(0, at), time = want.substring(at + 1);
  var lines = pre.textContent.split("\n"), found = -1, latest = -1;
  for (var i = 0; i < lines.length; i++) {
    if (lines[i].indexOf("[FAILED TO] : " + number + " : ") < 0) continue;
    latest = i;
    if (gwLineTime(lines[i]) >= time) found = i;
  }
  if (found < 0) found = latest;
  if (found < 0) return null;
  var mark = document.createElement("mark");
  mark.id = "log_line";
  mark.className = "log_line";
  mark.textContent = lines[found];
  pre.textContent = "";
  pre.appendChild(document.createTextNode(lines.slice(0, found).join("\n") + (found > 0 ? "\n" : "")));
  pre.appendChild(mark);
  if (found + 1 < lines.length) pre.appendChild(document.createTextNode("\n" + lines.slice(found + 1).join("\n")));
  mark.scrollIntoView({block: "center"});
  return mark;
}

document.addEventListener("DOMContentLoaded", function () {
  gwShowLog(document.querySelector("#log pre"));
  if (gwCurrentPage() === "statsSmsfaillog.html") gwMarkFailedLine(document.querySelector("#log pre"));
  var r = new XMLHttpRequest();
  r.open("GET", "/data/inbox?counts=1");
  r.onload = function () {
    try { if (r.status == 200) gwLogSelector(JSON.parse(r.responseText).modems); } catch (e) {}
  };
  r.send();
  if (gwCurrentPage() === "statsLivelog.html") setInterval(gwRefreshLiveLog, gwLiveLogSeconds * 1000);
});
