"use strict";
// The Application sync page: the sync switch, the restore-on-desktop switch and its colour mode,
// the list of synchronised applications (icon, name, colour mode, Delete), Refresh, Add program…,
// the count of applications the user removed with Clear, and the drop area, whose rectangle
// the page tells the program for its own drop target, all through the "appsync" view model.
// "appsync.config" notices update the list in place; "evt.appsync_ready" enables the controls;
// "appsync.save" says what became of the last change (saved, waiting for a file another program
// holds, or refused and why) and whether the list's or the filter's file could not be read (a
// Refresh adds nothing until the filter is read), and "appsync.taken" that an added program is one
// already listed.
(function () {
  const parse = window.monovueShell.parse;
  const section = document.getElementById("page-appsync");
  const enabled = document.getElementById("appsync-enabled");
  const restore = document.getElementById("appsync-restore");
  const restoreAction = document.getElementById("appsync-restore-action");
  const list = document.getElementById("appsync-list");
  const filter = document.getElementById("appsync-filter");
  const dropArea = document.getElementById("appsync-drop");
  const controls = ["appsync-enabled", "appsync-restore", "appsync-restore-action", "appsync-refresh",
                    "appsync-browse", "appsync-clear-filter"].map((id) => document.getElementById(id));
  // A program that never tells its list after a Delete has its list read again after this long.
  const deleteAnswerMs = 5000;
  let ready = false;
  let sentArea = "";
  // The application whose Delete waits for the program's list: its id, its name and how many
  // rows had that name.
  let deleting = null;
  let deleteTimer = null;
  let refused = null; // the name of the application the program still lists after its Delete
  let listHeld = false; // the program could not read the person's list: what it shows is not theirs
  let shownCount = 0;

  function read(member) {
    return parse(window.external.getData("appsync." + member));
  }

  function setReady(on) {
    ready = on;
    for (const control of controls) control.disabled = !on;
    document.getElementById("appsync-waiting").hidden = on;
  }

  const inPlace = window.monovueInPlace;
  const shownConfigs = new WeakMap(); // row -> the program's entry it shows

  // A row is its application's while the program lists it: the same id under the same name (an
  // id a removal freed may be given to another application).
  const rowKey = (config) => config.id + "\n" + config.appname;

  // The application's icon, or without an icon file its name's first letter in the icon's place.
  function icon(config) {
    const letter = document.createElement("span");
    letter.className = "appsync-icon appsync-icon-letter";
    letter.setAttribute("aria-hidden", "true");
    letter.textContent = String(config.appname || "?").trim().charAt(0).toUpperCase() || "?";
    if (!config.icon_filename) return letter;
    // The program's icon folder, served by plain file name.
    const file = String(config.icon_filename).split("\\").pop();
    const picture = document.createElement("img");
    picture.alt = "";
    picture.className = "appsync-icon";
    picture.src = "../.appsync_icons/" + encodeURIComponent(file);
    picture.addEventListener("error", () => picture.replaceWith(letter));
    return picture;
  }

  const sameList = (one, other) => one.length === other.length && one.every((value, index) => value === other[index]);
  const presetsOf = (config) => (Array.isArray(config.presets) ? config.presets.map(String) : []);

  // What the program tells of an application, shown where it changed; the colour mode the person
  // is choosing stays theirs while they are at its list.
  function updateRow(item, config) {
    const before = shownConfigs.get(item);
    shownConfigs.set(item, config);
    const [, , action, remove] = item.children;
    if (!before || String(before.icon_filename || "") !== String(config.icon_filename || ""))
      item.firstElementChild.replaceWith(icon(config));
    const presets = presetsOf(config);
    if (!before || !sameList(presetsOf(before), presets)) inPlace.options(action, presets.map((value) => [value, value]));
    // An application without a colour mode shows the list's first entry ("No change").
    inPlace.show(action, presets.includes(String(config.preset)) ? String(config.preset) : presets[0] || "");
    remove.disabled = deleting !== null && deleting.id === Number(config.id);
  }

  function makeRow(config) {
    const item = document.createElement("li");
    item.dataset.id = String(config.id);
    const name = document.createElement("span");
    name.className = "appsync-name";
    name.textContent = config.appname;
    const action = document.createElement("select");
    action.setAttribute("aria-label", "Colour mode of " + config.appname);
    action.addEventListener("change", () => {
      window.external.call("appsync.set_action", config.id + "," + action.value);
    });
    const remove = document.createElement("button");
    remove.type = "button";
    remove.textContent = "Delete";
    remove.setAttribute("aria-label", "Delete " + config.appname);
    remove.addEventListener("click", () => deleteApp(config));
    item.append(document.createElement("span"), name, action, remove);
    updateRow(item, config);
    return item;
  }

  function tellRefused(name) {
    refused = name;
    document.getElementById("appsync-list-answer").textContent =
      name === null ? "" : name + " was not deleted: Monovue still lists it.";
  }

  const named = (configs, name) => configs.filter((config) => String(config.appname) === name).length;

  // The program's own list decides what a Delete did: its answer is the same whether it removed
  // the application or refused, and it removes on its own thread, telling its list once it tried.
  // A row goes only when the program no longer lists the application.
  function deleteApp(config) {
    tellRefused(null);
    const name = String(config.appname);
    const rows = Array.from(list.querySelectorAll(".appsync-name")).filter((shown) => shown.textContent === name).length;
    deleting = { id: Number(config.id), name, rows };
    window.external.call("appsync.delete", String(config.id));
    clearTimeout(deleteTimer);
    deleteTimer = setTimeout(() => showConfig(parse(window.external.call("appsync.get_config", "")), true), deleteAnswerMs);
    showConfig(parse(window.external.call("appsync.get_config", "")), false);
    pullFilter();
  }

  // `told`: the list the program tells after a Delete it tried (or read again when it never did).
  function settleDelete(configs, told) {
    if (refused !== null && named(configs, refused) === 0) tellRefused(null);
    if (deleting === null) return;
    const listed = configs.some((config) => Number(config.id) === deleting.id && String(config.appname) === deleting.name);
    // Still under its id: the program has not come to it yet.
    if (listed && !told) return;
    const { name, rows } = deleting;
    deleting = null;
    clearTimeout(deleteTimer);
    for (const button of list.querySelectorAll("button")) button.disabled = false;
    if (named(configs, name) >= rows) tellRefused(name);
  }

  // Under the list: that nothing is listed, or, while the program cannot read the person's list,
  // that it will be shown once it can be (not that nothing is listed).
  function showListLine() {
    const line = document.getElementById("appsync-empty");
    line.textContent = listHeld
      ? "The file is in use by another program. The list will be shown when it is free."
      : "No application is listed yet.";
    line.hidden = !listHeld && shownCount > 0;
  }

  function showConfig(config, told) {
    const configs = config && Array.isArray(config.configs) ? config.configs : [];
    inPlace.rows(list, configs, { key: rowKey, make: makeRow, update: updateRow });
    shownCount = configs.length;
    showListLine();
    settleDelete(configs, told);
  }

  // The program's word on the list's file: nothing once a change is saved.
  const waitingLines = {
    1: "The file is in use by another program. The change will be saved when it is free.",
    2: "The file is in use by another program, and the change could not be kept beside it: it waits in " +
      "memory only and is lost if Monovue ends before the file is free."
  };
  function showSave(save) {
    let text = "";
    if (save && Number(save.value) !== 1) {
      text = waitingLines[Number(save.waiting)] ||
        "The change was not saved: " + String(save.reason || "Windows could not write the file") + ".";
    }
    document.getElementById("appsync-save-answer").textContent = text;
    if (save) {
      listHeld = Number(save.list_held) === 1;
      showListLine();
      // The programs the person removed are not known yet: a Refresh would add them back.
      document.getElementById("appsync-refresh-held").hidden = Number(save.filter_held) !== 1;
    }
  }

  function showTaken(taken) {
    const added = String(taken.added);
    const listed = String(taken.listed || taken.listed_key);
    const key = String(taken.listed_key);
    document.getElementById("appsync-add-answer").textContent =
      added.toLowerCase() === key.toLowerCase()
        ? added + " is already listed as " + listed + "."
        : added + " was not added: Monovue takes it as the same application as " + listed + " (" + key +
          "), which is already listed.";
  }

  function pullFilter() {
    const count = read("filter");
    filter.textContent = count ? String(count.value) : "0";
  }

  // The switches and the desktop's colour mode as the program holds them: one it could not store
  // stays as it was, and the status line says why.
  function showSwitches() {
    const onOff = read("enabled");
    if (onOff) enabled.checked = Number(onOff.value) === 1;
    const restoreOn = read("enable_restore");
    if (restoreOn) restore.checked = Number(restoreOn.value) === 1;
    const action = read("restore_action");
    if (action) {
      // "No change" leads, as in each application's list, and the stored choice is always shown,
      // also where the current monitor has no colour modes of its own.
      const values = ["No change"].concat(Array.isArray(action.values) ? action.values : []);
      if (action.value && !values.includes(action.value)) values.push(action.value);
      const offered = values.filter((value, index) => values.indexOf(value) === index);
      inPlace.options(restoreAction, offered.map((value) => [value, value]));
      inPlace.show(restoreAction, offered.includes(action.value) ? action.value : offered[0] || "");
    }
  }

  function pull() {
    showSwitches();
    pullFilter();
    showSave(read("save"));
    showConfig(parse(window.external.call("appsync.get_config", "")), false);
  }

  // The drop area in the page's pixels, all zeros while the page is hidden. The layout settles
  // before the page is connected; the area goes once it is.
  function sendArea() {
    if (!window.monovue || !window.monovue.connected()) return;
    let area = "0,0,0,0";
    if (!section.hidden) {
      const box = dropArea.getBoundingClientRect();
      if (box.width > 0 && box.height > 0)
        area = [box.left, box.top, box.right, box.bottom].map((value) => Math.round(value)).join(",");
    }
    if (area === sentArea) return;
    sentArea = area;
    window.external.call("this.set_dragdrop_area", area);
  }

  enabled.addEventListener("change", () => {
    window.external.setData("appsync.enabled", enabled.checked ? "1" : "0");
    showSwitches();
  });
  restore.addEventListener("change", () => {
    window.external.setData("appsync.enable_restore", restore.checked ? "1" : "0");
    showSwitches();
  });
  restoreAction.addEventListener("change", () => {
    window.external.setData("appsync.restore_action", restoreAction.value);
    showSwitches();
  });
  document.getElementById("appsync-refresh").addEventListener("click", () => window.external.call("appsync.refresh", ""));
  document.getElementById("appsync-browse").addEventListener("click", () => {
    document.getElementById("appsync-add-answer").textContent = "";
    window.external.call("appsync.browse", "");
  });
  document.getElementById("appsync-clear-filter").addEventListener("click", () => {
    window.external.call("appsync.clear_filter", "");
    pullFilter();
  });
  // In a browser a dropped file's place on the disk stays the browser's: the page keeps the
  // drop (the shell keeps the browser from opening the file instead of the page) and says what
  // adds a program.
  dropArea.addEventListener("dragover", (event) => {
    event.preventDefault();
    event.dataTransfer.dropEffect = "copy";
  });
  dropArea.addEventListener("drop", (event) => {
    event.preventDefault();
    const names = Array.from(event.dataTransfer.files || [], (file) => file.name);
    const what = names.length === 1 ? names[0] + " was" : names.length ? names.length + " files were" : "Nothing was";
    document.getElementById("appsync-drop-answer").textContent =
      what + " not added: the browser does not tell Monovue where a dropped file is. " +
      "Use “Add program…” to choose the program.";
    document.getElementById("appsync-browse").focus();
  });

  // The area follows the page's layout, the window's size and the zoom.
  new ResizeObserver(sendArea).observe(dropArea);
  new MutationObserver(sendArea).observe(section, { attributes: true, attributeFilter: ["hidden"] });
  window.addEventListener("resize", sendArea);
  // A new zoom scales the same rectangle differently in the program: it is sent again.
  for (const id of ["zoom-in", "zoom-out"])
    document.getElementById(id).addEventListener("click", () => setTimeout(() => { sentArea = ""; sendArea(); }, 0));
  window.addEventListener("scroll", sendArea, true);

  window.monovueShell.register("appsync", {
    owns: (name) => ["appsync.config", "evt.appsync_ready", "appsync.save", "appsync.taken"].includes(name),
    notice(notice) {
      if (notice.name === "appsync.save") {
        showSave(notice);
        // Clear forgets the removed applications on the program's own thread, then tells this.
        pullFilter();
      } else if (notice.name === "appsync.taken") {
        showTaken(notice);
      } else if (notice.name === "evt.appsync_ready") {
        setReady(true);
        pull();
      } else {
        showConfig(notice, true);
        pullFilter();
        // A list told after the program read it again: whether it is the person's now.
        showSave(read("save"));
      }
    },
    connected() {
      // The plug-in may have been running before this page was opened.
      const supported = window.external.call("appsync.getinfo", "supported");
      if (supported === "1" || ready) setReady(true);
      pull();
      sentArea = "";
      sendArea();
    },
    shown: () => { pull(); sendArea(); },
    refresh: pull
  });
})();
