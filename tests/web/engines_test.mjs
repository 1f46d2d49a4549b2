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
import zlib from "node:zlib";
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
  // A context whose driver refuses the engine's own shaders (they, and only they, build on a TINTED
  // switch): the WebGL program cannot open its renderer. WebGL 2 too: the page makes that where it can.
  noshaders: `for (const C of [window.WebGLRenderingContext, window.WebGL2RenderingContext]) {
      if (!C) continue;
      const source = C.prototype.shaderSource;
      C.prototype.shaderSource = function (shader, text) {
        return source.call(this, shader, /TINTED/.test(text) ? "refused" : text);
      };
    }`,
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
      // Every page may be hidden by the test (the photo's checks run on a page reloaded without a query).
      const names = [
        ...new Set([
          "watch",
          "visibility",
          ...(url.searchParams.get("inject") || "").split(",").filter(Boolean),
        ]),
      ];
      const scripts = names.map((n) => `<script>${injections[n]}</script>`).join("\n");
      // Before the page's first script (its scripts are written into it inline).
      body = Buffer.from(body.toString().replace(/<script[\s>]/, (first) => scripts + "\n" + first));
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
        // The browser's own back (DevTools' or WebDriver BiDi's history traversal, as the back button
        // does it), and Escape as a key press of the browser's input (Chromium makes a close request of it).
        back: () => page.goBack({ timeout: 3000 }).catch(() => null),
        escape: () => page.keyboard.press("Escape"),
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
  const { Builder, Origin, Key } = await import("selenium-webdriver");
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
        back: () => web.navigate().back(),
        escape: () => web.actions().sendKeys(Key.ESCAPE).perform(),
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
  if (engine.name === "webkit") await webkitBackBeforeTouch(engine, c);
  // Loads, draws, takes a tap on Play.
  let s = await engine.open("?inject=fresh,visibility");
  await until(s, () => window.Vantaris && Vantaris.firstFrameAt, null, "the first frame", 60);
  // Right after load, before any touch: the page stays (WebKit's own back passes over entries pushed
  // before a touch and it has no close watchers: there a back before a touch leaves, shown at the end).
  await (engine.name === "webkit" ? s.eval(() => history.back()) : s.back());
  await contextAround(s, c, "the loading screen", true);
  await shown(s, "play_button", 60);
  await sleep(1500);
  if (shots) await s.shot(path.join(shots, `web_${engine.name}_menu.png`));
  await contextAround(s, c, "the menu");
  await backsBeforeTouch(s, c, engine);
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
  await photoChecks(s, c, engine);
  const errs = await errors(s);
  c.check(
    errs.length === 0,
    "no console errors while playing" + (errs.length ? ": " + errs.join(" | ") : ""),
  );
  await s.close();
}

// WebKit's own back passes over history entries a page pushed before the player's first touch (in a
// browser that has had no touch at all yet), and WebKit has no close watchers: there a back right after
// load leaves the page, whatever the page does. Shown as a figure on the engine's first page (a later
// one would follow the touches of the pages before it).
async function webkitBackBeforeTouch(engine, c) {
  const s = await engine.open("?inject=fresh");
  await until(s, () => window.Vantaris && Vantaris.firstFrameAt, null, "the first frame", 60);
  const before = await s.eval(() => ({ closeWatcher: typeof CloseWatcher, ...VantarisBack.state() }));
  await s.back();
  await sleep(1000);
  const left = await s.eval(() => !window.Vantaris).catch(() => true);
  c.figure(
    "the browser's own back right after load, in a browser not touched yet",
    `${left ? "left the page" : "stayed"} (close watchers: ${before.closeWatcher !== "undefined"}, ` +
      `entries pushed before a touch: ${before.top})`,
  );
}

