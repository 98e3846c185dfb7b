// The Send SMS page (the role header loads this on every SMS page; it acts
// on the send form only). The operator types the message as text in every
// encoding; this script counts it as the chosen encoding counts it, warns
// before a character would be lost (and offers Unicode), and posts its
// stored form: the text itself for ASCII and Extended ASCII, four hex digits
// of UCS-2 a character for Unicode.

// The encoding chosen on the send form: 0, 1 or 2.
function gwSendEncoding() {
  var e = document.getElementById("encoding");
  var v = e ? parseInt(e.value, 10) : 0;
  return isNaN(v) ? 0 : v;
}

function gwSendCount() {
  var t = document.getElementById("text");
  var out = document.getElementById("count");
  if (!t || !out || !document.querySelector("#send_form")) return;
  var e = gwSendEncoding();
  var c = gwCount(t.value, e);
  out.textContent = c.chars + " characters, " + c.parts + " SMS, " + c.left + " left in the last one" +
                    (c.chars > c.most ? " (too long: at most " + c.most + ")" : "");
  var limit = document.getElementById("limit");
  if (limit) limit.textContent = String(gwSmsSizes(e).single);
  var lost = gwLostCharacters(t.value, e);
  var warn = document.getElementById("lost");
  var offer = document.getElementById("use_unicode");
  if (warn) warn.textContent = lost.length === 0 ? "" :
      (e >= 2 ? "Cannot be sent: " : "Lost in " + gwEncodingName(e) + ": ") + lost.join(" ");
  if (offer) offer.style.display = lost.length > 0 && e < 2 && gwLostCharacters(t.value, 2).length === 0 ? "" : "none";
}

// The [Send as Unicode] button: the encoding that keeps every character.
function gwUseUnicode() {
  var e = document.getElementById("encoding");
  if (e) e.value = "2";
  gwSendCount();
}

// Groups from the group pick list (the administrator's), any name.
function gwPickGroups() {
  window.open(gwOwnLink("viewGrp.html?0&1"), "windw", "height=450,width=300,scrollbars=yes,resizable=1");
}

// Before the post: the stored text and the picked groups; nothing goes out
// while a character would be lost.
function gwSendSubmit() {
  var t = document.getElementById("text");
  var stored = document.getElementById("stored_text");
  if (!t || !stored) return false;
  var e = gwSendEncoding();
  if (t.value === "") { alert("The message is empty."); return false; }
  var lost = gwLostCharacters(t.value, e);
  if (lost.length > 0 && e < 2 && gwLostCharacters(t.value, 2).length === 0) {
    if (!confirm("These characters would be lost in " + gwEncodingName(e) + ": " + lost.join(" ") +
                 "\nSend the message as Unicode instead?")) return false;
    gwUseUnicode();
    e = 2;
  } else if (lost.length > 0) {
    alert("These characters cannot be sent: " + lost.join(" "));
    return false;
  }
  var c = gwCount(t.value, e);
  if (c.chars > c.most) { alert("The message is too long: at most " + c.most + " characters in " + gwEncodingName(e) + "."); return false; }
  stored.value = gwStoredText(t.value, e);
  var groups = document.getElementById("groups");
  var picked = document.getElementById("sendgroups");
  if (groups && picked) {
    var names = [];
    for (var i = 0; i < picked.options.length; i++) names.push(picked.options[i].value);
    groups.value = names.join("\n");
    var to = document.getElementById("recipients");
    if (names.length === 0 && to && to.value.replace(/[\s,;]/g, "") === "") { alert("Please name a recipient."); return false; }
  }
  return true;
}

document.addEventListener("DOMContentLoaded", function () {
  if (!document.querySelector("#send_form")) return;
  // The group pick list is the administrator's page; an ordinary user
  // names groups as group:NAME.
  if (typeof gwRole === "undefined" || gwRole !== "admin") {
    var pick = document.getElementById("pick_groups");
    if (pick) pick.style.display = "none";
  }
  window.gwPicked = function (kind, names) {
    if (kind !== "groups") return;
    for (var i = 0; i < names.length; i++) gwAddOption("sendgroups", names[i]);
  };
  gwSendCount();
});
