"use strict";
// The Display page: the current display and screen, the current display's facts, its
// resolutions and refresh rates with Apply and the native resolution, rotation, the desktop's
// topology and Identify, the resolution and refresh-rate hotkeys, and for the brand's monitors
// HDR, on-screen moves, colour-mode resets and picture by picture, through the "display" view
// model.
(function () {
  const parse = window.monovueShell.parse;
  const byId = (id) => document.getElementById(id);
  const current = byId("display-current");
  const screen = byId("display-screen");
  const resolution = byId("display-resolution");
  const rate = byId("display-rate");
  const rotation = byId("display-rotation");
  const brand = byId("display-brand");
  // Colour modes whose settings the monitor can reset, by their value; their names are the
  // program's one table, by the current monitor's family.
  const resettableModes = [3, 13, 11, 14, 17, 18, 19, 247, 20, 32];
  // The on-screen items that move, and the VCP codes of their two axes.
  const movingItems = [["timer", "On-screen timer", [0x97, 0x98]], ["fps_counter", "FPS counter", [0x97, 0x98]],
                       ["osd", "On-screen menu", [0x95, 0x96]]];
  // Picture by picture: the layout's code, and the inputs a window can show (VCP 0x60 values).
  const pictureByPictureCode = 0xA5;
  const inputCode = 0x60;
  const inputs = [[15, "DisplayPort 1"], [16, "DisplayPort 2"], [17, "HDMI 1"], [18, "HDMI 2"]];
  let modes = []; // the current display's modes: { width, height, freqs }

  function read(member) {
    return parse(window.external.getData("display." + member));
  }

  // A select holding exactly these [value, text] options, updated in place, the chosen one kept
  // when it still is.
  function fill(select, options, chosen) {
    const keep = chosen !== undefined ? String(chosen) : select.value;
    window.monovueInPlace.options(select, options);
    if (options.some(([value]) => String(value) === keep)) select.value = keep;
    else if (options.length > 0) select.selectedIndex = 0;
  }

  function sizeText(width, height) {
    return width + " × " + height;
  }

  function showRates(chosenRate) {
    const mode = modes[Number(resolution.value)];
    const rates = mode ? mode.freqs : [];
    fill(rate, rates.map((r) => [r, r + " Hz"]), chosenRate);
  }

  function pullNames() {
    const names = read("dispnames");
    if (names) fill(current, (names.values || []).map((n) => [n, n]), names.value);
    const screens = read("screen_names");
    if (screens) fill(screen, (screens.values || []).map((n) => [n, n]), screens.value);
  }

  function pullFacts() {
    const text = (member) => {
      const reply = read(member);
      return reply ? String(reply.value) : "–";
    };
    byId("display-desc").textContent = text("desc");
    byId("display-manu").textContent = text("manu");
    byId("display-pnp").textContent = text("pnp");
    const digital = read("is_digital");
    byId("display-input").textContent = !digital ? "–" : Number(digital.value) === 1 ? "Digital" : "Analogue";
    const native = read("pref_res");
    byId("display-native").textContent = native ? sizeText(native.width, native.height) : "–";
    const shown = read("current_res");
    byId("display-current-res").textContent = shown ? sizeText(shown.width, shown.height) : "–";
    const isNative = read("is_pref_res");
    byId("display-is-native").textContent = !isNative ? "–" : Number(isNative.value) === 1 ? "yes" : "no";
  }

  // The modes offered in place. The display's mode as the program holds it is shown when the
  // program tells another one than before (of another display, or changed): a mode the person
  // chose and has not applied yet stays until then, and while they are at the list.
  function pullModes() {
    const setting = read("setting");
    if (!setting) return;
    modes = setting.values || [];
    const index = modes.findIndex((m) => m.width === setting.width && m.height === setting.height);
    fill(resolution, modes.map((m, i) => [i, sizeText(m.width, m.height)]));
    showRates();
    const held = [current.value, setting.width, setting.height, setting.freq].join(",");
    window.monovueInPlace.offer(resolution, held, () => {
      fill(resolution, modes.map((m, i) => [i, sizeText(m.width, m.height)]), index);
      showRates(setting.freq);
    });
  }

  function hotkeyText(reply) {
    if (!reply) return "–";
    if (!reply.hk_name) return "Not set";
    return reply.hk_name + (Number(reply.is_valid) === 1 ? "" : " (not registered)");
  }

  // What the current monitor's capabilities list for a VCP code: its values (empty for a
  // continuous control), or null when they do not list it.
  function listed(code) {
    const reply = parse(window.external.getData("ddc.cap" + code));
    return reply && Number(reply.supported) === 1 ? (Array.isArray(reply.values) ? reply.values.map(Number) : []) : null;
  }

  // The resettable modes the monitor lists, each by the one table's name; one it does not name
  // is none a person could recognise.
  function offerResetModes() {
    const modes = window.monovueColourModes.read();
    const values = listed(0xDC) || [];
    const offered = resettableModes.filter((value) => values.includes(value) && modes.named(value));
    const present = Array.from(document.querySelectorAll("#display-reset-modes input"), (box) => Number(box.value));
    const names = offered.map((value) => " " + modes.name(value));
    const fieldset = byId("display-reset-modes");
    if (present.join() !== offered.join()) {
      fieldset.querySelectorAll("label").forEach((label) => label.remove());
      for (const value of offered) {
        const label = document.createElement("label");
        const box = document.createElement("input");
        box.type = "checkbox";
        box.value = String(value);
        label.append(box, "");
        fieldset.appendChild(label);
      }
    }
    fieldset.querySelectorAll("input").forEach((box, index) => { box.nextSibling.textContent = names[index]; });
    fieldset.hidden = offered.length === 0;
    byId("display-reset").closest(".settings-row").hidden = offered.length === 0;
  }

  // Each of the monitor's own features only where it lists the codes the feature writes.
  function offerOwnFeatures() {
    const target = byId("display-osd-target");
    const items = movingItems.filter(([, , codes]) => codes.every((code) => listed(code) !== null));
    fill(target, items.map(([value, text]) => [value, text]));
    target.closest(".settings-row").hidden = items.length === 0;
    offerResetModes();
    const inputValues = listed(inputCode);
    const shownInputs = inputValues === null || listed(pictureByPictureCode) === null ? []
      : inputs.filter(([value]) => inputValues.length === 0 || inputValues.includes(value));
    fill(byId("display-pbp-input"), shownInputs);
    byId("display-pbp-apply").closest(".settings-row").hidden = shownInputs.length === 0;
  }

  function pullBrand() {
    const supported = read("supported");
    brand.hidden = !supported || Number(supported.value) !== 1;
    if (!brand.hidden) offerOwnFeatures();
    const hdr = read("hdr");
    byId("display-hdr").textContent = !hdr ? "–" : Number(hdr.value) === 1 ? "On" : "Off";
  }

  function pull() {
    pullNames();
    pullFacts();
    pullModes();
    const turned = read("rotation");
    // A turn chosen and not applied yet stays until the program tells another.
    if (turned) window.monovueInPlace.offer(rotation, String(turned.values));
    byId("display-hotkey-res").textContent = hotkeyText(read("hotkey_res"));
    byId("display-hotkey-freq").textContent = hotkeyText(read("hotkey_freq"));
    pullBrand();
  }

  current.addEventListener("change", () => {
    window.external.setData("display.dispnames", current.value);
    pull();
  });
  screen.addEventListener("change", () => {
    window.external.setData("display.screen_names", screen.value);
    pull();
  });
  resolution.addEventListener("change", () => showRates());
  byId("display-apply").addEventListener("click", () => {
    const mode = modes[Number(resolution.value)];
    if (!mode) return;
    window.external.call("display.change_setting", [mode.width, mode.height, rate.value || 0].join(","));
  });
  byId("display-native-apply").addEventListener("click", () => {
    const changed = window.external.call("display.set_pref_res", "");
    byId("display-native-answer").textContent = changed === "1" ? "changed" : "unchanged";
    pull();
  });
  // Display 0 is the current one.
  byId("display-rotate").addEventListener("click", () => {
    window.external.setData("display.rotation", "0," + rotation.value);
    pull();
  });
  byId("display-primary").addEventListener("click", () => window.external.setData("display.primary", "0"));
  byId("display-clone").addEventListener("click", () => window.external.setData("display.clone", ""));
  byId("display-extend").addEventListener("click", () => window.external.setData("display.extend", ""));
  byId("display-identify").addEventListener("click", () => window.external.call("display.identify", ""));
  // Each press says where the item went, or that it is at the edge already.
  for (const arrow of document.querySelectorAll("#display-brand [data-move]")) {
    arrow.addEventListener("click", () => {
      const target = byId("display-osd-target");
      const what = target.options[target.selectedIndex].textContent;
      const reply = parse(window.external.call("display." + arrow.dataset.move, target.value));
      byId("display-brand-answer").textContent = !reply ? "The monitor cannot move the " + what.toLowerCase() + "." :
        Number(reply.moved) === 1 ? what + " moved " + arrow.dataset.move + ": now at " + reply.x + ", " + reply.y + "." :
        what + " is at the edge already (" + reply.x + ", " + reply.y + ").";
    });
  }
  byId("display-reset").addEventListener("click", () => {
    const chosen = Array.from(document.querySelectorAll("#display-reset-modes input:checked"), (box) => box.value);
    if (chosen.length === 0) return;
    // A refusal (a monitor that keeps its colour modes closed) is told on the status line.
    const taken = window.external.setData("display.reset_colormode", chosen.join(",")) !== false;
    byId("display-brand-answer").textContent = taken ? "Reset: " + chosen.length + " colour mode(s)." : "";
  });
  byId("display-pbp-apply").addEventListener("click", () => {
    window.external.setData("display.pbpx4", byId("display-pbp-window").value + "," + byId("display-pbp-input").value);
    byId("display-brand-answer").textContent = "Picture by picture sent to the monitor.";
  });

  const notices = new Set(["evt.disp_config_changed", "evt.disp_setting_changed", "evt.control_disp_changed",
                           "evt.control_screen_changed", "display.dispnames", "display.hdr"]);
  window.monovueShell.register("display", {
    owns: (name) => notices.has(name),
    notice(notice) {
      if (notice.name === "display.hdr") byId("display-hdr").textContent = Number(notice.value) === 1 ? "On" : "Off";
      else pull();
    },
    connected: pull,
    shown: pull,
    refresh: pull
  });
})();
