// The page around the browser build: the canvas fitted to the viewport (fit.js), the loading bar, touches kept
// from scrolling or zooming, the browser's back as the game's back key, the saved folder in IndexedDB,
// the host object the game calls (Module.vantarisHost) and the headless-script mode.
//   index.html                      plays the game
//   index.html?script=URL&start=menu&frame=768x1024&seed=1
//                                   runs the script headless; the trace lines land in Vantaris.trace
//   index.html?headless             waits for Vantaris.runScript(text, {start, frame, seed}) (a promise)
//   index.html?trace                plays the game with its trace in Vantaris.trace (a screen's "wait"
//                                   for its pack among the rest)
// A site replaces host functions before the game starts: window.vantarisHost = {rateUs() {...}}.
// window.vantarisSettings = {maxPixelRatio, viewScale, fit} overrides the defaults below (fit: "frame",
// the game's own 3:4 proportions over the backdrop, or "stretch", the whole portrait viewport).
"use strict";

(function () {
  const settings = Object.assign(
    { maxPixelRatio: 2, viewScale: 1.0, fit: "frame" },
    window.vantarisSettings || {},
  );
  const params = new URLSearchParams(location.search);
  const canvas = document.getElementById("canvas");
  const dataDir = "/data";
  const picture = "Image_Save.png";
  const headless = params.has("script") || params.has("headless");
  // Asked for when the WebGL program could not open its renderer on this browser's context: the page
  // starts again with the program that has SDL's renderers (which may still draw through WebGL).
  const softAsked = params.get("drawing") === "software";
  const tracing = headless || params.has("trace");

  // The frame and the canvas's place in the viewport: web/fit.js.
  let frame = VantarisFit.frame(settings);
  const fit = () => VantarisFit.place(canvas, frame);
  fit(); // in place from the first paint: nothing moves when the game starts
  window.addEventListener("resize", fit);
  window.addEventListener("orientationchange", fit);
  if (window.visualViewport) window.visualViewport.addEventListener("resize", fit);

  // Touches belong to the game: no scrolling, no pinch or double-tap zoom, no long-press menu.
  for (const type of ["touchstart", "touchmove", "touchend", "gesturestart", "dblclick"])
    document.addEventListener(
      type,
      (e) => {
        if (!(e.target instanceof HTMLButtonElement)) e.preventDefault();
      },
      { passive: false },
    );

  // A lost WebGL context may come back only if the page says it wants it (the game then makes its
  // drawing again); from the first moment, the loading screen included.
  canvas.addEventListener("webglcontextlost", (e) => e.preventDefault(), false);

  // The game's WebGL context is made while the downloads run, its extensions switched on a few at a
  // time: a browser's set-up of a context and its extensions is dear (150 ms and more on a slow phone)
  // and, left to the game's start, would hold the first frame up in one piece. The game's SDL asks
  // for the same kind of context (these attributes) and is given this one; should it ask for another,
  // the page says so in an error. Before it, a worker makes a context of its own and lets it go: the
  // browser's first context of a page starts its GPU side, a second or more on a slow phone, which the
  // worker waits for off the page's thread.
  const GL_ATTRIBUTES = { alpha: false, depth: false, stencil: false, antialias: false };
  const GL_DEFAULTS = {
    alpha: true,
    depth: true,
    stencil: false,
    antialias: true,
    premultipliedAlpha: true,
    preserveDrawingBuffer: false,
    failIfMajorPerformanceCaveat: false,
    desynchronized: false,
  };
  // Whether the page draws through WebGL, known once the context is made ahead: it chooses the game's
  // program (packs.js), with or without software drawing.
  let webglKnown;
  const webgl = new Promise((resolve) => (webglKnown = resolve));
  function prepareDrawing() {
    if (softAsked) {
      webglKnown(false);
      return (drawingReady = true); // the program with SDL's renderers makes its own context
    }
    let gl = null;
    // Made at the frame's size: the game's window sets it again, and a context made at the canvas's
    // first 300 x 150 would then have its drawing buffer made anew on the way.
    canvas.width = frame[0];
    canvas.height = frame[1];
    // WebGL 2 where the browser has it: the game draws as on WebGL 1, and reads its photo back
    // behind a fence, without waiting for the GPU (engine/sdl/gl_renderer.cpp).
    let type = "webgl2";
    for (const kind of ["webgl2", "webgl"]) {
      try {
        gl = canvas.getContext((type = kind), GL_ATTRIBUTES);
      } catch (e) {
        gl = null;
      }
      if (gl) break;
    }
    webglKnown(!!gl);
    if (!gl) return (drawingReady = true); // the game draws in software, and says so
    const made = canvas.getContext;
    const attribute = (set, key) => (set && key in set ? set[key] : GL_DEFAULTS[key]);
    canvas.getContext = function (asked, attributes) {
      const same = Object.keys(GL_DEFAULTS).every(
        (k) => attribute(attributes, k) === attribute(GL_ATTRIBUTES, k),
      );
      if (asked !== "webgl" || !same)
        console.error(
          `vantaris: the game asks for a ${asked} context ${JSON.stringify(attributes)}, not the one made ahead`,
        );
      // The game's GL library asks for WebGL 1: it is given the context made ahead, of either kind.
      return made.call(this, asked === "webgl" ? type : asked, attributes);
    };
    // Emscripten's GL library wraps getContext, unless this is set, so as to drop a WebGL 2 context
    // handed back for "webgl" (an old Safari's fault): here that context is the one made ahead.
    canvas.getContextSafariWebGL2Fixed = canvas.getContext;
    // Every extension on but the debugging ones, as the game's GL library does when it takes the
    // context, a few a task. Each question about extensions goes to the browser's GPU side and back,
    // even one answered before, so the answers are kept: the game's library asks them all again.
    const extensions = new Map();
    const getExtension = gl.getExtension;
    gl.getExtension = function (name) {
      const known = extensions.get(name);
      if (known) return known;
      // One the browser does not offer is answered here: the game's library asks for a dozen such.
      if (supported && !this.isContextLost() && !supported.includes(name)) return null;
      const extension = getExtension.call(this, name);
      if (extension) extensions.set(name, extension); // one object for the context's life
      return extension;
    };
    let supported = null;
    const getSupportedExtensions = gl.getSupportedExtensions;
    gl.getSupportedExtensions = function () {
      if (!supported || this.isContextLost()) supported = getSupportedExtensions.call(this);
      return supported && supported.slice();
    };
    setTimeout(() => {
      const names = (gl.getSupportedExtensions() || []).filter((n) => !/lose_context|debug/.test(n));
      const some = () => {
        const until = performance.now() + 4;
        while (names.length && performance.now() < until) gl.getExtension(names.shift());
        if (names.length) setTimeout(some, 0);
        else drawingReady = true;
      };
      setTimeout(some, 0);
    }, 0);
  }
  // The game's renderer waits for this (web/web_main.cpp, a few seconds at most): the context made
  // and its extensions on. Should the game have taken a context first, the page's is that same one.
  let drawingReady = headless;
  function warmDrawing() {
    const then = () => setTimeout(prepareDrawing, 0);
    try {
      const source = "const c = new OffscreenCanvas(1, 1); postMessage(!!c.getContext('webgl'));";
      const worker = new Worker(URL.createObjectURL(new Blob([source], { type: "text/javascript" })));
      worker.onmessage = worker.onerror = () => {
        worker.terminate();
        then();
      };
    } catch (e) {
      then(); // no workers or no offscreen canvas: the page's own context starts it
    }
  }
  if (!headless) {
    // Hidden until the game's first frame: a context not drawn into yet shows black, and the game's
    // set-up resizes the canvas on its way.
    canvas.style.visibility = "hidden";
    warmDrawing();
  }

  const exitDialog = document.getElementById("exit-dialog");

  function call(name, ...args) {
    return Module["_" + name](...args);
  }

  function answerExit(yes) {
    exitDialog.classList.remove("shown");
    call("vantaris_web_exit_answer", yes ? 1 : 0);
  }
  document.getElementById("exit-no").addEventListener("click", () => answerExit(false));
  document.getElementById("exit-yes").addEventListener("click", () => answerExit(true));

  // A hidden page is a phone's app in the background: the sound output is suspended (the game itself
  // stops with the frames) and what is not written yet goes to storage; shown again, the sound resumes.
  function visibility() {
    if (headless) return;
    if (document.hidden) {
      VantarisAudio.suspend();
      VantarisStorage.flush();
    } else {
      VantarisAudio.resume();
    }
  }
  document.addEventListener("visibilitychange", visibility);
  visibility();

  // The browser's back (a phone's back gesture) and Escape are the game's back key, from the first
  // moment (back.js: close requests and history entries), so a back while the page loads stays too;
  // with the exit dialog open they answer it "No".
  let playing = false;
  if (!headless)
    VantarisBack.arm({
      onBack() {
        if (exitDialog.classList.contains("shown")) answerExit(false);
        else if (playing) call("vantaris_web_back");
      },
    });

  async function sharePicture() {
    let bytes;
    try {
      bytes = FS.readFile(dataDir + "/" + picture);
    } catch (e) {
      console.warn("vantaris: no saved picture to share yet");
      return;
    }
    const file = new File([bytes], picture, { type: "image/png" });
    if (navigator.canShare && navigator.canShare({ files: [file] })) {
      try {
        await navigator.share({ files: [file], title: "Vantaris" });
        return;
      } catch (e) {
        if (e.name === "AbortError") return; // the player closed the share sheet
      }
    }
    const url = URL.createObjectURL(file);
    const a = document.createElement("a");
    a.href = url;
    a.download = picture;
    document.body.appendChild(a);
    a.click();
    a.remove();
    setTimeout(() => URL.revokeObjectURL(url), 60000);
  }

  // One function per static method of the phone's activity (bridge/host_methods.h, which a test holds
  // this list against). Requests a browser has nothing for log and do nothing; a site plugs in its own
  // (advertising, rating, more games).
  const requests = [
    "hideAd",
    "showAd",
    "facebook_page",
    "showFullAd",
    "Prealod_fullad",
    "shareApp",
    "rateUs",
    "moreGames",
    "game_desc",
    "playphone_showLederBoard",
    "playphone_submitscore",
    "showChartboost_FULLAD",
    "showChartboost_MOREAPP",
    "showChartboost_VIDEOADD",
    "Adcolony_V4V_Video",
    "APPNEXT_VIDEO_AD",
    "AppLovin_FullAd",
    "viewBoard",
    "displayVideoAds",
    "showLeaderBoard",
    "isSignedIn",
    "gameServicesSignIn",
    "gameServicesSignOut",
    "Submit_Score",
    "unlockAchievement",
    "incrementAchievement",
    "showAchievements",
    "showLeaderboard",
  ];
  const host = {};
  for (const name of requests)
    host[name] = (arg) =>
      console.log("vantaris host: " + name + (name === "Submit_Score" ? " " + arg : "") + " requested");
  host.getScaleLevel = () => settings.viewScale;
  host.extiDialog = () => exitDialog.classList.add("shown");
  host.shareFb = host.shareTwitter = () => {
    sharePicture();
  };
  Object.assign(host, window.vantarisHost || {});

  const Vantaris = (window.Vantaris = {
    host,
    settings,
    trace: [],
    saved: 0,
    syncFailures: 0,
    storage: "",
    frameTimes: null,
    firstFrameAt: 0,
    startedAt: 0,
    ended: null,
    runScript: null,
  });
  let readyResolve, scriptResolve;
  Vantaris.ready = new Promise((resolve) => {
    readyResolve = resolve;
  });
  const ended = new Promise((resolve) => {
    scriptResolve = resolve;
  });

  const Module = (window.Module = {
    canvas,
    vantarisHost: host,
    vantarisPersist: () => VantarisStorage.persist(),
    vantarisAudio: VantarisAudio,
    vantarisDrawingReady: () => drawingReady,
    vantarisWritePicture(pixels, width, height, path, id) {
      VantarisPicture.write(pixels, width, height, path, (ok) =>
        call("vantaris_web_picture_written", id, ok ? 1 : 0),
      );
    },
    vantarisFrameTimes: {
      push(ms) {
        if (!Vantaris.firstFrameAt) {
          Vantaris.firstFrameAt = performance.now();
          fit(); // the canvas as the page places it, whatever its set-up did to it
          canvas.style.visibility = "";
          VantarisPacks.firstFrame(); // the page's loading screen gives way to the game's
          // The app's manifest, the tab's icon and the backdrop's picture once the game shows: the
          // browser fetches the manifest's icon as soon as it reads it, which would take 35 KB of what
          // a slow phone downloads for the first frame, the tab's would take a request of its own, and
          // the backdrop's 8 KB would share the network with the game's first frame.
          const manifest = document.createElement("link");
          manifest.rel = "manifest";
          manifest.href = "manifest.webmanifest";
          document.head.appendChild(manifest);
          document.querySelector("link[rel=icon]").href = "icon-32.png";
          document.getElementById("backdrop").classList.add("shown");
        }
        if (Vantaris.frameTimes) Vantaris.frameTimes.push(ms);
      },
    },
    vantarisEnded(code) {
      if (
        code !== 0 &&
        !headless &&
        !softAsked &&
        !Vantaris.firstFrameAt &&
        VantarisPacks.drawsThroughWebGL()
      ) {
        // The launch failed before a frame was drawn (the engine has named what the context lacked):
        // once more with SDL's renderers, as the native program falls back to them.
        console.warn(
          "vantaris: the WebGL program could not start its drawing; starting again with SDL's renderers",
        );
        params.set("drawing", "software");
        return location.replace("?" + params.toString());
      }
      Vantaris.ended = code;
      playing = false;
      if (!headless) VantarisBack.release(); // the player said "Yes": a back leaves the page now
      if (!headless) document.getElementById("ended").classList.add("shown");
      scriptResolve({ code, trace: Vantaris.trace });
    },
    print(line) {
      if (tracing) Vantaris.trace.push(line);
      else console.log(line);
    },
    printErr(line) {
      console.debug("vantaris: " + line);
    },
    // The runtime's own status lines ("Preparing...", "Running...") are not shown: the loading bar and
    // its message follow the downloads the first frame waits for (packs.js). (Given, so the runtime
    // starts in a task of its own.)
    setStatus() {},
    // The saved folder read back from IndexedDB (storage.js), or kept in memory where there is none.
    preRun: [
      () => {
        if (headless) return;
        Module.addRunDependency("saved-game");
        VantarisStorage.open(FS, IDBFS, dataDir, Vantaris).then(() =>
          Module.removeRunDependency("saved-game"),
        );
      },
    ],
    onRuntimeInitialized() {
      readyResolve();
      // The game's main in a task of its own: the runtime's start and the game's are each a slow
      // phone's tens of milliseconds.
      if (!headless) return setTimeout(play, 0);
      if (params.has("script")) {
        fetch(params.get("script"))
          .then((r) => r.text())
          .then((text) => runHeadless(text, Object.fromEntries(params)));
      }
    },
  });
  // The wasm, the game's script and the packs, fetched side by side, retried, checked; the game once the
  // loading screen's pack is in (a headless run: once every pack is), the others while it plays (packs.js).
  VantarisPacks.start(Module, { whole: headless, webgl: headless ? Promise.resolve(false) : webgl });

  // The game started: its launch goes on while the loading screen's pack arrives, and the page's loading
  // screen stays until the game's first frame (packs.js).
  function play() {
    fit();
    Vantaris.onFailure = (why) => Module.ccall("vantaris_web_sync_failed", null, ["string"], [why]);
    // Where the browser offers it, the saved game is kept from its storage clean-ups.
    if (!VantarisStorage.memoryOnly() && navigator.storage && navigator.storage.persist)
      navigator.storage.persist().catch(() => {});
    Vantaris.startedAt = performance.now();
    playing = true;
    Module.callMain([
      "--frame",
      frame[0] + "x" + frame[1],
      "--data-dir",
      dataDir,
      "--resources",
      "/resources",
      ...(tracing ? ["--trace", "-"] : []),
    ]);
    canvas.focus();
    setTimeout(() => VantarisPicture.warm(), 3000);
    // Offline play: the service worker keeps this version's files (sw.js). Registered once every pack
    // is in, it finds them in the browser's HTTP cache, and a first visit downloads nothing twice.
    if ("serviceWorker" in navigator) {
      VantarisPacks.whenMounted(VantarisPacks.packs().total).then(() =>
        navigator.serviceWorker
          .register("sw.js")
          .catch((e) => console.warn("vantaris: no offline play: " + e)),
      );
    }
  }

  // Headless: the script runs on the virtual clock to its end; the trace is the native program's.
  let started = false;
  function runHeadless(text, options) {
    if (started) return Promise.reject(new Error("one script per page"));
    started = true;
    document.getElementById("loading").style.display = "none";
    FS.writeFile("/script.vts", text);
    const args = [
      "--headless",
      "--script",
      "/script.vts",
      "--trace",
      "-",
      "--data-dir",
      "/fresh-data",
      "--resources",
      "/resources",
    ];
    if (options.start) args.push("--start", options.start);
    if (options.frame) args.push("--frame", options.frame);
    if (options.seed) args.push("--seed", String(options.seed));
    if (options.frame) frame = options.frame.split("x").map(Number);
    fit();
    Module.callMain(args);
    return ended;
  }
  Vantaris.runScript = (text, options = {}) => runHeadless(text, options);

  // The page point (CSS pixels) where a node of the running scene is shown, or a world point
  // ({x, y} in the game's design points); null when there is no such node.
  Vantaris.locate = (what) => {
    const out = Module._malloc(8);
    try {
      const name = typeof what === "string" ? what : "";
      const found = Module.ccall(
        "vantaris_web_locate",
        "number",
        ["string", "number", "number", "number"],
        [name, what.x || 0, what.y || 0, out],
      );
      if (!found) return null;
      const r = canvas.getBoundingClientRect();
      const fx = Module.HEAPF32[out >> 2],
        fy = Module.HEAPF32[(out >> 2) + 1];
      return { x: r.left + (fx * r.width) / canvas.width, y: r.top + (fy * r.height) / canvas.height };
    } finally {
      Module._free(out);
    }
  };
})();
