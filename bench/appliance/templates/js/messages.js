// The inbox and the outbox: the inbox's modem tabs and both Clear buttons.

function changeColor(m) { gwGo(gwLink("smsInbox.html", ["1", String(m)])); }

function cleanInbox(modem) {
  var which = modem == 0 ? "every modem" : "modem " + modem;
  if (confirm("Delete every message " + which + " received?")) gwPost("clear-inbox", {modem: String(modem)}, "smsInbox.html?1&" + modem);
}

function cleanOutbox(user) {
  if (confirm("Delete the messages of the outbox?")) gwPost("clear-outbox", {}, "smsSent.html?1");
}

// The outbox's "Handled By" cell holds at most 19 characters ("Modem2
// (failed)"): the reason, in plain words, and for the administrator the
// link to that modem's failure log, go beside it.
var gwOutboxReasons = {
  "failed": "Not sent: the modem refused it or could not send it.",
  "part sent": "Partly sent: some numbers of its job could not be sent.",
  "waiting": "Held until the modem's SIM is ready.",
  "cancelled": "Cancelled before it was sent."
};
// The administrator's row after its "Handled By" cell: user, To, SMS,
// Date, Time. The failure log's page finds the row's line by its number
// and time ("#failed=<number>@<hh:mm:ss>").
function gwFailedLineHash(cells, handled) {
  var to = cells[handled + 2], time = cells[handled + 5];
  if (!to || !time) return "";
  var box = to.querySelector("textarea"), number = (box ? box.value : to.textContent).trim();
  return "#failed=" + encodeURIComponent(number + "@" + time.textContent.trim());
}
document.addEventListener("DOMContentLoaded", function () {
  // The generator's rows are not all kept inside the template's table by
  // the browser's parser: every cell of the page is looked at.
  if (gwCurrentPage() !== "smsSent.html") return;
  var cells = document.querySelectorAll("td.celltop");
  for (var i = 0; i < cells.length; i++) {
    var cell = cells[i];
    var m = cell.textContent.match(/^(?:Modem([1-8]) )?\(?(failed|part sent|waiting|cancelled)\)?$/);
    if (!m) continue;
    var note = document.createElement("div");
    note.className = "reason";
    note.textContent = gwOutboxReasons[m[2]];
    if (m[1] && (m[2] === "failed" || m[2] === "part sent") && typeof gwRole !== "undefined" && gwRole === "admin") {
      var a = document.createElement("a");
      a.href = gwLink("statsSmsfaillog.html", [m[1]]) + gwFailedLineHash(cells, i);
      a.textContent = " Failure log of modem " + m[1];
      a.className = "faillog";
      note.appendChild(a);
    }
    cell.appendChild(note);
  }
});
