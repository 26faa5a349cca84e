// What the browser tests share: Debian's Chromium driven by puppeteer-core,
// a static server for the built page, and a page that fails loudly.
import { spawnSync } from 'node:child_process';
import { existsSync, readFileSync } from 'node:fs';
import { mkdtempSync } from 'node:fs';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import { delimiter, dirname, extname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import puppeteer from 'puppeteer-core';
import { PNG } from 'pngjs';

export const sourceDir = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
export const pageDir = process.env.VGATERM_WEB_DIR || join(sourceDir, 'build/web');
export const simulator = process.env.VGATERM_SIM || join(sourceDir, 'build/host/vgaterm-sim');
export const kWidth = 640, kHeight = 480;

// Chromium from VGATERM_CHROMIUM, or the first of the usual names on PATH.
export function findChromium() {
  if (process.env.VGATERM_CHROMIUM) return process.env.VGATERM_CHROMIUM;
  for (const dir of (process.env.PATH || '').split(delimiter)) {
    for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
      const path = join(dir, name);
      if (existsSync(path)) return path;
    }
  }
  throw new Error('no Chromium found: install it (apt-get install chromium) or set VGATERM_CHROMIUM');
}

export async function launchBrowser() {
  const args = ['--headless', '--disable-gpu', '--no-first-run', '--disable-background-networking',
                '--disable-component-update', '--disable-sync',
                // Small /dev/shm in containers: shared memory from /tmp instead.
                '--disable-dev-shm-usage',
                '--user-data-dir=' + mkdtempSync(join(tmpdir(), 'vgaterm-chromium-'))];
  // Chromium refuses to run as root inside its sandbox.
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  return puppeteer.launch({ executablePath: findChromium(), args, headless: true, protocolTimeout: 120000 });
}

const types = { '.html': 'text/html', '.js': 'text/javascript', '.mjs': 'text/javascript', '.css': 'text/css',
                '.wasm': 'application/wasm', '.png': 'image/png' };

// Serves `dir` on 127.0.0.1 at a free port, as any static server would.
export async function serve(dir) {
  const server = createServer((req, res) => {
    const path = join(dir, decodeURIComponent(new URL(req.url, 'http://x').pathname));
    if (!path.startsWith(dir) || !existsSync(path) || path.endsWith('/')) {
      res.writeHead(404).end('not found');
      return;
    }
    res.writeHead(200, { 'Content-Type': types[extname(path)] || 'application/octet-stream' });
    res.end(readFileSync(path));
  });
  await new Promise((ok) => server.listen(0, '127.0.0.1', ok));
  return { url: `http://127.0.0.1:${server.address().port}/`, close: () => new Promise((ok) => server.close(ok)) };
}

// Opens the page and waits until the program runs (emulated time past
// zero). Whatever the browser reports as an error on the way (an uncaught
// exception, a failed request, the program's abort) rejects with the
// browser's own message; after that, page.failure() gives the first one.
export async function openTerminal(browser, url, { timeout = 30000 } = {}) {
  const page = await browser.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push('page error: ' + (e.message || e)));
  page.on('console', (m) => { if (m.type() === 'error') errors.push('console: ' + m.text()); });
  page.on('requestfailed', (r) => errors.push('request failed: ' + r.url() + ' ' + r.failure()?.errorText));
  page.on('response', (r) => { if (r.status() >= 400) errors.push(`HTTP ${r.status()}: ${r.url()}`); });
  page.failure = async () => {
    const onPage = await page.evaluate(() => window.vgaterm && window.vgaterm.error).catch((e) => String(e));
    if (onPage) errors.push('terminal: ' + onPage);
    return errors.length ? errors.join('\n') : null;
  };
  await page.goto(url, { waitUntil: 'load' });
  const deadline = Date.now() + timeout;
  for (;;) {
    const failure = await page.failure();
    if (failure) {
      await page.close();
      throw new Error('the page failed: ' + failure);
    }
    if (await page.evaluate(() => window.vgaterm && window.vgaterm.emulatedSeconds > 0)) return page;
    if (Date.now() > deadline) {
      await page.close();
      throw new Error('the page loaded but the terminal never ran (emulated time stayed 0)');
    }
    await new Promise((ok) => setTimeout(ok, 50));
  }
}

