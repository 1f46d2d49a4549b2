// The browser build as a phone's player meets it, served as a host would serve it (web/serve.py:
// brotli/gzip forms, hashed names kept long): the game's frame on phones and tablets of several shapes
// (round buttons stay round, the game as large as the screen allows, the backdrop around it touching
// nothing, a landscape phone told to turn), downloads that fail once and are tried again, the
// installable app (manifest, icons, service worker), a new version published mid-game, a second visit with the server gone and the
// browser's HTTP cache off that still reaches the menu and plays, and a phone on a slow network with a slow processor (the mobile defaults of the page audits:
// 150 ms round trips, 1.6 Mbit/s down, 4x slower), timed to the first frame and to a menu that takes a tap.
//
// The resources come in packs along the screens' routes: the first frame needs the loading screen's pack
// only, a screen whose pack is late waits for it in view, and every fault of a download is met again.
//
//   node tests/web/phone_test.mjs --web build/web [--runs 3] [--only shapes,packs,faults,storage,update,slow,longtasks,lighthouse,offline]
//
// It prints what it measured as "figure:" lines (medians over the runs of the slow phone and of the
// page audit, Lighthouse with its mobile defaults), and each timing against its target as a "target:"
// line: timings are measurements of this machine, not pass or fail.
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { spawn } from "node:child_process";
import { check, checks, figure, launch, shown, sleep, until } from "./chromium.mjs";
import lighthouse from "lighthouse";

const args = Object.fromEntries(
  process.argv.slice(2).reduce((acc, a, i, all) => {
    if (a.startsWith("--"))
      acc.push([a.slice(2), all[i + 1] && !all[i + 1].startsWith("--") ? all[i + 1] : "1"]);
    return acc;
  }, []),
);
const here = path.dirname(new URL(import.meta.url).pathname);
const webDir = path.resolve(args.web || "build/web");
const runs = Number(args.runs || 1);
const only = (args.only || "shapes,packs,faults,storage,update,slow,longtasks,lighthouse,offline").split(",");
// The packs in the order they download, as the build wrote them into packs.js (inline in the page).
const files = JSON.parse(fs.readFileSync(path.join(webDir, "files.json"), "utf8")).files;
const page = fs.readFileSync(path.join(webDir, "index.html"), "utf8");
const packs = JSON.parse(/const PACKS = (\[.*\]);/.exec(page)[1]).map((p) => p.file);

const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s[Math.floor((s.length - 1) / 2)];
};

// The site's own server (web/serve.py) on a free loopback port; stopped to take the network away.
async function startServer(dir = webDir) {
  const child = spawn(
    "/usr/bin/python3",
    [path.join(here, "..", "..", "web", "serve.py"), dir, "--port", "0"],
    { stdio: ["ignore", "pipe", "inherit"] },
  );
  const origin = await new Promise((resolve, reject) => {
    child.stdout.on("data", (d) => {
      const m = /http:\/\/[\d.]+:\d+/.exec(String(d));
      if (m) resolve(m[0]);
    });
    child.on("exit", (code) => reject(new Error("web/serve.py ended (" + code + ")")));
  });
  const ended = new Promise((r) => child.once("exit", r));
  return {
    origin,
    stop: () => {
      child.kill();
      return ended;
    },
  };
}

const freshProfile = () => fs.mkdtempSync(path.join(os.tmpdir(), "vantaris-phone-"));

const consoleErrors = [];
// Images, fonts, sounds and particle lists the game could not find (the engine's log, which the page
// passes on as debug lines): a screen built before its pack was in would show them missing, a sound
// asked for before its pack would be skipped, a burst before its list's pack would not show.
const missingImages = [];
async function open(browser, origin, { width, height, ratio }, before, query = "") {
  const page = await browser.newPage();
  page.on("console", (m) => {
    if (m.type() === "error") consoleErrors.push(m.text());
    if (/cannot load image|cannot use font|cannot find sound|cannot use particle list/.test(m.text()))
      missingImages.push(m.text());
  });
  page.on("pageerror", (e) => consoleErrors.push("page error: " + e.message));
  await page.setViewport({ width, height, deviceScaleFactor: ratio, isMobile: true, hasTouch: true });
  const cdp = await page.createCDPSession();
  if (before) await before(cdp, page);
  await page.goto(origin + "/index.html" + query, { timeout: 240000 });
  return { page, cdp };
}

async function touch(cdp, x, y) {
  await cdp.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: [{ x, y, id: 1 }] });
  await sleep(100);
  await cdp.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [] });
}
async function tapNode(s, name) {
  const at = await (await shown(s.page, name)).jsonValue();
  await touch(s.cdp, at.x, at.y);
}

// The game's design space as the page shows it around the node `name`: page pixels per design unit
// across and down, through the game's own view and the canvas's box. A round button is round on the
// screen exactly when the two agree.
async function roundness(page, name) {
  return page.evaluate((n) => {
    const c = Vantaris.locate(n),
      r = 50;
    const world = (dx, dy) => {
      const p = Vantaris.locate({ x: 0, y: 0 }),
        q = Vantaris.locate({ x: dx, y: dy });
      return Math.hypot(q.x - p.x, q.y - p.y);
    };
    return c ? world(r, 0) / world(0, r) : NaN;
  }, name);
}
const canvasBox = (page) =>
  page.evaluate(() => {
    const c = document.getElementById("canvas"),
      r = c.getBoundingClientRect();
    return {
      x: r.left,
      y: r.top,
      w: r.width,
      h: r.height,
      fw: c.width,
      fh: c.height,
      vw: innerWidth,
      vh: innerHeight,
    };
  });

