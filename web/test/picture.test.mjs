// The page's picture is the simulator's: after the same bytes, the canvas
// holds the same 640x480 picture as vgaterm-sim's PNG, pixel for pixel.
import assert from 'node:assert/strict';
import { mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { compareGrey, launchBrowser, openTerminal, pageDir, screenGrey, serve, settle, simulatorGrey,
         waitInPage } from './support.mjs';

const cases = [
  { name: 'a line of text and a carriage return', text: 'Hello, world\r' },
  { name: 'tabs, line feeds and a form feed that clears what came before',
    text: 'gone\f\tcol 4\n\tand below\rnext row' },
  { name: 'ISO 8859-1 letters and signs', text: 'G\xE9n\xE9ration \xE7a \xC0\xFF \xA9\xB0\xB1\xBD\r' },
  { name: 'control codes without a meaning of their own shown as glyphs', text: 'a\x01\x07\x1B\x7Fb\r' },
  { name: 'more rows than the screen has: it scrolls',
    text: Array.from({ length: 70 }, (_, i) => 'row ' + i).join('\r') + '\r' },
];

describe('the page draws what vgaterm-sim draws', () => {
  let server, browser;
  const work = mkdtempSync(join(tmpdir(), 'vgaterm-web-'));
  before(async () => {
    server = await serve(pageDir);
    browser = await launchBrowser();
  });
  after(async () => {
    await browser?.close();
    await server?.close();
  });

  for (const c of cases) {
    it(c.name, async () => {
      // Fast mode: the bytes and the frames after them take a fraction of a
      // wall second, far from the idle banner a minute later.
      const page = await openTerminal(browser, server.url + 'index.html?fast');
      try {
        await page.evaluate((t) => window.vgaterm.type(t), c.text);
        await settle(page, c.text.length);
        const actual = await screenGrey(page);
        const lost = await page.evaluate(() => window.vgaterm.bytesLost);
        const bytes = Uint8Array.from(c.text, (ch) => ch.charCodeAt(0));
        const { differing, where } = compareGrey(actual, simulatorGrey(bytes, work));
        assert.equal(differing, 0, `${differing} of ${640 * 480} pixels differ${where}`);
        assert.equal(lost, 0, 'no byte lost');
      } finally {
        await page.close();
      }
    });
  }

  it('after a minute without input the banner has typed itself, as in vgaterm-sim at the same time', async () => {
    // The banner starts 60 s after reset and is complete before 62 s.
    const page = await openTerminal(browser, server.url + 'index.html?fast');
    try {
      await waitInPage(page, () => window.vgaterm.emulatedSeconds > 64, null, '64 s have been emulated', 60000);
      const { differing, where } = compareGrey(await screenGrey(page),
                                               simulatorGrey(new Uint8Array(0), work, ['--seconds', '64']));
      assert.equal(differing, 0, `${differing} of ${640 * 480} pixels differ${where}`);
    } finally {
      await page.close();
    }
  });

  it('the picture before any input is the start-up screen, and a reset brings it back', async () => {
    const page = await openTerminal(browser, server.url + 'index.html?fast');
    try {
      const startup = simulatorGrey(new Uint8Array(0), work);
      await page.evaluate(() => window.vgaterm.type('\fwritten over\r'));
      await settle(page, 13);
      assert.notEqual(compareGrey(await screenGrey(page), startup).differing, 0, 'the text changed the screen');
      await page.evaluate(() => window.vgaterm.reset());
      await page.waitForFunction(() => window.vgaterm.emulatedSeconds > 0.2 && window.vgaterm.emulatedSeconds < 5,
                                 { polling: 10 });
      const { differing, where } = compareGrey(await screenGrey(page), startup);
      assert.equal(differing, 0, `after the reset ${differing} pixels differ from the start-up screen${where}`);
    } finally {
      await page.close();
    }
  });
});
