// Keys pressed on the page reach the serial port as a serial terminal
// program sends them: the screen after a sequence of key presses is
// vgaterm-sim's screen after the bytes those keys stand for.
import assert from 'node:assert/strict';
import { mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, it } from 'node:test';
import { compareGrey, launchBrowser, openTerminal, pageDir, screenGrey, serve, settle,
         simulatorGrey } from './support.mjs';

let server, browser;
before(async () => {
  server = await serve(pageDir);
  browser = await launchBrowser();
});
after(async () => {
  await browser?.close();
  await server?.close();
});

// A key that a keyboard layout has of its own (é on a French keyboard),
// as the browser receives it from such a keyboard.
// `modifiers`: the protocol's bits, Alt 1 and Ctrl 2 (AltGr as Windows reports it).
async function pressLayoutKey(page, ch, modifiers = 0) {
  const cdp = await page.createCDPSession();
  await cdp.send('Input.dispatchKeyEvent', { type: 'keyDown', key: ch, text: ch, unmodifiedText: ch, modifiers });
  await cdp.send('Input.dispatchKeyEvent', { type: 'keyUp', key: ch, modifiers });
  await cdp.detach();
}

async function chord(page, modifier, key) {
  await page.keyboard.down(modifier);
  await page.keyboard.press(key);
  await page.keyboard.up(modifier);
}

it('keys typed on the screen arrive as the bytes a serial terminal sends', async () => {
  const page = await openTerminal(browser, server.url + 'index.html?fast');
  try {
    await page.click('#screen');
    const steps = [
      [() => page.keyboard.type('junk'), 'junk'],
      [() => chord(page, 'Control', 'l'), '\x0C'],  // form feed: clears the screen
      [() => page.keyboard.type('Hi, #1!'), 'Hi, #1!'],
      [() => page.keyboard.press('Enter'), '\r'],
      [() => page.keyboard.press('Tab'), '\t'],
      [() => pressLayoutKey(page, '\xE9'), '\xE9'],
      [() => pressLayoutKey(page, '@', 3), '@'],       // AltGr and a key: the character it makes
      [() => page.keyboard.press('Escape'), '\x1B'],
      [() => page.keyboard.press('Backspace'), '\x08'],
      [() => chord(page, 'Control', 'g'), '\x07'],
      [() => chord(page, 'Control', 'J'), '\n'],
      [() => page.keyboard.press('Shift'), ''],        // a modifier alone sends nothing
      [() => chord(page, 'Alt', 'x'), ''],             // Alt and a key: the browser's, not the port's
      [() => pressLayoutKey(page, '\u20AC'), ''],      // no byte for a key outside ISO 8859-1
      [() => page.keyboard.type('end'), 'end'],
    ];
    let expected = '';
    for (const [press, bytes] of steps) {
      await press();
      expected += bytes;
    }
    await settle(page, expected.length);
    assert.equal(await page.evaluate(() => window.vgaterm.bytesReceived), expected.length, 'bytes received');
    const bytes = Uint8Array.from(expected, (ch) => ch.charCodeAt(0));
    const { differing, where } = compareGrey(await screenGrey(page), simulatorGrey(bytes, mkdtempSync(join(tmpdir(), 'vgaterm-web-'))));
    assert.equal(differing, 0, `${differing} pixels differ from vgaterm-sim after ${JSON.stringify(expected)}${where}`);
  } finally {
    await page.close();
  }
});