// Phones and tablets of several shapes, upright and one turned: the frame is 3:4 and as large as the
// viewport allows, centred; round buttons are round; the backdrop around it takes no touch.
async function shapes(origin) {
  const browser = await launch(freshProfile());
  try {
    const list = [
      { width: 390, height: 844, ratio: 3 },
      { width: 360, height: 800, ratio: 3 },
      { width: 412, height: 915, ratio: 2.625 },
      { width: 820, height: 1180, ratio: 2 },
      { width: 844, height: 390, ratio: 3 },
    ];
    for (const shape of list) {
      const s = await open(browser, origin, shape);
      const label = `${shape.width} x ${shape.height}`;
      await shown(s.page, "play_button", 60);
      const b = await canvasBox(s.page);
      const fills = Math.abs(b.w - b.vw) < 1 || Math.abs(b.h - b.vh) < 1;
      const centred = Math.abs(b.x * 2 + b.w - b.vw) < 1 && Math.abs(b.y * 2 + b.h - b.vh) < 1;
      check(
        fills && centred && Math.abs(b.fw * 4 - b.fh * 3) < 1 && Math.abs(b.w * 4 - b.h * 3) < 1,
        `${label}: a 3:4 frame (${b.fw} x ${b.fh}) shown as large as fits, centred (${b.w.toFixed(1)} x ${b.h.toFixed(1)} at ${b.x.toFixed(1)}, ${b.y.toFixed(1)})`,
      );
      const round = await roundness(s.page, "video_button");
      figure(`roundness of the round video button at ${label}`, round.toFixed(3));
      check(
        round >= 0.97 && round <= 1.03,
        `${label}: the round video button is round on the screen (${round.toFixed(3)} as wide as tall)`,
      );
      const hint = await s.page.evaluate(
        () => getComputedStyle(document.getElementById("turn")).display !== "none",
      );
      check(
        hint === shape.width > shape.height,
        `${label}: the "turn your phone" hint ${hint ? "shows" : "stays hidden"}`,
      );
      const backdrop = await s.page.evaluate(() => {
        const e = document.getElementById("backdrop"),
          st = getComputedStyle(e);
        return st.backgroundImage.includes("backdrop") && e.getBoundingClientRect().width === innerWidth;
      });
      check(backdrop, `${label}: the backdrop fills the page around the frame`);
      if (shape === list[0] || shape === list[4]) {
        // Taps on the backdrop beside the play button's line and column reach nothing: the menu stays.
        await sleep(2500); // past the menu's own input lock
        const at = await (await shown(s.page, "play_button")).jsonValue();
        const spots =
          shape.width > shape.height
            ? [
                [b.x / 2, at.y],
                [b.x + b.w + b.x / 2, at.y],
              ]
            : [
                [at.x, b.y / 2],
                [at.x, b.y + b.h + (b.vh - b.y - b.h) / 2],
              ];
        for (const [x, y] of spots) await touch(s.cdp, x, y);
        await sleep(1500);
        check(
          !!(await s.page.evaluate(() => Vantaris.locate("play_button") && !Vantaris.locate("next_item"))),
          `${label}: taps on the backdrop touch nothing`,
        );
        await tapNode(s, "play_button");
        await shown(s.page, "next_item", 20);
        check(true, `${label}: a tap on the play button itself opens the levels`);
      }
      await s.page.close();
    }
    // A site that asks for the whole viewport gets it, stretched as the game stretches any frame: the
    // measure above sees exactly that stretch.
    const s = await open(browser, origin, list[0], (cdp, page) =>
      page.evaluateOnNewDocument(() => {
        window.vantarisSettings = { fit: "stretch" };
      }),
    );
    await shown(s.page, "play_button", 60);
    const b = await canvasBox(s.page);
    const round = await roundness(s.page, "video_button");
    const stretched = b.w / 768 / (b.h / 1024);
    check(
      b.w === 390 && b.h === 844 && b.fw === 780 && b.fh === 1688 && Math.abs(round - stretched) < 0.005,
      `fit "stretch": the whole viewport (${b.fw} x ${b.fh} shown ${b.w} x ${b.h}), buttons ${round.toFixed(3)} as wide as tall`,
    );
  } finally {
    await browser.close().catch(() => {});
  }
}

// Requests of the page whose file `hold(name)` picks are held back until release(); every request's
// file is listed in `asked`.
async function holding(page, hold) {
  const held = [],
    asked = [];
  let open = false;
  await page.setRequestInterception(true);
  page.on("request", (r) => {
    const name = new URL(r.url()).pathname.split("/").pop();
    asked.push(name);
    if (!open && hold(name)) held.push(r);
    else r.continue();
  });
  return {
    held,
    asked,
    release() {
      open = true;
      for (const r of held.splice(0)) r.continue();
    },
  };
}

