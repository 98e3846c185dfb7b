// The ordinary user's top bar: the SMS services only.
var gwRole = "user";
var gwSections = [
  ["Home", "home.html"],
  ["SMS Services", "smsSend.html"],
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
function mainlinks(section) { if (section) document.write(gwTopbar(section)); }
function sublinks(section, help) { document.write(gwTopbar(section)); }
