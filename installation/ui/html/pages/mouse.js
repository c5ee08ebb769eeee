"use strict";
// The Mouse and accessibility page: pointer speed, double-click speed and wheel lines on the
// pages' scale of 100, and the Magnifier and On-Screen Keyboard, through the "mouse" view model
// (also named "utilities"). Each change shows the value read back.
(function () {
  const parse = window.monovueShell.parse;
  const sliders = ["pointer", "double", "vertical"];
  const programs = ["magnifier", "oskeyboard"];

  // After a change the read-back replaces the slider's own position; the slider takes the
  // range and the step the setting keeps, so that an arrow key moves it by one of its steps.
  function showSlider(member) {
    const reply = parse(window.external.getData("mouse." + member));
    const slider = document.getElementById("mouse-" + member);
    slider.disabled = !reply;
    if (!reply) return;
    for (const bound of ["min", "max", "step"]) {
      if (reply[bound] !== undefined) slider[bound] = String(reply[bound]);
    }
    slider.value = String(reply.value);
    document.getElementById("mouse-" + member + "-value").textContent = String(reply.value);
  }

  function showProgram(member) {
    const reply = parse(window.external.getData("utilities." + member));
    const box = document.getElementById("utilities-" + member);
    box.disabled = !reply;
    if (!reply) return;
    box.checked = reply.value === "1";
    document.getElementById("utilities-" + member + "-state").textContent = reply.value === "1" ? "running" : "not running";
  }

  function pull() {
    sliders.forEach(showSlider);
    programs.forEach(showProgram);
  }

  for (const member of sliders) {
    const slider = document.getElementById("mouse-" + member);
    slider.addEventListener("change", () => {
      window.external.setData("mouse." + member, slider.value);
      showSlider(member);
    });
  }
  for (const member of programs) {
    document.getElementById("utilities-" + member).addEventListener("change", (event) => {
      window.external.setData("utilities." + member, event.target.checked ? "1" : "0");
      showProgram(member);
    });
  }

  window.monovueShell.register("mouse", {
    connected: pull,
    shown: pull,
    refresh: pull
  });
})();