// The game's trace so far (index.html?trace), as objects.
const traceOf = (page) => page.evaluate(() => Vantaris.trace.map((l) => JSON.parse(l)));

// The packs along the routes. The first frame comes with the later packs held back: it needs only the
// page, its scripts, the wasm and the loading screen's pack. A late menu pack makes the loading screen's
// way on wait for it, in view, with the loading bar, and the wait in the trace; once the pack is in the
// menu comes and takes a tap.
async function packsAlongRoutes(origin) {
  const phone = { width: 390, height: 844, ratio: 3 };
  let browser = await launch(freshProfile());
  try {
    let hold;
    const s = await open(browser, origin, phone, async (cdp, page) => {
      hold = await holding(page, (name) => packs.slice(1).includes(name));
    });
    await until(s.page, () => window.Vantaris && Vantaris.firstFrameAt, null, "the first frame", 60);
    const by = await s.page.evaluate(() => {
      const t = Vantaris.firstFrameAt;
      const done = performance.getEntriesByType("resource").filter((e) => e.responseEnd <= t);
      return {
        names: done.map((e) => new URL(e.name).pathname.split("/").pop()),
        bytes: done.reduce(
          (n, e) => n + e.encodedBodySize,
          performance.getEntriesByType("navigation")[0].encodedBodySize,
        ),
      };
    });
    const data = by.names.filter((n) => n.endsWith(".data"));
    figure("requests done by the first frame, the page's own included", by.names.length + 1);
    figure("bytes by the first frame (compressed as served)", `${(by.bytes / 1024).toFixed(0)} KB`);
    check(
      hold.held.length >= 1 &&
        data.length === 1 &&
        data[0] === packs[0] &&
        by.names.some((n) => n.endsWith(".wasm")),
      `the first frame with the later packs held back: of the packs only the loading screen's is in ` +
        `(${by.names.length + 1} requests: ${by.names.join(", ")})`,
    );
    hold.release();
    await shown(s.page, "play_button", 60);
    check(
      await s.page.evaluate(() => VantarisPacks.packs().mounted >= 2),
      "the held packs, let go, come in and the menu shows",
    );
    await browser.close();

    browser = await launch(freshProfile());
    const w = await open(
      browser,
      origin,
      phone,
      async (cdp, page) => {
        hold = await holding(page, (name) => name === packs[1]);
      },
      "?trace",
    );
    await until(w.page, () => window.Vantaris && Vantaris.firstFrameAt, null, "the first frame", 60);
    // The loading screen plays its ten seconds; then its way on waits for the menu's pack.
    const waiting = await (
      await until(
        w.page,
        () => {
          const l = document.getElementById("loading");
          return (
            Vantaris.trace.some((t) => t.includes('"type":"wait"')) &&
            l.classList.contains("waiting") &&
            getComputedStyle(l).display !== "none" && {
              bar: parseFloat(document.querySelector("#bar div").style.width),
              text: document.getElementById("status").textContent,
            }
          );
        },
        null,
        "the wait for the menu's pack",
        40,
      )
    ).jsonValue();
    await sleep(1500);
    let trace = await traceOf(w.page);
    const scenes = trace.filter((t) => t.type === "scene").map((t) => t.class);
    const wait = trace.find((t) => t.type === "wait");
    if (args.shots) await w.page.screenshot({ path: path.join(args.shots, "web_phone_wait.png") });
    check(
      wait.class === "HelloWorld" &&
        wait.frame >= 600 &&
        scenes.join() === "Loading_Screen" &&
        waiting.bar > 0,
      `a late menu pack: the loading screen stays, with the loading bar at ${waiting.bar}% ("${waiting.text}"), ` +
        `and the trace has the wait at frame ${wait.frame}: ${JSON.stringify(wait)}`,
    );
    hold.release();
    await shown(w.page, "play_button", 30);
    trace = await traceOf(w.page);
    const waitAt = trace.findIndex((t) => t.type === "wait"),
      menuAt = trace.findIndex((t) => t.type === "scene" && t.class === "HelloWorld");
    const hidden = await w.page.evaluate(
      () => getComputedStyle(document.getElementById("loading")).display === "none",
    );
    check(
      waitAt >= 0 && menuAt > waitAt && trace.filter((t) => t.type === "wait").length === 1 && hidden,
      "the pack in, the menu follows the wait in the trace and the loading bar is gone",
    );
    await sleep(2500); // the menu's own input lock
    await tapNode(w, "play_button");
    await shown(w.page, "next_item", 20);
    check(true, "after its wait the menu takes a tap and opens the levels");
    const music = await (
      await until(
        w.page,
        () => VantarisAudio.state().musicPlaying && VantarisAudio.state(),
        null,
        "the music to play",
        60,
      )
    ).jsonValue();
    check(
      /Duskfair/.test(music.music) && music.musicLoop,
      `the launch's music, whose pack comes last, plays once it is in (${music.music}, looped)`,
    );
  } finally {
    await browser.close().catch(() => {});
  }
}

