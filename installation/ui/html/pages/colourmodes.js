"use strict";
// The Colour-mode settings page: export the current monitor's colour-mode settings to a file,
// import one, reset the current or a chosen colour mode, and read the settings again, through
// the "playtone" view model. Its controls show only where the monitor keeps colour modes.
(function () {
  const parse = window.monovueShell.parse;
  // Reading the settings again ends with the program's notice; a monitor that never answers
  // must not leave the page busy.
  const busyLimitMs = 15000;
  const controls = document.getElementById("playtone-controls");
  const resetMode = document.getElementById("playtone-reset-mode");
  let busyTimer = null;

  function setAnswer(text) {
    document.getElementById("playtone-answer").textContent = text;
  }

  function setBusy(busy) {
    controls.setAttribute("aria-busy", busy ? "true" : "false");
    for (const button of controls.querySelectorAll("button")) button.disabled = busy;
    clearTimeout(busyTimer);
    busyTimer = busy ? setTimeout(() => {
      setBusy(false);
      setAnswer("The monitor did not answer.");
    }, busyLimitMs) : null;
  }

  function fillModes() {
    const reply = parse(window.external.getData("ddc.vcp220"));
    const modes = reply && Array.isArray(reply.values) ? reply.values : [];
    resetMode.replaceChildren();
    const current = document.createElement("option");
    current.value = "";
    current.textContent = "The current colour mode";
    resetMode.appendChild(current);
    for (const mode of modes) {
      const option = document.createElement("option");
      option.value = String(mode);
      option.textContent = "Colour mode " + mode;
      resetMode.appendChild(option);
    }
  }

  function pull() {
    const reply = parse(window.external.getData("playtone.supported"));
    const supported = !!reply && Number(reply.value) === 1;
    controls.hidden = !supported;
    document.getElementById("playtone-unsupported").hidden = supported;
    if (supported) fillModes();
  }

  document.getElementById("playtone-export").addEventListener("click", () => {
    window.external.call("playtone.export", document.getElementById("playtone-file-name").value);
    setAnswer("Export asked for.");
  });
  document.getElementById("playtone-import").addEventListener("click", () => {
    window.external.call("playtone.import", "");
    setAnswer("Import asked for.");
  });
  document.getElementById("playtone-reset").addEventListener("click", () => {
    window.external.call("playtone.reset", resetMode.value);
    setAnswer("Reset asked for.");
  });
  document.getElementById("playtone-refresh").addEventListener("click", () => {
    setBusy(true);
    setAnswer("Reading the monitor…");
    window.external.call("playtone.update", "");
  });

  window.monovueShell.register("colourmodes", {
    owns: (name) => name === "evt.playtone.update" || name === "evt.disp_config_changed",
    notice(notice) {
      if (notice.name === "evt.playtone.update") {
        setBusy(false);
        setAnswer("The settings were read again.");
      } else {
        pull();
      }
    },
    connected: pull,
    shown: pull,
    refresh: pull
  });
})();
