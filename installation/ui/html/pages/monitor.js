"use strict";
// The Monitor page: the monitor to set, its brightness, contrast, colour preset and, where the
// monitor takes it, its colour mode, its presets (save, apply with progress and cancel, delete,
// export, import) and its factory settings, through the "ddc", "preset" and "display" view
// models. A monitor without DDC/CI is set through the program's gamma emulation with the same
// controls. State is pulled once the page is connected and again whenever the program says it
// changed; a reading of another monitor than the one shown is never shown.
(function () {
  // Colour presets of VCP 0x14 as the monitor control command set names them.
  const colourPresets = {
    1: "sRGB", 2: "Display native", 3: "4000 K", 4: "5000 K", 5: "6500 K", 6: "7500 K", 7: "8200 K",
    8: "9300 K", 9: "10000 K", 10: "11500 K", 11: "User 1", 12: "User 2", 13: "User 3"
  };
  const colourModeCode = 220;
  const byId = (id) => document.getElementById(id);
  const controls = {
    16: { element: byId("brightness"), name: "brightness" },
    18: { element: byId("contrast"), name: "contrast" },
    20: { element: byId("colour-mode"), name: "colour-mode" },
    [colourModeCode]: { element: byId("monitor-colour-mode"), name: "monitor-colour-mode" }
  };
  const parse = window.monovueShell.parse;
  const inPlace = window.monovueInPlace;
  // A restored monitor answers nothing for a moment: what it holds then is read a little later.
  const factoryReadBackMs = 3000;
  // How often an applying preset's progress is looked at.
  const progressLookMs = 150;
  let shownDisplay = 0;     // the shown monitor's position among the active ones; 0 not known
  let modeNames = null;     // the colour-mode names of the shown monitor
  let progressTimer = null;
  let applyCancelled = false;
  let resetAsked = false;
  let deleteAsked = null;   // the preset whose deletion waits for the person's answer
  let awaitingFile = null;  // a deletion or import whose write of the presets file is not told yet

  function setText(id, text) {
    byId(id).textContent = text;
  }

  function read(name) {
    return parse(window.external.getData(name));
  }

  // A reply or notice of another monitor than the one shown is not this page's to show.
  function ofShownMonitor(reply) {
    const disp = Number(reply.disp);
    return !(disp > 0 && shownDisplay > 0 && disp !== shownDisplay);
  }

  function valueText(code, value) {
    if (code === 20) return colourPresets[value] || "Mode " + value;
    if (code === colourModeCode) return modeNames ? modeNames.name(value) : "Mode " + value;
    return String(value);
  }

  function fillOptions(select, code, values) {
    inPlace.options(select, values.map((value) => [Number(value), valueText(code, Number(value))]));
  }

  // A value that is not known is no place on the control: a list with no entry chosen, a
  // slider without its thumb or fill. Both still take a choice, which gives them a value again.
  function showNoValue(element) {
    if (element.tagName === "SELECT") {
      element.selectedIndex = -1;
    } else {
      element.classList.add("value-unknown");
      element.setAttribute("aria-valuetext", "value unknown");
    }
  }

  function showHasValue(element) {
    element.classList.remove("value-unknown");
    element.removeAttribute("aria-valuetext");
    showFill(element);
  }

  function valueUnknown(element) {
    return element.classList.contains("value-unknown");
  }

  // A slider's track is filled up to its thumb.
  function showFill(element) {
    if (element.type !== "range") return;
    const min = Number(element.min), max = Number(element.max);
    const share = max > min ? (Number(element.value) - min) / (max - min) : 0;
    element.style.setProperty("--fill", (Math.min(Math.max(share, 0), 1) * 100).toFixed(2) + "%");
  }

  // Keys that move a slider from where it stands, which names no value while it is unknown.
  const steppingKeys = new Set(["ArrowLeft", "ArrowRight", "ArrowUp", "ArrowDown", "PageUp", "PageDown"]);

  // A reading of one VCP code: the view model's reply or one of its notices.
  function show(reply) {
    const code = Number(String(reply.name).replace("ddc.vcp", ""));
    const control = controls[code];
    if (!control || !ofShownMonitor(reply)) return;
    const supported = Number(reply.supported) === 1;
    control.element.disabled = !supported;
    if (!supported) {
      // A monitor whose capabilities are still being read has not said what it lacks yet; the
      // page reads it again once the program has finished.
      setText(control.name + "-value", Number(reply.reading) === 1 ? "still being read…" : "not supported");
      return;
    }
    // A list names what the value beside it names, even a value it does not list.
    if (Array.isArray(reply.values) && control.element.tagName === "SELECT") {
      const values = reply.values.map(Number);
      if (reply.value !== undefined && !values.includes(Number(reply.value))) values.push(Number(reply.value));
      fillOptions(control.element, code, values);
    }
    // Listed, but the monitor has not told its value (yet): no control to move.
    if (reply.value === undefined && Number(reply.answered) === 0) {
      control.element.disabled = true;
      showNoValue(control.element);
      setText(control.name + "-value", "no answer");
      return;
    }
    if (reply.max !== undefined && control.element.type === "range") {
      control.element.max = String(reply.max);
      showFill(control.element);
    }
    // The monitor answered with a value it cannot have: the control sets it, its value is unknown.
    if (reply.value === undefined && Number(reply.known) === 0) {
      showNoValue(control.element);
      setText(control.name + "-value", "value unknown");
    }
    if (reply.value !== undefined) {
      const value = Number(reply.value);
      // A control in the person's hands stays where they put it, unless it stood nowhere.
      if (valueUnknown(control.element) || (control.element.tagName === "SELECT" && control.element.selectedIndex < 0))
        control.element.value = String(value);
      else
        inPlace.show(control.element, String(value), (shown) => {
          control.element.value = shown;
          showFill(control.element);
        });
      showHasValue(control.element);
      setText(control.name + "-value", valueText(code, value));
    }
  }

  // What the program's gamma emulation holds is no monitor's report.
  function labelAnswers(emulated) {
    for (const answer of document.querySelectorAll("#page-monitor .control .answer"))
      answer.firstChild.textContent = emulated ? "Monovue keeps: " : "Monitor reports: ";
  }

  function clearAnswers() {
    for (const control of Object.values(controls)) setText(control.name + "-answer", "–");
    setText("preset-answer", "");
    setText("monitor-reset-answer", "");
    byId("monitor-save-failed").hidden = true;
    byId("monitor-ramp-refused").hidden = true;
    awaitingFile = null;
    leaveProgress();
    if (deleteAsked !== null) showDeleteConfirmation(null);
  }

  function shownCodes() {
    return Object.keys(controls).filter((code) => !byId("monitor-colour-mode-row").hidden || Number(code) !== colourModeCode);
  }

  // The monitor is read back; its answers arrive as ddc_sync_callback.
  function readBack() {
    window.external.call("ddc.update", shownCodes().join(","));
  }

  function pullMonitors() {
    const names = read("display.dispnames");
    const select = byId("monitor-current");
    if (!names || !Array.isArray(names.values)) return;
    inPlace.options(select, names.values.map((name) => [String(name), String(name)]));
    inPlace.show(select, String(names.value));
  }

  function pull() {
    const info = read("info.display");
    if (info) setText("monitor-name", [info.Manufacturer, info.Description].filter(Boolean).join(" "));
    const enumeration = read("ddc.enumeration");
    if (enumeration && Number(enumeration.value) !== 1) {
      setText("monitor-name", "Looking for monitors…");
      return;
    }
    pullMonitors();
    const display = read("ddc.display");
    const disp = display ? Number(display.disp) : 0;
    if (disp !== shownDisplay) {
      shownDisplay = disp;
      clearAnswers();
    }
    const emulated = !!display && Number(display.gamma) === 1;
    byId("monitor-route").hidden = !emulated;
    labelAnswers(emulated);
    modeNames = window.monovueColourModes.read();
    for (const code of Object.keys(controls)) {
      const reply = read("ddc.vcp" + code);
      if (reply) show(reply);
      else controls[code].element.disabled = true;
      if (Number(code) === colourModeCode)
        byId("monitor-colour-mode-row").hidden = !modeNames.writable || !reply || Number(reply.supported) !== 1;
    }
    // What the program holds may predate the page, or never have been read.
    readBack();
    pullPresets();
  }

  function change(code, value, readBackNow) {
    window.external.setData("ddc.vcp" + code, String(value));
    if (readBackNow) window.external.call("ddc.update", String(code));
  }

  function showChosen(code, control) {
    showHasValue(control.element);
    setText(control.name + "-value", valueText(Number(code), Number(control.element.value)));
  }

  for (const [code, control] of Object.entries(controls)) {
    // A slider writes while it moves and reads the monitor back once it is let go; a choice at once.
    control.element.addEventListener("input", () => {
      showChosen(code, control);
      if (control.element.type === "range") change(code, control.element.value, false);
    });
    control.element.addEventListener("change", () => change(code, control.element.value, true));
    // A step from a value that is not known would write one the person never chose (one key from
    // the hidden 0 is a nearly black screen): the monitor is asked again instead, and its answer
    // shown. A click on the track, Home and End name a value and set it, even the one where the
    // hidden thumb stands, which the browser takes for no change and tells nobody of.
    if (control.element.type === "range") {
      control.element.addEventListener("keydown", (event) => {
        if (!valueUnknown(control.element)) return;
        if (steppingKeys.has(event.key)) {
          event.preventDefault();
          window.external.call("ddc.update", String(code));
          return;
        }
        if (event.key !== "Home" && event.key !== "End") return;
        event.preventDefault();
        control.element.value = event.key === "Home" ? control.element.min : control.element.max;
        showChosen(code, control);
        change(code, control.element.value, true);
      });
      // A click that moved the thumb was told as input, which gave the slider a value.
      control.element.addEventListener("click", () => {
        if (!valueUnknown(control.element)) return;
        showChosen(code, control);
        change(code, control.element.value, true);
      });
    }
  }

  byId("monitor-current").addEventListener("change", () => {
    window.external.setData("display.dispnames", byId("monitor-current").value);
    pull();
  });

  // Presets: the program keeps at most this many of a monitor's own, of at most this many values.
  const mostPresets = 1000;
  const mostPairs = 32;
  const presetsFull = "This monitor keeps " + mostPresets.toLocaleString("en-US") +
    " presets, the most Monovue keeps: delete one to save another.";
  function pullPresets() {
    const reply = read("preset.names");
    const offered = !!reply && Number(reply.supported) === 1;
    byId("preset-controls").hidden = !offered;
    byId("preset-unsupported").hidden = offered;
    if (!offered) return;
    const list = byId("preset-list");
    const keep = list.value;
    const names = (reply.values || []).map(String);
    // The presets' list stays as it is where the presets did not change, an open one too.
    inPlace.options(list, names.map((name) => [name, name]));
    list.value = names.includes(keep) ? keep : names.includes(String(reply.value)) ? String(reply.value) : names[0] || "";
    const none = names.length === 0;
    byId("preset-apply").disabled = none;
    if (deleteAsked !== null && !names.includes(deleteAsked)) showDeleteConfirmation(null);
    byId("preset-delete").disabled = none || deleteAsked !== null;
    byId("preset-export").disabled = none;
    showFileWaiting(Number(reply.waiting) === 1 ? "waiting" : Number(reply.waiting) === 2 ? "memory" : "");
  }

  // The line beside the presets while a change waits for the presets file, which another program
  // holds: kept beside the file, or only in memory when that could not be written either.
  const fileWaitingLines = {
    waiting: "The file is in use by another program. The change will be saved when it is free.",
    memory: "The file is in use by another program, and the change could not be kept beside it: it waits in " +
      "memory only and is lost if Monovue ends before the file is free."
  };
  function showFileWaiting(outcome) {
    const line = byId("preset-file-waiting");
    line.hidden = !fileWaitingLines[outcome];
    if (fileWaitingLines[outcome]) line.textContent = fileWaitingLines[outcome];
  }

  function presetAnswer(text) {
    setText("preset-answer", text);
  }

  // A finished apply leaves its bar full until the next preset action; a cancelled one goes.
  function stopProgress(finished) {
    clearInterval(progressTimer);
    progressTimer = null;
    if (finished) {
      byId("preset-progress").value = 100;
      byId("preset-cancel").disabled = true;
      setText("preset-running-label", "Applied");
    } else {
      byId("preset-running").hidden = true;
    }
  }

  function leaveProgress() {
    if (!progressTimer) byId("preset-running").hidden = true;
  }

  function lookAtProgress() {
    const reply = read("preset.progress");
    if (reply && Number(reply.value) >= 0) byId("preset-progress").value = Number(reply.value);
  }

  byId("preset-save").addEventListener("click", () => {
    leaveProgress();
    const name = byId("preset-name").value.trim();
    if (!name) {
      presetAnswer("Give the preset a name first.");
      return;
    }
    if (name === "Factory Default") {
      presetAnswer("\"Factory Default\" is the monitor's own; choose another name.");
      return;
    }
    const list = byId("preset-list");
    if (list.options.length >= mostPresets && !Array.prototype.some.call(list.options, (option) => option.value === name)) {
      presetAnswer(presetsFull);
      return;
    }
    presetAnswer(window.external.call("preset.save", name) === "1" ? "Reading the monitor's values…" : "The preset could not be saved.");
  });
  byId("preset-apply").addEventListener("click", () => {
    const name = byId("preset-list").value;
    if (window.external.call("preset.apply", name) !== "1") {
      presetAnswer("The preset could not be applied.");
      return;
    }
    applyCancelled = false;
    byId("preset-progress").value = 0;
    setText("preset-running-label", "Applying");
    byId("preset-running").hidden = false;
    byId("preset-cancel").disabled = false;
    presetAnswer("Applying \"" + name + "\"…");
    lookAtProgress();
    clearInterval(progressTimer);
    progressTimer = setInterval(lookAtProgress, progressLookMs);
  });
  byId("preset-cancel").addEventListener("click", () => {
    applyCancelled = true;
    byId("preset-cancel").disabled = true;
    window.external.call("preset.cancel", "");
    presetAnswer("Cancelling…");
  });
  // A preset is gone for good once deleted: asked first, with the focus on keeping it.
  // The question going takes the focus from its buttons: it goes back to Delete, or to the
  // list when no preset is left to delete.
  function showDeleteConfirmation(name) {
    deleteAsked = name;
    const asking = name !== null;
    const question = byId("preset-delete-confirm");
    const answering = question.contains(document.activeElement);
    question.hidden = !asking;
    if (asking) setText("preset-delete-question", "Delete the preset \"" + name + "\"?");
    byId("preset-delete").disabled = asking || byId("preset-list").options.length === 0;
    if (!asking && answering) (byId("preset-delete").disabled ? byId("preset-list") : byId("preset-delete")).focus();
  }
  byId("preset-delete").addEventListener("click", () => {
    leaveProgress();
    showDeleteConfirmation(byId("preset-list").value);
    byId("preset-delete-keep").focus();
  });
  byId("preset-delete-keep").addEventListener("click", () => {
    showDeleteConfirmation(null);
  });
  byId("preset-delete-do").addEventListener("click", () => {
    const name = deleteAsked;
    showDeleteConfirmation(null);
    if (window.external.call("preset.delete", name) === "1") {
      // Deleted once the presets file says so.
      awaitingFile = { kind: "delete", name };
      presetAnswer("Deleting \"" + name + "\"…");
    } else {
      presetAnswer("The preset could not be deleted.");
    }
    pullPresets();
  });
  byId("preset-export").addEventListener("click", () => {
    leaveProgress();
    presetAnswer("Choose the file to export to.");
    window.external.call("preset.export", "presets.xml");
  });
  byId("preset-import").addEventListener("click", () => {
    leaveProgress();
    presetAnswer("Choose the file to import.");
    window.external.call("preset.import", "");
  });

  // Why a save did not reach the monitor's presets file.
  const saveRefusals = {
    full: presetsFull,
    no_values: "The preset was not saved: the monitor answered no value.",
    still_being_read: "The preset was not saved: the monitor is still being read. It can be saved once it has " +
      "been read.",
    waiting: "The preset was not saved yet: waiting for the file.",
    read_only: "The preset was not saved: the presets file is read-only or may not be written.",
    disk_full: "The preset was not saved: the disk is full.",
    not_written: "The preset was not saved: its file could not be written."
  };
  // Why the presets file did not take a deletion or an import.
  const fileRefusals = {
    read_only: "the presets file is read-only or may not be written.",
    disk_full: "the disk is full.",
    not_written: "the presets file could not be written."
  };
  function importedText(skipped) {
    return "Imported." + (skipped > 0 ? " A monitor keeps at most " + mostPresets.toLocaleString("en-US") +
      " presets of up to " + mostPairs + " values each: " + skipped + (skipped === 1 ? " more was" : " more were") +
      " left out." : "");
  }
  // What became of the change the write of the presets file carried.
  function fileAnswer(asked, outcome, reason) {
    const why = fileRefusals[reason] || fileRefusals.not_written;
    if (asked.kind === "delete")
      return outcome === "refused" ? "\"" + asked.name + "\" was not deleted: " + why : "Deleted \"" + asked.name + "\".";
    return outcome === "refused" ? "Nothing was imported: " + why : importedText(asked.skipped);
  }
  const presetNotices = {
    "preset.saved": (value, skipped, notice) => {
      presetAnswer(value === 1 ? "Saved the monitor's values." : saveRefusals[String(notice.reason)] || saveRefusals.full);
      pullPresets();
    },
    // A write of the presets file: it tells what became of the deletion or import that asked for
    // it, and whether changes wait for the file. The list is read again: a refused change is out
    // of it, and a file read at last may bring presets it did not show.
    "preset.file": (value, skipped, notice) => {
      const outcome = String(notice.value);
      showFileWaiting(outcome);
      if (awaitingFile) presetAnswer(fileAnswer(awaitingFile, outcome, String(notice.reason)));
      awaitingFile = null;
      pullPresets();
    },
    "preset.applied": () => {
      stopProgress(!applyCancelled);
      presetAnswer(applyCancelled ? "Cancelled: the monitor keeps the values it was given before the cancel."
        : "Applied.");
      // The page shows what the monitor holds now, cancelled or not.
      readBack();
    },
    // Imported presets are kept once the presets file says so.
    "preset.imported": (value, skipped) => {
      if (value === 1) awaitingFile = { kind: "import", skipped };
      presetAnswer(value === 1 ? "Keeping the imported presets…"
        : value === 0 ? "That file holds no presets Monovue can read." : "Import cancelled.");
      pullPresets();
    },
    "preset.exported": (value) => {
      presetAnswer(value === 1 ? "Exported." : value === 0 ? "The presets could not be written to that file."
        : "Export cancelled.");
    },
    "preset.changed": () => pullPresets()
  };

  // Factory settings.
  // Either answer hands the focus back to the factory-settings button, in the question's place.
  function showResetConfirmation(shown) {
    const answering = byId("monitor-reset-confirm").contains(document.activeElement);
    byId("monitor-reset-confirm").hidden = !shown;
    byId("monitor-reset-ask").hidden = shown;
    if (!shown && answering) byId("monitor-reset-ask").focus();
  }
  // The safe answer has the focus: one Enter keeps everything.
  byId("monitor-reset-ask").addEventListener("click", () => {
    showResetConfirmation(true);
    byId("monitor-reset-keep").focus();
  });
  byId("monitor-reset-keep").addEventListener("click", () => showResetConfirmation(false));
  byId("monitor-reset-do").addEventListener("click", () => {
    showResetConfirmation(false);
    resetAsked = true;
    setText("monitor-reset-answer", "Restoring the factory settings…");
    window.external.call("ddc.reset", "");
  });

  function restored() {
    if (!resetAsked) return;
    resetAsked = false;
    setText("monitor-reset-answer", "The factory settings were restored.");
    pull();
    setTimeout(readBack, factoryReadBackMs);
  }

  function saveFailed(notice) {
    if (!ofShownMonitor(notice)) return;
    const failed = byId("monitor-save-failed");
    failed.textContent = "Monovue could not save this monitor's setting to " + String(notice.value) +
      ": the screen shows it, but Monovue will not start with it.";
    failed.hidden = false;
  }

  // The screen did not take the emulation's ramp for a change: it shows, and Monovue keeps, what
  // it showed, which the program sends before this notice; the answer is read back to match.
  function rampRefused(notice) {
    if (!ofShownMonitor(notice)) return;
    const code = Number(notice.vcp);
    const names = { 16: "brightness", 18: "contrast", 20: "colour preset", [colourModeCode]: "colour mode" };
    const change = names[code] ? names[code] + " " + valueText(code, Number(notice.value)) : "the change";
    const refused = byId("monitor-ramp-refused");
    refused.textContent = "The screen did not take " + change +
      ": the system refused the gamma ramp, so the screen shows what it showed before, and Monovue keeps that.";
    refused.hidden = false;
    readBack();
  }

  const pulls = new Set(["ddc.enumeration", "ddc.support_changed", "evt.disp_config_changed", "evt.control_disp_changed"]);
  window.monovueShell.register("monitor", {
    owns: (name) => name.startsWith("ddc.") || name.startsWith("preset.") || pulls.has(name),
    notice(notice) {
      if (notice.name === "ddc.vcp4") {
        if (ofShownMonitor(notice)) restored();
      } else if (notice.name.startsWith("ddc.vcp")) {
        show(notice);
      } else if (notice.name === "ddc.save_failed") {
        saveFailed(notice);
      } else if (notice.name === "ddc.ramp_refused") {
        rampRefused(notice);
      } else if (presetNotices[notice.name]) {
        presetNotices[notice.name](Number(notice.value), Number(notice.skipped) || 0, notice);
      } else if (pulls.has(notice.name)) {
        pull();
      }
    },
    // What the monitor answered when it was read back after a change.
    syncCallback(text) {
      const reply = parse(text);
      if (!reply || reply.value === undefined || !ofShownMonitor(reply)) return;
      const code = Number(reply.vcp);
      const control = controls[code];
      if (!control) return;
      setText(control.name + "-answer", valueText(code, Number(reply.value)));
      show(reply);
    },
    connected: pull,
    shown: pull,
    refresh: pull,
    init: pull,
    reloadData: pull
  });
})();
