// The browser build as a player meets it: Debian's Chromium, headless, with a phone's screen and real
// touch events (DevTools' Input.dispatchTouchEvent). It plays from the loading screen through the menu
// to every level, finishes a dress-up, takes a photo and shares it, unlocks level 3 and finds it
// unlocked after a reload and after a browser restart; no console errors on the way. Then the trace
// of a few of the project's headless scripts in the page against the native program's, line for line.
//
//   node tests/web/browser_test.mjs --web build/web --native build/ci/host/vantaris [--shots docs/screenshots]
//
// It prints the figures it measured (transfer size, first frame, frame times, memory) as "figure:" lines.
import fs from "node:fs";
import http from "node:http";
import os from "node:os";
import path from "node:path";
import zlib from "node:zlib";
import { execFileSync } from "node:child_process";
import { check, checks, figure, launch, shown, sleep, until } from "./chromium.mjs";

const args = Object.fromEntries(
  process.argv.slice(2).reduce((acc, a, i, all) => {
    if (a.startsWith("--"))
      acc.push([a.slice(2), all[i + 1] && !all[i + 1].startsWith("--") ? all[i + 1] : "1"]);
    return acc;
  }, []),
);
const here = path.dirname(new URL(import.meta.url).pathname);
const webDir = path.resolve(args.web || "build/web");
const native = args.native ? path.resolve(args.native) : null;
const shots = args.shots ? path.resolve(args.shots) : null;
const only = args.only || "all"; // "play", "parity" or "all"

// A static server as a site would be: gzip for what asks for it, the wasm type, no caching.
const types = {
  ".html": "text/html",
  ".js": "text/javascript",
  ".wasm": "application/wasm",
  ".data": "application/octet-stream",
  ".vts": "text/plain",
};
const gzipped = new Map();
const server = http.createServer((req, res) => {
  const url = new URL(req.url, "http://localhost");
  let file = path.join(webDir, path.normalize(decodeURIComponent(url.pathname)));
  if (url.pathname.startsWith("/parity/"))
    file = path.join(here, path.normalize(decodeURIComponent(url.pathname)));
  if (file.endsWith("/")) file += "index.html";
  if (!file.startsWith(webDir) && !file.startsWith(here)) {
    res.writeHead(403);
    return res.end();
  }
  fs.readFile(file, (err, body) => {
    if (err) {
      res.writeHead(404);
      return res.end();
    }
    const headers = {
      "content-type": types[path.extname(file)] || "application/octet-stream",
      "cache-control": "no-store",
    };
    if (/\bgzip\b/.test(req.headers["accept-encoding"] || "")) {
      if (!gzipped.has(file)) gzipped.set(file, zlib.gzipSync(body, { level: 9 }));
      body = gzipped.get(file);
      headers["content-encoding"] = "gzip";
    }
    res.writeHead(200, headers);
    res.end(body);
  });
});
await new Promise((r) => server.listen(0, "127.0.0.1", r));
const origin = `http://127.0.0.1:${server.address().port}`;

const consoleErrors = [];
async function open(browser, { width, height, ratio, mobile }, query = "") {
  const page = await browser.newPage();
  page.on("console", (m) => {
    if (m.type() === "error") consoleErrors.push(m.text());
  });
  page.on("pageerror", (e) => consoleErrors.push("page error: " + e.message));
  // The phone: its screen (device metrics with mobile set) and touch emulation.
  await page.setViewport({ width, height, deviceScaleFactor: ratio, isMobile: mobile, hasTouch: mobile });
  const cdp = await page.createCDPSession();
  await cdp.send("Network.enable");
  await page.goto(origin + "/index.html" + query);
  return { page, cdp };
}

const gone = (page, name, seconds) =>
  until(page, (n) => !Vantaris.locate(n), name, "the node " + name + " to go", seconds);

// A finger on the glass: touchStart, a few frames, touchEnd, at page coordinates.
async function touch(cdp, x, y) {
  await cdp.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: [{ x, y, id: 1 }] });
  await sleep(120);
  await cdp.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [] });
  await sleep(120);
}
async function tapNode(s, name) {
  const at = await (await shown(s.page, name)).jsonValue();
  await touch(s.cdp, at.x, at.y);
}
async function tapWorld(s, x, y) {
  const at = await s.page.evaluate((p) => Vantaris.locate(p), { x, y });
  await touch(s.cdp, at.x, at.y);
}
async function back(s) {
  await s.page.evaluate(() => history.back());
  await sleep(300);
}

