// The game's downloads, as a phone's network gives them. The resources come in packs along the screens'
// routes (web/site.py makes them from the game's table of screens): the loading screen's pack first, then one
// pack per screen in the order the player can reach them. The wasm and the game's script come first, with
// the whole of a slow network to themselves, and the loading screen's pack right behind them: the game
// starts (its runtime, its window and renderer) while that pack still arrives, decodes its images as their
// files come in, and makes its first screen once the pack is whole. The other packs follow one after the
// other while the loading screen plays, each file written into the game's file system as it arrives. A
// screen whose packs are not all in yet waits (the game asks screenReady), with the loading bar over the
// screen before showing how far they are; a headless run starts only once every pack is in. Each download
// is retried after a failure (the network gone, an HTTP error) with a small message, and checked against
// the content hashes of its index, of each file and of itself, and its size (a truncated or damaged pack is
// refused, named in one log line, and fetched again): no screen ever finds a file missing or wrong.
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
  const received = PACKS.map(() => 0); // bytes of each pack so far
  let wasmReceived = 0; // bytes of the WebGL program's wasm so far
  let shownFirst = false; // the game has drawn its first frame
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
    // Before the game's first frame: the wasm and the loading screen's pack; then what the waiting
    // screen needs.
    const need = waitingFor > mounted ? waitingFor : shownFirst ? 0 : 1;
    let got = 0,
      all = 0;
    if (!shownFirst && program === PROGRAMS.gl) {
      all += SIZES[program.wasm] || 0;
      got += wasmReceived;
    }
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

  // The first 10 hex digits of the SHA-256 of `bytes`, as site.py writes them into names and indexes;
  // null where the page cannot hash (a context that is not secure has no crypto.subtle): sizes are
  // checked all the same.
  async function shortHash(bytes) {
    if (!(window.crypto && crypto.subtle)) return null;
    const digest = new Uint8Array(await crypto.subtle.digest("SHA-256", bytes));
    return Array.from(digest.subarray(0, 5), (b) => b.toString(16).padStart(2, "0")).join("");
  }
  // What is wrong with `bytes` that should hash to `hash` (null: nothing found).
  async function damage(bytes, hash) {
    const hex = await shortHash(bytes);
    return hex === null || hex === hash ? null : `its content hashes to ${hex}`;
  }
  class Damaged extends Error {}

  // The files of the packs as they arrive, each checked against its hash in its pack's index (itself
  // checked against the hash packs.js has for it) and written into the game's file system at once; held
  // until the game's script runs. A file once written is right: a pack refused later is fetched again
  // and its files written again, the same.
  let filesIn = 0; // files written so far
  const held = [];
  const written = new Set(); // the paths written, which the sounds' stand-ins leave alone
  function place(path, bytes) {
    if (!fs) return held.push([path, bytes]);
    folderOf(path);
    fs.writeFile(path, bytes, { canOwn: true });
    written.add(path);
    filesIn++;
  }

  // The whole of pack `i`, its bytes counted as they come, each of its files placed as soon as it is
  // whole and checked (the loading screen's images are decoded while the rest still comes). A pack
  // whose index, one of its files or its whole does not match its hash, or whose size is not the size
  // written, is refused (Damaged).
  async function download(i, attempt) {
    const pack = PACKS[i],
      name = pack.file,
      size = SIZES[name];
    const response = await fetch(name, attempt ? { cache: "reload" } : {});
    if (!response.ok) throw new Error("HTTP " + response.status);
    received[i] = 0;
    const bytes = new Uint8Array(size);
    let index = null,
      next = 0,
      at = 0; // the index, its next file, where that file begins
    const reader = response.body.getReader();
    try {
      for (;;) {
        const { done, value } = await reader.read();
        if (done) break;
        if (received[i] + value.length > size)
          throw new Damaged(`more than the ${size} bytes that were written`);
        bytes.set(value, received[i]);
        received[i] += value.length;
        if (!index && received[i] >= 4) {
          const head = new DataView(bytes.buffer).getUint32(0, true);
          if (4 + head > size) throw new Damaged("its index runs past its end");
          if (received[i] >= 4 + head) {
            const text = bytes.subarray(4, 4 + head);
            const why = await damage(text, pack.index);
            if (why) throw new Damaged("its index: " + why);
            try {
              index = JSON.parse(new TextDecoder().decode(text));
            } catch (e) {
              throw new Damaged("its index cannot be read");
            }
            at = 4 + head;
          }
        }
        while (index && next < index.length && at + index[next][1] <= received[i]) {
          const [file, length, hash] = index[next];
          const content = bytes.subarray(at, at + length);
          const why = await damage(content, hash);
          if (why) throw new Damaged(`${file}: ${why}`);
          place(ROOT + file, content);
          at += length;
          next++;
          await breathe();
        }
        progress();
        await breathe();
      }
    } catch (e) {
      reader.cancel().catch(() => {});
      throw e;
    }
    if (received[i] !== size) throw new Damaged(`${received[i]} bytes where ${size} were written`);
    if (!index || next !== index.length || at !== size) throw new Damaged("its files and its index differ");
    const m = /\.([0-9a-f]{10})\.[A-Za-z0-9]+$/.exec(name);
    const why = m && (await damage(bytes, m[1]));
    if (why) throw new Damaged(why);
  }

  async function fetchPack(i) {
    const name = PACKS[i].file;
    for (let attempt = 0; ; attempt++) {
      try {
        return await download(i, attempt);
      } catch (e) {
        received[i] = 0;
        if (e instanceof Damaged) {
          console.error(`vantaris: the pack ${name} is damaged (${e.message}): refused`);
          await failed(name, "a damaged file", attempt);
        } else {
          await failed(name, e.message || String(e), attempt);
        }
      }
    }
  }

  // A pack is in once every file of it is written and it is whole; the packs count as in in their
  // order, each once the game's script runs.
  const complete = PACKS.map(() => false);
  function settle() {
    if (!fs) return;
    const before = mounted;
    while (mounted < PACKS.length && complete[mounted]) mounted++;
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
  function standIns() {
    for (let i = mounted; i < PACKS.length; i++)
      for (const f of PACKS[i].sounds || []) {
        const path = ROOT + f;
        soundPack[path] = i;
        if (written.has(path)) continue;
        folderOf(path);
        fs.writeFile(path, new Uint8Array(0));
      }
  }
  // Resolves once the sound file at `path` holds its content.
  function file(path) {
    const i = soundPack[path];
    return i === undefined ? Promise.resolve() : whenMounted(i + 1);
  }

  // The WebGL program's wasm as the page's head asked for it, its bytes counted as they come (on a copy of
  // the response, which is read and let go; the compiler reads the response itself): the loading bar
  // shows them, and the loading screen's pack is asked for once the rest of the wasm would take about a
  // round trip to come, so that it follows the wasm's last byte with no pause on the network and shares
  // the network with it as little as may be. `nearlyIn` is called then (at once when the download
  // failed: the pack does not wait for a retry).
  const LEAD_MS = 250;
  function countedWasm(nearlyIn) {
    const size = SIZES[PROGRAMS.gl.wasm] || 0;
    const response = fetch(PROGRAMS.gl.wasm);
    response.then(
      async (r) => {
        try {
          if (!r.ok || !r.body || !size) return;
          const reader = r.clone().body.getReader();
          for (;;) {
            const { done, value } = await reader.read();
            if (done) break;
            wasmReceived += value.length;
            progress();
            // Bytes a millisecond since the page's navigation: the head asked for the wasm at once.
            const rate = wasmReceived / Math.max(1, performance.now());
            if ((size - wasmReceived) / rate <= LEAD_MS) nearlyIn();
          }
        } catch (e) {
          // the compiler meets it too (instantiate)
        } finally {
          nearlyIn();
        }
      },
      () => nearlyIn(),
    );
    return response;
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
    let wasmNearlyIn;
    const firstPackDue = new Promise((resolve) => (wasmNearlyIn = resolve));
    wasmFirst = countedWasm(wasmNearlyIn);
    wasmFirst.catch(() => {}); // a failure is met where it is taken up (instantiate)
    game = module;
    module.vantarisScreenReady = screenReady;
    module.vantarisFirstPackIn = () => mounted >= 1;
    module.vantarisFilesIn = () => filesIn;
    module.preRun = (module.preRun || []).concat(() => {
      fs = module.FS || window.FS;
      fs.mkdirTree(ROOT.slice(0, -1)); // the game's resource folder, there before any pack is
      folders.add(ROOT.slice(0, -1));
      // The stand-ins before any file of a pack goes in (each pack's files then take their places).
      // A played game starts before its first pack is in and waits for it itself (web_main.cpp); a
      // headless run starts once every pack is in (the run dependency below).
      standIns();
      for (const [path, bytes] of held.splice(0)) place(path, bytes);
      settle();
      if (whole && mounted < PACKS.length) {
        module.addRunDependency("vantaris-packs");
        whenMounted(PACKS.length).then(() => module.removeRunDependency("vantaris-packs"));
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
    // The game's script as soon as the page knows how it draws: it compiles the wasm as it streams in.
    webgl.then((gl) => {
      program = gl && !whole ? PROGRAMS.gl : PROGRAMS.soft;
      if (program !== PROGRAMS.gl) wasmNearlyIn(); // the other wasm is not counted
      const script = document.createElement("script");
      script.src = program.script;
      document.body.appendChild(script);
    });
    (async () => {
      for (let i = 0; i < PACKS.length; i++) {
        // The loading screen's pack right behind the wasm, the later packs once the wasm is in: they
        // never share the network with what the first frame needs.
        if (i === 0) await firstPackDue;
        if (i === 1) await wasmIn;
        await fetchPack(i);
        complete[i] = true;
        settle();
      }
    })();
  }

  // The game's first frame is drawn: the loading bar shows from now on only while a screen waits.
  function firstFrame() {
    shownFirst = true;
    const l = loading();
    if (l) l.dataset.playing = "1";
    show();
  }

  return {
    start,
    firstFrame,
    file,
    whenMounted,
    refresh: show,
    packs: () => ({ mounted, total: PACKS.length }),
    drawsThroughWebGL: () => program === PROGRAMS.gl,
  };
})();
