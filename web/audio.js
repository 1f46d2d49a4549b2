// The game's sound on Web Audio (the engine's browser backend calls it, engine/web/web_audio.cpp).
// Every file is read from the game's file system and decoded once by the browser's own decoder;
// music and effects play as buffer sources, so the browser mixes them on its audio thread and a loop
// is gapless. Browsers start an audio context suspended: it runs from the player's first touch or key.
// The page suspends it while hidden (suspend/resume) and the game is asked for nothing. The context
// itself is made at that first touch: making one is dear (100 ms and more on a slow phone), and
// before a touch it could play nothing; the music asked for by then starts with it.
//   Music:   a source through the music gain.    Effects: source -> its gain -> pan -> effects gain.
// A file the browser cannot decode is named in one log line and stays silent.
"use strict";

window.VantarisAudio = (function () {
  let fs = null,
    context = null,
    musicGain = null,
    effectsGain = null;
  let hidden = false,
    touched = false,
    opened = false;
  const volume = { music: 1, effects: 1 };
  const buffers = new Map(); // path -> promise of its AudioBuffer (null: it cannot be decoded)
  const music = {
    path: "",
    loop: false,
    source: null,
    buffer: null,
    startedAt: 0,
    offset: 0,
    paused: false,
    token: 0,
  };
  const effects = new Set();
  let effectsGeneration = 0,
    nextId = 0;

  function decoded(path) {
    let p = buffers.get(path);
    if (p) return p;
    // A sound whose pack is still on its way (the music comes last) plays once it is in.
    p = VantarisPacks.file(path)
      .then(
        () =>
          new Promise((resolve, reject) => {
            const bytes = fs.readFile(path);
            // The decoder takes the bytes' buffer over: a copy of the file's.
            context.decodeAudioData(bytes.slice().buffer, resolve, reject);
          }),
      )
      .catch((e) => {
        console.warn("vantaris: cannot decode sound " + path + ": " + ((e && (e.message || e.name)) || e));
        return null;
      });
    buffers.set(path, p);
    return p;
  }

  function wake() {
    touched = true;
    make();
    if (context && !hidden && context.state !== "running") context.resume().catch(() => {});
  }

  for (const type of ["pointerdown", "pointerup", "touchend", "mousedown", "keydown"])
    window.addEventListener(type, wake, true);

  const Context = window.AudioContext || window.webkitAudioContext;
  function open(fileSystem) {
    if (!Context) return false;
    fs = fileSystem || window.FS;
    opened = true;
    if (touched) wake();
    return true;
  }

  // The context, once the game has opened its sound and the player has touched the page.
  function make() {
    if (context || !opened) return;
    try {
      context = new Context();
    } catch (e) {
      console.warn("vantaris: no sound: " + e);
      opened = false;
      return;
    }
    musicGain = context.createGain();
    effectsGain = context.createGain();
    musicGain.gain.value = volume.music;
    effectsGain.gain.value = volume.effects;
    musicGain.connect(context.destination);
    effectsGain.connect(context.destination);
    if (hidden) context.suspend().catch(() => {});
    if (music.path) startDecoded(music.token);
  }

  function close() {
    stopMusic();
    stopAllEffects();
    if (context) context.close().catch(() => {});
    context = null;
    opened = false;
  }

  function startMusic(offset) {
    const source = context.createBufferSource();
    source.buffer = music.buffer;
    source.loop = music.loop;
    source.connect(musicGain);
    source.start(0, offset);
    music.source = source;
    music.startedAt = context.currentTime - offset;
  }

  function dropMusicSource() {
    if (!music.source) return;
    music.source.onended = null;
    try {
      music.source.stop();
    } catch (e) {
      /* never started */
    }
    music.source.disconnect();
    music.source = null;
  }

  // The music asked for, once decoded (with no context yet, once it is made).
  function startDecoded(token) {
    if (!context) return;
    decoded(music.path).then((buffer) => {
      if (token !== music.token || !buffer || !context) return;
      music.buffer = buffer;
      if (!music.paused) startMusic(music.offset);
    });
  }

  function playMusic(path, loop) {
    dropMusicSource();
    const token = ++music.token;
    Object.assign(music, { path, loop, buffer: null, offset: 0, paused: false });
    startDecoded(token);
  }

  function pauseMusic() {
    if (music.paused || !music.path) return;
    music.paused = true;
    if (!music.source) return;
    const played = context.currentTime - music.startedAt;
    const d = music.buffer.duration;
    music.offset = music.loop ? played % d : Math.min(played, d);
    dropMusicSource();
  }

  function resumeMusic() {
    if (!music.paused) return;
    music.paused = false;
    if (music.buffer && context) startMusic(music.offset);
  }

  function stopMusic() {
    music.token++;
    dropMusicSource();
    Object.assign(music, { path: "", buffer: null, offset: 0, paused: false });
  }

  function playEffect(path, loop, pitch, pan, gain) {
    const id = ++nextId;
    const generation = effectsGeneration;
    if (!context) return id; // before the first touch: nothing could be heard
    decoded(path).then((buffer) => {
      if (!buffer || !context || generation !== effectsGeneration) return;
      const source = context.createBufferSource();
      source.buffer = buffer;
      source.loop = loop;
      source.playbackRate.value = pitch > 0 ? pitch : 1;
      const level = context.createGain();
      level.gain.value = gain;
      source.connect(level);
      let last = level;
      if (pan && context.createStereoPanner) {
        const panner = context.createStereoPanner();
        panner.pan.value = pan;
        level.connect(panner);
        last = panner;
      }
      last.connect(effectsGain);
      effects.add(source);
      source.onended = () => {
        effects.delete(source);
        source.disconnect();
        level.disconnect();
      };
      source.start();
    });
    return id;
  }

  function stopAllEffects() {
    effectsGeneration++;
    for (const source of effects) {
      source.onended = null;
      try {
        source.stop();
      } catch (e) {
        /* never started */
      }
      source.disconnect();
    }
    effects.clear();
  }

  // The page hidden and shown: the output suspended and resumed (after the first touch only).
  function suspend() {
    hidden = true;
    if (context) context.suspend().catch(() => {});
  }
  function resume() {
    hidden = false;
    if (context && touched) context.resume().catch(() => {});
  }

  return {
    open,
    close,
    playMusic,
    pauseMusic,
    resumeMusic,
    stopMusic,
    playEffect,
    stopAllEffects,
    suspend,
    resume,
    setMusicVolume(v) {
      volume.music = v;
      if (musicGain) musicGain.gain.value = v;
    },
    setEffectsVolume(v) {
      volume.effects = v;
      if (effectsGain) effectsGain.gain.value = v;
    },
    // For the page's test: what plays now.
    state: () => ({
      context: context ? context.state : "none",
      decoded: buffers.size,
      effects: effects.size,
      music: music.path,
      musicPlaying: !!music.source,
      musicLoop: !!(music.source && music.source.loop),
      musicVolume: musicGain ? musicGain.gain.value : null,
      effectsVolume: effectsGain ? effectsGain.gain.value : null,
    }),
  };
})();
