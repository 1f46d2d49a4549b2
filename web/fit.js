// The frame the page gives the game and where it stands in the viewport. The page is the game's host,
// and a phone's viewport is seldom the game's shape: by default the game gets the largest frame of its
// own 3:4 proportions that the portrait viewport holds (device pixels, the pixel ratio capped), so
// round things stay round, centred over a backdrop that carries the game's stage out to the screen's
// edges. window.vantarisSettings.fit = "stretch" gives the game the whole portrait viewport instead.
// A landscape page shows the frame as large as fits, with a "turn your phone" hint beside it on a phone.
"use strict";

window.VantarisFit = (function () {
  // The game's design space is 768 x 1024: a frame of 3k x 4k pixels shows it undistorted.
  const ACROSS = 3,
    DOWN = 4;
  // Under this much backdrop beside the frame (CSS pixels) the hint has no room and stays hidden.
  const HINT_ROOM = 96;

  // The frame for the viewport of the page as it is now, [width, height] in device pixels: sized for
  // the phone held upright, so turning a landscape phone to portrait shows the same frame sharp.
  function frame(settings) {
    const ratio = Math.min(window.devicePixelRatio || 1, settings.maxPixelRatio);
    let w = window.innerWidth,
      h = window.innerHeight;
    if (w > h) [w, h] = [h, w];
    w = Math.max(1, Math.round(w * ratio));
    h = Math.max(1, Math.round(h * ratio));
    if (settings.fit === "stretch") return [w, h];
    const k = Math.max(1, Math.floor(Math.min(w / ACROSS, h / DOWN)));
    return [ACROSS * k, DOWN * k];
  }

  // The canvas as large as the viewport allows at the frame's proportions, centred; the backdrop laid
  // so that its middle third across and middle half down sit under the canvas (tools/assets/web_assets.py
  // draws it that way).
  function place(canvas, size) {
    const vw = window.innerWidth,
      vh = window.innerHeight;
    const s = Math.min(vw / size[0], vh / size[1]);
    const w = size[0] * s,
      h = size[1] * s,
      left = (vw - w) / 2,
      top = (vh - h) / 2;
    Object.assign(canvas.style, { width: w + "px", height: h + "px", left: left + "px", top: top + "px" });
    const backdrop = document.getElementById("backdrop");
    if (backdrop) {
      backdrop.style.backgroundSize = `${3 * w}px ${2 * h}px`;
      backdrop.style.backgroundPosition = `${left - w}px ${top - h / 2}px`;
    }
    const hint = document.getElementById("turn");
    if (hint) {
      const phone = window.matchMedia && window.matchMedia("(pointer: coarse)").matches;
      const shown = phone && vw > vh && left >= HINT_ROOM;
      hint.style.display = shown ? "flex" : "none";
      if (shown)
        Object.assign(hint.style, { left: left + w + "px", width: left + "px", top: "0", height: vh + "px" });
    }
  }

  return { frame, place };
})();
