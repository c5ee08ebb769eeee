"use strict";
// The Preferences page: the program's switches and the desktop shortcut's name and description,
// through the "preferences" view model. After every change the page shows what the program
// answers back, not what was asked. The window's transparency and "Always on top" would act on
// a window of the program's own, which a browser's window is not: they show the stored values
// and stay disabled, with a note saying why.
(function () {
  const parse = window.monovueShell.parse;
  const switches = ["run_at_startup", "context_menu", "enable_messaging", "task_tray_menu", "enable_auto_update",
                    "enable_shortcut"];
  const transparency = document.getElementById("pref-transparency");

  function read(member) {
    return parse(window.external.getData("preferences." + member));
  }

  function showTransparency() {
    const reply = read("transparency");
    if (!reply) return;
    if (document.activeElement !== transparency) transparency.value = String(reply.value);
    document.getElementById("pref-transparency-value").textContent = String(reply.value);
  }

  function showSwitch(member) {
    const reply = read(member);
    const box = document.getElementById("pref-" + member);
    box.disabled = !reply;
    if (reply) box.checked = Number(reply.value) === 1;
    // Why the switch is not as the person asked (Start with Windows under an administrator's value).
    const answer = document.getElementById("pref-" + member + "-answer");
    if (answer) answer.textContent = reply && reply.note ? reply.note : "";
  }

  function showWindowSwitch() {
    const reply = read("always_on_top");
    if (reply) document.getElementById("pref-always_on_top").checked = Number(reply.value) === 1;
  }

  function pull() {
    showTransparency();
    showWindowSwitch();
    switches.forEach(showSwitch);
  }

  for (const member of switches) {
    document.getElementById("pref-" + member).addEventListener("change", (event) => {
      window.external.setData("preferences." + member, event.target.checked ? "1" : "0");
      showSwitch(member);
    });
  }
  for (const [member, field] of [["set_shortcut_name", "pref-shortcut-name"], ["set_shortcut_desc", "pref-shortcut-desc"]]) {
    document.getElementById(field + "-apply").addEventListener("click", () => {
      const taken = window.external.setData("preferences." + member, document.getElementById(field).value);
      document.getElementById(field + "-answer").textContent = taken ? "Saved." : "Not accepted.";
    });
  }

  window.monovueShell.register("preferences", {
    owns: (name) => name.startsWith("preferences."),
    connected: pull,
    shown: pull,
    refresh: pull
  });
})();
