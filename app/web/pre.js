// The page side of the browser build, run before the game starts.
//
// Stored settings: the profile folder /profile is kept in IndexedDB (IDBFS). It is read back
// before main runs, and written out after every save the game makes (Module.brickSyncProfile,
// called by the stored-settings store); saves that come while a write is under way are folded
// into one more write after it.
Module["preRun"] = Module["preRun"] || [];
Module["preRun"].push(function () {
  FS.mkdir("/profile");
  FS.mount(IDBFS, {}, "/profile");
  addRunDependency("brick-profile");
  FS.syncfs(true, function (err) {
    if (err) console.error("brick-isles: the stored progress could not be read (" + err + "); starting afresh");
    removeRunDependency("brick-profile");
  });
});

(function () {
  var writing = false, again = false;
  function write() {
    writing = true;
    again = false;
    FS.syncfs(false, function (err) {
      if (err) console.error("brick-isles: the progress could not be stored in the browser (" + err + ")");
      writing = false;
      if (again) write();
    });
  }
  Module["brickSyncProfile"] = function () {
    if (writing) again = true;
    else write();
  };
})();

// The safe area in CSS pixels (top, right, bottom, left), from the page's env() insets.
Module["brickSafeInsets"] = function () {
  var probe = document.getElementById("safe");
  if (!probe) return [0, 0, 0, 0];
  var s = getComputedStyle(probe);
  return [s.paddingTop, s.paddingRight, s.paddingBottom, s.paddingLeft].map(function (v) {
    return parseFloat(v) || 0;
  });
};
