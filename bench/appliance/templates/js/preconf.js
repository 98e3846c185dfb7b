// Pre-configured SMS: the list (trigPreconfsms), one message's form
// (trigPreconfedit) and the pick list (viewPreconfsms).

// The Delete check box of message n.
function delelem(n) {
  var box = document.getElementById("list" + n);
  if (!confirm("Delete pre-configured SMS " + n + "?")) { if (box) box.checked = false; return; }
  gwPost("delete-preconf", {position: String(n)}, "trigPreconfsms.html?1");
}

// The [Groups] pick list (viewGrp) adds its groups to "togrps".
function gwPicked(kind, groups) {
  if (kind !== "groups") return;
  for (var i = 0; i < groups.length; i++) gwAddOption("togrps", groups[i]);
}

// Pick list choice (viewPreconfsms): message n with its encoding and groups.
function post_values(n) {
  var groups = [], list = document.getElementById("togroups" + n);
  if (list && !list.disabled) for (var i = 0; i < list.options.length; i++) groups.push(list.options[i].value);
  gwToOpener("preconf", {text: gwFieldValue("preconf" + n), encoding: gwFieldValue("enctype" + n), groups: groups},
             "message");
}
