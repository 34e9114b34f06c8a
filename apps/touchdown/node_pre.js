// Runs before main() in the WebAssembly programs under node (linked with --pre-js): the program
// sees the host's environment (TOUCHDOWN_DATA_DIR, HOME, LANG, TMPDIR...) as a native one does,
// instead of the fixed stand-in environment the runtime otherwise gives it.
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  Object.assign(ENV, process.env);
});
