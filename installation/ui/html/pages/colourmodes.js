"use strict";
// The Colour-mode settings page: export the current monitor's colour-mode settings to a file,
// import one, reset the current or a chosen colour mode, and read the settings again, through
// the "playtone" view model. Its controls show only where the monitor keeps colour modes and
// takes them from the program, and the program's reason shows where not; every
// export and import ends with the program's word on it, and an import lists what it left out.
(function () {
  const parse = window.monovueShell.parse;
  // Reading the settings again ends with the program's notice; a monitor that never answers
  // must not leave the page busy.
  const busyLimitMs = 15000;
  const controls = document.getElementById("playtone-controls");
  const resetMode = document.getElementById("playtone-reset-mode");
  let busyTimer = null;
  // What the page says before the program gave its reason.
  const noSettingsText = document.getElementById("playtone-unsupported").textContent;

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
    const names = window.monovueColourModes.read();
    // In place: the mode a person chose to reset stays chosen while the monitor lists it.
    window.monovueInPlace.options(resetMode, [["", "The current colour mode"]].concat(
      modes.map((mode) => [String(mode), names.name(mode)])));
  }

  // The controls show only where the program may work on the monitor's colour modes; elsewhere
  // the program's reason takes their place.
  function pull() {
    const reply = parse(window.external.getData("playtone.supported"));
    const supported = !!reply && Number(reply.value) === 1;
    controls.hidden = !supported;
    const unsupported = document.getElementById("playtone-unsupported");
    unsupported.hidden = supported;
    if (!supported) unsupported.textContent = reply && reply.reason ? String(reply.reason) : noSettingsText;
    if (supported) fillModes();
  }

  // What each outcome of a file's export or import says; the program tells every one.
  const fileOutcomes = {
    "evt.playtone.export": {
      cancelled: () => "Export cancelled.",
      refused: (n) => "Not exported: " + n.reason,
      started: (n) => "Saving " + n.file + "…",
      done: (n) => "The settings were exported to " + n.file + ".",
      failed: (n) => "Not exported: " + n.reason
    },
    "evt.playtone.import": {
      cancelled: () => "Import cancelled.",
      refused: (n) => "Nothing was imported: " + n.reason,
      started: (n) => "Writing the settings of " + n.file + " to the monitor…",
      done: (n) => "The settings of " + n.file + " were written to the monitor.",
      failed: (n) => "The monitor did not take " + n.refused + " of the settings of " + n.file + "."
    }
  };

  function showSkipped(skipped) {
    const list = document.getElementById("playtone-skipped");
    list.replaceChildren(...skipped.map((text) => {
      const item = document.createElement("li");
      item.textContent = String(text);
      return item;
    }));
    list.hidden = skipped.length === 0;
  }

  function fileNotice(notice) {
    const say = fileOutcomes[notice.name][notice.result];
    if (!say) return;
    setAnswer(say(notice));
    if (Array.isArray(notice.skipped)) showSkipped(notice.skipped);
  }

  // The call returns as its file dialog opens; the outcome comes as a notice.
  document.getElementById("playtone-export").addEventListener("click", () => {
    setAnswer("");
    showSkipped([]);
    window.external.call("playtone.export", document.getElementById("playtone-file-name").value);
  });
  document.getElementById("playtone-import").addEventListener("click", () => {
    setAnswer("");
    showSkipped([]);
    window.external.call("playtone.import", "");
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
    // A change of the displays or of the current monitor: the page reads whether it may offer
    // its controls again.
    owns: (name) => name === "evt.playtone.update" || name === "evt.disp_config_changed" ||
      name === "evt.control_disp_changed" || Object.prototype.hasOwnProperty.call(fileOutcomes, name),
    notice(notice) {
      if (Object.prototype.hasOwnProperty.call(fileOutcomes, notice.name)) {
        fileNotice(notice);
      } else if (notice.name === "evt.playtone.update") {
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
