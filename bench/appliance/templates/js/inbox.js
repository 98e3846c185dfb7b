// The inbox: the modem tabs with their counts and a tab for every modem
// (smsInbox, the generator's page of one modem), the first tab with
// messages opened when the menu leads here ("#first"), and the page of
// every modem's messages, newest first (smsInboxAll), with the senders'
// names from the address book and Delete per message. The counts and the
// messages come from /data/inbox as JSON; every text goes in as text.

function gwInboxData(words, done) {
  var r = new XMLHttpRequest();
  r.open("GET", "/data/inbox?" + words);
  r.onload = function () {
    var d = null;
    try { d = r.status == 200 ? JSON.parse(r.responseText) : null; } catch (e) { d = null; }
    done(d);
  };
  r.onerror = function () { done(null); };
  r.send();
}
function gwSum(list) { var n = 0; for (var i = 0; i < list.length; i++) n += list[i]; return n; }
// The words of this page after the user id.
function gwPageWords() { return window.location.search.replace(/^\?/, "").split("&").slice(1); }
function gwEl(tag, text, cls) {
  var e = document.createElement(tag);
  if (text !== undefined) e.textContent = text;
  if (cls) e.className = cls;
  return e;
}

// The generator's page: counts on its tabs, and the tab for every modem.
function gwInboxTabs(d) {
  var last = null;
  // A box of one modem has no tabs: the tabs are the spans the page holds.
  var spans = document.querySelectorAll("span[id^='anch']");
  for (var i = 0; i < spans.length; i++) {
    var span = spans[i], m = parseInt(span.id.slice(4), 10);
    if (!(m >= 1 && m <= d.modems)) continue;
    var a = span.querySelector("a");
    if (a) a.textContent = "Modem" + m + " (" + d.counts[m - 1] + ")";
    last = span;
  }
  if (!last) return;
  var all = gwEl("a", "Every modem (" + gwSum(d.counts) + ")", "tab");
  all.id = "inbox_all_tab";
  all.href = gwLink("smsInboxAll.html", ["1"]);
  last.parentNode.insertBefore(all, last.nextSibling);
}
function gwInboxPage() {
  var words = gwPageWords(), modem = parseInt(words[1] || "1", 10);
  var first = window.location.hash === "#first";
  gwInboxData("counts=1", function (d) {
    if (!d) return;
    if (first) {
      for (var m = 1; m <= d.modems; m++) {
        if (d.counts[m - 1] > 0 && m != modem) { window.location.replace(gwLink("smsInbox.html", ["1", String(m)])); return; }
        if (d.counts[m - 1] > 0) break;
      }
      history.replaceState(null, "", window.location.pathname + window.location.search);
    }
    gwInboxTabs(d);
  });
}

// The page of every modem.
function gwDeleteMessage(id, from) {
  if (!confirm("Delete the message from " + from + "?")) return;
  gwPost("delete-message", {id: String(id)}, "smsInboxAll.html?" + (gwPageWords()[0] || "1"));
}
function gwInboxAllRow(m, admin) {
  var tr = document.createElement("tr");
  tr.appendChild(gwEl("td", "Modem" + m.modem));
  var from = gwEl("td");
  if (m.name !== "") { from.appendChild(gwEl("b", m.name)); from.appendChild(document.createElement("br")); }
  from.appendChild(gwEl("span", m.from));
  tr.appendChild(from);
  tr.appendChild(gwEl("td", m.text, "message"));
  tr.appendChild(gwEl("td", m.date));
  tr.appendChild(gwEl("td", m.time));
  if (admin) {
    var td = gwEl("td"), b = gwEl("button", "Delete", "button");
    b.type = "button";
    b.onclick = function () { gwDeleteMessage(m.id, m.name !== "" ? m.name : m.from); };
    td.appendChild(b);
    tr.appendChild(td);
  }
  return tr;
}
function gwInboxAllPage() {
  var start = parseInt(gwPageWords()[0] || "1", 10);
  if (isNaN(start) || start < 1 || (start - 1) % 10 != 0) start = 1;
  var admin = typeof gwRole !== "undefined" && gwRole === "admin";
  gwInboxData("modem=0&start=" + start, function (d) {
    var box = document.getElementById("inbox_all"), note = document.getElementById("inbox_note");
    if (!d) { note.textContent = "The inbox could not be read; try again in a few seconds."; return; }
    var tabs = document.getElementById("inbox_tabs");
    for (var m = 1; m <= d.modems; m++) {
      var a = gwEl("a", "Modem" + m + " (" + d.counts[m - 1] + ")", "tab");
      a.href = gwLink("smsInbox.html", ["1", String(m)]);
      tabs.appendChild(a);
    }
    var here = gwEl("a", "Every modem (" + gwSum(d.counts) + ")", "test");
    here.href = "#";
    tabs.appendChild(here);
    if (!d.answered) { note.textContent = "The gateway is busy with the inbox; try again in a few seconds."; return; }
    if (d.messages.length === 0) { note.textContent = "Inbox is Empty."; return; }
    note.textContent = d.total + (d.total == 1 ? " message" : " messages") + ", newest first.";
    var head = document.createElement("tr"), cols = ["Modem", "From", "SMS", "Date", "Time"];
    if (admin) cols.push("Delete");
    for (var i = 0; i < cols.length; i++) head.appendChild(gwEl("th", cols[i]));
    box.appendChild(head);
    for (var j = 0; j < d.messages.length; j++) box.appendChild(gwInboxAllRow(d.messages[j], admin));
    var pages = Math.ceil(d.total / 10), page = (start - 1) / 10 + 1, nav = document.getElementById("inbox_pages");
    if (pages < 2) return;
    if (page > 1) {
      var prev = gwEl("a", "Newer"); prev.id = "inbox_newer";
      prev.href = gwLink("smsInboxAll.html", [String(start - 10)]);
      nav.appendChild(prev);
    }
    nav.appendChild(gwEl("span", " Page " + page + " of " + pages + " "));
    if (page < pages) {
      var next = gwEl("a", "Older"); next.id = "inbox_older";
      next.href = gwLink("smsInboxAll.html", [String(start + 10)]);
      nav.appendChild(next);
    }
  });
}

document.addEventListener("DOMContentLoaded", function () {
  if (gwCurrentPage() === "smsInboxAll.html") gwInboxAllPage();
  else gwInboxPage();
});