// Fails with the page's message when it reported an error.
export async function assertNoFailure(page) {
  const failure = await page.failure();
  if (failure) throw new Error('the page failed: ' + failure);
}

// Waits until `predicate` (run in the page with `arg`) is true, failing at
// once with the page's message if the page fails meanwhile.
export async function waitInPage(page, predicate, arg, what, timeout = 30000) {
  const deadline = Date.now() + timeout;
  for (;;) {
    await assertNoFailure(page);
    if (await page.evaluate(predicate, arg)) return;
    if (Date.now() > deadline) throw new Error('timed out waiting until ' + what);
    await new Promise((ok) => setTimeout(ok, 20));
  }
}

// The canvas's picture at scale 1: one grey byte per pixel (its red channel).
export async function screenGrey(page) {
  const rgba = await page.evaluate(() => {
    const c = document.getElementById('screen');
    const d = c.getContext('2d').getImageData(0, 0, c.width, c.height);
    return { width: c.width, height: c.height, data: Array.from(d.data) };
  });
  if (rgba.width !== kWidth || rgba.height !== kHeight) throw new Error(`canvas is ${rgba.width}x${rgba.height}`);
  const grey = new Uint8Array(kWidth * kHeight);
  for (let i = 0; i < grey.length; ++i) grey[i] = rgba.data[i * 4];
  return grey;
}

// Once the bytes sent are all handed to the terminal, a little more emulated
// time lets the monitor complete frames that show them.
export async function settle(page, bytesSent) {
  try {
    await waitInPage(page, (n) => window.vgaterm.bytesHanded >= n, bytesSent, `${bytesSent} bytes are handed over`,
                     15000);
  } catch (e) {
    const v = await page.evaluate(() => ({ received: window.vgaterm.bytesReceived, handed: window.vgaterm.bytesHanded }));
    throw new Error(`${e.message} (${v.received} received, ${v.handed} handed)`);
  }
  const t = await page.evaluate(() => window.vgaterm.emulatedSeconds);
  await waitInPage(page, (t0) => window.vgaterm.emulatedSeconds > t0 + 0.1, t, 'emulated time passes 0.1 s more');
}

// vgaterm-sim's picture after the same bytes, from its PNG: the oracle.
// `extraArgs`: more of its options (--seconds).
export function simulatorGrey(bytes, workDir, extraArgs = []) {
  if (!existsSync(simulator)) throw new Error(`${simulator} is missing: build the host preset first`);
  const png = join(workDir, 'sim.png');
  const run = spawnSync(simulator, ['--input', '-', '--png', png, ...extraArgs], { input: Buffer.from(bytes) });
  if (run.status !== 0) throw new Error(`vgaterm-sim failed (${run.status}): ${run.stderr}`);
  const image = PNG.sync.read(readFileSync(png));
  if (image.width !== kWidth || image.height !== kHeight) throw new Error(`PNG is ${image.width}x${image.height}`);
  const grey = new Uint8Array(kWidth * kHeight);
  for (let i = 0; i < grey.length; ++i) grey[i] = image.data[i * 4];
  return grey;
}

// How many pixels differ, and the first one that does.
export function compareGrey(actual, expected) {
  let differing = 0, first = -1;
  for (let i = 0; i < expected.length; ++i) {
    if (actual[i] !== expected[i]) {
      if (first < 0) first = i;
      ++differing;
    }
  }
  const where = first < 0 ? '' : ` (first at x=${first % kWidth} y=${Math.floor(first / kWidth)}: ` +
      `${actual[first]} instead of ${expected[first]})`;
  return { differing, where };
}
