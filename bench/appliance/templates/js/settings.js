// The status and settings pages: modem tabs, the admin tools' buttons and
// the settings this appliance shows but does not change from its pages.

// Modem tabs (statistics, modem settings, admin tools): the same page for
// modem m.
function changeColor(m) { gwGo(gwLink(gwCurrentPage(), [String(m)])); }
// Slave tabs of the load-balancing page.
function changeColor1(i) { gwGo(gwLink("lbdetails.html", [String(i)])); }

function resetModem(m) {
  if (confirm("Reset modem " + m + "?")) gwPost("reset-modem", {modem: String(m)}, "adminTools.html?" + m);
}
// Job class 0 is every job; the gateway cancels its jobs only all at once.
function cancelJobs(m, jobClass) {
  if (jobClass != 0) { gwNotHere("Jobs of one priority"); return; }
  if (confirm("Cancel every pending send job?")) gwPost("cancel-jobs", {}, "adminTools.html?" + m);
}

function setModemStatus(m) { gwNotHere("The modem status"); }
function setModemInitStrings(m) { gwNotHere("The initialisation strings"); }
function setSignalStrengthCmd(m) { gwNotHere("The signal strength command"); }
function setSimno(m, count) { gwNotHere("The SIM number"); }
function saveform(m) { gwNotHere("This setting"); }
// The TCP connection radio buttons: the port box follows the choice.
function activate(state) {
  var port = document.getElementById("telnetport");
  if (port) port.disabled = state !== "checked";
}
// International dialing: the digits box is off while the box is checked.
function enablefld() {
  var box = document.getElementById("intldial"), digits = document.getElementById("maxdigits");
  if (box && digits) digits.disabled = box.checked;
}

function recvserverstatus() {}
function recvstatusChanged() {}
function setrecvHttpStatus() { gwNotHere("The receive interface"); }
function setrecvHttpServer() { gwNotHere("The receive interface"); }
function setrecvHttpServerDPage() { gwNotHere("The receive interface"); }
function setrecvHttpAuth() { gwNotHere("The receive interface"); }
function setrecvHttptime() { gwNotHere("The receive interface"); }

// Allowed networks of the administrator settings.
function callShowEdit(row) { gwNotHere("The allowed networks"); }
function frameDelete(row) { gwNotHere("The allowed networks"); }
