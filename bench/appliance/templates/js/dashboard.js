// The home page's dashboard: per modem its SIM state, signal as bars with
// the value, its queue and today's sent and received messages, and a chart
// of the messages sent and received per hour over the last day, per modem,
// drawn here as SVG. The figures come from /data/dashboard as JSON, read
// again every few seconds; every text goes in as text.

var gwDashboardEvery = 3000;
var gwSvgNs = "http://www.w3.org/2000/svg";

function gwSvg(tag, attrs, text) {
  var e = document.createElementNS(gwSvgNs, tag);
  for (var k in attrs) e.setAttribute(k, attrs[k]);
  if (text !== undefined) e.textContent = text;
  return e;
}
function gwDashEl(tag, text, cls) {
  var e = document.createElement(tag);
  if (text !== undefined) e.textContent = text;
  if (cls) e.className = cls;
  return e;
}

// Four bars, the first n of them lit, and the value beside them.
function gwSignalCell(m) {
  var td = gwDashEl("td");
  td.className = "signal";
  var svg = gwSvg("svg", {width: 26, height: 16, viewBox: "0 0 26 16", role: "img",
                          "aria-label": m.bars + " of 4 bars"});
  for (var i = 0; i < 4; i++) {
    var h = 4 + i * 4;
    svg.appendChild(gwSvg("rect", {x: i * 7, y: 16 - h, width: 5, height: h,
                                   "class": i < m.bars ? "bar on" : "bar"}));
  }
  td.appendChild(svg);
  td.appendChild(gwDashEl("span", " " + m.signal, "signal-value"));
  return td;
}

function gwDashPanel(d) {
  var table = gwDashEl("table", undefined, "info");
  table.id = "dash_table";
  var head = document.createElement("tr");
  ["Modem", "SIM", "Signal", "State", "Queue", "Sent today", "Received today"].forEach(function (t) {
    head.appendChild(gwDashEl("th", t));
  });
  table.appendChild(head);
  d.modems.forEach(function (m) {
    var tr = document.createElement("tr");
    tr.id = "dash_modem" + m.modem;
    tr.appendChild(gwDashEl("td", "Modem" + m.modem));
    tr.appendChild(gwDashEl("td", m.sim, "sim"));
    tr.appendChild(gwSignalCell(m));
    tr.appendChild(gwDashEl("td", m.state, "state"));
    tr.appendChild(gwDashEl("td", String(m.queue), "queue"));
    tr.appendChild(gwDashEl("td", String(m.sentToday), "sent-today"));
    tr.appendChild(gwDashEl("td", String(m.receivedToday), "received-today"));
    table.appendChild(tr);
  });
  return table;
}

// One chart per modem: a bar for sent and one for received in each hour,
// a shared scale, hour labels every six hours.
function gwDashChart(d) {
  var w = 640, h = 60, left = 30, bottom = 18, top = 6;
  var most = 1;
  d.modems.forEach(function (m) {
    for (var i = 0; i < m.sent.length; i++) most = Math.max(most, m.sent[i], m.received[i]);
  });
  var box = gwDashEl("div");
  box.id = "dash_chart";
  d.modems.forEach(function (m) {
    var svg = gwSvg("svg", {viewBox: "0 0 " + w + " " + (h + bottom + top), width: "100%",
                            "class": "chart", role: "img", id: "dash_chart" + m.modem});
    svg.appendChild(gwSvg("title", {}, "Modem" + m.modem + ": SMS sent and received per hour, last 24 hours"));
    var slot = (w - left) / d.hours.length, y0 = top + h;
    svg.appendChild(gwSvg("text", {x: 0, y: top + 10, "class": "axis"}, String(most)));
    svg.appendChild(gwSvg("text", {x: 0, y: y0, "class": "axis"}, "0"));
    svg.appendChild(gwSvg("line", {x1: left, y1: y0, x2: w, y2: y0, "class": "axis"}));
    for (var i = 0; i < d.hours.length; i++) {
      var x = left + i * slot;
      [["sent", m.sent[i]], ["received", m.received[i]]].forEach(function (s, k) {
        var bh = s[1] / most * h;
        var r = gwSvg("rect", {x: x + 1 + k * (slot - 2) / 2, y: y0 - bh, width: (slot - 2) / 2, height: bh,
                               "class": s[0], "data-count": s[1]});
        r.appendChild(gwSvg("title", {}, s[1] + " " + s[0]));
        svg.appendChild(r);
      });
      var hour = new Date(d.hours[i] * 1000).getHours();
      if (hour % 6 == 0)
        svg.appendChild(gwSvg("text", {x: x, y: y0 + 14, "class": "axis"}, (hour < 10 ? "0" : "") + hour + ":00"));
    }
    var fig = gwDashEl("figure");
    fig.appendChild(gwDashEl("figcaption", "Modem" + m.modem + ": sent and received per hour"));
    fig.appendChild(svg);
    box.appendChild(fig);
  });
  var legend = gwDashEl("p", undefined, "legend");
  legend.appendChild(gwDashEl("span", "\u25A0 sent", "sent"));
  legend.appendChild(document.createTextNode(" "));
  legend.appendChild(gwDashEl("span", "\u25A0 received", "received"));
  box.appendChild(legend);
  return box;
}

function gwDashboardShow(d) {
  var root = document.getElementById("dashboard");
  if (!root) return;
  var status = document.getElementById("dash_status");
  if (!d) { if (status) status.textContent = "The dashboard cannot be read now."; return; }
  var panel = document.getElementById("dash_panel"), chart = document.getElementById("dash_charts");
  panel.replaceChildren(gwDashPanel(d));
  chart.replaceChildren(gwDashChart(d));
  var when = new Date(d.now * 1000);
  status.textContent = "As of " + when.toLocaleTimeString() + (d.waiting ? "; " + d.waiting + " jobs wait for a modem" : "");
  root.setAttribute("data-updated", String(d.now));
}

function gwDashboardRefresh() {
  var r = new XMLHttpRequest();
  r.open("GET", "/data/dashboard");
  r.onload = function () {
    var d = null;
    try { d = r.status == 200 ? JSON.parse(r.responseText) : null; } catch (e) { d = null; }
    gwDashboardShow(d);
  };
  r.onerror = function () { gwDashboardShow(null); };
  r.send();
}

document.addEventListener("DOMContentLoaded", function () {
  if (!document.getElementById("dashboard")) return;
  gwDashboardRefresh();
  setInterval(gwDashboardRefresh, gwDashboardEvery);
});
