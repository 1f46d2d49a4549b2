// The saved folder in the browser's storage (IndexedDB, through emscripten's IDBFS), and what the page
// does when there is none: private browsing, storage blocked, refused or full.
//
// Without a usable IndexedDB the folder lives in memory: the game starts and plays as always, and
// the page says that progress will not be kept. With one, every store flush and saved picture is
// written to it, one write at a time. A write that fails, or has no answer within 5 s, is logged,
// counted and tried again later; only a write the browser confirmed counts as saved. Nothing is lost
// while the page stays open: the folder in memory is the game's, IndexedDB only its copy.
//   VantarisStorage.open(FS, IDBFS, dir, stats)   a promise: the folder read back (or in memory)
//   VantarisStorage.persist()                     writes the folder (after every written file)
//   VantarisStorage.flush()                       writes now what is not written yet (page hidden)
"use strict";

window.VantarisStorage = (function () {
  const kAnswerMs = 5000;
  const kRetryMs = [2000, 5000, 15000, 30000];
  let fs = null,
    dir = "",
    stats = null;
  let memoryOnly = false;
  let busy = false,
    again = false,
    unsaved = false,
    streak = 0,
    retryTimer = 0;
  let finishCurrent = null; // ends the write under way (the browser's abort of its transaction)

  // A transaction of the saved folder's database that the browser aborts (its quota, above all)
  // answers no callback of IDBFS: the abort itself ends the write, with its reason.
  function watchAborts() {
    if (typeof IDBDatabase === "undefined") return;
    const transaction = IDBDatabase.prototype.transaction;
    IDBDatabase.prototype.transaction = function (...args) {
      const t = transaction.apply(this, args);
      if (this.name === dir)
        t.addEventListener("abort", () => {
          if (finishCurrent) finishCurrent(t.error || new Error("AbortError"));
        });
      return t;
    };
  }

  function why(err) {
    if (!err) return "unknown error";
    if (err.name && err.name !== "Error") return err.name + (err.message ? ": " + err.message : "");
    return String(err.message || err.errno || err);
  }

  // IndexedDB opens at all: it is missing in some private modes, throws or errs where storage is
  // blocked, and may never answer.
  function probe() {
    return new Promise((resolve) => {
      const timer = setTimeout(() => resolve("no answer from IndexedDB"), kAnswerMs);
      const done = (reason) => {
        clearTimeout(timer);
        resolve(reason);
      };
      try {
        if (typeof indexedDB === "undefined" || !indexedDB) return done("no IndexedDB in this browser");
        const req = indexedDB.open(dir);
        req.onsuccess = () => {
          req.result.close();
          done("");
        };
        req.onerror = (e) => {
          e.preventDefault();
          done(why(req.error));
        };
      } catch (e) {
        done(why(e));
      }
    });
  }

  function toMemory(reason) {
    memoryOnly = true;
    stats.storage = "memory";
    console.warn(
      "vantaris: progress will not be kept, the browser's storage cannot be used (" + reason + ")",
    );
    const notice = document.getElementById("storage-notice");
    if (!notice) return;
    // Shown over the loading screen and the menu; it fades a while after the player's first touch.
    notice.classList.add("shown");
    const fade = () => {
      window.removeEventListener("pointerup", fade, true);
      setTimeout(() => notice.classList.remove("shown"), 4000);
    };
    window.addEventListener("pointerup", fade, true);
  }

  // Runs FS.syncfs with an answer guaranteed within kAnswerMs.
  function sync(populate, then) {
    let finished = false;
    const finish = (err) => {
      if (finished) return;
      finished = true;
      clearTimeout(timer);
      finishCurrent = null;
      then(err);
    };
    const timer = setTimeout(
      () => finish(new Error("no answer within " + kAnswerMs / 1000 + " s")),
      kAnswerMs,
    );
    finishCurrent = finish;
    try {
      fs.syncfs(populate, (err) => finish(err || null));
    } catch (e) {
      finish(e);
    }
  }

  function open(FS, IDBFS, path, counters) {
    fs = FS;
    dir = path;
    stats = counters;
    stats.storage = "indexeddb";
    FS.mkdir(dir);
    watchAborts();
    return probe().then((problem) => {
      if (problem) return toMemory(problem);
      FS.mount(IDBFS, {}, dir);
      return new Promise((resolve) =>
        sync(true, (err) => {
          if (err) {
            // What could not be read must not be written over: the folder stays in memory.
            FS.unmount(dir);
            toMemory("reading it failed: " + why(err));
          }
          resolve();
        }),
      );
    });
  }

  function failed(err) {
    stats.syncFailures++;
    streak++;
    const reason = why(err);
    const full = /quota/i.test(reason);
    const line = full
      ? "vantaris: the saved game could not be written, the browser's storage is full (" +
        reason +
        "): it is kept in this page and written again later"
      : "vantaris: the saved game could not be written to the browser's storage: " + reason;
    if (streak === 1) {
      console.error(line);
      if (stats.onFailure) stats.onFailure(reason);
    } else {
      console.warn(line + " (" + streak + " tries)");
    }
    clearTimeout(retryTimer);
    retryTimer = setTimeout(
      () => {
        retryTimer = 0;
        persist();
      },
      kRetryMs[Math.min(streak, kRetryMs.length) - 1],
    );
  }

  function persist() {
    if (memoryOnly || !fs) return;
    unsaved = true;
    if (busy) {
      again = true;
      return;
    }
    busy = true;
    unsaved = false;
    sync(false, (err) => {
      busy = false;
      if (err) {
        unsaved = true;
        again = false;
        failed(err);
        return; // the retry writes what was asked for meanwhile as well
      }
      streak = 0;
      stats.saved++;
      if (again) {
        again = false;
        persist();
      }
    });
  }

  function flush() {
    if (unsaved && !busy) {
      clearTimeout(retryTimer);
      persist();
    }
  }

  return { open, persist, flush, memoryOnly: () => memoryOnly };
})();
