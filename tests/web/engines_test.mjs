// The browser build as phones treat a page, in the three engines a phone may bring, all Debian's:
// Chromium (headless, DevTools, real touch events), Firefox ESR (headless, WebDriver BiDi, real touch
// events) and WebKitGTK (MiniBrowser under Xvfb, WebDriver, taps as mouse events). In each: it
// loads, draws and takes a tap on Play; backs in a row with no touch between all reach the game; the
// store survives a reload; without IndexedDB the game plays from memory and says so; a write that
// never finishes is counted as failed, not saved; a hidden page suspends the sound; no console errors.
// Chromium also fills the storage quota for real.
//
//   node tests/web/engines_test.mjs --web build/web [--engines chromium,firefox,webkit] [--checks play,storage,...]
//                                   [--shots docs/screenshots]
//
// What a page needs before its own scripts run (no IndexedDB, counters) the test server puts into
// index.html itself, so every engine gets it the same way.
import fs from "node:fs";
import http from "node:http";
import os from "node:os";
import path from "node:path";
import { spawn } from "node:child_process";
import puppeteer from "puppeteer-core";

const args = Object.fromEntries(process.argv.slice(2).reduce((acc, a, i, all) => {
  if (a.startsWith("--")) acc.push([a.slice(2), all[i + 1] && !all[i + 1].startsWith("--") ? all[i + 1] : "1"]);
  return acc;
}, []));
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

const types = { ".html": "text/html", ".js": "text/javascript", ".wasm": "application/wasm", ".data": "application/octet-stream" };
const server = http.createServer((req, res) => {
  const url = new URL(req.url, "http://localhost");
  let file = path.join(webDir, path.normalize(decodeURIComponent(url.pathname)));
  if (file.endsWith("/")) file += "index.html";
  if (!file.startsWith(webDir)) { res.writeHead(403); return res.end(); }
  fs.readFile(file, (err, body) => {
    if (err) { res.writeHead(404); return res.end(); }
    if (file.endsWith("index.html")) {
      const names = ["watch", ...(url.searchParams.get("inject") || "").split(",").filter(Boolean)];
      const scripts = names.map((n) => `<script>${injections[n]}</script>`).join("\n");
      body = Buffer.from(body.toString().replace("<script src=", scripts + "\n<script src="));
    }
    res.writeHead(200, { "content-type": types[path.extname(file)] || "application/octet-stream", "cache-control": "no-store" });
    res.end(body);
  });
});
await new Promise((r) => server.listen(0, "127.0.0.1", r));
const origin = `http://127.0.0.1:${server.address().port}`;

// ---- The engines: each opens pages as a session with the same few calls.

const phone = { width: 390, height: 844, ratio: 2 };

// Chromium and Firefox through puppeteer-core; a finger is DevTools' touch (Chromium) or WebDriver
// BiDi's touch pointer (Firefox).
async function puppeteerEngine(name) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), `vantaris-${name}-`));
  const options = name === "chromium"
    ? { executablePath: process.env.CHROMIUM || "/usr/bin/chromium", headless: true, userDataDir: profile,
        args: ["--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--no-first-run", "--disable-background-networking",
               "--disable-component-update", "--disable-sync", "--autoplay-policy=user-gesture-required",
               ...(process.getuid && process.getuid() === 0 ? ["--no-sandbox"] : [])] }
    : { browser: "firefox", executablePath: process.env.FIREFOX || "/usr/bin/firefox-esr", headless: true,
        protocol: "webDriverBiDi", userDataDir: profile,
        extraPrefsFirefox: { "media.autoplay.default": 1, "dom.w3c_touch_events.enabled": 1 } };
  const browser = await puppeteer.launch({ ...options, protocolTimeout: 120000 });
  return {
    name,
    async open(query = "") {
      const page = await browser.newPage();
      await page.setViewport({ width: phone.width, height: phone.height, deviceScaleFactor: phone.ratio,
                               isMobile: name === "chromium", hasTouch: true });
      await page.goto(origin + "/index.html" + query);
      const cdp = name === "chromium" ? await page.createCDPSession() : null;
      return {
        eval: (fn, arg) => page.evaluate(fn, arg),
        async tap(x, y) {
          if (cdp) {
            await cdp.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: [{ x, y, id: 1 }] });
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
        cdp,
        close: () => page.close(),
      };
    },
    close: () => browser.close(),
  };
}

