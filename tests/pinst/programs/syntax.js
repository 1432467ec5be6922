nuv.console.log("never";
