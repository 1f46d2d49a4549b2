// The browser build as phones treat a page, in the three engines a phone may bring, all Debian's:
// Chromium (headless, DevTools, real touch events), Firefox ESR (headless, WebDriver BiDi, real touch
// events) and WebKitGTK (MiniBrowser under Xvfb, WebDriver, taps as mouse events). In each: it
// loads, draws and takes a tap on Play; the sound is Web Audio's (no ScriptProcessorNode, each file
// decoded once, an undecodable one named once) and a hidden page suspends it; backs in a row with no
// touch between all reach the game; the store survives a reload; a lost WebGL context comes back on
// every screen and around a photo, and the screen is drawn as it was; the photo is a PNG the browser
// decodes; without IndexedDB, or with it refused, the game plays from memory and says so; a write that
// never answers is counted as failed, not saved, and tried again; no console errors. Chromium also
// fills the storage quota for real and times the photo's frame at 4x slowdown.
//
//   node tests/web/engines_test.mjs --web build/web [--engines chromium,firefox,webkit] [--checks play,storage,...]
//                                   [--shots docs/screenshots]
//
// What a page needs before its own scripts run (no IndexedDB, counters) the test server puts into
// index.html itself, so every engine gets it the same way.
import fs from "node:fs";
import http from "node:http";
import net from "node:net";
import os from "node:os";
import path from "node:path";
import { spawn } from "node:child_process";
import puppeteer from "puppeteer-core";
import { chromiumOptions } from "./chromium.mjs";

const args = Object.fromEntries(
  process.argv.slice(2).reduce((acc, a, i, all) => {
    if (a.startsWith("--"))
      acc.push([a.slice(2), all[i + 1] && !all[i + 1].startsWith("--") ? all[i + 1] : "1"]);
    return acc;
  }, []),
);
const webDir = path.resolve(args.web || "build/web");
const shots = args.shots ? path.resolve(args.shots) : null;
const engines = (args.engines || "chromium,firefox,webkit").split(",");
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Scripts the server puts before the page's own, by the query's "inject" names.
const injections = {
  // Every page: console errors and uncaught errors kept for the test; Web Audio's main-thread mixer
  // counted (it must never be made); each file's decoding counted.
  watch: `window.__errors = [];
    window.__warnings = [];
    const error = console.error.bind(console), warn = console.warn.bind(console);
    console.error = (...a) => { __errors.push(a.join(" ")); error(...a); };
    console.warn = (...a) => { __warnings.push(a.join(" ")); warn(...a); };
    window.addEventListener("error", (e) => __errors.push("page error: " + e.message));
    window.addEventListener("unhandledrejection", (e) => __errors.push("unhandled: " + e.reason));
    // A PNG's pixels, decoded by the page: {width, height, data}.
    window.__pixels = async (bytes) => {
      const bitmap = await createImageBitmap(new Blob([bytes], { type: "image/png" }));
      const c = document.createElement("canvas");
      c.width = bitmap.width;
      c.height = bitmap.height;
      const g = c.getContext("2d");
      g.drawImage(bitmap, 0, 0);
      return g.getImageData(0, 0, c.width, c.height);
    };
    window.__scriptProcessors = 0;
    window.__decodes = 0;
    for (const C of [window.AudioContext, window.webkitAudioContext, window.BaseAudioContext].filter(Boolean)) {
      const make = C.prototype.createScriptProcessor;
      if (make) C.prototype.createScriptProcessor = function (...a) { __scriptProcessors++; return make.apply(this, a); };
      const decode = C.prototype.decodeAudioData;
      if (decode) C.prototype.decodeAudioData = function (...a) { __decodes++; return decode.apply(this, a); };
    }`,
  // A first visit: no saved game yet (the deletion is queued before the page opens its database).
  fresh: `indexedDB.deleteDatabase("/data");`,
  // Private browsing in some browsers: no IndexedDB at all.
  noidb: `Object.defineProperty(window, "indexedDB", { get: () => undefined, configurable: true });`,
  // Storage refused: opening throws.
  refused: `Object.defineProperty(window, "indexedDB", { configurable: true,
    get: () => ({ open() { throw new DOMException("access denied", "SecurityError"); } }) });`,
  // A write that never finishes, as a browser with its quota full may leave it: the saved folder's
  // writing transactions take every put and never complete.
  stuck: `const transaction = IDBDatabase.prototype.transaction;
    window.__stuck = false;
    IDBDatabase.prototype.transaction = function (stores, mode) {
      if (!__stuck || mode !== "readwrite") return transaction.call(this, stores, mode);
      const request = () => ({});
      return { objectStore: () => ({ put: request, delete: request }), addEventListener() {} };
    };`,
  // The page is hidden and shown again as a phone does it when the player leaves and comes back.
  visibility: `window.__hidden = false;
    Object.defineProperty(Document.prototype, "hidden", { get: () => __hidden, configurable: true });
    Object.defineProperty(Document.prototype, "visibilityState", { get: () => (__hidden ? "hidden" : "visible"),
                                                                    configurable: true });
    window.__setHidden = (h) => { __hidden = h; document.dispatchEvent(new Event("visibilitychange")); };`,
};