// WebKitGTK: Debian's WebKitWebDriver starts MiniBrowser in automation mode on a virtual screen;
// selenium-webdriver speaks to it. Taps are the mouse's.
async function webkitEngine() {
  const { Builder, Origin } = await import("selenium-webdriver");
  const display = ":" + (90 + (process.pid % 9));
  const xvfb = spawn("Xvfb", [display, "-screen", "0", "1280x1024x24", "-nolisten", "tcp"], { stdio: "ignore" });
  await sleep(800);
  const port = 4444 + (process.pid % 500);
  const driver = spawn("WebKitWebDriver", [`--port=${port}`, "--host=127.0.0.1"], { stdio: "ignore",
    env: { ...process.env, DISPLAY: display } });
  await sleep(800);
  const web = await new Builder().usingServer(`http://127.0.0.1:${port}`).withCapabilities({
    browserName: "MiniBrowser",
    "webkitgtk:browserOptions": { binary: process.env.MINIBROWSER || "/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser",
                                  args: ["--automation", `--geometry=${phone.width}x${phone.height}`] },
  }).build();
  await web.manage().setTimeouts({ script: 60000 });
  const run = (fn, arg) => web.executeAsyncScript(
    `const done = arguments[arguments.length - 1];
     Promise.resolve().then(() => (${fn})(arguments[0])).then((v) => done({ v }), (e) => done({ e: String(e) }));`, arg)
    .then((r) => { if (r && "e" in r) throw new Error(r.e); return r ? r.v : undefined; });
  return {
    name: "webkit",
    async open(query = "") {
      await web.get(origin + "/index.html" + query);
      return {
        eval: run,
        async tap(x, y) {
          await web.actions().move({ x: Math.round(x), y: Math.round(y), origin: Origin.VIEWPORT }).press()
            .pause(120).release().perform();
          await sleep(120);
        },
        reload: () => web.navigate().refresh(),
        shot: async (file) => fs.writeFileSync(file, Buffer.from(await web.takeScreenshot(), "base64")),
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
    figure(what, value) { console.log(`figure: [${engine}] ${what}: ${value}`); },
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
const shown = (s, name, seconds) => until(s, (n) => window.Vantaris && Vantaris.firstFrameAt && Vantaris.locate(n), name,
                                          "the node " + name, seconds);
const gone = (s, name, seconds) => until(s, (n) => !Vantaris.locate(n), name, "the node " + name + " to go", seconds);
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
    const wrote = await until(s, (n) => Vantaris.saved + Vantaris.syncFailures > n, before, "a write", 8)
      .then(() => true, () => false);
    if (wrote) return;
  }
  throw new Error("the rate button takes no touch");
}
async function errors(s) { return s.eval(() => window.__errors.splice(0)); }

async function playEngine(engine, c) {
  // Loads, draws, takes a tap on Play.
  let s = await engine.open("?inject=fresh,visibility");
  await until(s, () => window.Vantaris && Vantaris.firstFrameAt, null, "the first frame", 60);
  await shown(s, "play_button", 60);
  await sleep(1500);
  if (shots) await s.shot(path.join(shots, `web_${engine.name}_menu.png`));
  await tapNode(s, "play_button");
  await shown(s, "next_item");
  c.check(true, "the game loads, draws its menu and Play opens the levels");
  await audioChecks(s, c, engine);

  // Backs in a row, no touch between: spa -> levels -> menu -> exit dialog -> "No"; then a burst.
  await intoLevel(s, 0, "tool_strip");
  await sleep(1500);
  const steps = [];
  const back = async () => { await s.eval(() => history.back()); await sleep(700); };
  await back();
  steps.push(!!(await shown(s, "next_item", 10).catch(() => null)));
  await sleep(800);
  await back();
  steps.push(!!(await shown(s, "play_button", 10).catch(() => null)));
  await sleep(2000);  // the menu takes input once its buttons are in
  await back();
  steps.push(!!(await until(s, () => document.getElementById("exit-dialog").classList.contains("shown"), null, "the dialog", 10)
    .catch(() => null)));
  await back();
  steps.push(!(await dialogShown(s)));
  for (let i = 0; i < 6; i++) await s.eval(() => history.back());
  await sleep(2500);
  const still = await s.eval(() => !!window.Vantaris && Vantaris.ended === null && location.pathname.endsWith("index.html"));
  if (await dialogShown(s)) await s.eval(() => document.getElementById("exit-no").click());
  c.check(steps.every(Boolean) && still, `backs in a row without a touch all reach the game (${steps.join(" ")}), ` +
          `six at once leave the page where it is (${still})`);

  // The store across a reload: the rate-us popup unlocks level 3, and it stays unlocked.
  await sleep(500);
  if (!(await s.eval(() => !!Vantaris.locate("play_button")))) await s.eval(() => history.back());
  await tapNode(s, "play_button");
  const savedBefore = await s.eval(() => Vantaris.saved);
  await intoLevel(s, 2, "rate_item");
  await rate(s);
  await until(s, (n) => Vantaris.saved > n, savedBefore, "the unlock to reach IndexedDB");
  await s.eval(() => { location.replace("index.html"); });  // a reload, without the query's injections
  await sleep(1000);
  await shown(s, "play_button", 60);
  await sleep(1500);
  await tapNode(s, "play_button");
  const level3 = await intoLevel(s, 2, "hair_tab").then(() => true, () => false);
  c.check(level3, "level 3, unlocked, is still unlocked after a reload");
  if (shots && level3) { await sleep(1500); await s.shot(path.join(shots, `web_${engine.name}_dressup.png`)); }
  await photoChecks(s, c);
  const errs = await errors(s);
  c.check(errs.length === 0, "no console errors while playing" + (errs.length ? ": " + errs.join(" | ") : ""));
  await s.close();
}

// The sound: Web Audio's buffer sources from the first touch, each file decoded once, never the
// main-thread mixer; a hidden page suspends it, shown again it resumes; a file the browser cannot
// decode is named once and stays silent.
async function audioChecks(s, c, engine) {
  await sleep(1500);
  const a = await s.eval(() => ({ ...VantarisAudio.state(), decodes: __decodes, processors: __scriptProcessors }));
  // (Headless Firefox has no sound device: its context may never run.)
  const runs = a.context === "running" || engine.name === "firefox";
  c.check(runs && a.musicPlaying && a.musicLoop && a.processors === 0 && a.decodes === a.decoded && a.musicVolume > 0,
          `sound after the first touch: the music loops as a buffer source, each file decoded once, no ScriptProcessorNode ` +
          `(${JSON.stringify(a)})`);
  const hidden = await s.eval(() => { __setHidden(true); return new Promise((r) => setTimeout(() => r(VantarisAudio.state().context), 500)); });
  const back = await s.eval(() => { __setHidden(false); return new Promise((r) => setTimeout(() => r(VantarisAudio.state().context), 500)); });
  c.check(hidden === "suspended" && (back === "running" || engine.name === "firefox"),
          `a hidden page suspends the sound, shown again it resumes (${hidden}, then ${back})`);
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
  await s.eval(() => { history.back(); });
  await intoLevel(s, 3, "camera_button");
  await sleep(1500);
  // Chromium takes it on a phone's slower processor (4x slowdown); the others as fast as they go.
  if (s.cdp) await s.cdp.send("Emulation.setCPUThrottlingRate", { rate: 4 });
  const before = await s.eval(() => { Vantaris.frameTimes = []; return Vantaris.saved; });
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
    return { longest: Math.max(...times), header: `${view.getUint32(16)} x ${view.getUint32(20)}`,
             decoded: `${bitmap.width} x ${bitmap.height}` };
  });
  c.figure(`longest frame while the photo is taken and saved${s.cdp ? " (4x slowdown)" : ""}`, `${result.longest.toFixed(1)} ms`);
  if (s.cdp) c.check(result.longest <= 33, `the photo's frame takes at most 33 ms at 4x slowdown (${result.longest.toFixed(1)} ms)`);
  c.check(result.header === result.decoded && result.header !== "0 x 0",
          `the photo is written as a PNG the browser decodes (${result.decoded}, its header says ${result.header})`);
}

