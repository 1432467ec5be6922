// Target settings.
var target = {
  run: function () {
    nuv.variables.target_is_64_bit = true;
  }
};
target.run();
