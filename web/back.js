// The browser's back (a phone's back gesture) as the game's back key, however many come in a row.
//
// Browsers pass over history entries pushed without the player's gesture, so the entries that back
// takes away are pushed in a touch or a key press: the page keeps `ahead` entries of its own above
// the page's entry. A back lands one (or, where the browser skips entries, more) entries lower: the
// game gets one back, and the page walks forward again to its top entry. Walking forward is no push,
// so it needs no gesture: backs in a row with no touch between all reach the game. Only the exit
// dialog's "Yes" ends the game; back with the dialog open answers it "No".
//   VantarisBack.arm({onBack, ahead})   starts listening; onBack() is called once per back
"use strict";

window.VantarisBack = (function () {
  let depth = 0; // the entry the page is on: 0 the page's own, 1..top its pushed ones
  let top = 0;
  let target = 0; // where a walk forward is going (0: none under way)
  let onBack = () => {};
  let want = 8; // enough for backs faster than the browser walks forward again

  const depthOf = (state) => (state && typeof state.vantarisDepth === "number" ? state.vantarisDepth : 0);

  // In a gesture: the entries the page is short of. Entries pushed while a walk forward is under way
  // would land in the wrong place: they wait for the next gesture.
  function push() {
    if (target) return;
    while (top < want) {
      // A push from below the top drops the entries above: the page is back on top first.
      if (depth !== top) return;
      top++;
      depth = top;
      history.pushState({ vantarisDepth: top }, "");
    }
  }

  function popped(e) {
    const now = depthOf(e.state);
    const wentBack = now < depth;
    depth = now;
    if (now === target) target = 0; // a walk forward arrived
    if (wentBack) onBack();
    // Up to the top again; a back during a walk starts it again from where the page is now.
    if (now < top && (wentBack || !target)) {
      target = top;
      history.go(top - now);
    }
  }

  function arm(options) {
    onBack = options.onBack;
    want = options.ahead || want;
    depth = depthOf(history.state);
    top = depth;
    for (const type of ["touchend", "mouseup", "keyup", "click"]) window.addEventListener(type, push, true);
    window.addEventListener("popstate", popped);
  }

  return { arm, state: () => ({ depth, top, walking: target !== 0 }) };
})();