// The saved folder where the browser gives no storage, or storage that never answers.
async function storageEngine(engine, c) {
  for (const inject of ["noidb", "refused"]) {
    const s = await engine.open("?inject=" + inject);
    await shown(s, "play_button", 60);
    const notice = await s.eval(() => document.getElementById("storage-notice").classList.contains("shown") && Vantaris.storage);
    await sleep(1500);
    await tapNode(s, "play_button");
    const plays = !!(await shown(s, "next_item", 15).catch(() => null));
    const fades = await s.eval(() => new Promise((r) => setTimeout(() => r(!document.getElementById("storage-notice").classList.contains("shown")), 6000)));
    c.check(notice === "memory" && plays && fades, `${inject === "noidb" ? "without IndexedDB" : "with storage refused"} the game ` +
            `starts and plays from memory, and the page says progress will not be kept until the player plays on (${notice}, ${plays}, ${fades})`);
    const errs = await errors(s);
    c.check(errs.length === 0, "no console errors without storage" + (errs.length ? ": " + errs.join(" | ") : ""));
    await s.close();
  }

  // A write that never finishes: failed after 5 s, counted, never saved; the unlock stays in the page.
  const s = await engine.open("?inject=fresh,stuck");
  await shown(s, "play_button", 60);
  await sleep(1500);
  await s.eval(() => { window.__stuck = true; });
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
  c.check(after === savedBefore && errs.length === 1 && /no answer within 5 s/.test(errs[0]) && waited < 9,
          `a write with no answer fails after 5 s (${waited.toFixed(1)} s), is logged once and not counted as saved`);
  await s.eval(() => { window.__stuck = false; });
  await until(s, (n) => Vantaris.saved > n, savedBefore, "the write tried again", 40);
  c.check(true, "the write is tried again and saved once storage answers");
  await s.close();
}

