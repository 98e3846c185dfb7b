// The administrator's SMS menu.
var gwSmsLinks = [
  ["Send SMS", "smsSend.html"],
  ["Inbox", "smsInbox.html?1&1"],
  ["Outbox", "smsSent.html?1"],
  ["Address Book", "smsPhone.html?[null]&1&5"],
  ["Groups", "smsGroups.html?1&1"],
  ["SMS users", "smsUsers.html?1"],
  ["Broadcast triggers", "trigSms.html?1"],
  ["Pre-configured SMS", "trigPreconfsms.html?1"],
  ["Action triggers", "trigTriggers.html?1"],
  ["Authentic list", "trigAuthlist.html?1"],
  ["Simulated phones", "/phones"]
];
function dispsmslinks(current) {
  var html = '<nav id="menu">';
  for (var i = 0; i < gwSmsLinks.length; i++)
    html += '<a href="' + gwSmsLinks[i][1] + '"' + (gwSmsLinks[i][0] == current ? ' class="current"' : '') + '>' + gwSmsLinks[i][0] + '</a>';
  document.write(html + '</nav>');
}
