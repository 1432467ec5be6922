nuv.console.log("script resource ran");
var from_script_resource = 7;
