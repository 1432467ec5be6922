// A declaration naming a resource the program does not hold, between two that it does.
nuv.inst.describe({pack: "common", path: "!plugin_path!\\Tarvel\\Velbrin VST2\\readme.txt",
                   rsrc: "common\\readme", rc_id: "Id_11", rights: "rx", weight: 10564});
nuv.inst.describe({pack: "common", path: "!plugin_path!\\Tarvel\\Velbrin VST2\\gone.pbk",
                   rsrc: "common\\gone", rc_id: "Id_none", rights: "rx", weight: 10880});
nuv.inst.describe({pack: "funky", path: "!plugin_path!\\Velbrin_vstwin_x64.so",
                   rsrc: "funky\\plug-in", rc_id: "Id_14", rights: "rx", weight: 10880});
