// The installer's pages and install: loading, welcome, licence, folder,
// install and end, each skipped once an error is set.
var installer = {
  support: "support@tarvel.example",

  check_variables: function () {
    var v = nuv.variables;
    if (v.norm === "VST2") {
      v.suffix = v.target_is_64_bit ? "_vstwin_x64.so" : "_vstwin.so";
    } else if (v.norm === "RTAS") {
      v.suffix = ".dpm";
    } else {
      v.suffix = "";
    }
    if (typeof v.norm !== "string" || typeof v.product !== "string" || typeof v.manufacturer !== "string" ||
        typeof v.suffix !== "string" || typeof v.default_skin !== "string" || typeof v.has_both_skins !== "boolean") {
      return "Some nuv.variables or not defined";
    }
    if (v.default_skin !== "funky" && v.default_skin !== "classic") return "nuv.variables.default_skin is not valid";
    if (nuv.sys.get_platform() === "windows" && ["VST2", "Stand-Alone", "RTAS"].indexOf(v.norm) < 0) {
      return "nuv.variables.norm is not valid";
    }
    return null;
  },

  dialog: function (title, message, ok) {
    nuv.sys.dialog_ok({title: title, message: message, ok: ok});
  },

  // A folder from a drive's root or a network share: a relative one would
  // mean another folder for every program that reads it back.
  is_absolute: function (path) {
    return /^[A-Za-z]:[\\\/]/.test(path) || /^[\\\/]{2}[^\\\/]/.test(path);
  },

  run: function () {
    var error = null;
    var platform = nuv.sys.get_platform();
    var v = nuv.variables;
    var window = nuv.gui.create_window({title: "Installer", width: 500, height: 350});
    var back = nuv.gui.create_image({path: "rsrc://nuv.welcome", x: 0, y: 0});
    var packages = [];
    var folder = "";

    error = nuv.execute_js("rsrc://variables.js");
    if (error === null) error = nuv.execute_js("rsrc://target.js");
    if (error === null) error = this.check_variables();
    if (error === null) packages = [v.default_skin, "common"];
    if (error === null) error = nuv.execute_js("rsrc://declare.js");
    if (error !== null) {
      this.dialog("An internal error occured",
                  "The plugin will not be installed, please contact " + this.support + " (" + error + ").", "Sorry");
    }

    // Welcome.
    if (error === null) {
      var title = nuv.gui.create_text_label({x: 21, y: 15, width: 400, height: 50,
                                             text: v.product + (v.target_is_64_bit ? " 64" : ""),
                                             font: {name: "TarvelBrantis", size: 48}});
      var zone = nuv.gui.create_click_zone({x: 0, y: 0, width: 500, height: 350});
      nuv.gui.synchronize();
      nuv.gui.wait_signal();
      nuv.gui.release([title, zone]);
    }

    if (error === null && platform === "windows" && v.target_is_64_bit && nuv.sys.win.is_system_64_bit() !== true) {
      this.dialog("You are installing a 64 bit plug-in on a 32 bit windows",
                  "Please install the 32 bit version of the plug-in. The plugin will not be installed", "OK");
      error = "Installing 64 bit plug-in on a 32 bit system";
    }

    // Licence.
    if (error === null) {
      var licence = nuv.gui.create_scroll_image({path: "rsrc://nuv.license", scroll: "rsrc://nuv.scroll.handle",
                                                 x: 49, y: 41, width: 402, height: 217, sb_width: 7,
                                                 sb_sprung_x: 2, sb_sprung_y: 2, sb_sprung_w: 3, sb_sprung_h: 3});
      var accept = nuv.gui.create_button({path: "rsrc://nuv.accept", x: 374, y: 276});
      var decline = nuv.gui.create_button({path: "rsrc://nuv.not.accept", x: 374, y: 309});
      nuv.gui.set_image({ref: back, path: "rsrc://nuv.license.back"});
      nuv.gui.synchronize();
      if (nuv.gui.wait_signal() !== accept) {
        this.dialog("You have choosen not to accept the license", "The plugin will not be installed", "OK");
        error = "User disagreed with license";
      }
      nuv.gui.release([licence, accept, decline]);
    }

    // Skin choice.
    if (error === null && v.has_both_skins) {
      var flags = {classic: v.default_skin === "classic", funky: v.default_skin === "funky"};
      var classic = nuv.gui.create_flip_flop({path: "rsrc://nuv.classic", x: 133, y: 212});
      var funky = nuv.gui.create_flip_flop({path: "rsrc://nuv.funky", x: 273, y: 212});
      var skin_next = nuv.gui.create_button({path: "rsrc://nuv.next", x: 374, y: 296});
      nuv.gui.set_image({ref: back, path: "rsrc://nuv.select.skin.back"});
      nuv.gui.synchronize();
      for (;;) {
        nuv.gui.set_flip_flop({ref: classic, on_flag: flags.classic});
        nuv.gui.set_flip_flop({ref: funky, on_flag: flags.funky});
        var skin_signal = nuv.gui.wait_signal();
        if (skin_signal === skin_next) break;
        if (skin_signal === classic || skin_signal === funky) {
          var picked = skin_signal === classic ? "classic" : "funky";
          if (v.norm === "Stand-Alone") {
            flags[picked] = !flags[picked];
          } else {
            flags.classic = picked === "classic";
            flags.funky = picked === "funky";
          }
        } else {
          nuv.console.log("unknown signal");
        }
        packages = ["common"];
        if (flags.funky) packages.push("funky");
        if (flags.classic) packages.push("classic");
        nuv.console.log("install " + packages);
      }
      nuv.gui.release([classic, funky, skin_next]);
    }

    // Folder.
    if (error === null && platform === "windows") {
      var request = {user: true, manufacturer: v.manufacturer, product: v.product, path: "", name: "", value: ""};
      var next = nuv.gui.create_button({path: "rsrc://nuv.next", x: 374, y: 296});
      var cancel = nuv.gui.create_button({path: "rsrc://nuv.cancel", x: 247, y: 296});
      var select = nuv.gui.create_button({path: "rsrc://nuv.select", x: 374, y: 191});
      var input = nuv.gui.create_text_input({x: 56, y: 193, width: 300, height: 19,
                                             sprung: {path: "rsrc://nuv.text", x: 1, y: 1, width: 1, height: 1},
                                             font: {name: "Cousine", size: 14}});
      if (v.target_is_64_bit) request.value = nuv.sys.win.get_64_bit_program_files_path();
      var chooser_title = "Please choose a directory for installation.";
      if (v.norm === "VST2") {
        nuv.gui.set_image({ref: back, path: "rsrc://nuv.path.vst.back"});
        request.name = "VST Install Location";
        chooser_title = "Locate your VST plug-ins directory.";
      } else {
        nuv.gui.set_image({ref: back, path: "rsrc://nuv.path.back"});
        request.name = v.norm === "RTAS" ? "RTAS Install Location" : "Standalone Install Location";
      }
      if (v.target_is_64_bit) request.name += " 64";
      nuv.gui.synchronize();
      request = nuv.sys.win.read_reg_key(request);
      nuv.gui.set_text({ref: input, text: request.value});
      nuv.console.log("read reg key: " + request.value + " error: " + request.error);
      for (;;) {
        var signal = nuv.gui.wait_signal();
        var value = nuv.gui.get_text({ref: input});
        if (signal === select) {
          var chosen = nuv.sys.directory_selector({title: chooser_title, path: value});
          if (chosen.error === 0) {
            nuv.gui.set_text({ref: input, text: chosen.path});
          } else if (chosen.error === 1) {
            nuv.console.log("Directory selector canceled");
          } else {
            this.dialog("Installation failed", "Directory selection problem.\nReturned " + JSON.stringify(chosen) +
                        "\nPlease contact " + this.support + ".", "OK");
            error = "internal error";
            break;
          }
        } else if (signal === next) {
          // A typed Linux path that the system's form would turn into another
          // folder comes back as typed.
          if (/^\//.test(value) && value.indexOf("\\") >= 0) {
            this.dialog("Invalid path", "A folder name in the installation directory holds a backslash (\\), " +
                        "which would be read as a separator and lead to another directory. " +
                        "Please select a directory without one.", "OK");
          } else if (value !== "" && !this.is_absolute(value)) {
            this.dialog("Invalid path", "The installation directory must be an absolute path, such as /home/me/vst. " +
                        "Please select a directory.", "OK");
          } else if (nuv.sys.check_dir_path({path: value})) {
            request.value = value;
            nuv.sys.win.write_reg_key(request);
            nuv.console.log("!plugin_path!: " + value);
            folder = value;
            nuv.inst.substitute({pattern: "!plugin_path!", replacement: folder});
            break;
          } else {
            this.dialog("Invalid path", "The installation directory appears to be nonexistent. " +
                        "Please select a directory.", "OK");
          }
        } else if (signal === cancel) {
          this.dialog("You have canceld the installation.", "The plugin will not be installed", "OK");
          error = "User cancelled the installation";
          break;
        }
      }
      nuv.gui.release([next, cancel, select, input]);
    }

    // The previous plug-in goes to the recycle bin when its pack is installed.
    if (error === null && v.norm !== "Stand-Alone") {
      nuv.inst.trash({pack: "classic", path: folder + "/" + v.product + v.suffix});
      nuv.inst.trash({pack: "funky", path: folder + "/" + v.product + v.suffix});
    } else if (error === null) {
      var own = folder + "/" + v.manufacturer + "/" + v.product + " " + v.norm + "/" + v.product;
      nuv.inst.trash({pack: "classic", path: own + " classic.exe"});
      nuv.inst.trash({pack: "funky", path: own + " funky.exe"});
    }

    // Install and end.
    if (error === null) {
      var bar = nuv.gui.create_progress({x: 75, y: 206, width: 350, height: 11,
                                         sprung: {path: "rsrc://nuv.progress", x: 2, y: 5, width: 45, height: 5}});
      nuv.gui.set_image({ref: back, path: "rsrc://nuv.install.back"});
      nuv.gui.synchronize();
      error = nuv.inst.install(packages);
      if (error === null && platform === "windows") {
        // The target names the chosen folder by its pattern: the folder's
        // own name is never read as a special-folder token.
        var place = v.manufacturer + "\\" + v.product + " " + v.norm;
        if (nuv.sys.win.create_shortcut({path: "!WIN@[0x0017]!\\" + place + "\\Release notes.lnk",
                                         target: "!plugin_path!\\" + place + "\\readme.txt"}) !== 0) {
          error = "can't create shortcut to Release Notes";
        }
      }
      if (error !== null) {
        this.dialog("Installation failed", "Please contact the support (" + error + ")", "OK");
      } else {
        nuv.gui.set_image({ref: back, path: "rsrc://nuv.end.back"});
        var quit = nuv.gui.create_button({path: "rsrc://nuv.quit", x: 374, y: 296});
        nuv.gui.stop_glowing({ref: bar});
        nuv.gui.synchronize();
        nuv.gui.wait_signal();
        nuv.gui.release(quit);
      }
      nuv.gui.release(bar);
    }

    if (error !== null) nuv.console.error(error);
    nuv.gui.release([back, window]);
    nuv.gui.synchronize();
  }
};
installer.run();
