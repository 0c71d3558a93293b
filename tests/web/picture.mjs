// The README's picture of the web page: the page in headless Chromium after
// a scripted run of twelve seconds (the attitude page, as docs/window.png),
// so the picture does not depend on timing.
// usage: node tests/web/picture.mjs BUILD_WEB OUT.png   (./dev web picture)
import { execFileSync } from 'node:child_process';
import { chromium } from 'playwright-core';
import { serve } from './serve.mjs';

const [dir, out] = process.argv.slice(2);
const executablePath = process.env.ZR_CHROMIUM ||
  execFileSync('sh', ['-c', 'command -v chromium-headless-shell || command -v chromium']).toString().trim();
const server = await serve(dir);
const browser = await chromium.launch({
  executablePath,
  args: ['--disable-gpu', '--disable-background-networking', '--disable-component-update', '--disable-sync',
         '--no-first-run', '--disable-quic'],
});
const page = await browser.newPage({ viewport: { width: 640, height: 800 }, deviceScaleFactor: 1 });
const args = ['--headless', '--fast', '--seconds', '12'];
await page.goto(`http://127.0.0.1:${server.address().port}/?` + args.map(a => 'arg=' + a).join('&'));
await page.waitForSelector('#screen[data-started]', { timeout: 60000 });
await page.screenshot({ path: out });
await browser.close();
server.close();
console.log(`picture: ${out}`);
