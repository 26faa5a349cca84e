// A page that cannot run fails the test with what the browser said, rather
// than hanging until a time limit: the harness's own checks.
import assert from 'node:assert/strict';
import { cpSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, it } from 'node:test';
import { launchBrowser, openTerminal, pageDir, serve } from './support.mjs';

let browser;
before(async () => { browser = await launchBrowser(); });
after(async () => { await browser?.close(); });

// A copy of the built page, broken by `breakIt`.
async function brokenPage(breakIt) {
  const dir = mkdtempSync(join(tmpdir(), 'vgaterm-broken-'));
  for (const f of ['index.html', 'page.js', 'style.css', 'vgaterm.js', 'vgaterm.wasm'])
    cpSync(join(pageDir, f), join(dir, f));
  breakIt(dir);
  const server = await serve(dir);
  return { url: server.url + 'index.html', close: async () => { await server.close(); rmSync(dir, { recursive: true }); } };
}

const cases = [
  { name: 'the program is missing', breakIt: (d) => rmSync(join(d, 'vgaterm.js')), says: /404.*vgaterm\.js|vgaterm\.js could not be loaded/ },
  { name: 'the WebAssembly module is missing', breakIt: (d) => rmSync(join(d, 'vgaterm.wasm')), says: /404.*vgaterm\.wasm/ },
  {
    name: 'the WebAssembly module is damaged',
    breakIt: (d) => {
      const wasm = readFileSync(join(d, 'vgaterm.wasm'));
      writeFileSync(join(d, 'vgaterm.wasm'), wasm.subarray(0, wasm.length >> 1));
    },
    says: /CompileError|WebAssembly/,
  },
];

for (const c of cases) {
  it(`fails with the browser's message when ${c.name}`, async () => {
    const page = await brokenPage(c.breakIt);
    try {
      await assert.rejects(openTerminal(browser, page.url, { timeout: 20000 }), (e) => {
        assert.match(e.message, /^the page failed: /);
        assert.match(e.message, c.says);
        return true;
      });
    } finally {
      await page.close();
    }
  });
}