const types = {
  ".html": "text/html",
  ".js": "text/javascript",
  ".wasm": "application/wasm",
  ".data": "application/octet-stream",
};
const server = http.createServer((req, res) => {
  const url = new URL(req.url, "http://localhost");
  let file = path.join(webDir, path.normalize(decodeURIComponent(url.pathname)));
  if (file.endsWith("/")) file += "index.html";
  if (!file.startsWith(webDir)) {
    res.writeHead(403);
    return res.end();
  }
  if (url.pathname === "/sw.js") {
    // A worker that keeps nothing: the game's own would serve its kept page on the next visit, without
    // the probes injected here (offline play is the phone test's).
    res.writeHead(200, { "content-type": "text/javascript", "cache-control": "no-cache" });
    return res.end("// the engines test's service worker: the network serves every request\n");
  }
  fs.readFile(file, (err, body) => {
    if (err) {
      res.writeHead(404);
      return res.end();
    }
    if (file.endsWith("index.html")) {
      const names = ["watch", ...(url.searchParams.get("inject") || "").split(",").filter(Boolean)];
      const scripts = names.map((n) => `<script>${injections[n]}</script>`).join("\n");
      body = Buffer.from(body.toString().replace("<script src=", scripts + "\n<script src="));
    }
    res.writeHead(200, {
      "content-type": types[path.extname(file)] || "application/octet-stream",
      "cache-control": "no-store",
    });
    res.end(body);
  });
});
await new Promise((r) => server.listen(0, "127.0.0.1", r));
const origin = `http://127.0.0.1:${server.address().port}`;

// ---- The engines: each opens pages as a session with the same few calls.

const phone = { width: 390, height: 844, ratio: 2 };

// A sound server of its own with a null sink: headless Firefox plays nothing without one (its audio
// context never runs). Null when there is no PulseAudio here.
async function soundServer() {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "vantaris-pulse-"));
  const server = spawn(
    "pulseaudio",
    [
      "-n",
      "--daemonize=no",
      "--exit-idle-time=-1",
      "--use-pid-file=no",
      "--load=module-null-sink sink_name=vantaris",
      `--load=module-native-protocol-unix socket=${dir}/native auth-anonymous=1`,
    ],
    { stdio: "ignore", env: { ...process.env, HOME: dir, PULSE_RUNTIME_PATH: dir } },
  );
  const ok = await new Promise((resolve) => {
    server.on("error", () => resolve(false));
    const started = Date.now();
    const look = () =>
      fs.existsSync(`${dir}/native`)
        ? resolve(true)
        : Date.now() - started > 5000
          ? resolve(false)
          : setTimeout(look, 100);
    look();
  });
  if (!ok) {
    server.kill();
    return null;
  }
  return { env: { PULSE_SERVER: `unix:${dir}/native` }, stop: () => server.kill() };
}

