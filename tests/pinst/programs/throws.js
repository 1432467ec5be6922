nuv.console.log("before the throw");
throw new Error("entry script gave up");
