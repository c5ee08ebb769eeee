#include "ExternalScript.h"

namespace browser {

// The page's window.external: every method name becomes a synchronous request to the program,
// answered on the dialog's thread, as the hosted browser's external object was. The program's
// calls of page functions arrive on the event stream; each is acknowledged before the next is
// handled, with whether the page had the function (a call that comes again after a reconnection
// is answered again, not run again). Calls the program makes of "monovue.*"
// reach the page's elements for the dialog's bindings, its zoom and its address (another dialog's
// too, which replaces this page in its window: the window is the program's one, and its history
// stays one page long, so that script may close it), show another dialog's page over this one in
// a frame and remove it again, close the window when the program's last dialog ends, and put the
// program's mark in the title while the program looks for the browser's window that shows the
// page. Page script waits for the event
// "monovue-connected" (sent again after a reconnection), or finds monovue.connected() true,
// before it asks the program anything. Each copy of the page gets its number from the server
// (in place of @PAGE@); when a newer copy takes the session, this one hears "superseded", stops
// connecting and raises "monovue-superseded". A file dialog the program opens is shown in the
// page ("monovue.fileDialog": title, folder, file name, file type) until the person answers it
// or the program closes it ("monovue.fileDialogClosed"); the answer goes back as a call.
const char* const kExternalScript = R"JS("use strict";
(function () {
  const base = new URL("./", document.currentScript.src);
  const page = @PAGE@;
  let session = "";

  function post(path, body) {
    const request = new XMLHttpRequest();
    request.open("POST", new URL(path, base), false);
    request.setRequestHeader("Content-Type", "application/json");
    request.setRequestHeader("X-Monovue-Session", session);
    request.send(JSON.stringify(body));
    return request;
  }

  function plain(value) {
    if (value === undefined || value === null) return null;
    if (typeof value === "number" || typeof value === "boolean" || typeof value === "string") return value;
    return String(value);
  }

  function callProgram(method, args) {
    if (!session) throw new Error("window.external." + method + ": the page is not connected to Monovue");
    const request = post("call", { method: method, arguments: args.map(plain) });
    if (request.status !== 200) throw new Error("window.external." + method + ": refused (" + request.status + ")");
    const reply = JSON.parse(request.responseText);
    if (reply.status !== "ok") throw new Error("window.external." + method + ": " + reply.status);
    return reply.result;
  }

  const external = new Proxy({}, {
    get(target, name) {
      if (typeof name !== "string" || name === "then") return undefined;
      return function () { return callProgram(name, Array.prototype.slice.call(arguments)); };
    }
  });
  Object.defineProperty(window, "external", { value: external, configurable: true });
  // Scripts that start after the connection was made ask here instead of waiting for the event.
  window.monovue = Object.freeze({ connected: function () { return session !== ""; } });

  // The program's Open or Save As dialog, for the person to answer here.
  let fileDialog = null;

  function closeFileDialog() {
    if (!fileDialog) return;
    if (fileDialog.open) fileDialog.close();
    fileDialog.remove();
    fileDialog = null;
  }

  function element(kind, id, text) {
    const made = document.createElement(kind);
    if (id) made.id = id;
    if (text !== undefined) made.textContent = text;
    return made;
  }

  function showFileDialog(title, folder, name, filter) {
    closeFileDialog();
    const dialog = element("dialog", "monovue-file-dialog");
    dialog.setAttribute("aria-labelledby", "monovue-file-title");
    const label = element("label", "", "File name: ");
    const field = element("input", "monovue-file-name");
    field.type = "text";
    field.value = String(name);
    label.appendChild(field);
    const ok = element("button", "monovue-file-ok", "OK");
    const cancel = element("button", "monovue-file-cancel", "Cancel");
    ok.type = "button";
    cancel.type = "button";
    dialog.append(element("h2", "monovue-file-title", String(title)), element("p", "monovue-file-folder", String(folder)),
                  label, element("p", "monovue-file-type", String(filter)), ok, cancel);
    let answered = false;
    function answer(value) {
      if (answered) return;
      answered = true;
      closeFileDialog();
      callProgram("monovue.answerFileDialog", [value]);
    }
    ok.addEventListener("click", function () { answer(field.value); });
    cancel.addEventListener("click", function () { answer(null); });
    field.addEventListener("keydown", function (event) {
      if (event.key !== "Enter") return;
      event.preventDefault();
      answer(field.value);
    });
    dialog.addEventListener("cancel", function (event) {
      event.preventDefault();
      answer(null);
    });
    document.body.appendChild(dialog);
    fileDialog = dialog;
    dialog.showModal();
    field.focus();
  }

  // The page's own title while the program's mark is shown in it; null when none is.
  let untitled = null;

  function radios(group) { return Array.prototype.slice.call(document.getElementsByName(group)); }

  const bindings = {
    "monovue.getText": function (id) {
      const element = document.getElementById(id);
      return element ? element.textContent : null;
    },
    "monovue.setText": function (id, text) {
      const element = document.getElementById(id);
      if (!element) return null;
      element.textContent = text;
      return true;
    },
    "monovue.getRadio": function (group) {
      const buttons = radios(group);
      if (!buttons.length) return null;
      return String(buttons.findIndex(function (button) { return button.checked; }));
    },
    "monovue.setRadio": function (group, index) {
      const buttons = radios(group);
      if (!buttons.length) return null;
      buttons.forEach(function (button, position) { button.checked = position === Number(index); });
      return true;
    },
    "monovue.zoom": function (percent) {
      document.documentElement.style.zoom = Number(percent) + "%";
      return true;
    },
    "monovue.fileDialog": function (title, folder, name, filter) {
      showFileDialog(title, folder, name, filter);
      return true;
    },
    "monovue.fileDialogClosed": function () {
      closeFileDialog();
      return true;
    },
    "monovue.navigate": function (address) {
      const target = new URL(address, location.href);
      if (target.origin !== location.origin) return null;
      setTimeout(function () { location.replace(target.href); }, 0);
      return true;
    },
    "monovue.overlay": function (address) {
      const target = new URL(address, location.href);
      const dialog = /^\/dialog\/[0-9]+\//.exec(target.pathname);
      if (target.origin !== location.origin || !dialog) return null;
      const frame = document.createElement("iframe");
      frame.className = "monovue-overlay";
      frame.dataset.dialog = dialog[0];
      frame.title = document.title;
      frame.style.cssText = "position: fixed; inset: 0; width: 100%; height: 100%; border: 0; margin: 0; " +
                            "z-index: 2147483647; background: Canvas; color-scheme: light dark";
      frame.addEventListener("load", function () { frame.focus(); });
      frame.src = target.href;
      document.body.appendChild(frame);
      return true;
    },
    "monovue.removeOverlay": function (prefix) {
      document.querySelectorAll("iframe.monovue-overlay").forEach(function (frame) {
        if (frame.dataset.dialog === prefix) frame.remove();
      });
      return true;
    },
    "monovue.close": function () {
      setTimeout(function () { window.close(); }, 0);
      return true;
    },
    "monovue.markTitle": function (mark) {
      if (untitled === null) untitled = document.title;
      document.title = mark ? untitled + " " + mark : untitled;
      return true;
    }
  };

  function run(call) {
    const binding = bindings[call.function];
    if (binding) return { outcome: "invoked", code: 0, result: binding.apply(null, call.arguments) };
    const page = window[call.function];
    if (typeof page !== "function") return { outcome: "noFunction", code: 0 };
    try {
      page.apply(window, call.arguments);
      return { outcome: "invoked", code: 0 };
    } catch (error) {
      console.error(call.function, error);
      return { outcome: "invoked", code: -2147352567 };
    }
  }

  // A person's input reaches the dialog as the hosted browser's did: clicks on elements with an
  // id, and keys, which the dialog may take (the page then leaves the key's own action undone:
  // F5 reloads nothing, Ctrl with plus zooms nothing). Keys typed into the page's own text fields
  // stay there, Ctrl or Alt combinations and function keys aside. Ctrl with the wheel never
  // zooms, and the page has no context menu.
  function textField(element) {
    if (!element) return false;
    if (element.isContentEditable || element.tagName === "TEXTAREA") return true;
    if (element.tagName !== "INPUT") return false;
    return !["button", "checkbox", "radio", "range", "reset", "submit", "image", "file", "color"].includes(element.type);
  }
  const extendedCodes = ["ArrowLeft", "ArrowRight", "ArrowUp", "ArrowDown", "Insert", "Delete", "Home", "End",
                         "PageUp", "PageDown", "NumpadEnter", "NumpadDivide", "ControlRight", "AltRight",
                         "MetaLeft", "MetaRight", "ContextMenu", "NumLock", "PrintScreen"];
  function reportKey(event, down) {
    if (!session || !event.keyCode) return;
    const functionKey = event.keyCode >= 112 && event.keyCode <= 135;
    if (textField(event.target) && !event.ctrlKey && !event.altKey && !functionKey) return;
    let taken = false;
    try {
      taken = callProgram("monovue.key", [down, event.keyCode, down && event.repeat,
                                          extendedCodes.includes(event.code), event.altKey]);
    } catch (error) {
      return;
    }
    if (taken) event.preventDefault();
  }
  document.addEventListener("keydown", function (event) { reportKey(event, true); }, true);
  document.addEventListener("keyup", function (event) { reportKey(event, false); }, true);
  document.addEventListener("click", function (event) {
    const element = event.target instanceof Element ? event.target.closest("[id]") : null;
    if (!session || !element || !event.isTrusted) return;
    try { callProgram("monovue.click", [element.id]); } catch (error) { /* the page goes on */ }
  }, true);
  window.addEventListener("wheel", function (event) { if (event.ctrlKey) event.preventDefault(); }, { passive: false });
  document.addEventListener("contextmenu", function (event) { event.preventDefault(); });

  // Answers the program has not taken: when the stream breaks, the calls not acknowledged come
  // again after the reconnection, and one that already ran is answered without running twice.
  // The program takes answers in order, so one taken settles every earlier one.
  const unacknowledged = new Map();
  // The program takes the connection for the document being complete and fills its bound
  // elements at once: it must not come before the document's elements exist.
  function connect() {
    const events = new EventSource(new URL("events?page=" + page, base));
    events.addEventListener("session", function (event) {
      session = JSON.parse(event.data).session;
      window.dispatchEvent(new Event("monovue-connected"));
    });
    events.addEventListener("call", function (event) {
      const call = JSON.parse(event.data);
      const answer = unacknowledged.get(call.seq) || run(call);
      answer.seq = call.seq;
      unacknowledged.set(call.seq, answer);
      if (post("ack", answer).status !== 204) return;
      unacknowledged.forEach(function (value, seq) { if (seq <= call.seq) unacknowledged.delete(seq); });
    });
    let superseded = false;
    events.addEventListener("superseded", function () {
      superseded = true;
      events.close();
      session = "";
      window.dispatchEvent(new Event("monovue-superseded"));
    });
    events.addEventListener("error", function () {
      if (superseded) return;
      session = "";
      window.dispatchEvent(new Event("monovue-disconnected"));
    });
  }
  if (document.readyState === "loading") document.addEventListener("DOMContentLoaded", connect);
  else connect();
})();
)JS";

} // namespace browser
