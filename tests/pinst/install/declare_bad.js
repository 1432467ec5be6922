// A declaration that does not compile.
nuv.inst.describe({pack: "common", path: "x" rc_id: });