// Chromium and Firefox through puppeteer-core; a finger is DevTools' touch (Chromium) or WebDriver
// BiDi's touch pointer (Firefox).
async function puppeteerEngine(name) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), `vantaris-${name}-`));
  const sound = name === "firefox" ? await soundServer() : null;
  const options =
    name === "chromium"
      ? chromiumOptions(profile)
      : {
          browser: "firefox",
          executablePath: process.env.FIREFOX || "/usr/bin/firefox-esr",
          headless: true,
          protocol: "webDriverBiDi",
          userDataDir: profile,
          env: { ...process.env, ...(sound ? sound.env : {}) },
          extraPrefsFirefox: { "media.autoplay.default": 1, "dom.w3c_touch_events.enabled": 1 },
        };
  const browser = await puppeteer.launch({ ...options, protocolTimeout: 120000 });
  return {
    name,
    async open(query = "") {
      const page = await browser.newPage();
      await page.setViewport({
        width: phone.width,
        height: phone.height,
        deviceScaleFactor: phone.ratio,
        isMobile: name === "chromium",
        hasTouch: true,
      });
      await page.goto(origin + "/index.html" + query);
      const cdp = name === "chromium" ? await page.createCDPSession() : null;
      return {
        eval: (fn, arg) => page.evaluate(fn, arg),
        async tap(x, y) {
          if (cdp) {
            await cdp.send("Input.dispatchTouchEvent", {
              type: "touchStart",
              touchPoints: [{ x, y, id: 1 }],
            });
            await sleep(120);
            await cdp.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [] });
          } else {
            const finger = await page.touchscreen.touchStart(x, y);
            await sleep(120);
            await finger.end();
          }
          await sleep(120);
        },
        reload: () => page.reload(),
        shot: (file) => page.screenshot({ path: file }),
        shotBase64: () => page.screenshot({ encoding: "base64" }),
        cdp,
        close: () => page.close(),
      };
    },
    sound: !!sound || name !== "firefox",
    async close() {
      await browser.close();
      if (sound) sound.stop();
    },
  };
}

// WebKitGTK: Debian's WebKitWebDriver starts MiniBrowser in automation mode on a virtual screen;
// selenium-webdriver speaks to it. Taps are the mouse's.
async function webkitEngine() {
  const { Builder, Origin } = await import("selenium-webdriver");
  // A free display (Xvfb names the one it took) and a free port: other tests may run beside this one.
  const xvfb = spawn("Xvfb", ["-displayfd", "3", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"], {
    stdio: ["ignore", "ignore", "ignore", "pipe"],
  });
  const display =
    ":" +
    (await new Promise((resolve, reject) => {
      let text = "";
      xvfb.stdio[3].on("data", (d) => {
        text += d;
        if (text.includes("\n")) resolve(text.trim());
      });
      xvfb.on("error", reject);
      xvfb.on("exit", () => reject(new Error("Xvfb did not start")));
    }));
  const port = await new Promise((resolve) => {
    const probe = net.createServer().listen(0, "127.0.0.1", () => {
      const p = probe.address().port;
      probe.close(() => resolve(p));
    });
  });
  const driver = spawn("WebKitWebDriver", [`--port=${port}`, "--host=127.0.0.1"], {
    stdio: "ignore",
    env: { ...process.env, DISPLAY: display },
  });
  await sleep(800);
  const web = await new Builder()
    .usingServer(`http://127.0.0.1:${port}`)
    .withCapabilities({
      browserName: "MiniBrowser",
      "webkitgtk:browserOptions": {
        binary: process.env.MINIBROWSER || "/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser",
        args: ["--automation"],
      },
    })
    .build();
  await web.manage().setTimeouts({ script: 60000 });
  await web
    .manage()
    .window()
    .setRect({ x: 0, y: 0, width: phone.width, height: phone.height })
    .catch(() => {});
  const run = (fn, arg) =>
    web
      .executeAsyncScript(
        `const done = arguments[arguments.length - 1];
     Promise.resolve().then(() => (${fn})(arguments[0])).then((v) => done({ v }), (e) => done({ e: String(e) }));`,
        arg,
      )
      .then((r) => {
        if (r && "e" in r) throw new Error(r.e);
        return r ? r.v : undefined;
      });
  return {
    name: "webkit",
    sound: true,
    async open(query = "") {
      await web.get(origin + "/index.html" + query);
      return {
        eval: run,
        async tap(x, y) {
          await web
            .actions()
            .move({ x: Math.round(x), y: Math.round(y), origin: Origin.VIEWPORT })
            .press()
            .pause(120)
            .release()
            .perform();
          await sleep(120);
        },
        reload: () => web.navigate().refresh(),
        shot: async (file) => fs.writeFileSync(file, Buffer.from(await web.takeScreenshot(), "base64")),
        shotBase64: () => web.takeScreenshot(),
        cdp: null,
        close: async () => {},
      };
    },
    async close() {
      await web.quit().catch(() => {});
      driver.kill();
      xvfb.kill();
    },
  };
}

