"use strict";
// The Rotation page: whether the current monitor reports its orientation, the automatic-pivot
// switch, the orientation chosen and the Rotate button with the turn the desktop shows now and
// the one the monitor reports, and the monitor's own automatic-pivot state, through the "pivot"
// view model (and the "display" one for the desktop's turn).
(function () {
  const parse = window.monovueShell.parse;
  const orient = document.getElementById("pivot-orient");
  const autoPivot = document.getElementById("pivot-en_auto");

  function read(member) {
    return parse(window.external.getData("pivot." + member));
  }

  // The monitor's own automatic pivot: 1 when it has one; 255 on request and 0 in the
  // program's notice both mean it has none.
  function showMonitorAutoPivot(reply) {
    const text = !reply ? "–" : Number(reply.value) === 1 ? "available" : "not available";
    document.getElementById("pivot-osd_en_auto").textContent = text;
  }

  // In place: the orientation a person chose stays chosen while it is offered.
  function fillAngles(values) {
    window.monovueInPlace.options(orient, values.map((value) => [String(value), value + "°"]));
  }

  function pull() {
    const supported = read("supported");
    document.getElementById("pivot-supported").textContent =
      !supported ? "–" : Number(supported.value) === 1 ? "yes" : "no";
    const enabled = read("en_auto");
    autoPivot.disabled = !enabled;
    if (enabled) autoPivot.checked = Number(enabled.value) === 1;
    const orientation = read("orient");
    if (orientation) {
      fillAngles(orientation.values);
      const reported = Number(supported && supported.value) === 1;
      document.getElementById("pivot-orient-reported").textContent = reported ? orientation.value + "°" : "–";
    }
    showShown();
    showMonitorAutoPivot(read("osd_en_auto"));
  }

  // The turn the desktop shows the current monitor at (Windows' orientation 1 to 4), which the
  // choice starts from; the monitor's own report of its position is another thing.
  function showShown() {
    const turned = parse(window.external.getData("display.rotation"));
    const quarter = turned ? Number(turned.values) : 0;
    if (quarter < 1 || quarter > 4) return;
    const angle = String((quarter - 1) * 90);
    document.getElementById("pivot-orient-value").textContent = angle + "°";
    // An orientation chosen and not applied yet stays until the desktop shows another turn.
    window.monovueInPlace.offer(orient, angle);
  }

  autoPivot.addEventListener("change", () => {
    window.external.setData("pivot.en_auto", autoPivot.checked ? "1" : "0");
    pull();
  });
  // The desktop turns a moment after the call: the display change's notice shows it.
  document.getElementById("pivot-rotate").addEventListener("click", () => {
    window.external.setData("pivot.orient", orient.value);
    pull();
  });

  window.monovueShell.register("rotation", {
    owns: (name) => name === "pivot.osd_en_auto" || name === "evt.disp_config_changed" ||
      name === "evt.disp_setting_changed",
    notice(notice) {
      if (notice.name === "pivot.osd_en_auto") showMonitorAutoPivot(notice);
      else pull();
    },
    connected: pull,
    shown: pull,
    refresh: pull
  });
})();