// Cache storage full or refused (an origin's quota of a few bytes: the service worker's install cannot
// keep the files): the game still plays from the network, this visit and the next.
async function storageRefused(origin) {
  const browser = await launch(freshProfile());
  try {
    const phone = { width: 390, height: 844, ratio: 3 };
    // The quota, and the states the worker's install goes through, as the page registers it.
    const tight = async (cdp, page) => {
      await cdp.send("Storage.overrideQuotaForOrigin", { origin, quotaSize: 4096 });
      await page.evaluateOnNewDocument(() => {
        const sw = navigator.serviceWorker,
          register = sw.register.bind(sw);
        window.workerStates = [];
        sw.register = async (...a) => {
          const reg = await register(...a);
          const w = reg.installing;
          if (w) {
            window.workerStates.push(w.state);
            w.addEventListener("statechange", () => window.workerStates.push(w.state));
          }
          return reg;
        };
      });
    };
    for (const visit of ["first", "second"]) {
      const s = await open(browser, origin, phone, tight);
      await shown(s.page, "play_button", 60);
      await sleep(2500);
      await tapNode(s, "play_button");
      await shown(s.page, "next_item", 20);
      // The worker is registered once every pack is in; its install then fails on the quota.
      await until(
        s.page,
        () => VantarisPacks.packs().mounted === VantarisPacks.packs().total,
        null,
        "every pack",
        60,
      );
      await until(
        s.page,
        () => window.workerStates.includes("redundant") || window.workerStates.includes("activated"),
        null,
        "the worker's install to end",
        30,
      );
      const worker = await s.page.evaluate(async () => {
        const reg = await navigator.serviceWorker.getRegistration();
        const keys = await caches.keys().catch(() => []);
        const kept = [];
        for (const k of keys) kept.push((await (await caches.open(k)).keys()).length);
        return {
          states: window.workerStates,
          active: !!(reg && reg.active),
          kept: kept.reduce((a, b) => a + b, 0),
        };
      });
      check(
        worker.states.join() === "installing,redundant" && !worker.active && worker.kept < files.length,
        `cache storage refused, ${visit} visit: the worker's install fails (${worker.states.join(" -> ")}), ` +
          `${worker.kept} files kept, and the game plays from the network`,
      );
      await s.page.close();
    }
  } finally {
    await browser.close().catch(() => {});
  }
}

// Installable after one visit, and playable with the server gone and the HTTP cache off.
async function offline(server) {
  const browser = await launch(freshProfile());
  try {
    const phone = { width: 390, height: 844, ratio: 3 };
    const s = await open(browser, server.origin, phone);
    await shown(s.page, "play_button", 60);
    const version = await s.page.evaluate(async () => {
      const reg = await navigator.serviceWorker.ready;
      return reg.active && reg.active.state;
    });
    check(version === "activated", `the service worker is active after the first visit (${version})`);
    const manifest = await s.cdp.send("Page.getAppManifest");
    const errors = (await s.cdp.send("Page.getInstallabilityErrors")).installabilityErrors || [];
    check(
      manifest.errors.length === 0 && errors.length === 0,
      "installable: the manifest parses and the browser names no installability error" +
        (errors.length ? ": " + errors.map((e) => e.errorId).join(", ") : ""),
    );
    const kept = await s.page.evaluate(async () => {
      const list = await (await fetch("files.json")).json();
      const cache = await caches.open("vantaris-" + list.version);
      const missing = [];
      for (const f of list.files) if (!(await cache.match(f))) missing.push(f);
      return { files: list.files.length, missing };
    });
    check(
      kept.missing.length === 0,
      `every file of the version is kept for offline play (${kept.files} files` +
        (kept.missing.length ? `, missing ${kept.missing.join(", ")})` : ")"),
    );
    await s.page.close();

    await server.stop();
    const again = await open(browser, server.origin, phone, async (cdp) => {
      await cdp.send("Network.enable");
      await cdp.send("Network.setCacheDisabled", { cacheDisabled: true });
    });
    await shown(again.page, "play_button", 60);
    const all = await (
      await until(
        again.page,
        () => VantarisPacks.packs().mounted === VantarisPacks.packs().total && VantarisPacks.packs(),
        null,
        "every pack from the service worker",
        60,
      )
    ).jsonValue();
    check(
      all.mounted === packs.length,
      `with the network gone every pack comes from the service worker (${all.mounted})`,
    );
    await sleep(2500);
    await tapNode(again, "play_button");
    await shown(again.page, "next_item", 20);
    await sleep(1200);
    const tile = await again.page.evaluate(() => Vantaris.locate({ x: 400, y: 600 }));
    await touch(again.cdp, tile.x, tile.y);
    await until(again.page, () => !Vantaris.locate("next_item"), null, "the first level to open", 20);
    check(
      true,
      "with the server gone and the HTTP cache off, a second visit reaches the menu and plays a level",
    );
  } finally {
    await browser.close().catch(() => {});
  }
}

