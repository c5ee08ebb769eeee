"use strict";
// The Hotkeys page: the switch for all the brand's hotkeys, and per feature its own switch, its
// key combination (changed by pressing the new one while the program captures the keys), and
// the list of values its hotkey cycles through; below, the display-mode hotkeys of the display
// view model. The page shows what the program answers, never what was asked.
(function () {
  const parse = window.monovueShell.parse;
  // Page name, hotkey name, switch and list members, in the program's order of the combinations.
  const features = [
    { key: "colormode", title: "Colour mode", hotkey: "color_mode_switch", list: "playtonelist" },
    { key: "crosshair", title: "Crosshair", hotkey: "crosshair_switch", list: "crosshairlist" },
    { key: "sniper", title: "Sniper", hotkey: "sniper_switch", list: "sniperlist" },
    { key: "darklift", title: "Darklift", hotkey: "darklift_switch", list: "dwarkliftlist" },
    { key: "sniperNightVision", title: "Sniper night vision", hotkey: "sniper_night_vision_switch",
      list: "sniperNightVisionlist" }
  ];
  const byHotkey = new Map(features.map((feature) => [feature.hotkey, feature]));
  const displayHotkeys = [
    { member: "hotkey_res", id: 1, title: "Next resolution", name: "resolution" },
    { member: "hotkey_freq", id: 2, title: "Next refresh rate", name: "refresh_rate" }
  ];
  let capturing = null; // the feature whose combination is being pressed

  const element = (id) => document.getElementById(id);
  const read = (name) => parse(window.external.getData(name));

  function cell(row, child) {
    const td = document.createElement("td");
    if (child) td.appendChild(child);
    row.appendChild(td);
    return td;
  }
  function make(tag, id, text, attributes) {
    const node = document.createElement(tag);
    if (id) node.id = id;
    if (text) node.textContent = text;
    Object.assign(node, attributes || {});
    return node;
  }

  function buildRows() {
    const body = element("hotkey-rows");
    for (const feature of features) {
      const row = document.createElement("tr");
      const title = make("th", "hotkey-title-" + feature.key, feature.title, { scope: "row" });
      row.appendChild(title);
      const toggle = make("input", "hotkey-enable-" + feature.key, "", { type: "checkbox" });
      toggle.setAttribute("role", "switch");
      toggle.setAttribute("aria-labelledby", title.id);
      toggle.dataset.setting = "hotkeys.enable_" + feature.key;
      cell(row, toggle);
      const combo = cell(row, make("output", "hotkey-combo-" + feature.key, "–"));
      combo.appendChild(make("span", "hotkey-state-" + feature.key, "", { className: "answer" }));
      const buttons = cell(row);
      buttons.appendChild(make("button", "hotkey-change-" + feature.key, "Change", { type: "button" }));
      buttons.appendChild(make("button", "hotkey-save-" + feature.key, "Save", { type: "button", hidden: true }));
      buttons.appendChild(make("button", "hotkey-cancel-" + feature.key, "Cancel", { type: "button", hidden: true }));
      const list = cell(row, make("output", "hotkey-list-" + feature.key, "–"));
      // Whatever is typed goes to the program, whose one rule refuses and names a value it does
      // not take; a number field would hand over nothing for some of what a person can type.
      const value = make("input", "hotkey-value-" + feature.key, "", { type: "text", inputMode: "numeric" });
      value.setAttribute("aria-label", feature.title + " value to add or remove");
      value.dataset.setting = "hotkeys.add_" + feature.key;
      list.appendChild(value);
      list.appendChild(make("button", "hotkey-add-" + feature.key, "Add", { type: "button" }));
      list.appendChild(make("button", "hotkey-remove-" + feature.key, "Remove", { type: "button" }));
      body.appendChild(row);
    }
  }

  function showEnabled() {
    const reply = read("hotkeys.enabled");
    const box = element("hotkeys-enabled");
    box.disabled = !reply;
    if (reply) box.checked = reply.value === "1";
  }

  function showSwitch(feature) {
    const reply = read("hotkeys.enable_" + feature.key);
    const box = element("hotkey-enable-" + feature.key);
    box.disabled = !reply;
    if (reply) box.checked = reply.value === "1";
  }

  function showList(feature) {
    const reply = read("hotkeys." + feature.list);
    element("hotkey-list-" + feature.key).textContent = reply && reply.value ? reply.value : "(empty)";
  }

  // A combination the program could not register (another program holds it, since before this
  // one started too) or whose settings were not written says so on its row; a row without news
  // keeps what a save's answer put there.
  function showCombos(reply) {
    if (!reply || typeof reply.hotkeys !== "object") return;
    for (const [hotkey, combination] of Object.entries(reply.hotkeys)) {
      const feature = byHotkey.get(hotkey);
      if (!feature || feature === capturing) continue;
      element("hotkey-combo-" + feature.key).textContent = combination.value || "Not set";
      const state = element("hotkey-state-" + feature.key);
      if (combination.registered === "0") state.textContent = " The combination is in use elsewhere";
      else if (combination.stored === "0") state.textContent = " Not saved: " + String(combination.reason);
    }
  }

  const isOne = (value) => value === "1" || value === 1;

  function showDisplayHotkeys() {
    const replies = {};
    for (const hotkey of displayHotkeys) {
      const reply = read("display." + hotkey.member);
      replies[hotkey.member] = reply;
      const text = reply ? readable(Number(reply.mod), Number(reply.vk)) : "";
      element("display-" + hotkey.member).textContent =
        text ? text + (isOne(reply.is_valid) ? "" : " (in use elsewhere)") : "Not set";
    }
    return replies;
  }

  function readable(modifiers, key) {
    if (!key) return "";
    const parts = [];
    if (modifiers & 2) parts.push("Ctrl");
    if (modifiers & 4) parts.push("Shift");
    if (modifiers & 1) parts.push("Alt");
    if (key >= 112 && key <= 123) parts.push("F" + (key - 111));
    else if ((key >= 48 && key <= 57) || (key >= 65 && key <= 90)) parts.push(String.fromCharCode(key));
    else parts.push("key " + key);
    return parts.join(" + ");
  }

  function pull() {
    showEnabled();
    features.forEach(showSwitch);
    features.forEach(showList);
    showCombos(read("hotkeys.combos"));
    showDisplayHotkeys();
  }

  function setCapturing(feature) {
    capturing = feature;
    for (const other of features) {
      const mine = other === feature;
      element("hotkey-change-" + other.key).hidden = mine;
      element("hotkey-change-" + other.key).disabled = feature !== null && !mine;
      element("hotkey-save-" + other.key).hidden = !mine;
      element("hotkey-cancel-" + other.key).hidden = !mine;
      element("hotkey-state-" + other.key).textContent = "";
    }
  }

  function startCapture(feature) {
    if (capturing) window.external.call("hotkeys.input_off", "");
    setCapturing(feature);
    element("hotkey-combo-" + feature.key).textContent = "Press the new combination";
    window.external.call("hotkeys.input_focus", feature.hotkey);
    window.external.call("hotkeys.input_on", "");
    element("hotkey-save-" + feature.key).disabled = true;
  }

  function endCapture(save) {
    const feature = capturing;
    if (!feature) return;
    if (save) window.external.call("hotkeys.input_save", feature.hotkey);
    window.external.call("hotkeys.input_off", "");
    setCapturing(null);
    showCombos(read("hotkeys.combos"));
  }

  // The keys held while capturing, written as the program writes a saved combination
  // ("Ctrl + Alt + K"), so that what the person presses reads the same once it is saved.
  function captureText(notice) {
    const held = [notice.mod1, notice.mod2].map((text) => String(text || "").toUpperCase());
    const parts = [["CTRL", "Ctrl"], ["SHIFT", "Shift"], ["ALT", "Alt"]]
      .filter(([word]) => held.includes(word)).map(([, text]) => text);
    const key = String(notice.vk || "");
    if (key && key !== "None") parts.push(key);
    else if (parts.length) parts.push("…");
    return parts.length ? parts.join(" + ") : "Press the new combination";
  }

  function relay(notice) {
    const feature = byHotkey.get(notice.input_name);
    if (!feature) return;
    const valid = notice.valid === "1";
    if (feature === capturing) {
      element("hotkey-combo-" + feature.key).textContent = captureText(notice);
      element("hotkey-save-" + feature.key).disabled = !(valid && notice.finish === "1");
      element("hotkey-state-" + feature.key).textContent =
        notice.finish === "1" && !valid ? " Needs two modifiers and a key, not in use" : "";
    } else if (!valid) {
      // A save Windows refused: the combination is not active.
      element("hotkey-combo-" + feature.key).textContent = "Not set";
      element("hotkey-state-" + feature.key).textContent = " The combination is in use elsewhere";
    }
  }

  function changeList(feature, verb) {
    const field = element("hotkey-value-" + feature.key);
    if (field.value === "") return;
    window.external.setData("hotkeys." + verb + "_" + feature.key, field.value);
    showList(feature);
  }

  function applyDisplayHotkey(hotkey) {
    const modifiers = element("display-" + hotkey.member + "-mod").value;
    const key = element("display-" + hotkey.member + "-key").value;
    const answer = window.external.call("display.set_hotkey", [hotkey.id, modifiers, key, hotkey.name].join(","));
    // Beside the registration, what became of its settings: a combination not saved is gone at
    // the next start.
    const reply = showDisplayHotkeys()[hotkey.member];
    const stored = !reply || reply.stored === undefined || isOne(reply.stored);
    const registered = answer === "1";
    element("display-" + hotkey.member + "-answer").textContent = stored
      ? (registered ? "Registered." : "Not registered.")
      : (registered ? "Registered, but not saved: " : "Not registered, and not saved: ") + String(reply.reason);
  }

  function fillKeyChoices(select) {
    for (let n = 1; n <= 12; ++n) select.appendChild(make("option", "", "F" + n, { value: String(111 + n) }));
    for (let code = 65; code <= 90; ++code)
      select.appendChild(make("option", "", String.fromCharCode(code), { value: String(code) }));
  }

  // Deferred: the section's elements exist.
  buildRows();
  {
    element("hotkeys-enabled").addEventListener("change", (event) => {
      window.external.setData("hotkeys.enabled", event.target.checked ? "1" : "0");
      showEnabled();
    });
    for (const feature of features) {
      element("hotkey-enable-" + feature.key).addEventListener("change", (event) => {
        window.external.setData("hotkeys.enable_" + feature.key, event.target.checked ? "1" : "0");
        showSwitch(feature);
      });
      element("hotkey-change-" + feature.key).addEventListener("click", () => startCapture(feature));
      element("hotkey-save-" + feature.key).addEventListener("click", () => endCapture(true));
      element("hotkey-cancel-" + feature.key).addEventListener("click", () => endCapture(false));
      element("hotkey-add-" + feature.key).addEventListener("click", () => changeList(feature, "add"));
      element("hotkey-remove-" + feature.key).addEventListener("click", () => changeList(feature, "remove"));
    }
    for (const hotkey of displayHotkeys) {
      fillKeyChoices(element("display-" + hotkey.member + "-key"));
      element("display-" + hotkey.member + "-apply").addEventListener("click", () => applyDisplayHotkey(hotkey));
    }
  }

  window.monovueShell.register("hotkeys", {
    owns: (name) => name === "hotkey.on" || name === "hotkey.combos" || name === "hotkey.input_relay",
    notice(notice) {
      if (notice.name === "hotkey.input_relay") relay(notice);
      else if (notice.name === "hotkey.combos") showCombos(notice.hotkeys ? notice : read("hotkeys.combos"));
      else if (notice.name === "hotkey.on") {
        element("hotkeys-capturing").textContent = notice.value === "1" ? "Capturing keys: hotkeys are paused." : "";
        // The capture ends after the save it asked for: the combinations are final now.
        if (notice.value === "0") showCombos(read("hotkeys.combos"));
      }
    },
    connected: pull,
    shown: pull,
    refresh: pull
  });
})();
