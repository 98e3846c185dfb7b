// Scripts every SMS page shares are loaded by the templates (js/common.js).
