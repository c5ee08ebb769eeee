"use strict";
// The About this PC page: the program fills the system's facts (prod_version, sysinfo_*) and the
// window-size radios itself once the page is connected; the page adds the interface language
// and the update and support links where this PC has addresses for them.
(function () {
  document.getElementById("check-update").addEventListener("click", () => window.external.jsCheckUpdate());
  document.getElementById("support").addEventListener("click", () => window.external.jsTechSupport());

  // A link without an address configured on this PC would open nothing: it is not offered.
  function offerLinks() {
    const links = window.monovueShell.parse(window.external.getData("info.links"));
    document.getElementById("check-update").disabled = !links || Number(links.update) !== 1;
    document.getElementById("support").disabled = !links || Number(links.support) !== 1;
  }

  window.monovueShell.register("about", {
    connected() {
      document.getElementById("ui-language").textContent = String(window.external.jsGetLangCode());
      offerLinks();
    },
    shown: offerLinks
  });
})();
