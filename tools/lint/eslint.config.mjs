// eslint for real faults (scripts/lint.sh runs it from the tree's root with --config): its recommended
// rules, nothing of layout (prettier settles that). The page's scripts run in the browser beside the
// game's emscripten runtime; the .mjs tools run under node, and the browser test's page.evaluate()
// callbacks in the page.
import js from "@eslint/js";
import globals from "globals";

const emscripten = { Module: "writable", FS: "readonly", IDBFS: "readonly", GL: "readonly" };
// What the page's scripts (web/*.js, one <script> each) leave on window for each other and the tests.
const page = {
  VantarisFit: "readonly",
  VantarisPacks: "readonly",
  VantarisBack: "readonly",
  VantarisStorage: "readonly",
  VantarisAudio: "readonly",
  VantarisPicture: "readonly",
};
// What the tests' own scripts put into the page they drive (console watchers, context and sound probes).
const probes = Object.fromEntries(
  [
    "__errors",
    "__warnings",
    "__pixels",
    "__restoreContext",
    "__decodes",
    "__scriptProcessors",
    "__setHidden",
    "__lostInFrame",
  ].map((name) => [name, "writable"]),
);

export default [
  { ignores: ["build/**", "**/node_modules/**"] },
  js.configs.recommended,
  // A catch that ignores what it caught is a choice, not a fault.
  { rules: { "no-unused-vars": ["error", { caughtErrors: "none" }] } },
  {
    files: ["**/*.js"],
    languageOptions: { sourceType: "script", globals: { ...globals.browser, ...emscripten, ...page } },
  },
  {
    files: ["**/*.mjs"],
    languageOptions: { sourceType: "module", globals: { ...globals.node } },
  },
  {
    files: ["tests/web/**/*.mjs"],
    languageOptions: {
      globals: { ...globals.browser, ...emscripten, ...page, ...probes, Vantaris: "readonly" },
    },
  },
];
