// The game's script as the link writes it (the runtime and the glue between the page and the wasm)
// minified in place with Debian's terser: local names shortened and what never runs dropped, where the
// link only takes the whitespace out; a sixth fewer bytes before a slow phone's first frame. Names at the
// script's top level stay as they are: the page reaches the runtime through some of them (FS, IDBFS).
//   NODE_PATH=/usr/share/nodejs node web/minify.mjs FILE.js
import fs from "node:fs";
import { createRequire } from "node:module";

const { minify } = createRequire(import.meta.url)("terser");
const file = process.argv[2];
if (!file) {
  console.error("usage: node web/minify.mjs FILE.js");
  process.exit(2);
}
const result = await minify(fs.readFileSync(file, "utf8"), {
  compress: true,
  mangle: true,
  toplevel: false,
  ecma: 2017,
});
fs.writeFileSync(file, result.code);
