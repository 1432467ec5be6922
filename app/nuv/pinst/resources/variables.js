// Product settings.
var variables = {
  run: function () {
    nuv.variables.norm = "VST2";
    nuv.variables.product = "Velbrin";
    nuv.variables.manufacturer = "Tarvel";
    nuv.variables.has_both_skins = false;
    nuv.variables.default_skin = "funky";
  }
};
variables.run();
