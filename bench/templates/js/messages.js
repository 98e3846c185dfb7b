// The inbox and the outbox: the inbox's modem tabs and both Clear buttons.

function changeColor(m) { gwGo(gwLink("smsInbox.html", ["1", String(m)])); }

function cleanInbox(modem) {
  var which = modem == 0 ? "every modem" : "modem " + modem;
  if (confirm("Delete every message " + which + " received?")) gwPost("clear-inbox", {modem: String(modem)}, "smsInbox.html?1&" + modem);
}

function cleanOutbox(user) {
  if (confirm("Delete the messages of the outbox?")) gwPost("clear-outbox", {}, "smsSent.html?1");
}
