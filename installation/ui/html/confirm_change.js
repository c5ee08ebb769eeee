"use strict";
// The confirmation of a new display mode: shows the mode ("display.setting") and the seconds
// left before the previous mode comes back by itself, which the dialog counts
// ("this.time_left"). Keep and Revert are the dialog's own buttons: a click (also Enter or
// Space on the focused one) ends it.
(function () {
  let ticker = 0;

  function parse(text) {
    try {
      return text ? JSON.parse(text) : null;
    } catch (error) {
      return null;
    }
  }

  function showMode() {
    const setting = parse(window.external.getData("display.setting"));
    if (!setting || !setting.width || !setting.height) return;
    let text = setting.width + " × " + setting.height;
    if (setting.freq) text += " at " + setting.freq + " Hz";
    document.getElementById("mode").textContent = text;
  }

  function showTimeLeft() {
    let left = "";
    try {
      left = window.external.call("this.time_left", "");
    } catch (error) {
      return;
    }
    if (left === "") return;
    const seconds = Math.ceil(Number(left) / 1000);
    document.getElementById("countdown").textContent =
      "The previous mode comes back in " + seconds + (seconds === 1 ? " second." : " seconds.");
  }

  window.monovueDialog.whenConnected(() => {
    showMode();
    showTimeLeft();
    ticker = window.setInterval(showTimeLeft, 250);
    const box = document.getElementById("dialog").getBoundingClientRect();
    window.external.call("this.resize", Math.ceil(box.width) + "," + Math.ceil(box.height));
    window.external.call("this.show", "1");
    document.getElementById("ButtonOK").focus();
  });
  window.monovueDialog.whenEnded(() => {
    window.clearInterval(ticker);
    for (const id of ["ButtonOK", "ButtonCancel"]) document.getElementById(id).disabled = true;
  });
})();
