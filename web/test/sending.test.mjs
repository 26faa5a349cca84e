// Text from the box and files, chosen or dropped on the page, reach the
// serial port as the bytes they are, no faster than the line carries them.
import assert from 'node:assert/strict';
import { mkdtempSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { compareGrey, launchBrowser, openTerminal, pageDir, screenGrey, serve, settle,
         simulatorGrey } from './support.mjs';

const work = mkdtempSync(join(tmpdir(), 'vgaterm-web-'));
// Bytes of a file: Unix line ends, ISO 8859-1 letters and bytes that are no
// UTF-8, so that a page reading it as text would change them.
const fileBytes = Uint8Array.from([...'first\nsecond\r\xE9t\xE9 \xFF\x80\x81'].map((c) => c.charCodeAt(0)));
const longText = Array.from({ length: 30 }, (_, i) => `row ${i} \xE9\xFF`.padEnd(70, '.')).join('\r') + '\r';

const cases = [
  {
    name: 'the box sends its text, each line ended by a carriage return',
    send: async (page) => {
      await page.type('#send-text', 'two\nlines and \xE7a');
      await page.click('#send-form button[type=submit]');
    },
    expected: 'two\rlines and \xE7a',
  },
  {
    name: 'a file chosen in the form is sent byte for byte',
    send: async (page) => {
      const path = join(work, 'chosen.bin');
      writeFileSync(path, fileBytes);
      const input = await page.$('#send-file');
      await input.uploadFile(path);
    },
    expected: String.fromCharCode(...fileBytes),
  },
  {
    name: 'a file dropped on the page is sent byte for byte, at the line rate',
    send: async (page) => {
      await page.evaluate((text) => {
        const bytes = Uint8Array.from(text, (c) => c.charCodeAt(0));
        const transfer = new DataTransfer();
        transfer.items.add(new File([bytes], 'dropped.txt'));
        document.dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true }));
      }, longText);
    },
    expected: longText,
    lineRate: true,
  },
];

describe('sending text and files', () => {
  let server, browser;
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
      const page = await openTerminal(browser, server.url + 'index.html?fast');
      try {
        const before = await page.evaluate(() => window.vgaterm.emulatedSeconds);
        await c.send(page);
        await settle(page, c.expected.length);
        const figures = await page.evaluate(() => ({ received: window.vgaterm.bytesReceived,
                                                     seconds: window.vgaterm.emulatedSeconds }));
        assert.equal(figures.received, c.expected.length, 'bytes received');
        if (c.lineRate) {
          // Ten bits a byte at 115200 baud: the emulated time the bytes took at least.
          const lineSeconds = c.expected.length * 10 / 115200;
          assert.ok(figures.seconds - before >= lineSeconds,
                    `${c.expected.length} bytes in ${(figures.seconds - before).toFixed(3)} s, the line needs ${lineSeconds.toFixed(3)} s`);
        }
        const bytes = Uint8Array.from(c.expected, (ch) => ch.charCodeAt(0));
        const { differing, where } = compareGrey(await screenGrey(page), simulatorGrey(bytes, work));
        assert.equal(differing, 0, `${differing} pixels differ from vgaterm-sim${where}`);
      } finally {
        await page.close();
      }
    });
  }
});
