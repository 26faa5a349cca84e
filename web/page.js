// The page around the terminal: draws the monitor's picture on the canvas,
// turns keys, the text box and dropped files into bytes for the serial port,
// shows the figures, and offers scripts and tests window.vgaterm.
'use strict';

const vgatermPage = (() => {
  const kWidth = 640, kHeight = 480;
  const fast = new URLSearchParams(location.search).has('fast');
  const canvas = document.getElementById('screen');
  const context = canvas.getContext('2d');
  const image = context.createImageData(kWidth, kHeight);
  const figuresLine = document.getElementById('figures');
  const errorLine = document.getElementById('error');

  let module = null;      // the running program, null until it runs
  let generation = 0;     // counts starts: a reset leaves the older run paused for good
  let waiting = [];       // bytes typed before the program runs
  let failure = null;
  let figures = { emulatedSeconds: 0, received: 0, handed: 0, lost: 0 };
  let resumedAt = 0;      // performance.now() when the run last went on after a pause
  let figuresTime = 0;    // resumedAt of the run that led to the figures: the moment real time stands for
  let framesShown = 0;
  let speed = { fromWall: 0, fromEmulated: 0, ratio: null };
  let lastFiguresShown = 0;

  function fail(message) {
    if (failure) return;
    failure = String(message);
    errorLine.textContent = 'The terminal stopped: ' + failure;
    errorLine.hidden = false;
  }
  window.addEventListener('error', (e) => fail(e.message || e.error));
  window.addEventListener('unhandledrejection', (e) => fail(e.reason && e.reason.message ? e.reason.message : e.reason));

  // Each character of a Latin-1 string as one byte.
  function latin1Bytes(text) {
    const bytes = new Uint8Array(text.length);
    for (let i = 0; i < text.length; ++i) {
      const code = text.charCodeAt(i);
      if (code > 0xFF) throw new RangeError('character U+' + code.toString(16).toUpperCase().padStart(4, '0') +
                                            ' at ' + i + ' is not in ISO 8859-1');
      bytes[i] = code;
    }
    return bytes;
  }

  function send(bytes) {
    if (!module) {
      waiting.push(bytes);
      return;
    }
    if (bytes.length === 0) return;
    const p = module._malloc(bytes.length);
    module.HEAPU8.set(bytes, p);
    module._vgaterm_type(p, bytes.length);
    module._free(p);
  }

  // The page's side of the run's pause: show what the run hands over, then
  // let it go on at the next animation frame (real time) or at once (fast).
  function pause(mine, m, f, rgba, width, height) {
    if (mine !== generation) return new Promise(() => {});  // a reset replaced this run
    figures = f;
    figuresTime = resumedAt;
    if (rgba) {
      image.data.set(m.HEAPU8.subarray(rgba, rgba + width * height * 4));
      context.putImageData(image, 0, 0);
      ++framesShown;
    }
    const now = performance.now();
    if (now - lastFiguresShown > 250) {
      lastFiguresShown = now;
      showFigures(now);
    }
    const goOn = (resolve) => resolve(resumedAt = performance.now());
    if (fast) return new Promise((resolve) => nextTask(() => goOn(resolve)));
    return new Promise((resolve) => requestAnimationFrame(() => goOn(resolve)));
  }

  // A task of its own without setTimeout's clamp: a message to ourselves.
  const channel = new MessageChannel();
  const tasks = [];
  channel.port1.onmessage = () => tasks.shift()();
  function nextTask(f) {
    tasks.push(f);
    channel.port2.postMessage(0);
  }

  function showFigures(now) {
    const seconds = (now - speed.fromWall) / 1000;
    if (seconds >= 1) {
      speed.ratio = (figures.emulatedSeconds - speed.fromEmulated) / seconds;
      speed.fromWall = now;
      speed.fromEmulated = figures.emulatedSeconds;
    }
    const ratio = speed.ratio === null ? '' : speed.ratio.toFixed(1) + ' times real time, ';
    figuresLine.textContent = figures.emulatedSeconds.toFixed(3) + ' s emulated (' + ratio +
        (fast ? 'fast' : 'real-time') + ' mode) · USB serial: ' + figures.received +
        ' bytes received, ' + figures.handed + ' handed to the terminal, ' + figures.lost + ' lost';
  }

  async function start() {
    const mine = ++generation;
    module = null;
    failure = null;
    errorLine.hidden = true;
    figures = { emulatedSeconds: 0, received: 0, handed: 0, lost: 0 };
    speed = { fromWall: performance.now(), fromEmulated: 0, ratio: null };
    const errors = [];
    const args = {
      arguments: fast ? ['fast'] : [],
      printErr: (line) => {
        errors.push(line);
        console.error(line);
      },
      onAbort: (what) => fail([...errors, what].join('\n')),
      vgatermPause: (f, rgba, width, height) => pause(mine, args, f, rgba, width, height),
    };
    try {
      await createVgaterm(args);
    } catch (e) {
      fail(e && e.message ? e.message : e);
      return;
    }
    if (mine !== generation) return;
    module = args;
    const typedEarly = waiting;
    waiting = [];
    for (const bytes of typedEarly) send(bytes);
  }

  // Keys as a serial terminal program sends them.
  function keyBytes(e) {
    const character = e.key.length === 1 && e.key.charCodeAt(0) <= 0xFF;
    // AltGr, which some systems report as Ctrl and Alt together, makes the
    // layout's third characters (@, [, { on many European keyboards).
    const altGraph = e.getModifierState('AltGraph') || (e.ctrlKey && e.altKey);
    if (altGraph) return character ? [e.key.charCodeAt(0)] : null;
    if (e.altKey || e.metaKey) return null;
    if (e.ctrlKey) {
      if (/^[a-zA-Z]$/.test(e.key)) return [e.key.toUpperCase().charCodeAt(0) & 0x1F];
      return null;
    }
    switch (e.key) {
      case 'Enter': return [0x0D];
      case 'Tab': return [0x09];
      case 'Backspace': return [0x08];
      case 'Escape': return [0x1B];
    }
    return character ? [e.key.charCodeAt(0)] : null;
  }
  canvas.addEventListener('keydown', (e) => {
    const bytes = keyBytes(e);
    if (!bytes) return;
    e.preventDefault();
    send(Uint8Array.from(bytes));
  });
  canvas.addEventListener('pointerdown', () => canvas.focus());

  document.getElementById('send-form').addEventListener('submit', (e) => {
    e.preventDefault();
    const text = document.getElementById('send-text').value.replace(/\r?\n/g, '\r');
    try {
      send(latin1Bytes(text));
    } catch (err) {
      fail(err.message);
    }
  });
  async function sendFile(file) {
    if (file) send(new Uint8Array(await file.arrayBuffer()));
  }
  document.getElementById('send-file').addEventListener('change', (e) => sendFile(e.target.files[0]));
  document.addEventListener('dragover', (e) => {
    e.preventDefault();
    document.body.classList.add('dragging');
  });
  document.addEventListener('dragleave', () => document.body.classList.remove('dragging'));
  document.addEventListener('drop', (e) => {
    e.preventDefault();
    document.body.classList.remove('dragging');
    sendFile(e.dataTransfer.files[0]);
  });
  document.getElementById('reset').addEventListener('click', () => start());

  const other = new URL(location.href);
  if (fast) other.searchParams.delete('fast');
  else other.searchParams.set('fast', '');
  document.getElementById('mode').innerHTML = (fast ? 'fast mode · <a>real time</a>' : 'real-time mode · <a>fast</a>');
  document.querySelector('#mode a').href = other.href.replace(/fast=$/, 'fast').replace(/fast=&/, 'fast&');

  // A whole number of device pixels per picture pixel, as large as fits.
  function fitScreen() {
    const ratio = window.devicePixelRatio || 1;
    const room = Math.min(window.innerWidth - 40, (window.innerHeight - 40) * 4 / 3) * ratio;
    const scale = Math.max(1, Math.floor(room / kWidth));
    canvas.style.width = (kWidth * scale / ratio) + 'px';
    canvas.style.height = (kHeight * scale / ratio) + 'px';
  }
  window.addEventListener('resize', fitScreen);
  fitScreen();

  // For scripts and tests.
  window.vgaterm = {
    get emulatedSeconds() { return figures.emulatedSeconds; },
    get bytesReceived() { return figures.received; },
    get bytesHanded() { return figures.handed; },
    get bytesLost() { return figures.lost; },
    get framesShown() { return framesShown; },
    get figuresTime() { return figuresTime; },
    get fast() { return fast; },
    get error() { return failure; },
    type(text) { send(latin1Bytes(String(text))); },
    reset() { start(); },
  };

  return { start, fail };
})();
