// The address book's CSV import page: the file sent in pieces of 8 KiB,
// the preview the page was rendered with, the confirm in batches with its
// progress, and the summary of what was taken and what refused.
var csvImportPiece = 8192;
var csvImportMax = 1048576;
var csvImportListed = 200;
var csvImportSteps = [];

function csvSay(text) { document.getElementById("import_message").textContent = text; }

function csvPost(query, body, done) {
  var r = new XMLHttpRequest();
  r.open("POST", "/data/csv-import?" + query);
  r.setRequestHeader("X-Form-Token", gwFormToken());
  r.onload = function () {
    var j = null;
    try { j = JSON.parse(r.responseText); } catch (e) { j = null; }
    done(r.status, j || {});
  };
  r.onerror = function () { done(0, {error: "The gateway did not answer."}); };
  r.send(body);
}

function csvUpload() {
  var f = document.getElementById("csv_file").files[0];
  if (!f) { csvSay("Choose a CSV file first."); return false; }
  if (f.size === 0) { csvSay("The file is empty."); return false; }
  if (f.size > csvImportMax) { csvSay("The file is larger than 1 MiB."); return false; }
  document.getElementById("upload_button").disabled = true;
  var offset = 0;
  var failed = function (j) {
    csvSay("The upload failed: " + (j.error || "no answer"));
    document.getElementById("upload_button").disabled = false;
  };
  var next = function () {
    if (offset >= f.size) {
      csvPost("preview", "", function (status, j) {
        if (status !== 200) return failed(j);
        sessionStorage.setItem("csvImportLines", String(j.lines));
        window.location.href = "smsImport.html";
      });
      return;
    }
    csvPost("upload=" + offset, f.slice(offset, offset + csvImportPiece), function (status, j) {
      if (status !== 200) return failed(j);
      offset = j.size;
      csvSay("Uploading: " + offset + " of " + f.size + " bytes");
      next();
    });
  };
  next();
  return false;
}

// The generator's fields, %XX for the bytes it could not carry.
function csvDecoded(s) {
  return String(s).replace(/%([0-9A-F]{2})/g, function (m, h) { return String.fromCharCode(parseInt(h, 16)); });
}

function csvCell(row, text) { row.insertCell(-1).textContent = text; }

function csvShowPreview() {
  if (selarr.length === 0) return;
  var table = document.getElementById("import_preview_table");
  for (var k = 0; k + 3 < selarr.length; k += 4) {
    var row = table.insertRow(-1);
    for (var f = 0; f < 4; f++) csvCell(row, csvDecoded(selarr[k + f]));
  }
  var lines = sessionStorage.getItem("csvImportLines") || "";
  document.getElementById("import_lines").textContent = lines + " lines in the file; the first " + (selarr.length / 4) + " are shown.";
  document.getElementById("import_format_note").hidden = document.getElementById("csvfrmt").value === "1";
  document.getElementById("import_preview").hidden = false;
}

function csvShowSummary(lines, added, refused) {
  document.getElementById("import_run").hidden = true;
  document.getElementById("import_totals").textContent =
      lines + " lines: " + added + " taken, " + refused.length + " refused.";
  var counts = {};
  refused.forEach(function (r) { counts[r[1]] = (counts[r[1]] || 0) + 1; });
  var reasons = document.getElementById("import_reasons");
  Object.keys(counts).forEach(function (why) {
    var row = reasons.insertRow(-1);
    csvCell(row, why);
    csvCell(row, String(counts[why]));
  });
  var list = document.getElementById("import_refused");
  refused.slice(0, csvImportListed).forEach(function (r) {
    var row = list.insertRow(-1);
    csvCell(row, String(r[0]));
    csvCell(row, r[1]);
  });
  document.getElementById("import_summary").hidden = false;
}

function csvConfirm() {
  document.getElementById("import_confirm").disabled = true;
  document.getElementById("import_run").hidden = false;
  var progress = document.getElementById("import_progress");
  var added = 0, refused = [];
  var step = function (start) {
    csvPost("confirm=" + start, "", function (status, j) {
      if (status !== 200) {
        csvSay("The import stopped after " + start + " lines (" + added + " taken): " + (j.error || "no answer"));
        return;
      }
      added += j.added;
      refused = refused.concat(j.refused);
      progress.max = j.lines;
      progress.value = j.next;
      csvImportSteps.push(j.next);
      document.getElementById("import_count").textContent = j.next + " of " + j.lines + " lines";
      if (j.next < j.lines) step(j.next);
      else csvShowSummary(j.lines, added, refused);
    });
  };
  step(0);
}

document.addEventListener("DOMContentLoaded", csvShowPreview);
