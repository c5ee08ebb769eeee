"use strict";
// What the small dialogs' pages share: they start once the page is connected to Monovue (and
// the document is ready), and say so when the dialog has ended and its session with it.
window.monovueDialog = Object.freeze({
  // Runs `start` once, when both the document and the connection are there.
  whenConnected(start) {
    let started = false;
    const tryStart = () => {
      if (started || document.readyState === "loading" || !(window.monovue && window.monovue.connected())) return;
      started = true;
      start();
    };
    document.addEventListener("DOMContentLoaded", tryStart);
    window.addEventListener("monovue-connected", tryStart);
    tryStart();
  },
  // `ended` runs when the dialog is gone; the status line tells the person.
  whenEnded(ended) {
    window.addEventListener("monovue-disconnected", () => {
      const status = document.getElementById("status");
      if (status) status.textContent = "This dialog has closed.";
      if (ended) ended();
    });
  }
});