async function frameTimes(page, seconds) {
  await page.evaluate(() => {
    Vantaris.frameTimes = [];
  });
  await sleep(seconds * 1000);
  const t = await page.evaluate(() => {
    const t = Vantaris.frameTimes;
    Vantaris.frameTimes = null;
    return t;
  });
  t.sort((a, b) => a - b);
  const at = (q) => t[Math.min(t.length - 1, Math.floor(q * t.length))];
  return `median ${at(0.5).toFixed(2)} ms, p99 ${at(0.99).toFixed(2)} ms over ${t.length} frames (${(t.length / seconds).toFixed(1)} a second)`;
}

async function shot(page, name) {
  if (!shots) return;
  await page.screenshot({ path: path.join(shots, name) });
}

// The level screen's strip, `pages` pages on (it starts at level 1 each time it opens), and its tile.
async function toLevel(s, pages) {
  await shown(s.page, "next_item");
  await sleep(1000);
  for (let i = 0; i < pages; i++) {
    await tapNode(s, "next_item");
    await sleep(900);
  }
  await tapWorld(s, 400, 600);
}
// Into a level that opens at once (spa, makeup), settled, with a screenshot. On a loaded machine the
// browser may draw a few frames a second and the strip still be settling: the tile is touched again.
async function intoLevel(s, pages, shotName) {
  await toLevel(s, pages);
  for (let attempt = 1; ; attempt++) {
    try {
      await gone(s.page, "next_item", 8);
      break;
    } catch (e) {
      if (attempt === 3) throw e;
      await tapWorld(s, 400, 600);
    }
  }
  await sleep(2500);
  await shot(s.page, shotName);
}

const heapPeak = async (page) => page.evaluate(() => Module.HEAP8.length);

