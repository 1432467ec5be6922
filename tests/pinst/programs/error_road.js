nuv.console.error("Licence declined");
