// Runs the case a test wrote into the emulated world.
var failure = nuv.execute_js("file://C:/case.js");
if (failure !== null) throw new Error(failure);
