// The run goes on: emulated time advances in both modes (a function left out
// of the pause machinery by mistake would stop it without a word), and the
// real-time mode never runs ahead of the wall clock. The page's screenshot
// for the README is made here.
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, it } from 'node:test';
import { assertNoFailure, launchBrowser, openTerminal, pageDir, serve, settle, sourceDir,
         waitInPage } from './support.mjs';

let server, browser;
before(async () => {
  server = await serve(pageDir);
  browser = await launchBrowser();
});
after(async () => {
  await browser?.close();
  await server?.close();
});

for (const mode of ['', '?fast']) {
  it(`emulated time advances, with input and without, in ${mode ? 'fast' : 'real-time'} mode`, async () => {
    const page = await openTerminal(browser, server.url + 'index.html' + mode);
    try {
      const start = await page.evaluate(() => window.vgaterm.emulatedSeconds);
      await waitInPage(page, (t) => window.vgaterm.emulatedSeconds > t + 0.5, start, 'half a second passes');
      const text = 'x'.repeat(2000);  // 0.17 s at the line rate: the run goes on under input too
      await page.evaluate((t) => window.vgaterm.type(t), text);
      await settle(page, text.length);
      const shown = await page.evaluate(() => window.vgaterm.framesShown);
      await waitInPage(page, (n) => window.vgaterm.framesShown > n + 5, shown, 'more frames are shown');
      await assertNoFailure(page);
    } finally {
      await page.close();
    }
  });
}

it('real-time mode never runs ahead of the wall clock', async () => {
  const page = await openTerminal(browser, server.url + 'index.html');
  try {
    const samples = [];
    for (let i = 0; i < 20; ++i) {
      samples.push(await page.evaluate(() => ({ emulated: window.vgaterm.emulatedSeconds,
                                                 wall: window.vgaterm.figuresTime })));
      await new Promise((ok) => setTimeout(ok, 100));
    }
    // In real time a run goes on at a wall time and stops when the emulated
    // time has gained as much since the last one went on: between two
    // samples the emulated time gains on the wall clock by no more than the
    // two stop checks (1 ms each) by which the runs stopped late. A run that
    // carried its lateness on, or a pace a few per cent fast, gains more.
    for (const s of samples.slice(1)) {
      const emulated = s.emulated - samples[0].emulated, wall = (s.wall - samples[0].wall) / 1000;
      assert.ok(emulated <= wall + 0.002, `${emulated.toFixed(4)} s emulated in ${wall.toFixed(4)} s of wall time`);
    }
    assert.ok(samples[19].emulated > samples[0].emulated, 'emulated time went on');
    await assertNoFailure(page);
  } finally {
    await page.close();
  }
});

it('makes the screenshot of the page', async () => {
  const page = await openTerminal(browser, server.url + 'index.html?fast');
  try {
    await page.setViewport({ width: 1360, height: 1100 });
    const text = '\fvgaterm in a web page\r\r' +
        'The same firmware sources as vgaterm-sim and vgaterm-emu,\r' +
        'compiled to WebAssembly, on the same models of the chip.\r\r' +
        '\tISO 8859-1: G\xE9n\xE9ration \xE7a vibre \xA9 \xB1 \xBD \xB5\r\r' +
        'Type here: ';
    await page.evaluate((t) => window.vgaterm.type(t), text);
    await settle(page, text.length);
    await new Promise((ok) => setTimeout(ok, 400));  // the figures line is refreshed four times a second
    const dir = join(sourceDir, 'build/web-tests');
    mkdirSync(dir, { recursive: true });
    await page.screenshot({ path: join(dir, 'page.png'), fullPage: true });
  } finally {
    await page.close();
  }
});