// Storage full for real (Chromium sets the origin's quota): the quota named in one error line.
async function quotaEngine(engine, c) {
  if (engine.name !== "chromium") return;
  const q = await engine.open("?inject=fresh");
  await shown(q, "play_button", 60);
  await sleep(1500);
  await q.cdp.send("Storage.overrideQuotaForOrigin", { origin, quotaSize: 1 });
  await tapNode(q, "play_button");
  const before = await q.eval(() => Vantaris.saved);
  await intoLevel(q, 2, "rate_item");
  await rate(q);
  await until(q, () => Vantaris.syncFailures > 0, null, "the write to the full storage to fail", 15);
  await sleep(500);
  const full = await errors(q);
  const kept = await q.eval(() => Vantaris.saved);
  await q.cdp.send("Storage.overrideQuotaForOrigin", { origin });
  await tapWorld(q, 400, 600);
  const unlocked = !!(await shown(q, "hair_tab", 15).catch(() => null));
  c.check(full.length === 1 && /storage is full \(QuotaExceededError/.test(full[0]) && kept === before && unlocked,
          `a full storage quota is named in one line, nothing counted as saved, level 3 stays unlocked in the page (${full.join(" | ")})`);
  await q.close();
}

const checkers = { play: playEngine, storage: storageEngine, quota: quotaEngine };
const checks = (args.checks || Object.keys(checkers).join(",")).split(",");
const engineMakers = { chromium: () => puppeteerEngine("chromium"), firefox: () => puppeteerEngine("firefox"), webkit: webkitEngine };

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
