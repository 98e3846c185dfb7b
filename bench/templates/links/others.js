// The side menu of the home and status pages.
var gwOtherLinks = [
  ["Home Page", "home.html"],
  ["Statistics", "statsCorvane.html?1"],
  ["Sent log", "statsSendlog.html?1"],
  ["Receive log", "statsRecvlog.html?1"],
  ["Failure log", "statsSmsfaillog.html?1"],
  ["Live log", "statsLivelog.html?1"],
  ["System information", "statusSystem.html"],
  ["Modem settings", "netCellmodem.html?1"],
  ["Admin tools", "adminTools.html?1"],
  ["Administrator settings", "adminSettings.html"],
  ["Networks and services", "netLists.html"],
  ["Load balancing", "lbdetails.html?1"],
  ["Receive interface", "recvApi.html"],
  ["HTTP access", "httpAccess.html"]
];
function gwMenu(links, current) {
  var html = '<nav id="menu">';
  for (var i = 0; i < links.length; i++)
    html += '<a href="' + links[i][1] + '"' + (links[i][0] == current ? ' class="current"' : '') + '>' + links[i][0] + '</a>';
  return html + '</nav>';
}
function dispadminlinks(current, page) { document.write(gwMenu(gwOtherLinks, current)); }