// Frame pacing on a slower processor: of the animation callbacks the browser offers on the makeup in
// 8 s, how many draw a frame, at 1x, 4x and 6x slowdown; and the longest frame of a photo at 1x and 4x.
async function pacing(origin) {
  const browser = await launch(freshProfile());
  try {
    const s = await open(browser, origin, { width: 390, height: 844, ratio: 3 });
    // From the level strip, `pages` pages on, into the level whose node `opens` shows.
    const intoLevel = async (pages, opens) => {
      await shown(s.page, "next_item", 20);
      await sleep(1000);
      for (let i = 0; i < pages; i++) {
        await tapNode(s, "next_item");
        await sleep(900);
      }
      for (let attempt = 1; ; attempt++) {
        const at = await s.page.evaluate(() => Vantaris.locate({ x: 400, y: 600 }));
        await touch(s.cdp, at.x, at.y);
        try {
          return await shown(s.page, opens, 8);
        } catch (e) {
          if (attempt === 3) throw e;
        }
      }
    };
    await shown(s.page, "play_button", 60);
    await sleep(2500); // past the menu's own input lock
    await tapNode(s, "play_button");
    await intoLevel(1, "lens_tab");
    await sleep(2000);
    for (const rate of [1, 4, 6]) {
      await s.cdp.send("Emulation.setCPUThrottlingRate", { rate });
      await sleep(1000);
      const { offered, drawn } = await s.page.evaluate(async () => {
        let offered = 0;
        let counting = true;
        const tick = () => {
          if (!counting) return;
          offered++;
          requestAnimationFrame(tick);
        };
        Vantaris.frameTimes = [];
        requestAnimationFrame(tick);
        await new Promise((r) => setTimeout(r, 8000));
        counting = false;
        const drawn = Vantaris.frameTimes.length;
        Vantaris.frameTimes = null;
        return { offered, drawn };
      });
      const perSecond = (60 * drawn) / Math.max(1, offered);
      figure(
        `makeup frames drawn of those offered at ${rate}x slowdown`,
        `${drawn} of ${offered} (${perSecond.toFixed(1)} of 60)`,
      );
      if (rate > 1)
        console.log(
          `target: ${perSecond >= (rate === 4 ? 59 : 57) ? "met" : "MISSED"}: at least ${rate === 4 ? 59 : 57} of 60 frames at ${rate}x`,
        );
    }
    await s.cdp.send("Emulation.setCPUThrottlingRate", { rate: 1 });
    await s.page.evaluate(() => history.back()); // the makeup's back: the level strip
    await intoLevel(3, "camera_button");
    for (const rate of [1, 4]) {
      await sleep(2500);
      await s.cdp.send("Emulation.setCPUThrottlingRate", { rate });
      const before = await s.page.evaluate(() => {
        Vantaris.frameTimes = [];
        return Vantaris.saved;
      });
      // --profile DIR: a Chromium performance trace around the tap (photo-<rate>x.json), for the
      // DevTools performance panel; a build linked with --profiling-funcs names the wasm functions.
      if (args.profile)
        await s.page.tracing.start({
          path: path.join(args.profile, `photo-${rate}x.json`),
          categories: [
            "devtools.timeline",
            "disabled-by-default-devtools.timeline",
            "v8.execute",
            "gpu",
            "disabled-by-default-v8.cpu_profiler",
            "toplevel",
            "blink",
          ],
        });
      await tapNode(s, "camera_button");
      await until(s.page, (n) => Vantaris.saved > n, before, "the picture to reach IndexedDB", 60);
      await sleep(500);
      if (args.profile) await s.page.tracing.stop();
      await s.cdp.send("Emulation.setCPUThrottlingRate", { rate: 1 });
      const longest = await s.page.evaluate(() => {
        const t = Math.max(...Vantaris.frameTimes);
        Vantaris.frameTimes = null;
        return t;
      });
      const limit = rate === 1 ? 16.7 : 33;
      figure(`longest frame of a photo at ${rate}x slowdown`, `${longest.toFixed(1)} ms`);
      console.log(
        `target: ${longest <= limit ? "met" : "MISSED"}: the photo's frame at most ${limit} ms at ${rate}x`,
      );
      // Back to the level strip, and into the photo view again for the next rate.
      await s.page.evaluate(() => history.back());
      if (rate === 1) await intoLevel(3, "camera_button");
    }
  } finally {
    await browser.close();
  }
}