// Before the player's first touch (a back already came on the loading screen, which opens the exit
// dialog): the browser's own back and Escape, a close request where the browser has close watchers,
// each reach the game; on the menu the exit dialog opens and closes by turns, and the page stays.
async function backsBeforeTouch(s, c, engine) {
  const here = () =>
    s
      .eval(() => !!window.Vantaris && Vantaris.ended === null && location.pathname.endsWith("index.html"))
      .catch(() => false);
  const stayed = await here();
  const seen = [];
  let open = stayed && (await dialogShown(s));
  let turns = stayed;
  const jsback = () => s.eval(() => history.back());
  const browserBack = engine.name === "webkit" ? "history.back" : "back";
  for (const how of stayed ? [browserBack, "escape", browserBack, browserBack, "escape", "escape"] : []) {
    await (how === "history.back" ? jsback() : s[how]());
    await sleep(700);
    if (!(await here())) {
      seen.push(how + ": left the page");
      turns = false;
      break;
    }
    const now = await dialogShown(s);
    turns &&= now !== open;
    open = now;
    seen.push(`${how} ${now ? "open" : "shut"}`);
  }
  const state = await s.eval(() => JSON.stringify(VantarisBack.state())).catch(() => "gone");
  c.check(
    turns && seen.length === 6,
    `before the first touch a back on the loading screen (${stayed ? "stayed" : "left the page"}), then ` +
      `every back and Escape on the menu reaches the game (${seen.join(", ")}; ${state})`,
  );
  if (open) await s.eval(() => document.getElementById("exit-no").click());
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
  await restoreContext(s);
  return gone;
}
// The lost context given back, and the game drawing again.
async function restoreContext(s) {
  await s.eval(() => {
    __restoreContext();
    Vantaris.frameTimes = [];
  });
  await until(s, () => Vantaris.frameTimes.length > 10, null, "frames after the context came back", 20);
  await s.eval(() => {
    Vantaris.frameTimes = null;
  });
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
async function photoChecks(s, c, engine) {
  await backToPhotoView(s);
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
  await backToPhotoView(s);
  const again = await s.eval(() => Vantaris.saved);
  const at = await shown(s, "camera_button");
  const lost = await loseContext(s, c, "the photo", () => s.tap(at.x, at.y));
  await until(s, (n) => Vantaris.saved > n, again, "the picture taken around the lost context", 30);
  const picture = await pictureColours(s);
  c.check(
    picture > 50,
    `a photo taken ${lost ? "as the context is lost" : "again"} is the picture, not a blank (${picture} colours)`,
  );
  await photoHidden(s, c, engine);
  await contextLostInFrame(s, c);
  await encoderAlpha(s, c);
}

// How many colours (4 bits a channel) the saved picture has: a blank one has one or two.
const pictureColours = (s) =>
  s.eval(async () => {
    const d = (await __pixels(FS.readFile("/data/Image_Save.png"))).data;
    const seen = new Set();
    for (let i = 0; i < d.length; i += 4 * 97)
      seen.add(((d[i] >> 4) << 8) | ((d[i + 1] >> 4) << 4) | (d[i + 2] >> 4));
    return seen.size;
  });

// From the photo view (or its popup) back to the level strip, and into the photo view again.
async function backToPhotoView(s) {
  await s.eval(() => {
    history.back();
  });
  await intoLevel(s, 3, "camera_button");
  await sleep(1500);
}

// The page hidden the moment a photo is taken (a phone's player leaving mid-photo): no sound while
// hidden (a real hidden page gets no animation callbacks either; this one does, and the game's clock
// stands still); shown again, the sound resumes and the photo is finished and saved as the picture,
// with no errors.
async function photoHidden(s, c, engine) {
  await backToPhotoView(s);
  const before = await s.eval(() => Vantaris.saved);
  const at = await shown(s, "camera_button");
  await s.tap(at.x, at.y);
  const hidden = await s.eval(async () => {
    __setHidden(true);
    await new Promise((r) => setTimeout(r, 2500));
    return { sound: VantarisAudio.state().context };
  });
  const shownAgain = await s.eval(() => {
    __setHidden(false);
    return new Promise((resolve) => {
      const started = performance.now();
      const look = () =>
        VantarisAudio.state().context === "running" || performance.now() - started > 5000
          ? resolve(VantarisAudio.state().context)
          : setTimeout(look, 50);
      look();
    });
  });
  const saved = await until(
    s,
    (n) => Vantaris.saved > n,
    before,
    "the photo saved once shown again",
    30,
  ).then(
    () => true,
    () => false,
  );
  const colours = saved ? await pictureColours(s) : 0;
  const errs = await errors(s);
  c.check(
    hidden.sound !== "running" &&
      (shownAgain === "running" || !engine.sound) &&
      saved &&
      colours > 50 &&
      errs.length === 0,
    `the page hidden as a photo is taken: the sound ${hidden.sound} while hidden; ` +
      `shown again the sound is ${shownAgain} and the photo is saved as the picture (${colours} colours)` +
      (errs.length ? `; errors: ${errs.join(" | ")}` : ""),
  );
}

// The WebGL context lost inside a frame, between its draw calls: the photo's frame, as it draws the
// picture. No blank picture is saved, the screen comes back as it was, and the next photo is the picture.
async function contextLostInFrame(s, c) {
  await backToPhotoView(s);
  const armed = await s.eval(() => {
    const gl = window.GL && GL.currentContext && GL.currentContext.GLctx;
    const ext = gl && gl.getExtension("WEBGL_lose_context");
    if (!ext) return false;
    // The picture's surface is made in the photo's frame; two draw calls into it later the context goes.
    const attach = gl.framebufferTexture2D,
      draw = gl.drawElements;
    let draws = -1;
    window.__lostInFrame = 0;
    gl.framebufferTexture2D = function (...a) {
      if (draws < 0 && !__lostInFrame) draws = 0;
      return attach.apply(this, a);
    };
    gl.drawElements = function (...a) {
      if (draws >= 0 && ++draws === 2) {
        draws = -1;
        __lostInFrame = performance.now();
        ext.loseContext();
      }
      return draw.apply(this, a);
    };
    window.__restoreContext = () => ext.restoreContext();
    return true;
  });
  if (!armed) {
    c.check(true, "(no WebGL here, the game draws in software: no context to lose inside a frame)");
    return;
  }
  const before = await s.eval(() => Vantaris.saved + Vantaris.syncFailures);
  const file = await s.eval(() => FS.stat("/data/Image_Save.png").mtime.getTime());
  await tapNode(s, "camera_button");
  const lost = await until(s, () => __lostInFrame, null, "the context lost in the photo's frame", 10).then(
    () => true,
    () => false,
  );
  await sleep(1500);
  const after = await s.eval(() => ({
    saved: Vantaris.saved + Vantaris.syncFailures,
    file: FS.stat("/data/Image_Save.png").mtime.getTime(),
    gone: GL.currentContext.GLctx.isContextLost(),
  }));
  const kept = await looks(s);
  await restoreContext(s);
  await sleep(800);
  const back = await looks(s);
  // The next photo is the picture again.
  await backToPhotoView(s);
  const again = await s.eval(() => Vantaris.saved);
  await tapNode(s, "camera_button");
  const savedAgain = await until(s, (n) => Vantaris.saved > n, again, "the next photo", 30).then(
    () => true,
    () => false,
  );
  const colours = savedAgain ? await pictureColours(s) : 0;
  const errs = await errors(s);
  c.check(
    lost &&
      after.gone &&
      after.saved === before &&
      after.file === file &&
      back.drawn > 0.4 &&
      savedAgain &&
      colours > 50 &&
      errs.length === 0,
    `the context lost inside the photo's frame, between its draw calls: no picture saved from it ` +
      `(${after.saved === before && after.file === file}), the screen drawn again when it is back ` +
      `(${(100 * back.drawn).toFixed(0)}% drawn; ${(100 * kept.drawn).toFixed(0)}% while lost), the next photo is the ` +
      `picture (${colours} colours)` +
      (errs.length ? `; errors: ${errs.join(" | ")}` : ""),
  );
}

// A PNG's pixels decoded here, exactly (8-bit RGB or RGBA, not interlaced): {width, height, rgba}.
function decodePng(bytes) {
  const buf = Buffer.from(bytes);
  let width = 0,
    height = 0,
    type = 0;
  const idat = [];
  for (let at = 8; at < buf.length; ) {
    const length = buf.readUInt32BE(at),
      kind = buf.toString("latin1", at + 4, at + 8);
    const data = buf.subarray(at + 8, at + 8 + length);
    if (kind === "IHDR") {
      width = data.readUInt32BE(0);
      height = data.readUInt32BE(4);
      if (data[8] !== 8 || data[12] !== 0) throw new Error("not an 8-bit, plain PNG");
      type = data[9];
    } else if (kind === "IDAT") idat.push(data);
    at += 12 + length;
  }
  const channels = { 2: 3, 6: 4 }[type];
  if (!channels) throw new Error("colour type " + type);
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const stride = width * channels,
    rows = Buffer.alloc(stride * height);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)],
      line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let x = 0; x < stride; x++) {
      const a = x >= channels ? rows[y * stride + x - channels] : 0;
      const b = y > 0 ? rows[(y - 1) * stride + x] : 0;
      const cc = y > 0 && x >= channels ? rows[(y - 1) * stride + x - channels] : 0;
      const p = a + b - cc,
        pa = Math.abs(p - a),
        pb = Math.abs(p - b),
        pc = Math.abs(p - cc);
      const predict = [0, a, b, (a + b) >> 1, pa <= pb && pa <= pc ? a : pb <= pc ? b : cc][filter];
      rows[y * stride + x] = (line[x] + predict) & 255;
    }
  }
  const rgba = Buffer.alloc(width * height * 4);
  for (let i = 0; i < width * height; i++) {
    for (let k = 0; k < 3; k++) rgba[i * 4 + k] = rows[i * channels + k];
    rgba[i * 4 + 3] = channels === 4 ? rows[i * channels + 3] : 255;
  }
  return { width, height, rgba };
}

