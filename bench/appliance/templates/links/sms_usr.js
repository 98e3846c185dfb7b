// The ordinary user's SMS menu.
var gwSmsLinks = [
  ["Send SMS", "smsSend.html"],
  ["Inbox", "smsInbox.html?1&1#first"],
  ["Outbox", "smsSent.html?1"]
];
// The entry of the page shown is marked; the role header names "Send SMS"
// on every SMS page, so the name counts only when no entry is this page.
function gwIsThisPage(link) {
  var here = window.location.pathname.replace(/^.*\//, "").replace("smsInboxAll.html", "smsInbox.html");
  return link.split("?")[0].replace(/^\//, "") === here;
}
function dispsmslinks(current) {
  var mark = -1;
  for (var i = 0; i < gwSmsLinks.length; i++) if (gwIsThisPage(gwSmsLinks[i][1])) mark = i;
  if (mark < 0) for (var j = 0; j < gwSmsLinks.length; j++) if (gwSmsLinks[j][0] == current) mark = j;
  var html = '<nav id="menu">';
  for (var k = 0; k < gwSmsLinks.length; k++)
    html += '<a href="' + gwOwnLink(gwSmsLinks[k][1]) + '"' + (k == mark ? ' class="current"' : '') + '>' + gwSmsLinks[k][0] + '</a>';
  document.write(html + '</nav>');
}
