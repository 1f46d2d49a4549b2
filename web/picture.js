// The game's saved pictures (the photo) encoded by the browser's own PNG encoder, off the frame that
// took them: the frame only copies the pixels; a worker turns their rows (bottom first) the right way
// up and encodes them on an OffscreenCanvas. The file is written into place when it is ready, as the
// native save queue does it. Where workers have no OffscreenCanvas, the page's canvas.toBlob encodes.
//   VantarisPicture.write(pixels, width, height, path, done)   done(ok) once the file is in place
//   VantarisPicture.warm()                                     starts the worker ahead of the first picture
"use strict";

window.VantarisPicture = (function () {
  // The worker: rows turned, the PNG made, its bytes sent back (null: this browser cannot).
  const source = `onmessage = async (e) => {
    const { id, buffer, width, height } = e.data;
    try {
      if (typeof OffscreenCanvas === "undefined") throw new Error("no OffscreenCanvas");
      const canvas = new OffscreenCanvas(width, height);
      canvas.getContext("2d").putImageData(new ImageData(flip(new Uint8ClampedArray(buffer), width, height), width, height), 0, 0);
      const png = await (await canvas.convertToBlob({ type: "image/png" })).arrayBuffer();
      postMessage({ id, png }, [png]);
    } catch (err) {
      postMessage({ id, png: null, why: String(err), buffer }, [buffer]);
    }
  };
  function flip(rows, width, height) {
    const out = new Uint8ClampedArray(rows.length), stride = width * 4;
    for (let y = 0; y < height; y++) out.set(rows.subarray((height - 1 - y) * stride, (height - y) * stride), y * stride);
    return out;
  }`;
  let worker = null,
    workerFailed = false,
    nextId = 0;
  const stats = { handedMs: 0, encodedMs: 0 }; // the last picture: the frame's part, and until its file was in place
  const waiting = new Map();

  function startWorker() {
    if (worker || workerFailed || typeof Worker === "undefined") return worker;
    try {
      worker = new Worker(URL.createObjectURL(new Blob([source], { type: "text/javascript" })));
      worker.onmessage = (e) => {
        const job = waiting.get(e.data.id);
        waiting.delete(e.data.id);
        if (e.data.png) return job.finish(new Uint8Array(e.data.png));
        workerFailed = true; // the page encodes from now on
        onPage(new Uint8Array(e.data.buffer), job);
      };
    } catch (e) {
      workerFailed = true;
      worker = null;
    }
    return worker;
  }

  // On the page: the same rows turned and encoded through a canvas (the encoding itself runs later).
  function onPage(rows, job) {
    const canvas = document.createElement("canvas");
    canvas.width = job.width;
    canvas.height = job.height;
    const image = new ImageData(job.width, job.height),
      stride = job.width * 4;
    for (let y = 0; y < job.height; y++)
      image.data.set(rows.subarray((job.height - 1 - y) * stride, (job.height - y) * stride), y * stride);
    canvas.getContext("2d").putImageData(image, 0, 0);
    canvas.toBlob((blob) => {
      if (!blob) return job.fail("the browser made no PNG");
      blob.arrayBuffer().then(
        (b) => job.finish(new Uint8Array(b)),
        (e) => job.fail(e),
      );
    }, "image/png");
  }

  function write(pixels, width, height, path, done) {
    const started = performance.now();
    const job = {
      width,
      height,
      finish(png) {
        try {
          // Beside its place first, then moved in: a reader never sees half a picture.
          FS.writeFile(path + ".part", png);
          FS.rename(path + ".part", path);
          stats.encodedMs = performance.now() - started;
          done(true);
        } catch (e) {
          job.fail(e);
        }
      },
      fail(why) {
        console.warn("vantaris: the picture " + path + " could not be encoded: " + why);
        done(false);
      },
    };
    // Pixels read back from a context lost in that frame are blank: no file rather than a blank one.
    const gl = window.GL && GL.currentContext && GL.currentContext.GLctx;
    if (gl && gl.isContextLost()) return job.fail("the WebGL context was lost as it was taken");
    const rows = pixels.slice(); // the game's memory changes on: the pixels as they are now
    const w = startWorker();
    if (!w) {
      onPage(rows, job);
    } else {
      const id = ++nextId;
      waiting.set(id, job);
      w.postMessage({ id, buffer: rows.buffer, width, height }, [rows.buffer]);
    }
    stats.handedMs = performance.now() - started;
  }

  // The worker started ahead (its start-up is no part of the photo's frame).
  function warm() {
    startWorker();
  }

  return { write, warm, stats };
})();
