"use strict";
// The Desktop partition page: the partition's switch, the current monitor's layout chosen from
// the layouts the partition's menus offer, the brand's layout template, Identify and Customize,
// and a picture of the current monitor's custom layout, through the "dp" view model.
(function () {
  const parse = window.monovueShell.parse;
  const imageFolder = "../common/img/";
  // The partition menus' layouts in their order, with their menu pictures.
  const layouts = [
    [0, "Full screen", "deskpart_full_off.ico"],
    [1, "Two columns", "deskpart_vert_off.ico"],
    [23, "One third, two rows beside it", "deskpart_vert_split_right_2.ico"],
    [24, "Two rows, one third beside them", "deskpart_vert_split_left_2.ico"],
    [18, "A quarter, two rows beside it", "deskpart_one_to_three_split_right_off.ico"],
    [19, "Two rows, a quarter beside them", "deskpart_three_to_one_split_left_off.ico"],
    [3, "Three columns", "deskpart_triple_off.ico"],
    [20, "Four columns", "deskpart_quad_off.ico"],
    [28, "Four columns, the first split", "deskpart_vert_4_split_left_off.ico"],
    [27, "Four columns, the last split", "deskpart_vert_4_split_right_off.ico"],
    [25, "Six zones", "deskpart_6_split_off.ico"],
    [26, "Three columns, the last split", "deskpart_triple_split_right_off.ico"],
    [21, "Three quarters and a quarter", "deskpart_three_to_one_off.ico"],
    [22, "A quarter and three quarters", "deskpart_one_to_three_off.ico"],
    [6, "Two columns, the left split", "deskpart_vert_split_left_off.ico"],
    [5, "Two columns, the right split", "deskpart_vert_split_right_off.ico"],
    [2, "Two rows", "deskpart_hor_off.ico"],
    [7, "Two rows, the bottom split", "deskpart_hor_split_bot_off.ico"],
    [8, "Two rows, the top split", "deskpart_hor_split_top_off.ico"],
    [4, "Four quarters", "deskpart_four_split_off.ico"],
    [9, "Custom", "deskpart_custom_off.ico"],
    [10, "Factory default", "deskpart_factory_default.ico"]
  ];
  // Layouts a template can seed the custom layout from; the menu's and the brand's own.
  const templates = layouts.filter(([id]) => id !== 9 && id !== 10).concat([
    [11, "Two columns, the right in three rows"],
    [12, "Two columns, the left in three rows"],
    [15, "One third and two thirds"],
    [16, "A wide middle column"],
    [17, "Two thirds and one third"]
  ]);
  const names = new Map(templates.concat(layouts).map(([id, name]) => [id, name]));
  const choice = document.getElementById("dp-layouts");
  const current = document.getElementById("dp-layout-current");
  const enabled = document.getElementById("dp-en_dp");
  const template = document.getElementById("dp-template");
  const preview = document.getElementById("dp-preview");
  const saveAnswer = document.getElementById("dp-save-answer");

  function read(member) {
    return parse(window.external.getData("dp." + member));
  }

  function layoutName(id) {
    if (id === -1) return "No layout";
    return names.get(id) || "Layout " + id;
  }

  // The layout as the program holds it: its name shown, and its radio checked unless the person
  // is choosing among them.
  function showLayout(value) {
    const id = Number(value);
    current.textContent = layoutName(id);
    window.monovueInPlace.show(choice, id, (shown) => {
      for (const radio of choice.querySelectorAll("input[type=radio]")) radio.checked = Number(radio.value) === shown;
    });
  }

  function addLayout([id, name, picture]) {
    const label = document.createElement("label");
    label.className = "dp-layout";
    const radio = document.createElement("input");
    radio.type = "radio";
    radio.name = "dp-layout";
    radio.value = String(id);
    radio.addEventListener("change", () => {
      if (!radio.checked) return;
      window.external.setData("dp.partition", radio.value);
      pullLayout();
    });
    const image = document.createElement("img");
    image.alt = "";
    image.src = imageFolder + picture;
    // Without the picture the name stands alone.
    image.addEventListener("error", () => image.remove());
    const text = document.createElement("span");
    text.textContent = name;
    label.append(radio, image, text);
    choice.appendChild(label);
  }

  for (const layout of layouts) addLayout(layout);
  for (const [id, name] of templates) {
    const option = document.createElement("option");
    option.value = String(id);
    option.textContent = name;
    template.appendChild(option);
  }

  function pullLayout() {
    const layout = read("partition");
    if (layout) showLayout(layout.value);
  }

  // The custom layout's picture: the program's SVG text as an image, never as markup.
  function pullPreview() {
    const svg = window.external.call("dp.get_custom_svg", "");
    if (svg) preview.src = "data:image/svg+xml;charset=utf-8," + encodeURIComponent(svg);
    preview.hidden = !svg;
  }

  // What became of the latest change of the partition's settings: a layout waiting for its file
  // (beside it, or in memory only) or a value the settings refused; nothing once it is saved.
  function showSaveRefusal(notice) {
    saveAnswer.textContent = notice ? notice.value : "";
  }

  function pull() {
    const onOff = read("en_dp");
    enabled.disabled = !onOff;
    if (onOff) enabled.checked = Number(onOff.value) === 1;
    pullLayout();
    const brand = read("template");
    template.disabled = !brand;
    document.getElementById("dp-set-template").disabled = !brand;
    // A template chosen and not applied yet stays until the program's own changes.
    if (brand) window.monovueInPlace.offer(template, String(brand.value));
    pullPreview();
    showSaveRefusal(read("save_refused"));
  }

  enabled.addEventListener("change", () => {
    window.external.setData("dp.en_dp", enabled.checked ? "1" : "0");
  });
  document.getElementById("dp-set-template").addEventListener("click", () => {
    window.external.call("dp.set_template", template.value);
    pull();
  });
  document.getElementById("dp-identify").addEventListener("click", () => window.external.call("dp.identify", ""));
  document.getElementById("dp-customize").addEventListener("click", () => window.external.call("dp.customize", ""));

  const notices = new Set(["dp.partition", "dp.en_dp", "dp.evt_refresh", "dp.save_partition", "dp.save_refused",
                           "evt.disp_config_changed"]);
  window.monovueShell.register("partition", {
    owns: (name) => notices.has(name),
    notice(notice) {
      if (notice.name === "dp.partition") showLayout(notice.value);
      else if (notice.name === "dp.en_dp") enabled.checked = Number(notice.value) === 1;
      else if (notice.name === "dp.save_partition") pullPreview();
      else if (notice.name === "dp.save_refused") showSaveRefusal(notice);
      else pull();
    },
    connected: pull,
    shown: pull,
    refresh: pull
  });
})();
