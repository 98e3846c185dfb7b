// The administrator's SMS menu.
var gwSmsLinks = [
  ["Send SMS", "smsSend.html"],
  ["Inbox", "smsInbox.html?1&1#first"],
  ["Outbox", "smsSent.html?1"],
  ["Address Book", "smsPhone.html?[null]&1&5"],
  ["Address Book import", "smsImport.html"],
  ["Groups", "smsGroups.html?0&1"],
  ["SMS users", "smsUsers.html?1"],
  ["Broadcast triggers", "trigSms.html?1"],
  ["Pre-configured SMS", "trigPreconfsms.html?1"],
  ["Action triggers", "trigTriggers.html?1"],
  ["Authentic list", "trigAuthlist.html?1"],
  ["Simulated phones", "/phones"]
];
// The entry of the page shown is marked; the role header names "Send SMS"
// on every SMS page, so the name counts only when no entry is this page.
// An add or edit page marks the list it belongs to.
var gwListOfPage = {
  "smsInboxAll.html": "smsInbox.html",
  "smsAddno.html": "smsPhone.html", "smsEditno.html": "smsPhone.html",
  "smsAddgrp.html": "smsGroups.html", "smsEditgrp.html": "smsGroups.html",
  "smsAdduser.html": "smsUsers.html",
  "trigSmsadd.html": "trigSms.html", "trigSmsedit.html": "trigSms.html",
  "trigPreconfadd.html": "trigPreconfsms.html", "trigPreconfedit.html": "trigPreconfsms.html",
  "trigTriggersedit.html": "trigTriggers.html"
};
function gwIsThisPage(link) {
  var here = window.location.pathname.replace(/^.*\//, "");
  if (gwListOfPage.hasOwnProperty(here)) here = gwListOfPage[here];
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
