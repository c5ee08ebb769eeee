"use strict";
// The one table of colour-mode names (VCP 0xDC values) that the Monitor, Display and
// Colour-mode settings pages show: the program's own, by the family of the current monitor, as
// application sync names the modes it sets. A value the program does not name shows as
// "Mode <value>".
window.monovueColourModes = Object.freeze({
  // The current monitor's table, read now: { writable, name(value), named(value) }; `writable`
  // says whether the monitor lists its colour modes and takes a choice among them, `named`
  // whether the table has a name for the value.
  read() {
    const reply = window.monovueShell.parse(window.external.getData("ddc.colour_mode_names"));
    const names = new Map();
    if (reply && Array.isArray(reply.values) && Array.isArray(reply.names))
      reply.values.forEach((value, index) => names.set(Number(value), String(reply.names[index])));
    return Object.freeze({
      writable: !!reply && Number(reply.writable) === 1,
      name: (value) => names.get(Number(value)) || "Mode " + Number(value),
      named: (value) => names.has(Number(value))
    });
  }
});