// ---- The checks, the same in every engine.

function checker(engine) {
  const results = [];
  return {
    check(ok, what) {
      console.log(`${ok ? "ok  " : "FAIL"} [${engine}] ${what}`);
      results.push(ok);
    },
    figure(what, value) {
      console.log(`figure: [${engine}] ${what}: ${value}`);
    },
    failed: () => results.filter((ok) => !ok).length,
  };
}

async function until(s, fn, arg, what, seconds = 30) {
  const end = Date.now() + seconds * 1000;
  for (;;) {
    const v = await s.eval(fn, arg).catch(() => null);
    if (v) return v;
    if (Date.now() > end) throw new Error("timed out waiting for " + what);
    await sleep(100);
  }
}
const shown = (s, name, seconds) =>
  until(
    s,
    (n) => window.Vantaris && Vantaris.firstFrameAt && Vantaris.locate(n),
    name,
    "the node " + name,
    seconds,
  );
const dialogShown = (s) => s.eval(() => document.getElementById("exit-dialog").classList.contains("shown"));
async function tapNode(s, name) {
  const at = await shown(s, name);
  await s.tap(at.x, at.y);
}
async function tapWorld(s, x, y) {
  const at = await s.eval((p) => Vantaris.locate(p), { x, y });
  await s.tap(at.x, at.y);
}
// The level strip `pages` pages on, and its tile; a loaded machine may need the tile touched again.
async function intoLevel(s, pages, opens) {
  await shown(s, "next_item");
  await sleep(1000);
  for (let i = 0; i < pages; i++) {
    await tapNode(s, "next_item");
    await sleep(900);
  }
  for (let attempt = 1; ; attempt++) {
    await tapWorld(s, 400, 600);
    try {
      return await until(s, (n) => Vantaris.locate(n), opens, opens, 8);
    } catch (e) {
      if (attempt === 3) throw e;
    }
  }
}
// The rate-us popup's rate button (level 3's unlock, written to storage), touched again while a loaded
// machine missed it.
async function rate(s) {
  const before = await s.eval(() => Vantaris.saved + Vantaris.syncFailures);
  for (let attempt = 1; attempt <= 3; attempt++) {
    await tapNode(s, "rate_item");
    const wrote = await until(
      s,
      (n) => Vantaris.saved + Vantaris.syncFailures > n,
      before,
      "a write",
      8,
    ).then(
      () => true,
      () => false,
    );
    if (wrote) return;
  }
  throw new Error("the rate button takes no touch");
}
async function errors(s) {
  return s.eval(() => window.__errors.splice(0));
}