// A phone on a slow network with a slow processor: the first frame, the bytes that had arrived by
// then, and the first tap the menu takes, from navigation. One fresh profile a run.
async function slow(origin) {
  const results = [];
  for (let run = 0; run < runs; run++) {
    const browser = await launch(freshProfile());
    try {
      const s = await open(browser, origin, { width: 390, height: 844, ratio: 3 }, async (cdp) => {
        await cdp.send("Network.enable");
        await cdp.send("Network.emulateNetworkConditions", {
          offline: false,
          latency: 150,
          downloadThroughput: 1.6e6 / 8,
          uploadThroughput: 0.75e6 / 8,
        });
        await cdp.send("Emulation.setCPUThrottlingRate", { rate: 4 });
      });
      const first = await (
        await until(s.page, () => Vantaris.firstFrameAt, null, "the first frame", 240)
      ).jsonValue();
      const arrived = await s.page.evaluate((t) => {
        let bytes = performance.getEntriesByType("navigation")[0].transferSize;
        for (const e of performance.getEntriesByType("resource"))
          if (e.responseEnd <= t) bytes += e.transferSize;
        return bytes;
      }, first);
      await shown(s.page, "play_button", 60);
      // Tap the play button until the menu takes it: the time of the tap that opened the levels.
      let tapped = 0;
      for (let i = 0; i < 200 && !tapped; i++) {
        const at = await s.page.evaluate(() => ({ t: performance.now(), p: Vantaris.locate("play_button") }));
        if (!at.p) {
          tapped = -1;
          break;
        }
        await touch(s.cdp, at.p.x, at.p.y);
        await sleep(250);
        if (await s.page.evaluate(() => !!Vantaris.locate("next_item"))) tapped = at.t;
      }
      // The whole first visit: every pack in (they go on downloading after the menu is up).
      await until(
        s.page,
        () => VantarisPacks.packs().mounted === VantarisPacks.packs().total,
        null,
        "every pack",
        240,
      );
      const total = await s.page.evaluate(() =>
        performance
          .getEntriesByType("resource")
          .reduce((n, e) => n + e.transferSize, performance.getEntriesByType("navigation")[0].transferSize),
      );
      results.push({ first, arrived, tapped, total });
      console.log(
        `run ${run + 1}: first frame ${(first / 1000).toFixed(2)} s, ${(arrived / 1024).toFixed(0)} KB by then, ` +
          `menu took a tap at ${(tapped / 1000).toFixed(2)} s, ${(total / 1048576).toFixed(2)} MB in all`,
      );
    } finally {
      await browser.close().catch(() => {});
    }
  }
  const m = (k) => median(results.map((r) => r[k]));
  const label = `390x844 DPR 3, 150 ms RTT, 1.6 Mbit/s, CPU 4x; median of ${runs}`;
  figure(`first frame after navigation (${label})`, `${(m("first") / 1000).toFixed(2)} s`);
  figure(`bytes arrived by the first frame (${label})`, `${(m("arrived") / 1024).toFixed(0)} KB`);
  figure(`menu takes a tap after navigation (${label})`, `${(m("tapped") / 1000).toFixed(2)} s`);
  figure(
    `menu takes a tap after the first frame (${label})`,
    `${((m("tapped") - m("first")) / 1000).toFixed(2)} s`,
  );
  figure(`first visit transfer (${label})`, `${(m("total") / 1048576).toFixed(2)} MB`);
  check(
    results.every((r) => r.tapped > 0),
    "on the slow phone the menu takes a tap",
  );
  target("first frame within 2.5 s", m("first") <= 2500);
  target("at most 450 KB arrived by the first frame", m("arrived") <= 450 * 1024);
  target("the menu takes a tap within 10.5 s of the first frame", m("tapped") - m("first") <= 10500);
  target("a first visit of at most 3.5 MB", m("total") <= 3.5 * 1048576);
}

// The page's main thread from navigation to a menu that shows, on a 4x slower processor (the network
// left fast: what is measured is the processor's work): the longest task of all, and the longest from
// the game's start (its main function called) to the menu. The game's own start runs in slices of a
// few milliseconds an animation frame; what is left above 50 ms is the browser's (the wasm compiled,
// a script parsed, the WebGL context made). A figure and a target on this shared machine, where a
// loaded processor stretches any task; each task over 50 ms is listed with its start.
async function longTasks(origin) {
  const results = [];
  for (let run = 0; run < runs; run++) {
    const browser = await launch(freshProfile());
    try {
      const s = await open(browser, origin, { width: 390, height: 844, ratio: 3 }, async (cdp, page) => {
        await cdp.send("Emulation.setCPUThrottlingRate", { rate: 4 });
        await page.evaluateOnNewDocument(() => {
          window.vantarisLongTasks = [];
          new PerformanceObserver((list) => {
            for (const e of list.getEntries()) window.vantarisLongTasks.push([e.startTime, e.duration]);
          }).observe({ type: "longtask", buffered: true });
        });
      });
      await shown(s.page, "play_button", 120);
      const r = await s.page.evaluate(() => ({
        menu: performance.now(),
        started: Vantaris.startedAt,
        tasks: window.vantarisLongTasks.filter(([t]) => t < performance.now()),
      }));
      const longest = Math.max(0, ...r.tasks.map(([, d]) => d));
      const game = Math.max(0, ...r.tasks.filter(([t, d]) => t + d > r.started).map(([, d]) => d));
      results.push({ longest, game });
      console.log(
        `long tasks run ${run + 1}: the game started at ${(r.started / 1000).toFixed(2)} s, the menu showed at ` +
          `${(r.menu / 1000).toFixed(2)} s; over 50 ms: ` +
          (r.tasks.map(([t, d]) => `${d.toFixed(0)} ms at ${(t / 1000).toFixed(2)} s`).join(", ") || "none"),
      );
    } finally {
      await browser.close().catch(() => {});
    }
  }
  const m = (k) => median(results.map((r) => r[k]));
  const label = `390x844 DPR 3, CPU 4x, load ${os.loadavg()[0].toFixed(1)}; median of ${runs}`;
  figure(`longest main-thread task before the menu (${label})`, `${m("longest").toFixed(0)} ms`);
  figure(
    `longest main-thread task from the game's start to the menu (${label})`,
    `${m("game").toFixed(0)} ms`,
  );
  target("no main-thread task over 50 ms from the game's start to the menu", m("game") <= 50);
}

function target(what, met) {
  console.log(`target: ${met ? "met" : "MISSED"}: ${what}`);
}