async function play() {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "vantaris-chromium-"));
  const downloads = fs.mkdtempSync(path.join(os.tmpdir(), "vantaris-downloads-"));
  const phone = { width: 390, height: 844, ratio: 3, mobile: true };
  let browser = await launch(profile);
  try {
    const started = Date.now();
    let s = await open(browser, phone);
    await s.cdp
      .send("Browser.setDownloadBehavior", { behavior: "allow", downloadPath: downloads })
      .catch(() => {});
    await s.page.evaluate(() => Vantaris.ready);
    const first = await until(s.page, () => Vantaris.firstFrameAt, null, "the first frame");
    figure(
      "first drawn frame after navigation (390x844 DPR 3, localhost)",
      `${(await first.jsonValue()).toFixed(0)} ms`,
    );
    const canvas = await s.page.evaluate(() => {
      const c = document.getElementById("canvas"),
        r = c.getBoundingClientRect();
      return { w: c.width, h: c.height, cw: r.width, ch: r.height, sx: scrollX, sy: scrollY };
    });
    check(
      canvas.cw === 390 && canvas.ch === 520,
      `the canvas is the widest 3:4 box of the portrait viewport (${canvas.cw} x ${canvas.ch})`,
    );
    check(
      canvas.w === 780 && canvas.h === 1040,
      `the frame is that box in device pixels, ratio capped at 2 (${canvas.w} x ${canvas.h})`,
    );
    await sleep(5000);
    await shot(s.page, "web_phone_loading.png");
    const audio = () => s.page.evaluate(() => VantarisAudio.state().context);
    const audioBefore = await audio();

    // The main menu after the loading screen.
    await shown(s.page, "play_button", 20);
    await sleep(1500);
    await shot(s.page, "web_phone_menu.png");
    figure("main menu frame time, DPR 3 (frame 780x1040)", await frameTimes(s.page, 4));

    // A drag on the page must not scroll it or zoom it.
    await s.cdp.send("Input.dispatchTouchEvent", {
      type: "touchStart",
      touchPoints: [{ x: 300, y: 600, id: 1 }],
    });
    for (let y = 590; y > 300; y -= 40)
      await s.cdp.send("Input.dispatchTouchEvent", {
        type: "touchMove",
        touchPoints: [{ x: 300, y, id: 1 }],
      });
    await s.cdp.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [] });
    await sleep(1000);
    const view = await s.page.evaluate(() => ({
      sy: scrollY,
      scale: visualViewport ? visualViewport.scale : 1,
    }));
    check(view.sy === 0 && view.scale === 1, "a drag on the game neither scrolls nor zooms the page");
    const audioAfter = await audio();
    // (Headless Chromium may let the page start sound before any touch, so only "after" is certain.)
    check(
      audioAfter === "running",
      `sound plays after the first touch (${audioBefore} before it, ${audioAfter} after)`,
    );

    // Back on the menu asks "Exit the game?" in the page; No keeps playing.
    await back(s);
    await until(
      s.page,
      () => document.getElementById("exit-dialog").classList.contains("shown"),
      null,
      "the exit dialog",
    );
    await s.page.click("#exit-no");
    check(
      await s.page.evaluate(
        () => !document.getElementById("exit-dialog").classList.contains("shown") && Vantaris.ended === null,
      ),
      "the browser's back on the menu opens the exit dialog, No closes it",
    );

    // The level strip: spa, makeup, the locked dress-up (the rate-us popup unlocks it), the photo view.
    await tapNode(s, "play_button");
    await intoLevel(s, 0, "web_phone_spa.png");
    await back(s);
    await shown(s.page, "next_item");
    check(true, "level 1 (spa) opens from its tile and the browser's back returns to the levels");

    await intoLevel(s, 1, "web_phone_makeup.png");
    figure("makeup frame time, DPR 3 (frame 780x1040)", await frameTimes(s.page, 4));
    await s.page.keyboard.press("Escape");
    await shown(s.page, "next_item");
    check(true, "level 2 (makeup) opens and Escape returns to the levels");

    await toLevel(s, 2);
    await shown(s.page, "rate_item");
    const savedBefore = await s.page.evaluate(() => Vantaris.saved);
    await tapNode(s, "rate_item");
    await until(s.page, (n) => Vantaris.saved > n, savedBefore, "the unlock to reach IndexedDB");
    check(true, "the rate-us popup's rate button unlocks level 3 and the store reaches IndexedDB");
    await sleep(500);
    await tapWorld(s, 400, 600);
    await shown(s.page, "hair_tab");
    await sleep(1500);
    await tapNode(s, "dress_tab");
    await sleep(1300);
    await tapNode(s, "dress_thumbs[2]");
    await sleep(1300);
    await tapNode(s, "hair_tab");
    await sleep(1300);
    await tapNode(s, "hair_thumbs[3]");
    await sleep(1300);
    await shot(s.page, "web_phone_dressup.png");
    await tapNode(s, "finish_button");
    await shown(s.page, "camera_button");
    check(true, "a finished dress-up hands the girl to the photo view");
    await sleep(1000);
    await tapNode(s, "bg_change_button");
    await sleep(1000);
    const picturesBefore = await s.page.evaluate(() => Vantaris.saved);
    await s.page.evaluate(() => {
      Vantaris.frameTimes = [];
    });
    await tapNode(s, "camera_button");
    await shown(s.page, "facebook_button");
    await until(s.page, (n) => Vantaris.saved > n, picturesBefore, "the picture to reach IndexedDB");
    const saveFrame = await s.page.evaluate(() => {
      const t = Vantaris.frameTimes;
      Vantaris.frameTimes = null;
      return Math.max(...t);
    });
    figure(
      "longest frame while the photo is taken and saved (the save blocks its frame)",
      `${saveFrame.toFixed(1)} ms`,
    );
    await sleep(1000);
    await shot(s.page, "web_phone_photo_popup.png");
    await tapNode(s, "facebook_button");
    const file = path.join(downloads, "Image_Save.png");
    for (let i = 0; i < 100 && !fs.existsSync(file); i++) await sleep(100);
    const png = fs.existsSync(file) ? fs.readFileSync(file) : Buffer.alloc(0);
    check(
      png.length > 1000 && png.subarray(1, 4).toString() === "PNG",
      `sharing offers Image_Save.png as a download (${png.length} bytes)`,
    );
    // The browser itself decodes the file the game wrote, to the size its header gives.
    const header = png.length > 24 ? `${png.readUInt32BE(16)} x ${png.readUInt32BE(20)}` : "no header";
    const decoded = await s.page.evaluate(async (base64) => {
      const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
      try {
        const bitmap = await createImageBitmap(new Blob([bytes], { type: "image/png" }));
        return `${bitmap.width} x ${bitmap.height}`;
      } catch (e) {
        return `not decoded (${e})`;
      }
    }, png.toString("base64"));
    check(
      decoded === header,
      `the browser decodes the saved picture (${decoded}, its header says ${header})`,
    );
    await back(s);
    await toLevel(s, 3);
    await shown(s.page, "camera_button");
    check(true, "level 4 (photo view) opens from its tile");
    figure(
      "page memory peak over the phone run (wasm heap)",
      `${((await heapPeak(s.page)) / 1048576).toFixed(0)} MB`,
    );

    // Level 3 stays unlocked after a reload and after the browser is restarted.
    async function level3Unlocked(session) {
      await tapNode(session, "play_button");
      await toLevel(session, 2);
      await until(
        session.page,
        () => Vantaris.locate("hair_tab") || Vantaris.locate("rate_item"),
        null,
        "level 3 or the popup",
      );
      return session.page.evaluate(() => !!Vantaris.locate("hair_tab"));
    }
    await s.page.reload();
    await shown(s.page, "play_button", 30);
    check(await level3Unlocked(s), "level 3 is still unlocked after a reload");
    await s.page.evaluate(() => {
      document.dispatchEvent(new Event("visibilitychange"));
    });
    await browser.close();
    browser = await launch(profile);
    s = await open(browser, phone);
    await shown(s.page, "play_button", 30);
    check(await level3Unlocked(s), "level 3 is still unlocked after the browser is restarted");
    await browser.close();

    // A tablet at pixel ratio 1.
    browser = await launch(fs.mkdtempSync(path.join(os.tmpdir(), "vantaris-chromium-")));
    const tablet = await open(browser, { width: 768, height: 1024, ratio: 1, mobile: true });
    await shown(tablet.page, "play_button", 30);
    // What the page's own resource timing says arrived (the resources come through the page's fetch()).
    const transferred = await tablet.page.evaluate(() =>
      performance
        .getEntriesByType("resource")
        .reduce((n, e) => n + e.transferSize, performance.getEntriesByType("navigation")[0].transferSize),
    );
    figure("transfer size of a first visit (gzip)", `${(transferred / 1048576).toFixed(2)} MB`);
    await sleep(1500);
    await shot(tablet.page, "web_tablet_menu.png");
    figure("main menu frame time, DPR 1 (frame 768x1024)", await frameTimes(tablet.page, 4));
    await tapNode(tablet, "play_button");
    await intoLevel(tablet, 1, "web_tablet_makeup.png");
    figure("makeup frame time, DPR 1 (frame 768x1024)", await frameTimes(tablet.page, 4));

    // Turned to landscape, the portrait frame stays whole, centred in the page; turned back, it fills it.
    const box = () =>
      tablet.page.evaluate(() => {
        const r = document.getElementById("canvas").getBoundingClientRect();
        return [r.left, r.top, r.width, r.height].map(Math.round).join(" ");
      });
    await tablet.page.setViewport({
      width: 1024,
      height: 768,
      deviceScaleFactor: 1,
      isMobile: true,
      hasTouch: true,
    });
    await sleep(500);
    const landscape = await box();
    await tablet.page.setViewport({
      width: 768,
      height: 1024,
      deviceScaleFactor: 1,
      isMobile: true,
      hasTouch: true,
    });
    await sleep(500);
    const portrait = await box();
    check(
      landscape === "224 0 576 768" && portrait === "0 0 768 1024",
      `a rotation letterboxes the frame and back (${landscape}; ${portrait})`,
    );
    figure(
      "page memory peak over the tablet run (wasm heap)",
      `${((await heapPeak(tablet.page)) / 1048576).toFixed(0)} MB`,
    );

    // A browser that cannot write IndexedDB (quota, private mode): the failure is logged, never counted as saved.
    const expected = consoleErrors.length;
    await tablet.page.evaluate(() => {
      FS.syncfs = (populate, done) => setTimeout(() => done(new Error("QuotaExceededError")), 0);
    });
    await back(tablet);
    await toLevel(tablet, 2);
    await tapNode(tablet, "rate_item");
    await until(tablet.page, () => Vantaris.syncFailures > 0, null, "the failed write");
    const afterFailure = await tablet.page.evaluate(() => ({ saved: Vantaris.saved }));
    const reported = consoleErrors.splice(expected).filter((e) => /could not be written/.test(e));
    check(
      afterFailure.saved === 0 && reported.length === 1,
      "a failed write to IndexedDB is reported, and not as saved",
    );

    // Escape from the dress-up to the levels, the menu and its exit dialog: Yes ends the game.
    const escape = async () => {
      await tablet.page.keyboard.press("Escape");
      await sleep(600);
    };
    await sleep(500);
    await tapWorld(tablet, 400, 600);
    await shown(tablet.page, "hair_tab");
    await sleep(1000);
    await escape();
    await shown(tablet.page, "next_item");
    await escape();
    await shown(tablet.page, "play_button");
    await sleep(2000); // the menu takes input once its buttons are in
    await escape();
    await until(
      tablet.page,
      () => document.getElementById("exit-dialog").classList.contains("shown"),
      null,
      "the exit dialog",
    );
    await tablet.page.click("#exit-yes");
    await until(tablet.page, () => Vantaris.ended === 0, null, "the game to end");
    check(
      await tablet.page.evaluate(() => document.getElementById("ended").classList.contains("shown")),
      "Escape on the menu opens the exit dialog, Yes ends the game",
    );
    check(
      consoleErrors.length === 0,
      "no console errors" + (consoleErrors.length ? ": " + consoleErrors.slice(0, 5).join(" | ") : ""),
    );
    figure("phone and tablet play", `${((Date.now() - started) / 1000).toFixed(0)} s`);
  } finally {
    await browser.close().catch(() => {});
  }
}

