// Speed of the web page in Chromium against native vgaterm-sim on this
// machine: emulated seconds per wall second, idle and under input at the
// full line rate, and the real-time mode's frames per second.
//
//   node web/bench/speed.mjs [wall seconds per figure, default 10]
//
// Needs build/web (cmake --preset web && cmake --build --preset web) and
// build/host/vgaterm-sim. The input is rows of 77 printable characters and
// a carriage return, every cell drawn and the screen scrolling.
import { spawnSync } from 'node:child_process';
import { mkdtempSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { launchBrowser, openTerminal, pageDir, serve, simulator } from '../test/support.mjs';

const wallSeconds = Number(process.argv[2] || 10);
const kLineRate = 11520;  // bytes a second at 115200 baud, 8N1

function fullRateText(bytes) {
  let text = '';
  for (let i = 0; text.length < bytes; ++i) text += ('row ' + i + ' ' + 'the quick brown fox jumps over the lazy dog '.repeat(2)).slice(0, 77) + '\r';
  return text.slice(0, bytes);
}

async function pageSpeed(browser, url, text) {
  const page = await openTerminal(browser, url);
  try {
    if (text) await page.evaluate((t) => window.vgaterm.type(t), text);
    // Emulated seconds and frames drawn in each wall second, by the page's own clock.
    const result = await page.evaluate(async (seconds) => {
      const v = window.vgaterm;
      const e0 = v.emulatedSeconds, t0 = performance.now();
      const frames = [], speeds = [];
      for (let s = 0; s < seconds; ++s) {
        const f = v.framesShown, e = v.emulatedSeconds, t = performance.now();
        await new Promise((ok) => setTimeout(ok, 1000));
        frames.push(v.framesShown - f);
        speeds.push((v.emulatedSeconds - e) / ((performance.now() - t) / 1000));
      }
      return { emulated: v.emulatedSeconds - e0, wall: (performance.now() - t0) / 1000, frames, speeds,
               received: v.bytesReceived, lost: v.bytesLost };
    }, wallSeconds);
    const failure = await page.failure();
    if (failure) throw new Error(failure);
    return result;
  } finally {
    await page.close();
  }
}

// Three runs of vgaterm-sim: emulated seconds per wall second of each.
function nativeSpeeds(seconds, text) {
  const speeds = [];
  for (let i = 0; i < 3; ++i) speeds.push(nativeSpeed(seconds, text));
  return speeds;
}

function nativeSpeed(seconds, text) {
  const args = ['--seconds', String(seconds)];
  if (text) {
    const file = join(mkdtempSync(join(tmpdir(), 'vgaterm-bench-')), 'input.txt');
    writeFileSync(file, Buffer.from(text, 'latin1'));
    args.push('--input', file);
  }
  const t0 = process.hrtime.bigint();
  const run = spawnSync(simulator, args);
  const wall = Number(process.hrtime.bigint() - t0) / 1e9;
  if (run.status !== 0) throw new Error(`vgaterm-sim failed: ${run.stderr}`);
  return seconds / wall;
}

function spread(values, digits = 0) {
  const s = [...values].sort((a, b) => a - b);
  return [s[0], s[Math.floor(s.length / 2)], s[s.length - 1]].map((v) => v.toFixed(digits)).join(' / ');
}

const server = await serve(pageDir);
const browser = await launchBrowser();
const browserVersion = await browser.version();
try {
  // Enough input for the whole measurement at the fastest speed seen here.
  const text = fullRateText(kLineRate * wallSeconds * 40);
  const rows = [];
  const add = (what, r, native) => {
    if (r.lost) throw new Error(`${what}: ${r.lost} bytes lost`);
    rows.push({ what, ratio: r.emulated / r.wall, speeds: r.speeds, frames: r.frames, native });
  };
  const nativeIdle = nativeSpeeds(60, null);
  const nativeInput = nativeSpeeds(60, text);
  add('fast mode, idle', await pageSpeed(browser, server.url + 'index.html?fast', null), nativeIdle);
  add('fast mode, input at the line rate', await pageSpeed(browser, server.url + 'index.html?fast', text), nativeInput);
  add('real-time mode, idle', await pageSpeed(browser, server.url + 'index.html', null), nativeIdle);
  add('real-time mode, input at the line rate', await pageSpeed(browser, server.url + 'index.html', text), nativeInput);
  console.log(`${browserVersion}; the page: ${wallSeconds} wall seconds per row, figures per wall second ` +
              '(min / median / max); vgaterm-sim: three runs of 60 emulated seconds (min / median / max)');
  console.log('| run | page: emulated s per wall s, overall | per wall second | frames drawn per wall second | vgaterm-sim: emulated s per wall s |');
  console.log('|---|---|---|---|---|');
  for (const r of rows) {
    console.log(`| ${r.what} | ${r.ratio.toFixed(2)} | ${spread(r.speeds, 2)} | ${spread(r.frames)} | ${spread(r.native, 1)} |`);
  }
} finally {
  await browser.close();
  await server.close();
}