// Lighthouse on the served build, its mobile defaults (a phone's screen, simulated slow network and
// processor), a fresh profile each run.
async function audit(origin) {
  const scores = [];
  for (let run = 0; run < runs; run++) {
    const browser = await launch(freshProfile());
    try {
      const port = Number(new URL(browser.wsEndpoint()).port);
      const result = await lighthouse(origin + "/index.html", {
        port,
        output: "json",
        logLevel: "error",
        onlyCategories: ["performance", "best-practices"],
      });
      const lhr = result.lhr;
      // An audit's figure; NaN where Lighthouse gives none (said in the run's line).
      const value = (id) => {
        const v = lhr.audits[id] && lhr.audits[id].numericValue;
        return Number.isFinite(v) ? v : NaN;
      };
      const one = {
        performance: lhr.categories.performance.score,
        // No blocking time reported is none: a page with no task over 50 ms has none to add up.
        tbt: Number.isNaN(value("total-blocking-time")) ? 0 : value("total-blocking-time"),
        fcp: value("first-contentful-paint"),
        tti: value("interactive"),
        bytes: value("total-byte-weight"),
        console: lhr.audits["errors-in-console"].score,
      };
      console.log(
        `lighthouse run ${run + 1}: performance ${one.performance}, total blocking time ${one.tbt.toFixed(0)} ms, ` +
          `first contentful paint ${(one.fcp / 1000).toFixed(1)} s, interactive ${(one.tti / 1000).toFixed(1)} s, ` +
          `${(one.bytes / 1048576).toFixed(2)} MB`,
      );
      if (lhr.runWarnings.length) console.log("lighthouse warnings: " + lhr.runWarnings.join(" | "));
      scores.push(one);
    } finally {
      await browser.close().catch(() => {});
    }
  }
  const m = (k) => median(scores.map((r) => r[k]));
  const label = `Lighthouse ${lighthouseVersion()}, mobile defaults; median of ${runs}`;
  figure(`performance score (${label})`, m("performance").toFixed(2));
  figure(`total blocking time (${label})`, `${m("tbt").toFixed(0)} ms`);
  figure(`transfer (${label})`, `${(m("bytes") / 1048576).toFixed(2)} MB`);
  check(
    scores.every((r) => r.console === 1),
    "Lighthouse finds no console errors",
  );
  target("Lighthouse performance at least 0.90", m("performance") >= 0.9);
  target("total blocking time at most 200 ms", m("tbt") <= 200);
}
function lighthouseVersion() {
  return JSON.parse(fs.readFileSync(path.join(here, "node_modules", "lighthouse", "package.json"), "utf8"))
    .version;
}

// Downloads that fail once, each in a fresh browser: the page says so and tries again, refuses a
// truncated or damaged pack in one log line that names it, and starts the game only once the loading
// screen's pack is whole; a later pack that fails holds its screen back until it is whole (no image is
// ever missing), with the same message over the game.
async function faults(origin) {
  const wasm = files.find((f) => /^vantaris\.[0-9a-f]{10}\.wasm$/.test(f)); // the WebGL page's
  const gone = (r) => r.abort("internetdisconnected");
  const missing = (r) => r.respond({ status: 404, body: "" });
  const cut = (file) => {
    const whole = fs.readFileSync(path.join(webDir, file));
    return (r) =>
      r.respond({
        status: 200,
        contentType: "application/octet-stream",
        body: whole.subarray(0, whole.length >> 1),
      });
  };
  const spoilt = (file) => {
    const bytes = Buffer.from(fs.readFileSync(path.join(webDir, file)));
    bytes[bytes.length >> 1] ^= 0x5a;
    return (r) => r.respond({ status: 200, contentType: "application/octet-stream", body: bytes });
  };
  // `reach`: the node the player reaches once the failed file is in (the later packs: through the menu).
  const cases = [
    { what: "the network gone while the loading pack downloads", file: packs[0], answer: gone },
    { what: "a 404 for the wasm", file: wasm, answer: missing },
    { what: "a truncated loading pack", file: packs[0], damaged: true, answer: cut(packs[0]) },
    { what: "a damaged loading pack", file: packs[0], damaged: true, answer: spoilt(packs[0]) },
    { what: "the network gone while the menu's pack downloads", file: packs[1], later: true, answer: gone },
    { what: "a 404 for the levels' pack", file: packs[2], later: true, reach: "next_item", answer: missing },
    { what: "a truncated menu pack", file: packs[1], later: true, damaged: true, answer: cut(packs[1]) },
    {
      what: "a damaged levels' pack",
      file: packs[2],
      later: true,
      reach: "next_item",
      damaged: true,
      answer: spoilt(packs[2]),
    },
  ];
  for (const c of cases) {
    const browser = await launch(freshProfile());
    try {
      const before = consoleErrors.length,
        missed = missingImages.length;
      const s = await open(browser, origin, { width: 390, height: 844, ratio: 3 }, async (cdp, page) => {
        // Every retry message as it is shown (a later pack may fail and be fetched again before the
        // page has even loaded): whether the loading bar shows it, and whether the game had drawn.
        // (Watched from the document's start: a download that fails at once may be reported before the
        // page has finished loading.)
        await page.evaluateOnNewDocument(() => {
          window.retries = [];
          let said = "";
          new MutationObserver(() => {
            const status = document.getElementById("status");
            const text = status ? status.textContent : "";
            if (text !== said && /Trying again/.test(text))
              window.retries.push({
                shown: getComputedStyle(document.getElementById("loading")).display !== "none",
                firstFrame: !!(window.Vantaris && window.Vantaris.firstFrameAt),
              });
            said = text;
          }).observe(document, { childList: true, characterData: true, subtree: true });
        });
        await page.setRequestInterception(true);
        let once = false;
        page.on("request", (r) => {
          if (!once && r.url().endsWith("/" + c.file)) {
            once = true;
            c.answer(r);
          } else r.continue();
        });
      });
      const retry = await (
        await until(s.page, () => window.retries.length && window.retries[0], null, "the retry message", 30)
      ).jsonValue();
      await shown(s.page, "play_button", 60);
      if (c.reach) {
        await sleep(2500);
        await tapNode(s, "play_button");
        await shown(s.page, c.reach, 30);
      }
      const logged = consoleErrors.splice(before).filter((e) => /damaged/.test(e));
      const named = logged.length === 1 && logged[0].includes(c.file);
      check(
        retry.shown &&
          (c.later || !retry.firstFrame) &&
          (c.damaged ? named : logged.length === 0) &&
          missingImages.length === missed,
        `${c.what}: the page says it is trying again${c.later ? "" : " before the first frame"}, ` +
          `the screen comes once all is whole, no image missing` +
          (c.damaged ? `, one log line names the refused file (${logged.join(" | ")})` : ""),
      );
    } finally {
      await browser.close().catch(() => {});
    }
  }
}

