"use strict";
// The Colour profiles page: the eight older colour modes, the sliders of the current mode's
// profile, the colour temperature, and the profiles saved by name for the mode (save, use,
// delete, import, export), through the main dialog's own page methods.
(function () {
  const modeNames = ["sRGB", "Designer", "Gamer", "Movie", "Anti-Blue", "Office", "Custom 1", "Custom 2"];
  const sliderNames = ["Brightness", "Contrast", "Gamma", "Red", "Green", "Blue"];
  const parse = window.monovueShell.parse;
  const external = () => window.external;
  const modeSelect = document.getElementById("legacy-mode");
  const sliders = {}; // name -> { input, output }
  const inPlace = window.monovueInPlace;
  let entries = 0; // profile rows made, which number their ticks

  function mode() {
    return Number(modeSelect.value);
  }

  function build() {
    modeNames.forEach((name, index) => {
      const option = document.createElement("option");
      option.value = String(index);
      option.textContent = name;
      modeSelect.appendChild(option);
    });
    const holder = document.getElementById("profile-sliders");
    for (const name of sliderNames) {
      const row = document.createElement("div");
      row.className = "slider";
      const label = document.createElement("label");
      const input = document.createElement("input");
      const output = document.createElement("output");
      input.type = "range";
      input.id = "profile-" + name.toLowerCase();
      label.htmlFor = input.id;
      label.textContent = name;
      output.htmlFor = input.id;
      // The value the program kept read back: one the settings refused gives way to it as the
      // person leaves the slider.
      input.addEventListener("input", () => {
        output.textContent = input.value;
        external().jsSetSliderValue(name, Number(input.value));
        readSlider(name);
      });
      row.append(label, input, output);
      holder.appendChild(row);
      sliders[name] = { input, output };
    }
  }

  // What the program holds, but a slider or the temperature the person is at stays theirs.
  function readSlider(name) {
    const slider = sliders[name];
    const reply = parse(external().jsGetSlider(name));
    if (!reply) return;
    slider.input.min = String(reply.min);
    slider.input.max = String(reply.max);
    inPlace.show(slider.input, String(reply.value), (value) => {
      slider.input.value = value;
      slider.output.textContent = value;
    });
  }

  function readSliders() {
    for (const name of Object.keys(sliders)) readSlider(name);
    inPlace.show(document.getElementById("colour-temperature"), String(external().jsGetColorTemperature()));
  }

  function checkedNames() {
    return Array.from(document.querySelectorAll("#profile-list input:checked")).map((box) => box.value);
  }

  // The mode's profiles, each row kept while the profile is listed, with its tick and the focus.
  function readProfiles() {
    const reply = parse(external().jsGetProfiles(mode()));
    const names = reply && Array.isArray(reply.profiles) ? reply.profiles.map(String) : [];
    const shownMode = mode();
    inPlace.rows(document.getElementById("profile-list"), names, {
      key: (name) => shownMode + "\n" + name,
      make: (name) => {
        const item = document.createElement("li");
        const label = document.createElement("label");
        const box = document.createElement("input");
        box.type = "checkbox";
        box.value = name;
        box.id = "profile-entry-" + ++entries;
        label.append(box, " ", name);
        item.appendChild(label);
        return item;
      }
    });
  }

  function readAll() {
    readSliders();
    readProfiles();
  }

  function connected() {
    const stored = Number(external().jsGetMode());
    modeSelect.value = String(stored >= 0 && stored < modeNames.length ? stored : 0);
    external().jsSetMode(mode());
    readAll();
  }

  build();
  modeSelect.addEventListener("change", () => {
    external().jsSetMode(mode());
    readAll();
  });
  // The program takes a 32-bit whole number and refuses, naming it, one outside its range; text
  // that is no such number cannot even be handed over.
  document.getElementById("colour-temperature").addEventListener("change", (event) => {
    const text = event.target.value.trim();
    const number = /^[+-]?\d{1,10}$/.test(text) ? Number(text) : NaN;
    if (Number.isInteger(number) && number >= -2147483648 && number <= 2147483647)
      external().jsSetColorTemperature(number);
    else
      window.monovueShell.refused("this.color_temperature", "\u201C" + text.slice(0, 40) + "\u201D is not a whole number.");
    event.target.value = String(external().jsGetColorTemperature());
  });
  document.getElementById("reset-mode").addEventListener("click", () => external().jsResetViewmode(mode()));
  document.getElementById("reset-all").addEventListener("click", () => external().jsResetViewmode(255));
  document.getElementById("profile-save").addEventListener("click", () => {
    const field = document.getElementById("profile-name");
    const name = field.value.trim();
    if (!name) return;
    external().jsSaveProfile(mode(), name);
    field.value = "";
    readProfiles();
  });
  document.getElementById("profile-select").addEventListener("click", () => {
    const [name] = checkedNames();
    if (name !== undefined) external().jsSetProfile(mode(), name);
  });
  document.getElementById("profile-delete").addEventListener("click", () => {
    const names = checkedNames();
    if (!names.length) return;
    external().jsDeleteProfiles(mode(), names.join(","));
    readProfiles();
  });
  // The names of a delete that failed that the list still holds, quoted.
  function stillListed(names) {
    const listed = new Set(Array.from(document.querySelectorAll("#profile-list input"), (box) => box.value));
    const kept = String(names).split(",").filter((name) => name && listed.has(name));
    return (kept.length ? kept : String(names).split(",").filter((name) => name))
      .map((name) => "\u201C" + name + "\u201D").join(", ");
  }
  // The file dialogs answer later (over the bridge the call returns as the dialog opens): the
  // outcome comes as a notice. The answer of an earlier export or import goes as the button is
  // pressed, so that it is never read as this one's.
  const answer = document.getElementById("profile-answer");
  document.getElementById("profile-export").addEventListener("click", () => {
    const names = checkedNames();
    if (!names.length) return;
    answer.textContent = "";
    external().jsExportProfiles(mode(), names.join(","));
  });
  document.getElementById("profile-import").addEventListener("click", () => {
    answer.textContent = "";
    external().jsImportProfiles(mode());
  });

  const fileOutcomes = {
    "evt.profile_import": {
      done: (file, notice) =>
        "The profiles of " + file + " were imported." + skippedText(notice) + refusedText(notice),
      // Read, but nothing taken: the reason is the program's, never a guess.
      nothing: (file, notice) => ({
        not_profile_file: file + " is not a profile file. No profile was changed.",
        not_stored: "No profile of " + file + " was imported: the settings could not be stored.",
        no_room: "No profile of " + file + " was imported: a colour mode keeps at most 1,000 profiles. Delete some first.",
        no_profiles: file + " holds no profile Monovue can use. No profile was changed."
      })[String(notice.reason)] || "No profile of " + file + " was imported.",
      cancelled: () => "Import cancelled.",
      failed: (file) => file + " is missing or is not a profile file. No profile was changed."
    },
    "evt.profile_export": {
      done: (file) => "The profiles were exported to " + file + ".",
      cancelled: () => "Export cancelled.",
      failed: (file) => file + " could not be written. No file was changed."
    },
    // A save or delete that worked clears the line: an earlier refusal is no longer the news.
    "evt.profile_save": {
      done: () => "",
      failed: (name, notice) => "\u201C" + name + "\u201D was not saved: " +
        (notice.reason === "no_room" ? "a colour mode keeps at most 1,000 profiles. Delete one first."
          : "its settings could not be stored.")
    },
    "evt.profile_delete": {
      done: () => "",
      failed: (names) => {
        const named = stillListed(names);
        return named + (named.includes(",") ? " were" : " was") + " not deleted: the settings could not be changed.";
      }
    }
  };

  function skippedText(notice) {
    const skipped = Number(notice.skipped) || 0;
    return skipped > 0 ? " Only the first 1,000 are taken from one file, and a colour mode keeps at most 1,000: " +
      skipped + (skipped === 1 ? " more was skipped." : " more were skipped.") : "";
  }
  function refusedText(notice) {
    const refused = Number(notice.refused) || 0;
    return refused > 0 ? " " + refused + (refused === 1 ? " more was" : " more were") +
      " not imported: the settings could not be stored." : "";
  }

  // Each outcome replaces the one shown before it.
  function fileNotice(notice) {
    const outcome = fileOutcomes[notice.name][notice.result];
    if (!outcome) return;
    answer.textContent = outcome(String(notice.file), notice);
    if (notice.name === "evt.profile_import" && notice.result === "done") readProfiles();
    if (notice.name === "evt.profile_delete") readProfiles();
  }

  window.monovueShell.register("profiles", {
    owns: (name) => Object.prototype.hasOwnProperty.call(fileOutcomes, name),
    notice: fileNotice,
    connected,
    refresh: readSliders,
    reinitiate: connected,
    init: connected,
    shown: readAll
  });
})();