async function playEngine(engine, c) {
  // Loads, draws, takes a tap on Play.
  let s = await engine.open("?inject=fresh,visibility");
  await until(s, () => window.Vantaris && Vantaris.firstFrameAt, null, "the first frame", 60);
  await contextAround(s, c, "the loading screen", true);
  await shown(s, "play_button", 60);
  await sleep(1500);
  if (shots) await s.shot(path.join(shots, `web_${engine.name}_menu.png`));
  await contextAround(s, c, "the menu");
  const play = await shown(s, "play_button");
  await contextAround(s, c, "the change to the levels", true, () => s.tap(play.x, play.y));
  await shown(s, "next_item");
  await contextAround(s, c, "the level strip");
  c.check(true, "the game loads, draws its menu and Play opens the levels");
  await audioChecks(s, c, engine);

  // Backs in a row, no touch between: spa -> levels -> menu -> exit dialog -> "No"; then a burst.
  await intoLevel(s, 0, "tool_strip");
  await sleep(1500);
  await contextAround(s, c, "the spa");
  const steps = [];
  const back = async () => {
    await s.eval(() => history.back());
    await sleep(700);
  };
  await back();
  steps.push(!!(await shown(s, "next_item", 10).catch(() => null)));
  await sleep(800);
  await back();
  steps.push(!!(await shown(s, "play_button", 10).catch(() => null)));
  await sleep(2000); // the menu takes input once its buttons are in
  await back();
  steps.push(
    !!(await until(
      s,
      () => document.getElementById("exit-dialog").classList.contains("shown"),
      null,
      "the dialog",
      10,
    ).catch(() => null)),
  );
  await back();
  steps.push(!(await dialogShown(s)));
  for (let i = 0; i < 6; i++) await s.eval(() => history.back());
  await sleep(2500);
  const still = await s.eval(
    () => !!window.Vantaris && Vantaris.ended === null && location.pathname.endsWith("index.html"),
  );
  if (await dialogShown(s)) await s.eval(() => document.getElementById("exit-no").click());
  c.check(
    steps.every(Boolean) && still,
    `backs in a row without a touch all reach the game (${steps.join(" ")}), ` +
      `six at once leave the page where it is (${still})`,
  );

  // The store across a reload: the rate-us popup unlocks level 3, and it stays unlocked.
  await sleep(500);
  if (!(await s.eval(() => !!Vantaris.locate("play_button")))) await s.eval(() => history.back());
  await tapNode(s, "play_button");
  const savedBefore = await s.eval(() => Vantaris.saved);
  await intoLevel(s, 2, "rate_item");
  await rate(s);
  await until(s, (n) => Vantaris.saved > n, savedBefore, "the unlock to reach IndexedDB");
  await s.eval(() => {
    location.replace("index.html");
  }); // a reload, without the query's injections
  await sleep(1000);
  await shown(s, "play_button", 60);
  await sleep(1500);
  await tapNode(s, "play_button");
  const level3 = await intoLevel(s, 2, "hair_tab").then(
    () => true,
    () => false,
  );
  c.check(level3, "level 3, unlocked, is still unlocked after a reload");
  if (shots && level3) {
    await sleep(1500);
    await s.shot(path.join(shots, `web_${engine.name}_dressup.png`));
  }
  if (level3) await contextAround(s, c, "the dress-up");
  await photoChecks(s, c);
  const errs = await errors(s);
  c.check(
    errs.length === 0,
    "no console errors while playing" + (errs.length ? ": " + errs.join(" | ") : ""),
  );
  await s.close();
}

// How much of the page's screenshot is the game's drawing (not the page's own background), and a coarse
// 8 x 8 average of its colours; decoded by the page itself.
async function looks(s) {
  const png = await s.shotBase64();
  return s.eval(async (base64) => {
    const c = await __pixels(Uint8Array.from(atob(base64), (ch) => ch.charCodeAt(0)));
    const d = c.data;
    let drawn = 0;
    const cells = new Array(64).fill(0),
      counts = new Array(64).fill(0);
    for (let y = 0; y < c.height; y += 4) {
      for (let x = 0; x < c.width; x += 4) {
        const i = (y * c.width + x) * 4;
        const r = d[i],
          gr = d[i + 1],
          b = d[i + 2];
        if (Math.abs(r - 0x1b) + Math.abs(gr - 0x0f) + Math.abs(b - 0x2e) > 24 && r + gr + b > 30) drawn++;
        const cell =
          Math.min(7, Math.floor((8 * y) / c.height)) * 8 + Math.min(7, Math.floor((8 * x) / c.width));
        cells[cell] += r + gr + b;
        counts[cell]++;
      }
    }
    return {
      drawn: drawn / counts.reduce((a, b) => a + b, 0),
      cells: cells.map((v, i) => v / counts[i] / 3),
    };
  }, png);
}
const apart = (a, b) => a.cells.reduce((sum, v, i) => sum + Math.abs(v - b.cells[i]), 0) / a.cells.length;

