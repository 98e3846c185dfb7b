// The administrator's top bar: every section of the gateway.
var gwRole = "admin";
var gwSections = [
  ["Home", "home.html"],
  ["SMS Services", "smsSend.html"],
  ["Status", "statsCorvane.html?1"],
  ["Logs", "statsSendlog.html?1"],
  ["Log out", "/logout"]
];
// Written once per page, whichever of mainlinks and sublinks names the section.
var gwTopbarWritten = false;
function gwTopbar(current) {
  if (gwTopbarWritten) return "";
  gwTopbarWritten = true;
  var html = '<nav id="topbar"><span class="title">SMS gateway</span>';
  for (var i = 0; i < gwSections.length; i++) {
    var s = gwSections[i];
    html += '<a href="' + gwOwnLink(s[1]) + '"' + (s[0] == current ? ' class="current"' : '') + '>' + s[0] + '</a>';
  }
  return html + '</nav>';
}
// Called by the role headers: the section shown as current.
function mainlinks(section) { document.write(gwTopbar(section)); }
// The user's header names the section here instead; the help topic is not shown.
function sublinks(section, help) { document.write(gwTopbar(section)); }
