"use strict";
// The Monitor page: brightness, contrast and colour preset of the current monitor through the
// "ddc" view model, its name through the default one. State is pulled once the page is
// connected and again whenever the program says it changed.
(function () {
  // Colour presets of VCP 0x14 as the monitor control command set names them.
  const colourPresets = {
    1: "sRGB", 2: "Display native", 3: "4000 K", 4: "5000 K", 5: "6500 K", 6: "7500 K", 7: "8200 K",
    8: "9300 K", 9: "10000 K", 10: "11500 K", 11: "User 1", 12: "User 2", 13: "User 3"
  };
  const controls = {
    16: { element: document.getElementById("brightness"), name: "brightness" },
    18: { element: document.getElementById("contrast"), name: "contrast" },
    20: { element: document.getElementById("colour-mode"), name: "colour-mode" }
  };
  const parse = window.monovueShell.parse;

  function setText(id, text) {
    document.getElementById(id).textContent = text;
  }

  function read(name) {
    return parse(window.external.getData(name));
  }

  function presetName(value) {
    return colourPresets[value] || "Mode " + value;
  }

  function fillPresets(select, values) {
    const wanted = values.map(Number);
    const present = Array.prototype.map.call(select.options, (option) => Number(option.value));
    if (wanted.length === present.length && wanted.every((value, index) => value === present[index])) return;
    select.replaceChildren();
    for (const value of wanted) {
      const option = document.createElement("option");
      option.value = String(value);
      option.textContent = presetName(value);
      select.appendChild(option);
    }
  }

  function valueText(code, value) {
    return code === 20 ? presetName(value) : String(value);
  }

  // A reading of one VCP code: the view model's reply or one of its notices.
  function show(reply) {
    const code = Number(String(reply.name).replace("ddc.vcp", ""));
    const control = controls[code];
    if (!control) return;
    const supported = Number(reply.supported) === 1;
    control.element.disabled = !supported;
    if (!supported) {
      setText(control.name + "-value", "not supported");
      return;
    }
    if (Array.isArray(reply.values) && control.element.tagName === "SELECT") fillPresets(control.element, reply.values);
    if (reply.max !== undefined && control.element.type === "range") control.element.max = String(reply.max);
    if (reply.value !== undefined) {
      const value = Number(reply.value);
      if (document.activeElement !== control.element || control.element.tagName === "SELECT")
        control.element.value = String(value);
      setText(control.name + "-value", valueText(code, value));
    }
  }

  function pull() {
    const info = read("info.display");
    if (info) setText("monitor-name", [info.Manufacturer, info.Description].filter(Boolean).join(" "));
    const enumeration = read("ddc.enumeration");
    if (enumeration && Number(enumeration.value) !== 1) {
      setText("monitor-name", "Looking for monitors…");
      return;
    }
    for (const code of Object.keys(controls)) {
      const reply = read("ddc.vcp" + code);
      if (reply) show(reply);
      else controls[code].element.disabled = true;
    }
    // What the program holds may predate the page, or never have been read: the monitor is
    // read back, and its answers arrive as ddc_sync_callback.
    window.external.call("ddc.update", Object.keys(controls).join(","));
  }

  function change(code, value, readBack) {
    window.external.setData("ddc.vcp" + code, String(value));
    if (readBack) window.external.call("ddc.update", String(code));
  }

  for (const [code, control] of Object.entries(controls)) {
    // A slider writes while it moves and reads the monitor back once it is let go; a choice at once.
    control.element.addEventListener("input", () => {
      setText(control.name + "-value", valueText(Number(code), Number(control.element.value)));
      if (control.element.type === "range") change(code, control.element.value, false);
    });
    control.element.addEventListener("change", () => change(code, control.element.value, true));
  }

  window.monovueShell.register("monitor", {
    owns: (name) => name.startsWith("ddc.") || name === "evt.disp_config_changed",
    notice(notice) {
      if (notice.name.startsWith("ddc.vcp")) show(notice);
      else if (notice.name === "ddc.enumeration" || notice.name === "evt.disp_config_changed") pull();
    },
    // What the monitor answered when it was read back after a change.
    syncCallback(text) {
      const reply = parse(text);
      if (!reply || reply.value === undefined) return;
      const code = Number(reply.vcp);
      const control = controls[code];
      if (!control) return;
      setText(control.name + "-answer", valueText(code, Number(reply.value)));
      show(reply);
    },
    connected: pull,
    refresh: pull,
    init: pull,
    reloadData: pull
  });
})();