// A new version published while a game runs: the browser installs it beside the running game, which
// goes on with its own version's worker; the next start gets the new one, and the old files go.
async function update() {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "vantaris-site-"));
  fs.cpSync(webDir, dir, { recursive: true });
  const site = await startServer(dir);
  const browser = await launch(freshProfile());
  try {
    const phone = { width: 390, height: 844, ratio: 3 };
    const first = await open(browser, site.origin, phone);
    await first.page.evaluate(() => navigator.serviceWorker.ready);
    await first.page.close();
    const s = await open(browser, site.origin, phone);
    await shown(s.page, "play_button", 60);
    const old = await s.page.evaluate(() => caches.keys());
    // The new version: another sw.js, as the build writes one for every new list of files.
    const worker = path.join(dir, "sw.js");
    fs.writeFileSync(
      worker,
      fs.readFileSync(worker, "utf8").replace(/const VERSION = "([0-9a-f]+)"/, 'const VERSION = "$1new"'),
    );
    for (const ext of [".br", ".gz"]) fs.rmSync(worker + ext, { force: true });
    const during = await s.page.evaluate(async () => {
      const reg = await navigator.serviceWorker.getRegistration();
      await reg.update();
      for (let i = 0; i < 200 && !reg.waiting; i++) await new Promise((r) => setTimeout(r, 50));
      return {
        waiting: !!reg.waiting,
        controller: !!navigator.serviceWorker.controller,
        keys: await caches.keys(),
      };
    });
    await sleep(2500);
    await tapNode(s, "play_button");
    await shown(s.page, "next_item", 20);
    check(
      during.waiting && during.controller && during.keys.includes(old[0]),
      `a new version published mid-game waits beside the running game, which plays on (${during.keys.join(", ")})`,
    );
    await s.page.close();
    const next = await open(browser, site.origin, phone);
    await shown(next.page, "play_button", 60);
    // The new worker drops the old files as it takes over, which a busy machine can take seconds to
    // get to: looked at until one cache is left, for 10 s at most.
    const after = await next.page.evaluate(async () => {
      let keys = await caches.keys();
      for (let i = 0; i < 100 && keys.length > 1; i++) {
        await new Promise((r) => setTimeout(r, 100));
        keys = await caches.keys();
      }
      return keys;
    });
    check(
      after.length === 1 && after[0] === old[0] + "new",
      `the next start runs the new version, the old one's files are gone (${after.join(", ")})`,
    );
  } finally {
    await browser.close().catch(() => {});
    await site.stop();
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

const server = await startServer();
try {
  if (only.includes("shapes")) await shapes(server.origin);
  if (only.includes("packs")) await packsAlongRoutes(server.origin);
  if (only.includes("faults")) await faults(server.origin);
  if (only.includes("storage")) await storageRefused(server.origin);
  if (only.includes("update")) await update();
  if (only.includes("slow")) await slow(server.origin);
  if (only.includes("longtasks")) await longTasks(server.origin);
  if (only.includes("lighthouse")) await audit(server.origin);
  if (only.includes("pacing")) await pacing(server.origin);
  if (only.includes("offline")) await offline(server); // stops the server: last
  check(
    consoleErrors.length === 0,
    "no console errors" + (consoleErrors.length ? ": " + consoleErrors.slice(0, 5).join(" | ") : ""),
  );
  check(
    missingImages.length === 0,
    "no screen misses an image, a font or a sound" +
      (missingImages.length ? ": " + missingImages.slice(0, 5).join(" | ") : ""),
  );
} catch (e) {
  console.log("FAIL " + e.message);
  checks.failed++;
} finally {
  await server.stop().catch(() => {});
}
console.log(checks.failed ? `${checks.failed} phone check(s) failed` : "every phone check passed");
process.exit(checks.failed ? 1 : 0);
