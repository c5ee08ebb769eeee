"use strict";
// The splash: the dialog fills the product's texts; the page sizes and shows the window.
window.monovueDialog.whenConnected(() => {
  window.external.jsResizeUI(500, 350);
  window.external.jsShowUI();
});
window.monovueDialog.whenEnded();
