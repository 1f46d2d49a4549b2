// What the browser tests share: Debian's Chromium, headless, and waiting on the game in the page.
import puppeteer from "puppeteer-core";

const chromium = process.env.CHROMIUM || "/usr/bin/chromium";

// How every browser test starts Debian's Chromium: headless, drawing on SwiftShader, quiet on the network.
export function chromiumOptions(profile) {
  const flags = [
    "--use-angle=swiftshader",
    "--enable-unsafe-swiftshader",
    "--no-first-run",
    "--disable-background-networking",
    "--disable-component-update",
    "--disable-sync",
    "--autoplay-policy=user-gesture-required",
  ];
  if (process.getuid && process.getuid() === 0) flags.push("--no-sandbox"); // Chromium refuses to sandbox as root
  return { executablePath: chromium, headless: true, args: flags, userDataDir: profile };
}

export async function launch(profile) {
  return puppeteer.launch({ ...chromiumOptions(profile), protocolTimeout: 240000 });
}

// The page's fn(arg) once it is true (polled every 50 ms), or an error that says what never came.
export async function until(page, fn, arg, what, seconds = 30) {
  try {
    return await page.waitForFunction(fn, { timeout: seconds * 1000, polling: 50 }, arg);
  } catch (e) {
    throw new Error("timed out waiting for " + what);
  }
}

// The page point of the node `name` once the game has drawn and the running scene has it.
export const shown = (page, name, seconds) =>
  until(
    page,
    (n) => window.Vantaris && Vantaris.firstFrameAt && Vantaris.locate(n),
    name,
    "the node " + name,
    seconds,
  );

// One line per check ("ok" or "FAIL") and per figure; checks.failed counts the failures.
export const checks = { failed: 0 };
export function check(ok, what) {
  console.log((ok ? "ok   " : "FAIL ") + what);
  if (!ok) checks.failed++;
}
export function figure(name, value) {
  console.log(`figure: ${name}: ${value}`);
}
export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
