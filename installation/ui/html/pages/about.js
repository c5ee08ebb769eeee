"use strict";
// The About this PC page: the program fills the system's facts (prod_version, sysinfo_*) and the
// window-size radios itself once the page is connected; the page adds the interface language
// and the update and support links.
(function () {
  document.getElementById("check-update").addEventListener("click", () => window.external.jsCheckUpdate());
  document.getElementById("support").addEventListener("click", () => window.external.jsTechSupport());

  window.monovueShell.register("about", {
    connected() {
      document.getElementById("ui-language").textContent = String(window.external.jsGetLangCode());
    }
  });
})();