// The page's WebGL context lost and given back (WEBGL_lose_context): the screen is drawn again as it
// was and the game still takes touches. `during` runs right after the loss (a tap, a photo).
async function loseContext(s, c, where, during) {
  const lost = await s.eval(() => {
    const gl = window.GL && GL.currentContext && GL.currentContext.GLctx;
    const ext = gl && gl.getExtension("WEBGL_lose_context");
    if (!ext) return false;
    window.__restoreContext = () => ext.restoreContext();
    ext.loseContext();
    return true;
  });
  if (during) await during();
  if (!lost) return false;
  await sleep(700);
  const gone = await s.eval(() => !GL.currentContext || GL.currentContext.GLctx.isContextLost());
  await s.eval(() => {
    __restoreContext();
    Vantaris.frameTimes = [];
  });
  await until(s, () => Vantaris.frameTimes.length > 10, null, "frames after the context came back", 20);
  await s.eval(() => {
    Vantaris.frameTimes = null;
  });
  return gone;
}
// `moving`: the screen changes on its own meanwhile (the loading screen, a scene change): only drawn.
async function contextAround(s, c, where, moving = false, during = null) {
  if (!moving) await sleep(1000);
  const before = await looks(s);
  const gone = await loseContext(s, c, where, during);
  if (gone === false && !(await s.eval(() => !!(window.GL && GL.currentContext)))) {
    c.check(true, `${where}: (no WebGL here, the game draws in software: no context to lose)`);
    return;
  }
  await sleep(800);
  const after = await looks(s);
  const d = apart(before, after);
  c.check(
    gone && after.drawn > 0.4 && (moving || d < 20),
    `${where}: a lost WebGL context comes back and the ` +
      `screen is drawn ${moving ? "again" : "as it was"} (${(100 * after.drawn).toFixed(0)}% drawn, ${d.toFixed(1)} apart)`,
  );
}

// The sound: Web Audio's buffer sources from the first touch, each file decoded once, never the
// main-thread mixer; a hidden page suspends it, shown again it resumes; a file the browser cannot
// decode is named once and stays silent.
async function audioChecks(s, c, engine) {
  await sleep(1500);
  const a = await s.eval(() => ({
    ...VantarisAudio.state(),
    decodes: __decodes,
    processors: __scriptProcessors,
  }));
  // (Without a sound server Firefox's context never runs.)
  const runs = a.context === "running" || !engine.sound;
  c.check(
    runs &&
      a.musicPlaying &&
      a.musicLoop &&
      a.processors === 0 &&
      a.decodes === a.decoded &&
      a.musicVolume > 0,
    `sound after the first touch: the music loops as a buffer source, each file decoded once, no ScriptProcessorNode ` +
      `(${JSON.stringify(a)})`,
  );
  // The context's state once it has settled (a sound server may take a while to open its stream again).
  const settle = (hide, want) =>
    s.eval(
      ([h, w]) => {
        __setHidden(h);
        const started = performance.now();
        return new Promise((resolve) => {
          const look = () => {
            const now = VantarisAudio.state().context;
            if (now === w || performance.now() - started > 5000) resolve(now);
            else setTimeout(look, 50);
          };
          setTimeout(look, 100);
        });
      },
      [hide, want],
    );
  const hidden = await settle(true, "suspended");
  const back = await settle(false, "running");
  c.check(
    hidden === "suspended" && (back === "running" || !engine.sound),
    `a hidden page suspends the sound, shown again it resumes (${hidden}, then ${back})`,
  );
  const broken = await s.eval(async () => {
    FS.writeFile("/resources/broken.mp3", new Uint8Array(4000).fill(7));
    VantarisAudio.playEffect("/resources/broken.mp3", false, 1, 0, 1);
    VantarisAudio.playEffect("/resources/broken.mp3", false, 1, 0, 1);
    await new Promise((r) => setTimeout(r, 1500));
    return __warnings.filter((w) => /cannot decode sound \/resources\/broken.mp3/.test(w)).length;
  });
  c.check(broken === 1, `a sound the browser cannot decode is named in one log line (${broken})`);
}