// The trace of each parity script in the page against the native program's, event for event.
async function parity() {
  if (!native) throw new Error("--native PROGRAM is needed for the trace parity");
  const dir = path.join(here, "parity");
  const browser = await launch(fs.mkdtempSync(path.join(os.tmpdir(), "vantaris-chromium-")));
  try {
    for (const name of fs
      .readdirSync(dir)
      .filter((f) => f.endsWith(".vts"))
      .sort()) {
      const text = fs.readFileSync(path.join(dir, name), "utf8");
      const start = (/\(start: (\w+)\)/.exec(text) || [null, "loading"])[1];
      const data = fs.mkdtempSync(path.join(os.tmpdir(), "vantaris-data-"));
      const want = execFileSync(
        native,
        [
          "--headless",
          "--start",
          start,
          "--script",
          path.join(dir, name),
          "--trace",
          "-",
          "--data-dir",
          data,
        ],
        { maxBuffer: 1 << 28, stdio: ["ignore", "pipe", "ignore"] },
      )
        .toString()
        .split("\n")
        .filter(Boolean);
      const s = await open(browser, { width: 768, height: 1024, ratio: 1, mobile: false }, "?headless");
      await s.page.evaluate(() => Vantaris.ready);
      const got = await s.page.evaluate(
        (t, st) => Vantaris.runScript(t, { start: st }).then((r) => r.trace),
        text,
        start,
      );
      let differ = -1;
      for (let i = 0; i < Math.max(want.length, got.length) && differ < 0; i++)
        if (want[i] !== got[i]) differ = i;
      check(
        differ < 0,
        `trace parity: ${name} (${want.length} events)` +
          (differ >= 0
            ? `; first difference at line ${differ + 1}:\n  native:  ${want[differ]}\n  browser: ${got[differ]}`
            : ""),
      );
      await s.page.close();
    }
  } finally {
    await browser.close();
  }
}

try {
  if (only === "all" || only === "parity") await parity();
  if (only === "all" || only === "play") await play();
} catch (e) {
  console.log("FAIL " + e.message);
  checks.failed++;
} finally {
  server.close();
}
console.log(checks.failed ? `${checks.failed} browser check(s) failed` : "every browser check passed");
process.exit(checks.failed ? 1 : 0);
