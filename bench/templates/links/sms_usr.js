// The ordinary user's SMS menu.
var gwSmsLinks = [
  ["Send SMS", "smsSend.html"],
  ["Inbox", "smsInbox.html?1&1"],
  ["Outbox", "smsSent.html?1"],
];
function dispsmslinks(current) {
  var html = '<nav id="menu">';
  for (var i = 0; i < gwSmsLinks.length; i++)
    html += '<a href="' + gwSmsLinks[i][1] + '"' + (gwSmsLinks[i][0] == current ? ' class="current"' : '') + '>' + gwSmsLinks[i][0] + '</a>';
  document.write(html + '</nav>');
}