// The photo: the frame that takes it does not wait for its encoding; the file the browser's encoder
// wrote decodes to the picture's size.
async function photoChecks(s, c) {
  await s.eval(() => {
    history.back();
  });
  await intoLevel(s, 3, "camera_button");
  await sleep(1500);
  // Chromium takes it on a phone's slower processor (4x slowdown); the others as fast as they go.
  if (s.cdp) await s.cdp.send("Emulation.setCPUThrottlingRate", { rate: 4 });
  const before = await s.eval(() => {
    Vantaris.frameTimes = [];
    return Vantaris.saved;
  });
  await tapNode(s, "camera_button");
  await until(s, (n) => Vantaris.saved > n, before, "the picture to reach IndexedDB", 30);
  await sleep(500);
  if (s.cdp) await s.cdp.send("Emulation.setCPUThrottlingRate", { rate: 1 });
  const result = await s.eval(async () => {
    const times = Vantaris.frameTimes;
    Vantaris.frameTimes = null;
    const bytes = FS.readFile("/data/Image_Save.png");
    const view = new DataView(bytes.buffer, bytes.byteOffset);
    const bitmap = await createImageBitmap(new Blob([bytes], { type: "image/png" }));
    return {
      longest: Math.max(...times),
      handed: VantarisPicture.stats.handedMs,
      encoded: VantarisPicture.stats.encodedMs,
      header: `${view.getUint32(16)} x ${view.getUint32(20)}`,
      decoded: `${bitmap.width} x ${bitmap.height}`,
    };
  });
  const rate = s.cdp ? " (4x slowdown)" : "";
  c.figure(`longest frame while the photo is taken and saved${rate}`, `${result.longest.toFixed(1)} ms`);
  c.figure(`the photo's pixels handed to the encoder, in its frame${rate}`, `${result.handed.toFixed(1)} ms`);
  c.figure(`the photo encoded and written, off the frames${rate}`, `${result.encoded.toFixed(1)} ms`);
  // Frame times are figures (a shared machine's load moves them); the check is that the browser's
  // encoder made the file, after the frame had handed the pixels over.
  c.check(
    result.encoded > 0 && result.encoded >= result.handed,
    `the photo is encoded by the browser's own encoder, off its frame (${result.handed.toFixed(1)} ms in the frame)`,
  );
  c.check(
    result.header === result.decoded && result.header !== "0 x 0",
    `the photo is written as a PNG the browser decodes (${result.decoded}, its header says ${result.header})`,
  );
  await contextAround(s, c, "the photo popup");

  // The context lost the moment the photo is taken: the picture is still the girl, not a blank.
  await s.eval(() => {
    history.back();
  });
  await intoLevel(s, 3, "camera_button");
  await sleep(1500);
  const again = await s.eval(() => Vantaris.saved);
  const at = await shown(s, "camera_button");
  const lost = await loseContext(s, c, "the photo", () => s.tap(at.x, at.y));
  await until(s, (n) => Vantaris.saved > n, again, "the picture taken around the lost context", 30);
  const picture = await s.eval(async () => {
    const d = (await __pixels(FS.readFile("/data/Image_Save.png"))).data;
    const seen = new Set();
    for (let i = 0; i < d.length; i += 4 * 97)
      seen.add(((d[i] >> 4) << 8) | ((d[i + 1] >> 4) << 4) | (d[i + 2] >> 4));
    return seen.size;
  });
  c.check(
    picture > 50,
    `a photo taken ${lost ? "as the context is lost" : "again"} is the picture, not a blank (${picture} colours)`,
  );
}

