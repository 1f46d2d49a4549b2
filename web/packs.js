// The game's downloads, as a phone's network gives them. The resources come in packs along the screens'
// routes (web/site.py makes them from the game's table of screens): the loading screen's pack first, then one
// pack per screen in the order the player can reach them. The wasm, the game's script and the loading
// screen's pack are fetched at once, side by side, and the game starts once that pack is in; the other packs
// follow one after the other while the loading screen plays, each mounted into the game's file system as it
// arrives. A screen whose packs are not all in yet waits (the game asks screenReady), with the loading bar
// over the screen before showing how far they are; a headless run starts only once every pack is in. Each
// download is retried after a failure (the network gone, an HTTP error) with a small message, and checked
// against the content hash in its name and its size (a truncated or damaged pack is refused, named in one log
// line, and fetched again): no screen ever finds a file missing.
// web/site.py writes the hashed names, the sizes, the packs and what each screen needs into this file.
"use strict";

window.VantarisPacks = (function () {
  // The game's program, drawing through WebGL (SDL's renderers left out), and the same with them for a
  // page without WebGL, which draws in software, and for headless runs.
  const PROGRAMS = {
    gl: { wasm: "vantaris.wasm", script: "vantaris.js" },
    soft: { wasm: "vantaris-soft.wasm", script: "vantaris-soft.js" },
  };
  const ROOT = "/resources/";
  let program = PROGRAMS.gl;
  const SIZES = {
    /* @SIZES@ */
  };
  // The packs in the order they download: {name, file, sounds}.
  const PACKS = [
    /* @PACKS@ */
  ];
  // For each screen class, how many packs (the first ones) must be in before it is built.
  const SCREENS = {
    /* @SCREENS@ */
  };
  const loading = () => document.getElementById("loading");
  const status = () => document.getElementById("status");
  const bar = () => document.querySelector("#bar div");

  let fs = null; // the game's file system, once its script runs
  const folders = new Set(); // the folders made in it
  function folderOf(path) {
    const folder = path.slice(0, path.lastIndexOf("/"));
    if (!folders.has(folder)) {
      fs.mkdirTree(folder);
      folders.add(folder);
    }
  }
  let game = null; // the game's module
  const arrived = []; // checked packs not mounted yet, by index
  const received = PACKS.map(() => 0); // bytes of each pack so far
  let mounted = 0; // the first `mounted` packs are in the file system
  let waitingFor = 0; // packs a waiting screen needs (0: nobody waits)
  let failing = false;
  const waiters = [];

  // The loading bar and its message: on the page's loading screen until the game runs, then over the
  // game's screen while it waits for a pack or a download is being retried.
  function show() {
    const l = loading();
    if (!l || !fs || l.dataset.playing !== "1") return;
    const shown = waitingFor > mounted || failing;
    const s = status();
    if (shown && !failing && s) s.textContent = "Loading…";
    l.classList.toggle("waiting", shown);
    l.style.display = shown ? "flex" : "none";
  }
  function progress() {
    const b = bar();
    if (!b) return;
    // Before the game runs: the loading screen's pack; then what the waiting screen needs.
    const need = waitingFor > mounted ? waitingFor : fs ? 0 : 1;
    let got = 0,
      all = 0;
    for (let i = 0; i < need; i++) {
      all += SIZES[PACKS[i].file] || 0;
      got += i < mounted ? SIZES[PACKS[i].file] || 0 : received[i];
    }
    if (all) b.style.width = (100 * Math.min(1, got / all)).toFixed(1) + "%";
  }

  const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
  // The page's thread given back to the browser once this task has run for a few milliseconds: the
  // parts of a download that is there already come one after the other in the same task, and so would
  // the files of a pack, holding a slow phone's frame up for a tenth of a second.
  let sliceStart = performance.now();
  async function breathe() {
    if (performance.now() - sliceStart < 4) return;
    await new Promise((r) => setTimeout(r, 0));
    sliceStart = performance.now();
  }
  // A failed download, said in the loading bar's message; the next try after 1, 2, 4 ... at most 15 s.
  async function failed(name, why, attempt) {
    const wait = Math.min(15, 2 ** attempt);
    console.warn(`vantaris: ${name} could not be loaded (${why}); trying again in ${wait} s`);
    const s = status();
    if (s) s.textContent = `Could not load the game (${why}). Trying again…`;
    failing = true;
    show();
    await sleep(wait * 1000);
    failing = false;
    if (s) s.textContent = "Loading…";
    show();
  }

  // The first 10 hex digits of the SHA-256 in NAME.HASH.EXT; null where the page cannot hash (a
  // context that is not secure has no crypto.subtle): the size is checked all the same.
  async function damage(name, bytes) {
    if (SIZES[name] !== undefined && bytes.byteLength !== SIZES[name])
      return `${bytes.byteLength} bytes where ${SIZES[name]} were written`;
    const m = /\.([0-9a-f]{10})\.[A-Za-z0-9]+$/.exec(name);
    if (!m || !(window.crypto && crypto.subtle)) return null;
    const digest = new Uint8Array(await crypto.subtle.digest("SHA-256", bytes));
    const hex = Array.from(digest.subarray(0, 5), (b) => b.toString(16).padStart(2, "0")).join("");
    return hex === m[1] ? null : `its content hashes to ${hex}`;
  }

  // The whole of pack `i`, its bytes counted as they come.
  async function download(i, attempt) {
    const name = PACKS[i].file;
    const response = await fetch(name, attempt ? { cache: "reload" } : {});
    if (!response.ok) throw new Error("HTTP " + response.status);
    received[i] = 0;
    if (!response.body) return response.arrayBuffer();
    const reader = response.body.getReader(),
      parts = [];
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      parts.push(value);
      received[i] += value.length;
      progress();
      await breathe();
    }
    const bytes = new Uint8Array(received[i]);
    let at = 0;
    for (const p of parts) {
      bytes.set(p, at);
      at += p.length;
    }
    return bytes.buffer;
  }

  async function fetchPack(i) {
    const name = PACKS[i].file;
    for (let attempt = 0; ; attempt++) {
      try {
        const bytes = await download(i, attempt);
        const why = await damage(name, bytes);
        if (!why) return bytes;
        console.error(`vantaris: the pack ${name} is damaged (${why}): refused`);
        received[i] = 0;
        await failed(name, "a damaged file", attempt);
      } catch (e) {
        received[i] = 0;
        await failed(name, e.message || String(e), attempt);
      }
    }
  }

  // A pack: the length of its index (4 bytes, little-endian), the index ([[file, bytes], ...]), then
  // the files one after the other. Each file keeps a view of the pack's bytes (no copy).
  async function mount(bytes) {
    const head = new DataView(bytes).getUint32(0, true);
    const index = JSON.parse(new TextDecoder().decode(new Uint8Array(bytes, 4, head)));
    let at = 4 + head;
    for (const [file, size] of index) {
      const path = ROOT + file;
      folderOf(path);
      fs.writeFile(path, new Uint8Array(bytes, at, size), { canOwn: true });
      at += size;
      await breathe();
    }
  }

  // Every pack that has arrived goes in, in order, one settling at a time.
  let settling = Promise.resolve();
  function settle() {
    if (fs) settling = settling.then(settleArrived).catch((e) => console.error("vantaris: " + e));
  }
  async function settleArrived() {
    const before = mounted;
    while (mounted < PACKS.length && arrived[mounted]) {
      const bytes = arrived[mounted];
      arrived[mounted] = null;
      await mount(bytes);
      mounted++;
    }
    // A running game decodes ahead what it could not while these files were missing.
    if (mounted > before && game && game.calledRun && game._vantaris_web_pack_mounted)
      game._vantaris_web_pack_mounted();
    for (let i = waiters.length - 1; i >= 0; i--)
      if (mounted >= waiters[i].need) waiters.splice(i, 1)[0].resolve();
    progress();
    show();
  }
  // Resolves once the first `need` packs are in.
  function whenMounted(need) {
    if (mounted >= need) return Promise.resolve();
    return new Promise((resolve) => waiters.push({ need, resolve }));
  }

  // The game asks before it builds a screen (1: build it now). While the answer is 0 the screen before
  // stays, with the loading bar over it.
  function screenReady(className) {
    const need = SCREENS[className];
    if (need === undefined || mounted >= need) {
      if (waitingFor) {
        waitingFor = 0;
        show();
      }
      return 1;
    }
    if (waitingFor !== need) {
      waitingFor = need;
      progress();
      show();
    }
    return 0;
  }

  // The sounds of the packs not in yet, by path, with the index of their pack. Each stands in the file
  // system as an empty file until its pack comes: the game asks for a sound (the launch for its music)
  // where it would find none, and the sound plays once its pack is in (file()).
  const soundPack = {};
  async function standIns() {
    for (let i = mounted; i < PACKS.length; i++)
      for (const f of PACKS[i].sounds || []) {
        const path = ROOT + f;
        soundPack[path] = i;
        folderOf(path);
        fs.writeFile(path, new Uint8Array(0));
        await breathe();
      }
  }
  // Resolves once the sound file at `path` holds its content.
  function file(path) {
    const i = soundPack[path];
    return i === undefined ? Promise.resolve() : whenMounted(i + 1);
  }

  let wasmFirst = null;
  // Module.instantiateWasm: the download started with the page, compiled as it streams in.
  async function instantiate(imports) {
    const WASM = program.wasm;
    const first = program === PROGRAMS.gl ? wasmFirst : null;
    for (let attempt = 0; ; attempt++) {
      try {
        const response = await (first && attempt === 0
          ? first
          : fetch(WASM, attempt ? { cache: "reload" } : {}));
        if (!response.ok) throw new Error("HTTP " + response.status);
        return await WebAssembly.instantiateStreaming(response, imports);
      } catch (e) {
        await failed(WASM, e.message || String(e), attempt);
      }
    }
  }

  // Starts the downloads: the wasm, the game's script and the packs in order; the game starts once the
  // first pack is in. `module` gets the hooks through which the script takes them; `whole`: the game starts
  // only once every pack is in (a headless run); `webgl`: a promise of whether the page draws through
  // WebGL, which chooses the program (the WebGL one is fetched meanwhile, as the page's preload asks:
  // most browsers have WebGL).
  function start(module, { whole = false, webgl = Promise.resolve(true) } = {}) {
    wasmFirst = fetch(PROGRAMS.gl.wasm);
    wasmFirst.catch(() => {}); // a failure is met where it is taken up (instantiate)
    game = module;
    module.vantarisScreenReady = screenReady;
    module.preRun = (module.preRun || []).concat(() => {
      fs = module.FS || window.FS;
      // The stand-ins before any pack goes in (each pack's files then take their places), the game
      // once they are all there and its first packs are in (the run dependency below).
      settling = settling.then(standIns);
      settle();
      const need = whole ? PACKS.length : 1;
      if (mounted < need) {
        module.addRunDependency("vantaris-packs");
        whenMounted(need).then(() => module.removeRunDependency("vantaris-packs"));
      }
    });
    let compiled;
    const wasmIn = new Promise((resolve) => (compiled = resolve));
    module.instantiateWasm = (imports, receive) => {
      instantiate(imports).then((r) => {
        compiled();
        receive(r.instance, r.module);
      });
      return {};
    };
    // The game's script as soon as the page knows how it draws: it compiles the wasm as it streams in,
    // and waits for the loading screen's pack itself (the run dependency above).
    webgl.then((gl) => {
      program = gl && !whole ? PROGRAMS.gl : PROGRAMS.soft;
      const script = document.createElement("script");
      script.src = program.script;
      document.body.appendChild(script);
    });
    (async () => {
      for (let i = 0; i < PACKS.length; i++) {
        // The later packs once the wasm is in: they never share the network with what the first
        // frame needs.
        if (i === 1) await wasmIn;
        arrived[i] = await fetchPack(i);
        settle();
      }
    })();
  }

  return {
    start,
    file,
    whenMounted,
    refresh: show,
    packs: () => ({ mounted, total: PACKS.length }),
    drawsThroughWebGL: () => program === PROGRAMS.gl,
  };
})();
