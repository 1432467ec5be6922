// Entry script: makes sure arrays can search themselves, then runs the
// installer's main script.
if (!Array.prototype.indexOf) {
  Array.prototype.indexOf = function (item, start) {
    var length = this.length >>> 0;
    var i = start === undefined ? 0 : Number(start) || 0;
    if (i < 0) i = Math.max(0, length + i);
    for (; i < length; ++i) {
      if (i in this && this[i] === item) return i;
    }
    return -1;
  };
}
var bootstrap_failure = nuv.execute_js("rsrc://script.js");
if (bootstrap_failure !== null) nuv.console.error(bootstrap_failure);
