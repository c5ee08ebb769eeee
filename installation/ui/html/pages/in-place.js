"use strict";
// What the pages share to show the program's word again without taking a person's place: a
// list's rows and a select's options kept in place, each by its key, so that the element a
// person works in stays, with its focus, an open list and what is typed or chosen in it; and a
// control's value shown as the program holds it, except while the person is at the control.
window.monovueInPlace = (function () {
  const told = new WeakMap(); // control -> { value, apply, waiting, touched, answering, answered }
  const dropped = new WeakMap(); // container -> the control in it whose disabling took the focus
  const watched = new WeakSet(); // containers whose controls' lost focus is watched

  // The focus is in the element (an open list keeps it on its select).
  function inHands(element) {
    return !!document.activeElement && element.contains(document.activeElement);
  }

  // The container's rows made to be one per item, in the items' order. A row is known by its
  // key: `spec.key(item)`, kept in the row's data-key (or read back with `spec.rowKey(row)`).
  // The row of an item already shown stays and is brought up to date (`spec.update(row, item)`,
  // optional), a new item gets a row (`spec.make(item)`), and the rows of items no longer told
  // go. The row the person works in is never moved, as that would take the focus from it: the
  // others move around it.
  //
  // When the row the person works in goes (its entry is gone), the focus goes to the same
  // control of the row now in its place (the one after it, or the last), as a person works
  // down a list. A row's button that is disabled as it is pressed (a Delete waiting for the
  // program) loses the focus before its row goes: that row is the person's too.
  function rows(container, items, spec) {
    watchDrops(container);
    const rowKey = spec.rowKey || ((row) => row.dataset.key);
    const keys = items.map((item) => String(spec.key(item)));
    const wanted = new Set(keys);
    const shown = new Map();
    const nowhere = !document.activeElement || document.activeElement === document.body;
    const held = nowhere ? dropped.get(container) : document.activeElement;
    let lost = null; // the focus's row gone: which of its controls had it, and the next row kept
    for (const row of Array.from(container.children)) {
      const key = rowKey(row);
      if (key === undefined || !wanted.has(key) || shown.has(key)) {
        if (!lost && held && row.contains(held))
          lost = { control: controlsOf(row).indexOf(held), next: null };
        row.remove();
      } else {
        shown.set(key, row);
        if (lost && !lost.next) lost.next = row;
      }
    }
    const ordered = items.map((item, index) => {
      let row = shown.get(keys[index]);
      if (row) {
        // A second item of the same key gets a row of its own.
        shown.delete(keys[index]);
        if (spec.update) spec.update(row, item);
      } else {
        row = spec.make(item);
        if (!spec.rowKey) row.dataset.key = keys[index];
      }
      return row;
    });
    const worked = ordered.find(inHands);
    let next = container.firstElementChild;
    for (const row of ordered) {
      if (row === next) next = next.nextElementSibling;
      else if (row === worked) next = worked.nextElementSibling;
      else container.insertBefore(row, next);
    }
    if (lost && (!document.activeElement || document.activeElement === document.body)) {
      dropped.delete(container);
      const place = lost.next || ordered[ordered.length - 1];
      const controls = place ? controlsOf(place) : [];
      const usable = (element) => !!element && !element.disabled && element.tabIndex >= 0 && element.checkVisibility();
      const target = [controls[lost.control]].concat(controls).find(usable);
      if (target) target.focus();
    }
  }

  // The controls of a row, in the order of the keys' Tab.
  function controlsOf(row) {
    return Array.from(row.querySelectorAll("button, input, select, textarea, a[href], [tabindex]"));
  }

  // The control of the container that lost the focus to nowhere as it was disabled, until the
  // focus is anywhere again.
  function watchDrops(container) {
    if (watched.has(container)) return;
    watched.add(container);
    container.addEventListener("focusout", (event) => {
      if (!event.relatedTarget && event.target.disabled) dropped.set(container, event.target);
    });
    document.addEventListener("focusin", () => dropped.delete(container));
  }

  // The select's options made to be these [value, text] pairs, in place: the option chosen
  // stays chosen while it is offered, and a list with none chosen keeps none.
  function options(select, pairs) {
    const chosen = select.selectedIndex >= 0 ? select.value : null;
    rows(select, pairs, {
      key: ([value]) => value,
      rowKey: (option) => option.value,
      make: ([value, text]) => {
        const option = document.createElement("option");
        option.value = String(value);
        option.textContent = String(text);
        return option;
      },
      update: (option, [, text]) => {
        if (option.textContent !== String(text)) option.textContent = String(text);
      }
    });
    if (chosen === null) select.selectedIndex = -1;
    else if (pairs.some(([value]) => String(value) === chosen)) select.value = chosen;
  }

  // The program's value of a control that a person sets: shown at once, but not while the
  // person is at the control (the focus is in it). Then it shows when they leave, unless they
  // changed the control meanwhile: what the program told may be older than the change, and the
  // program answers the change itself. A value the page reads back as it hands the change over
  // is that answer: a change the program refused gives way to it as the person leaves.
  // `apply(value)` shows it; by default it becomes the control's value.
  function show(control, value, apply) {
    let state = told.get(control);
    if (!state) {
      state = { waiting: false, touched: false, answering: false, answered: undefined };
      told.set(control, state);
      control.addEventListener("focusin", (event) => {
        if (control.contains(event.relatedTarget)) return;
        state.touched = false;
        state.answered = undefined;
      });
      // Around the page's own handlers, which may hand the change to the program and read back
      // at once what it kept: that value is the program's answer to the change (a slider's
      // change event after its input is the same change, answered already).
      const touched = () => {
        if (setting(control) !== state.answered) state.touched = true;
        state.answering = true;
      };
      const answered = () => { state.answering = false; };
      for (const type of ["input", "change"]) {
        control.addEventListener(type, touched, true);
        control.addEventListener(type, answered);
      }
      control.addEventListener("focusout", (event) => {
        if (control.contains(event.relatedTarget) || !state.waiting) return;
        state.waiting = false;
        if (!state.touched) state.apply(state.value);
      });
    }
    state.value = value;
    state.apply = apply || ((shown) => { control.value = String(shown); });
    state.waiting = inHands(control);
    if (state.answering) {
      state.touched = false;
      state.answered = setting(control);
    }
    if (!state.waiting) state.apply(value);
  }

  // What the person set at a control: its value, or the value of the entry ticked in it.
  function setting(control) {
    if (control.value !== undefined) return String(control.value);
    const ticked = control.querySelector(":checked");
    return ticked ? String(ticked.value) : "";
  }

  // The program's value of a control whose choice waits for a button: shown as `show` shows
  // it, but only when the program tells another value than it told last, so that a choice the
  // person made and has not applied yet stays.
  function offer(control, value, apply) {
    const state = told.get(control);
    if (state && state.value === value) return;
    show(control, value, apply);
  }

  return Object.freeze({ rows, options, show, offer });
})();
