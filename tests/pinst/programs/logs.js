nuv.console.log("hello from the entry script");
