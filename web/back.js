// The browser's back (a phone's back gesture) as the game's back key, however many come in a row,
// from the first moment the page is open.
//
// Two ways a back reaches the page:
// - A close request (a phone's back gesture or Escape, where the browser has CloseWatcher): the page
//   always keeps one close watcher; a request closes it, the game gets one back, and the next watcher
//   is made at once. A watcher needs no gesture of the player's, so this holds before the first touch.
// - A history back (the browser's back button): browsers pass over history entries pushed without
//   the player's gesture, so the entries that back takes away are pushed in a touch or a key press
//   (one more, pushed at once, serves browsers that do not pass over it): the page keeps `ahead`
//   entries of its own above the page's entry. A back lands one (or, where the browser skips entries,
//   more) entries lower: the game gets one back, and the page walks forward again to its top entry.
//   Walking forward is no push, so it needs no gesture: backs in a row with no touch between all
//   reach the game.
// Escape where no close watcher takes it is a back of its own. Only the exit dialog's "Yes" ends the
// game (release()); back with the dialog open answers it "No".
//   VantarisBack.arm({onBack, ahead})   starts listening; onBack() is called once per back
//   VantarisBack.release()              the game has ended: backs leave the page again
"use strict";

window.VantarisBack = (function () {
  let depth = 0; // the entry the page is on: 0 the page's own, 1..top its pushed ones
  let top = 0;
  let target = 0; // where a walk forward is going (0: none under way)
  let onBack = () => {};
  let want = 8; // enough for backs faster than the browser walks forward again
  let watcher = null;
  let released = false;
  let closes = 0; // close requests so far (an Escape that made none is a back of its own)
  let escapeAt = -1; // `closes` when Escape went down; -1: not down

  const depthOf = (state) => (state && typeof state.vantarisDepth === "number" ? state.vantarisDepth : 0);

  function back() {
    if (!released) onBack();
  }

  // The one close watcher; closed by a request, it is made again for the next one.
  function watch() {
    const Watcher = window.CloseWatcher;
    if (released || typeof Watcher !== "function") return;
    try {
      const made = new Watcher();
      made.addEventListener("close", () => {
        if (watcher !== made) return;
        watcher = null;
        closes++;
        back();
        watch();
      });
      watcher = made;
    } catch (e) {
      watcher = null; // this browser will not make one now: history and Escape still reach the game
    }
  }

  function pushOne() {
    top++;
    depth = top;
    history.pushState({ vantarisDepth: top }, "");
  }

  // In a gesture: the entries the page is short of. Entries pushed while a walk forward is under way
  // would land in the wrong place: they wait for the next gesture.
  function push(e) {
    if (target || released) return;
    if (e && e.key === "Escape") return; // no gesture of the player's (browsers do not count it)
    while (top < want) {
      // A push from below the top drops the entries above: the page is back on top first.
      if (depth !== top) return;
      pushOne();
    }
  }

  function popped(e) {
    const now = depthOf(e.state);
    const wentBack = now < depth;
    depth = now;
    if (released) return;
    if (now === target) target = 0; // a walk forward arrived
    if (wentBack) back();
    // Up to the top again; a back during a walk starts it again from where the page is now.
    if (now < top && (wentBack || !target)) {
      target = top;
      history.go(top - now);
    }
  }

  // Escape is the game's alone (the engine's own key handling never sees it): a close request where
  // the browser makes one of it, else a back once it comes up.
  function key(e) {
    if (e.key !== "Escape") return;
    e.stopImmediatePropagation();
    if (e.type === "keydown") {
      if (!e.repeat) escapeAt = closes;
    } else if (escapeAt >= 0) {
      const madeClose = closes > escapeAt;
      escapeAt = -1;
      if (!madeClose) back();
    }
  }

  function arm(options) {
    onBack = options.onBack;
    want = options.ahead || want;
    depth = depthOf(history.state);
    top = depth;
    if (top === 0) pushOne();
    watch();
    for (const type of ["touchend", "mouseup", "keyup", "click"]) window.addEventListener(type, push, true);
    window.addEventListener("keydown", key, true);
    window.addEventListener("keyup", key, true);
    window.addEventListener("popstate", popped);
  }

  // The game has ended: no more watcher, and the page back on its own entry, so the next back leaves.
  function release() {
    if (released) return;
    released = true;
    if (watcher) watcher.destroy();
    watcher = null;
    if (depth > 0) history.go(-depth);
  }

  return {
    arm,
    release,
    state: () => ({ depth, top, walking: target !== 0, watching: watcher !== null, closes }),
  };
})();
