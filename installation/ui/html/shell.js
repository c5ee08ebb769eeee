"use strict";
// The shell of Monovue's page: one document whose feature pages (the sections of index.html,
// each with a script of its own) register here. The shell owns the global functions the
// program calls, hands each notice to the pages that claim its name, keeps the status line,
// the zoom and window buttons and the navigation, remembers the page shown last in a global
// cookie, and shows the window once it is connected. Every notice goes through JSON.parse and
// every text into the page through textContent.
(function () {
  const lastPageCookie = "shell.last_page";
  // Notices the status line tells the user about. The displays plug-in's word that the set of
  // displays or their settings changed carries a value; the main dialog's relay ("no value")
  // follows each of those, and also a change of the current monitor, which changes no display
  // (the pages show the monitor chosen): the relay tells nothing here.
  const statusTexts = {
    "evt.disp_config_changed": "The displays changed.",
    "evt.disp_setting_changed": "The displays changed.",
    "ddc.vcp170": "A display was rotated.",
    "ddc.enumeration": "The monitors were looked for again.",
    "ddc.write_refused": "The monitor did not take the value."
  };
  // Orientations (VCP 0xAA) a monitor reports: the standard four, and the brand's own four.
  const knownOrientations = new Set([1, 2, 3, 4, 0xF0, 0xF1, 0xF2, 0xF3]);
  const orientations = new Map(); // display index -> the orientation it reported last
  const pages = new Map(); // name -> page, in registration order
  let current = null;
  let refusalShown = false; // the status line tells of a refused value
  let started = false;
  let domReady = false; // the deferred page scripts have registered

  function parse(text) {
    if (!text) return null;
    try {
      return JSON.parse(text);
    } catch (error) {
      console.error("not JSON:", text);
      return null;
    }
  }

  function setStatus(text, refusal) {
    document.getElementById("status").textContent = text;
    refusalShown = !!refusal;
  }

  // A refusal's line belongs to the change it refused: the next change, or another page, ends it.
  function clearRefusal() {
    if (refusalShown) setStatus("");
  }

  // The displays plug-in's own word that a display turned ("no value"), or a monitor's reading
  // that moved from one known orientation to another. A first reading, a monitor without the
  // code, or a value that names no orientation turned nothing.
  function rotated(notice) {
    if (notice.value === "no value") return true;
    if (Number(notice.supported) !== 1 || notice.value === undefined) return false;
    const value = Number(notice.value);
    if (!knownOrientations.has(value)) return false;
    const disp = Number(notice.disp) || 0;
    const before = orientations.get(disp);
    orientations.set(disp, value);
    return before !== undefined && before !== value;
  }

  // Whether a notice of the status line's tells of what its text says.
  function told(notice) {
    if (notice.name === "ddc.vcp170") return rotated(notice);
    if (notice.name === "evt.disp_config_changed") return notice.value !== "no value";
    return true;
  }

  // Each page's handler `name`, for every page that has one.
  function each(name, ...args) {
    for (const page of pages.values()) {
      if (typeof page[name] === "function") {
        try {
          page[name](...args);
        } catch (error) {
          console.error(name, error);
        }
      }
    }
  }

  function navButton(name) {
    return document.querySelector('#page-list button[data-page="' + name + '"]');
  }

  function show(name, remember) {
    if (!pages.has(name)) return;
    if (name !== current) clearRefusal();
    current = name;
    for (const [pageName, page] of pages) {
      page.section.hidden = pageName !== name;
      navButton(pageName).setAttribute("aria-current", pageName === name ? "page" : "false");
    }
    if (remember) window.external.setCookie(lastPageCookie, name);
    const page = pages.get(name);
    if (typeof page.shown === "function") page.shown();
  }

  function addNavigation(name, title) {
    const item = document.createElement("li");
    const button = document.createElement("button");
    button.type = "button";
    button.dataset.page = name;
    button.textContent = title;
    button.addEventListener("click", () => show(name, true));
    // Up and down move along the list, as in a menu.
    button.addEventListener("keydown", (event) => {
      if (event.key !== "ArrowDown" && event.key !== "ArrowUp") return;
      const buttons = Array.from(document.querySelectorAll("#page-list button"));
      const index = buttons.indexOf(button) + (event.key === "ArrowDown" ? 1 : -1);
      if (index < 0 || index >= buttons.length) return;
      event.preventDefault();
      buttons[index].focus();
    });
    item.appendChild(button);
    document.getElementById("page-list").appendChild(item);
  }

  function showZoom() {
    const zoom = parse(window.external.getData("this.zoom"));
    if (zoom && zoom.value !== undefined) document.getElementById("zoom").textContent = Number(zoom.value) + "%";
  }

  function start() {
    setStatus("");
    if (!started) {
      started = true;
      const last = window.external.getCookie(lastPageCookie);
      show(pages.has(last) ? last : pages.keys().next().value, false);
      showZoom();
      each("connected");
      window.external.jsShowUI();
      return;
    }
    each("connected");
  }

  window.monovueShell = Object.freeze({
    // `page`: { owns(noticeName), notice(object), refresh(), init(), reloadData(), reinitiate(),
    // syncCallback(text), connected(), shown() }, each optional. The section with
    // data-page="<name>" is the page's, its data-title its name in the navigation.
    register(name, page) {
      const section = document.querySelector('section[data-page="' + name + '"]');
      if (!section || pages.has(name)) return;
      pages.set(name, Object.assign({ section }, page));
      addNavigation(name, section.dataset.title || name);
      if (started && window.monovue && window.monovue.connected() && typeof page.connected === "function")
        page.connected();
    },
    parse,
    current: () => current,
    // A value the page itself refused before it could reach the program, told as the program
    // tells its own refusals.
    refused: (setting, reason) => setStatus(refusalText({ setting, reason }), true)
  });

  // A value the program refused: the setting's label (the control marked with its
  // data-setting: its label, the element that labels it, or its own aria-label), else the
  // setting's name, the monitor when named, and the program's reason.
  function refusalText(notice) {
    const control = document.querySelector('[data-setting="' + CSS.escape(String(notice.setting)) + '"]');
    const labelledBy = control && control.getAttribute("aria-labelledby");
    const label = control && control.id ? document.querySelector('label[for="' + CSS.escape(control.id) + '"]')
      : null;
    const labelling = labelledBy ? document.getElementById(labelledBy) : null;
    const what = label ? label.textContent : labelling ? labelling.textContent
      : control && control.getAttribute("aria-label") ? control.getAttribute("aria-label") : String(notice.setting);
    return what + " was not changed" + (notice.monitor ? " on " + String(notice.monitor) : "") + ": " +
      String(notice.reason);
  }

  // A value a monitor did not take: which monitor (one gone for good is no display any more, so
  // its name is all that tells it), and why when the program did not send it at all.
  function writeRefusedText(notice) {
    const monitor = notice.monitor ? String(notice.monitor) : "";
    if (notice.reason !== undefined) return refusalText({ setting: "ddc.vcp" + notice.vcp, reason: notice.reason, monitor });
    return monitor ? "The monitor " + monitor + " did not take the value." : statusTexts[notice.name];
  }

  // The program's calls.
  window.update_Data = function (text) {
    const notice = parse(text);
    if (!notice || typeof notice.name !== "string") return;
    // A refusal stays until the next change or another page: news that follows it (the end of
    // the enumeration that refused a held write) does not hide it.
    if (notice.name === "ddc.write_refused") setStatus(writeRefusedText(notice), true);
    else if (statusTexts[notice.name] && told(notice) && !refusalShown)
      setStatus(statusTexts[notice.name], false);
    if (notice.name === "evt.value_refused") setStatus(refusalText(notice), true);
    for (const page of pages.values()) {
      if (typeof page.owns === "function" && page.owns(notice.name) && typeof page.notice === "function")
        page.notice(notice);
    }
  };
  window.ddc_sync_callback = (text) => each("syncCallback", text);
  window.dpi_changed = () => showZoom();
  window.vmk_refresh = () => each("refresh");
  window.vmk_init = () => each("init");
  window.vmk_reload_data = () => each("reloadData");
  window.vmk_reinitiate = () => each("reinitiate");

  document.addEventListener("DOMContentLoaded", () => {
    const call = (name) => () => {
      window.external.call(name, "");
      showZoom();
    };
    document.getElementById("zoom-in").addEventListener("click", call("this.zoom_in"));
    document.getElementById("zoom-out").addEventListener("click", call("this.zoom_out"));
    document.getElementById("minimise").addEventListener("click", () => window.external.jsMinimizeWindow());
    document.getElementById("close").addEventListener("click", () => window.external.jsCloseWindow());
    // Seen before the page's own handlers make the change: a refusal of it comes after.
    const pagesElement = document.getElementById("pages");
    pagesElement.addEventListener("change", clearRefusal, true);
    pagesElement.addEventListener("click", (event) => {
      if (event.target.closest("button")) clearRefusal();
    }, true);
    // Deferred page scripts have registered by now.
    domReady = true;
    if (window.monovue && window.monovue.connected()) start();
  });
  window.addEventListener("monovue-connected", () => {
    if (domReady) start();
  });
  window.addEventListener("monovue-disconnected", () => setStatus("Not connected to Monovue"));
  // A file dropped anywhere else would make the browser leave the page to show it.
  for (const type of ["dragover", "drop"]) {
    window.addEventListener(type, (event) => {
      if (event.defaultPrevented) return;
      event.preventDefault();
      if (event.dataTransfer) event.dataTransfer.dropEffect = "none";
    });
  }
  // A newer copy of the page (another tab, or the program asked to show itself again) took
  // over: this one's controls would change nothing it shows.
  window.addEventListener("monovue-superseded", () => {
    setStatus("Monovue's page was opened in another tab or window; this one no longer follows it.");
    for (const control of document.querySelectorAll("main input, main select, main button")) control.disabled = true;
  });
})();