// The saved folder where the browser gives no storage, or storage that never answers.
async function storageEngine(engine, c) {
  for (const inject of ["noidb", "refused"]) {
    const s = await engine.open("?inject=" + inject);
    await shown(s, "play_button", 60);
    const notice = await s.eval(
      () => document.getElementById("storage-notice").classList.contains("shown") && Vantaris.storage,
    );
    await sleep(1500);
    await tapNode(s, "play_button");
    const plays = !!(await shown(s, "next_item", 15).catch(() => null));
    const fades = await s.eval(
      () =>
        new Promise((r) =>
          setTimeout(() => r(!document.getElementById("storage-notice").classList.contains("shown")), 6000),
        ),
    );
    c.check(
      notice === "memory" && plays && fades,
      `${inject === "noidb" ? "without IndexedDB" : "with storage refused"} the game ` +
        `starts and plays from memory, and the page says progress will not be kept until the player plays on (${notice}, ${plays}, ${fades})`,
    );
    const errs = await errors(s);
    c.check(
      errs.length === 0,
      "no console errors without storage" + (errs.length ? ": " + errs.join(" | ") : ""),
    );
    await s.close();
  }

  // A write that never finishes: failed after 5 s, counted, never saved; the unlock stays in the page.
  const s = await engine.open("?inject=fresh,stuck");
  await shown(s, "play_button", 60);
  await sleep(1500);
  await s.eval(() => {
    window.__stuck = true;
  });
  await tapNode(s, "play_button");
  const savedBefore = await s.eval(() => Vantaris.saved);
  await intoLevel(s, 2, "rate_item");
  const t0 = Date.now();
  await rate(s);
  await until(s, () => Vantaris.syncFailures > 0, null, "the write to fail", 15);
  await sleep(500);
  const waited = (Date.now() - t0) / 1000;
  const after = await s.eval(() => Vantaris.saved);
  const errs = await errors(s);
  c.check(
    after === savedBefore && errs.length === 1 && /no answer within 5 s/.test(errs[0]) && waited < 9,
    `a write with no answer fails after 5 s (${waited.toFixed(1)} s), is logged once and not counted as saved`,
  );
  await s.eval(() => {
    window.__stuck = false;
  });
  await until(s, (n) => Vantaris.saved > n, savedBefore, "the write tried again", 40);
  c.check(true, "the write is tried again and saved once storage answers");
  await s.close();
}

// Storage full for real (Chromium sets the origin's quota): the quota named in one error line.
// (A browser of its own: in one that has written this origin's storage before, the quota set later is
// not always applied.)
async function quotaEngine(engine, c) {
  if (engine.name !== "chromium") return;
  const own = await puppeteerEngine("chromium");
  try {
    await fullQuota(own, c);
  } finally {
    await own.close();
  }
}
async function fullQuota(engine, c) {
  const q = await engine.open("?inject=fresh");
  await shown(q, "play_button", 60);
  await sleep(1500);
  await q.cdp.send("Storage.overrideQuotaForOrigin", { origin, quotaSize: 1 });
  await tapNode(q, "play_button");
  const before = await q.eval(() => Vantaris.saved);
  await intoLevel(q, 2, "rate_item");
  await rate(q);
  await until(q, () => Vantaris.syncFailures > 0, null, "the write to the full storage to fail", 15).catch(
    async (e) => {
      throw new Error(
        e.message +
          " " +
          (await q.eval(() => JSON.stringify([Vantaris.storage, Vantaris.saved, __errors, __warnings]))),
      );
    },
  );
  await sleep(500);
  const full = await errors(q);
  const kept = await q.eval(() => Vantaris.saved);
  await q.cdp.send("Storage.overrideQuotaForOrigin", { origin });
  await tapWorld(q, 400, 600);
  const unlocked = !!(await shown(q, "hair_tab", 15).catch(() => null));
  c.check(
    full.length === 1 && /storage is full \(QuotaExceededError/.test(full[0]) && kept === before && unlocked,
    `a full storage quota is named in one line, nothing counted as saved, level 3 stays unlocked in the page (${full.join(" | ")})`,
  );
  await q.close();
}

const checkers = { play: playEngine, storage: storageEngine, quota: quotaEngine };
const checks = (args.checks || Object.keys(checkers).join(",")).split(",");
const engineMakers = {
  chromium: () => puppeteerEngine("chromium"),
  firefox: () => puppeteerEngine("firefox"),
  webkit: webkitEngine,
};

async function runEngine(name) {
  const c = checker(name);
  let engine;
  try {
    engine = await engineMakers[name]();
    for (const name of checks) await checkers[name](engine, c);
  } catch (e) {
    c.check(false, e.message);
  } finally {
    if (engine) await engine.close().catch(() => {});
  }
  return c.failed();
}

const failures = (await Promise.all(engines.map(runEngine))).reduce((a, b) => a + b, 0);
server.close();
console.log(failures ? `${failures} engine check(s) failed` : "every engine check passed");
process.exit(failures ? 1 : 0);
