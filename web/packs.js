// The game's downloads, as a phone's network gives them: the resources and the wasm fetched by the
// page at once, side by side; each retried after a failure (the network gone, an HTTP error) with a
// small message on the loading screen; the resources checked against the content hash in their name
// and their size (a truncated or damaged file is refused, named in one log line, and fetched again).
// The game's script starts only once the resources are whole, so no screen ever finds an image missing;
// the wasm compiles while it downloads.
// web/site.py writes the hashed names and the sizes into this file.
"use strict";

window.VantarisPacks = (function () {
  const RESOURCES = "vantaris.data",
    WASM = "vantaris.wasm",
    SCRIPT = "vantaris.js";
  const SIZES = {
    /* @SIZES@ */
  };
  const status = () => document.getElementById("status");
  const bar = () => document.querySelector("#bar div");

  const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
  // A failed download, said on the loading screen; the next try after 1, 2, 4 ... at most 15 s.
  async function failed(name, why, attempt) {
    const wait = Math.min(15, 2 ** attempt);
    console.warn(`vantaris: ${name} could not be loaded (${why}); trying again in ${wait} s`);
    const s = status();
    if (s) s.textContent = `Could not load the game (${why}). Trying again…`;
    await sleep(wait * 1000);
    if (s) s.textContent = "Loading…";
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

  // The whole of `name`, with the loading bar following it.
  async function download(name, attempt) {
    const response = await fetch(name, attempt ? { cache: "reload" } : {});
    if (!response.ok) throw new Error("HTTP " + response.status);
    const total = SIZES[name] || 0;
    if (!response.body || !total) return response.arrayBuffer();
    const reader = response.body.getReader(),
      parts = [];
    let received = 0;
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      parts.push(value);
      received += value.length;
      const b = bar();
      if (b) b.style.width = (100 * Math.min(1, received / total)).toFixed(1) + "%";
    }
    const bytes = new Uint8Array(received);
    let at = 0;
    for (const p of parts) {
      bytes.set(p, at);
      at += p.length;
    }
    return bytes.buffer;
  }

  async function resources() {
    for (let attempt = 0; ; attempt++) {
      try {
        const bytes = await download(RESOURCES, attempt);
        const why = await damage(RESOURCES, bytes);
        if (!why) return bytes;
        console.error(`vantaris: the pack ${RESOURCES} is damaged (${why}): refused`);
        await failed(RESOURCES, "a damaged file", attempt);
      } catch (e) {
        await failed(RESOURCES, e.message || String(e), attempt);
      }
    }
  }

  let wasmFirst = null;
  // Module.instantiateWasm: the download started with the page, compiled as it streams in.
  async function instantiate(imports) {
    for (let attempt = 0; ; attempt++) {
      try {
        const response = await (attempt === 0 && wasmFirst ? wasmFirst : fetch(WASM, { cache: "reload" }));
        if (!response.ok) throw new Error("HTTP " + response.status);
        return await WebAssembly.instantiateStreaming(response, imports);
      } catch (e) {
        await failed(WASM, e.message || String(e), attempt);
      }
    }
  }

  // Starts both downloads; the game's script is added once the resources are in. `module` gets the
  // hooks through which the script takes them.
  function start(module) {
    wasmFirst = fetch(WASM);
    let ready = null;
    module.getPreloadedPackage = (name, size) => {
      if (ready && ready.byteLength === size) return ready;
      console.error(
        `vantaris: the pack ${name} is damaged (${ready ? ready.byteLength : 0} bytes where ${size} were written): refused`,
      );
      return null; // the script's own download then
    };
    module.instantiateWasm = (imports, receive) => {
      instantiate(imports).then((r) => receive(r.instance, r.module));
      return {};
    };
    resources().then((bytes) => {
      ready = bytes;
      const script = document.createElement("script");
      script.src = SCRIPT;
      document.body.appendChild(script);
    });
  }

  return { start };
})();
