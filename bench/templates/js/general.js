// Helpers every page uses.
function gwFormToken() {
  var m = document.cookie.match(/(?:^|; )gw_form_token=([0-9a-f]+)/);
  return m ? m[1] : "";
}
// Puts the session's form token into every form that posts.
document.addEventListener("DOMContentLoaded", function () {
  var forms = document.querySelectorAll('form[method="post"]');
  for (var i = 0; i < forms.length; i++) {
    if (forms[i].querySelector('input[name="form_token"]')) continue;
    var t = document.createElement("input");
    t.type = "hidden";
    t.name = "form_token";
    t.value = gwFormToken();
    forms[i].appendChild(t);
  }
});
