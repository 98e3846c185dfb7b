// The side menu of the home and status pages.
var gwOtherLinks = [
  ["Home Page", "home.html"],
  ["Statistics", "statsCorvane.html?1"],
  ["Sent log", "statsSendlog.html?1"],
  ["Receive log", "statsRecvlog.html?1"],
  ["Failure log", "statsSmsfaillog.html?1"],
  ["Live log", "statsLivelog.html?1"],
  ["System log", "statsSyslog.html?1"],
  ["System information", "statusSystem.html"],
  ["Modem settings", "netCellmodem.html?1"],
  ["Admin tools", "adminTools.html?1"],
  ["Administrator settings", "adminSettings.html"],
  ["Networks and services", "netLists.html"],
  ["Load balancing", "lbdetails.html?1"],
  ["Receive interface", "recvApi.html"],
  ["HTTP access", "httpAccess.html"]
];
// The entry of the page shown is marked, else the one the header names.
function gwMenu(links, current) {
  var here = window.location.pathname.replace(/^.*\//, ""), mark = -1;
  for (var i = 0; i < links.length; i++) if (links[i][1].split("?")[0] === here) mark = i;
  if (mark < 0) for (var j = 0; j < links.length; j++) if (links[j][0] == current) mark = j;
  var html = '<nav id="menu">';
  for (var k = 0; k < links.length; k++)
    html += '<a href="' + gwOwnLink(links[k][1]) + '"' + (k == mark ? ' class="current"' : '') + '>' + links[k][0] + '</a>';
  return html + '</nav>';
}
// The ordinary user's header (gwRole "user") leaves only the home page.
function dispadminlinks(current, page) {
  var links = typeof gwRole !== "undefined" && gwRole === "user" ? gwOtherLinks.slice(0, 1) : gwOtherLinks;
  document.write(gwMenu(links, current));
}