// The photo's encoder (the browser's own PNG encoder, on a canvas) with half-transparent pixels: every
// colour channel 0..255 at alpha 255, 200, 128, 64, 16 and 1, in rows given bottom first. Opaque pixels
// and every alpha come back exactly; a colour under alpha < 255 passes through the canvas's
// premultiplied pixels and comes back off by up to one step of them, 255 / alpha, rounded as each
// browser rounds (Firefox: 16 at alpha 16, 254 at alpha 1): checked from alpha 64, below it a figure.
// The photo itself is opaque.
async function encoderAlpha(s, c) {
  const alphas = [255, 200, 128, 64, 16, 1];
  const width = 256,
    height = alphas.length;
  const png = await s.eval(
    ([alphas, width]) =>
      new Promise((resolve) => {
        const rows = new Uint8Array(width * alphas.length * 4);
        alphas.forEach((alpha, row) => {
          const y = alphas.length - 1 - row; // bottom first, as the game hands its pictures over
          for (let x = 0; x < width; x++) rows.set([x, 255 - x, (x * 7) & 255, alpha], (y * width + x) * 4);
        });
        VantarisPicture.write(rows, width, alphas.length, "/data/alpha_probe.png", (ok) =>
          resolve(ok ? Array.from(FS.readFile("/data/alpha_probe.png")) : null),
        );
      }),
    [alphas, width],
  );
  if (!png) {
    c.check(false, "the encoder made no PNG of the half-transparent pixels");
    return;
  }
  const image = decodePng(png);
  const worst = alphas.map(() => 0);
  let alphaExact = image.width === width && image.height === height;
  alphas.forEach((alpha, row) => {
    for (let x = 0; x < width; x++) {
      const at = (row * width + x) * 4;
      const want = [x, 255 - x, (x * 7) & 255];
      for (let k = 0; k < 3; k++) worst[row] = Math.max(worst[row], Math.abs(image.rgba[at + k] - want[k]));
      if (image.rgba[at + 3] !== alpha) alphaExact = false;
    }
  });
  const within = alphas.every((alpha, row) => alpha < 64 || worst[row] <= Math.ceil(255 / alpha) + 1);
  c.figure(
    "the encoder's largest colour error by alpha",
    alphas.map((a, row) => `${a}: ${worst[row]}`).join(", "),
  );
  c.check(
    alphaExact && worst[0] === 0 && within,
    `the photo's encoder keeps opaque pixels and every alpha exactly, and a colour under alpha within ` +
      `its premultiplied step (largest error at alpha 255 / 128 / 1: ${worst[0]} / ${worst[2]} / ${worst[5]})`,
  );
  await s.eval(() => FS.unlink("/data/alpha_probe.png"));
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

// The page hidden during the loading screen (the splash fills ten seconds): its time stands still
// while hidden; shown again it carries on where it was (not from the start, not run on), and the menu
// follows. Hidden 4 s from 5 s in: the menu about 14 s after the first frame (10 s had the
// splash run on while hidden, 19 s had it started again). The sound (none yet before a touch) is not
// running while hidden; no errors.
async function hiddenEngine(engine, c) {
  const s = await engine.open("?inject=fresh,visibility");
  await until(s, () => window.Vantaris && Vantaris.firstFrameAt, null, "the first frame", 60);
  const run = await s.eval(async () => {
    const wait = (ms) => new Promise((r) => setTimeout(r, ms));
    const first = Vantaris.firstFrameAt;
    await wait(Math.max(0, first + 5000 - performance.now()));
    __setHidden(true);
    await wait(4000);
    const sound = VantarisAudio.state().context;
    __setHidden(false);
    const menu = await new Promise((resolve) => {
      const look = () =>
        Vantaris.locate("play_button") || performance.now() - first > 40000
          ? resolve(performance.now())
          : setTimeout(look, 50);
      look();
    });
    return { sound, menu: (menu - first) / 1000, shown: !!Vantaris.locate("play_button") };
  });
  const errs = await errors(s);
  c.check(
    run.sound !== "running" && run.shown && run.menu >= 13 && run.menu < 18 && errs.length === 0,
    `the page hidden during the loading screen: the sound ${run.sound} while hidden; ` +
      `the splash carries on where it was, the menu ${run.menu.toFixed(1)} s after the first frame` +
      (errs.length ? `; errors: ${errs.join(" | ")}` : ""),
  );
  await s.close();
}

// A context the engine's GL renderer cannot use: the page starts again with the program that has SDL's
// renderers, which draws and plays.
async function fallbackEngine(engine, c) {
  if (engine.name !== "chromium") return;
  const s = await engine.open("?inject=fresh,noshaders");
  await shown(s, "play_button", 90);
  const search = await s.eval(() => location.search);
  await sleep(1500);
  await tapNode(s, "play_button");
  const plays = !!(await shown(s, "next_item", 15).catch(() => null));
  const errs = await errors(s);
  c.check(
    /drawing=software/.test(search) && plays && errs.length === 0,
    "a context without what the engine's GL renderer needs: the page starts again with SDL's renderers, " +
      `which draw and play (${search}, plays: ${plays}` +
      (errs.length ? ", errors: " + errs.join(" | ") : "") +
      ")",
  );
  await s.close();
}

const checkers = {
  play: playEngine,
  hidden: hiddenEngine,
  storage: storageEngine,
  quota: quotaEngine,
  fallback: fallbackEngine,
};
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
