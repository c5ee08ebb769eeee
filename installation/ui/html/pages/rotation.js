"use strict";
// The Rotation page: whether the current monitor reports its orientation, the automatic-pivot
// switch, the orientation chosen and the Rotate button, and the monitor's own automatic-pivot
// state, through the "pivot" view model.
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

  function fillAngles(values) {
    if (orient.options.length === values.length) return;
    orient.replaceChildren();
    for (const value of values) {
      const option = document.createElement("option");
      option.value = String(value);
      option.textContent = value + "°";
      orient.appendChild(option);
    }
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
      if (document.activeElement !== orient) orient.value = String(orientation.value);
      document.getElementById("pivot-orient-value").textContent = orientation.value + "°";
    }
    showMonitorAutoPivot(read("osd_en_auto"));
  }

  autoPivot.addEventListener("change", () => {
    window.external.setData("pivot.en_auto", autoPivot.checked ? "1" : "0");
    pull();
  });
  document.getElementById("pivot-rotate").addEventListener("click", () => {
    window.external.setData("pivot.orient", orient.value);
    pull();
  });

  window.monovueShell.register("rotation", {
    owns: (name) => name === "pivot.osd_en_auto" || name === "evt.disp_config_changed",
    notice(notice) {
      if (notice.name === "pivot.osd_en_auto") showMonitorAutoPivot(notice);
      else pull();
    },
    connected: pull,
    shown: pull,
    refresh: pull
  });
})();
