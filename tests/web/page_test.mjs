// The web page in a real browser: Debian's headless Chromium, driven by
// playwright-core. Against the desktop program built from the same tree:
// the self-test's frame hashes equal tools/frame_hashes.sh's, and the canvas
// after a scripted run equals the program's window image of the same run,
// byte for byte; the page itself starts, shows the start-up screen and the
// attitude page, takes clicks, the wheel and keys, says what it cannot do,
// keeps its settings over a reload and refuses damaged ones, and downloads
// its screenshot. Prints the page's load time, frame cost and sizes.
//
// usage: ZR_WEB_DIR=build-web ZR_NATIVE=build/host/zr40sim node --test tests/web/page_test.mjs
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { gzipSync } from 'node:zlib';
import { chromium } from 'playwright-core';
import { serve } from './serve.mjs';

const ROOT = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const WEB = resolve(ROOT, process.env.ZR_WEB_DIR || 'build-web');
const NATIVE = resolve(ROOT, process.env.ZR_NATIVE || 'build/host/zr40sim');
// The browser: Debian's headless shell, or whatever chromium the setting or PATH names.
function findChromium() {
  if (process.env.ZR_CHROMIUM) return process.env.ZR_CHROMIUM;
  for (const name of ['chromium-headless-shell', 'chromium']) {
    try { return execFileSync('sh', ['-c', `command -v ${name}`]).toString().trim(); } catch { /* next */ }
  }
  throw new Error('no chromium-headless-shell or chromium on PATH (set ZR_CHROMIUM)');
}

// The bezel's controls, in window pixels (host/window/bezel.cpp).
const KNOB = [232, 422];
const LEFT_BUTTON = [176, 404];

let server, browser, base, work, linkPort;
const figures = [];

before(async () => {
  work = mkdtempSync(join(tmpdir(), 'zr40sim-web-'));
  // Loopback ports no other test holds, as the project's scripts pick them.
  linkPort = Number(execFileSync('bash', ['-c', '. tools/free_ports.sh && free_udp_ports 2'], { cwd: ROOT })
                      .toString().trim());
  server = await serve(WEB);
  base = `http://127.0.0.1:${server.address().port}/`;
  // The closed network here refuses the browser's own connections: none are made.
  browser = await chromium.launch({
    executablePath: findChromium(),
    args: ['--disable-gpu', '--disable-background-networking', '--disable-component-update', '--disable-sync',
           '--no-first-run', '--disable-quic'],
  });
});

after(async () => {
  await browser?.close();
  server?.close();
  if (work) rmSync(work, { recursive: true, force: true });
  if (figures.length) console.log('page figures:\n  ' + figures.join('\n  '));
});

async function openPage(query = '', viewport = { width: 700, height: 800 }) {
  const context = await browser.newContext({ viewport, deviceScaleFactor: 1, acceptDownloads: true });
  const page = await context.newPage();
  page.consoleLines = [];
  page.on('console', m => page.consoleLines.push(m.text()));
  page.on('pageerror', e => page.consoleLines.push('pageerror: ' + e.message));
  await page.goto(base + query);
  return page;
}

// The canvas as RGBA bytes.
async function canvasBytes(page) {
  const b64 = await page.evaluate(() => {
    const c = document.getElementById('screen');
    const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    let s = '';
    for (let i = 0; i < d.length; i += 0x8000) s += String.fromCharCode.apply(null, d.subarray(i, i + 0x8000));
    return [c.width, c.height, btoa(s)];
  });
  return { w: b64[0], h: b64[1], rgba: Buffer.from(b64[2], 'base64') };
}

// A PNG's pixels as RGBA bytes (ImageMagick, from the test packages).
function pngRgba(path) {
  return execFileSync('convert', [path, '-depth', '8', 'rgba:-'], { maxBuffer: 1 << 24 });
}

function native(args) {
  return execFileSync(NATIVE, ['--headless', '--fast', '--no-dialogs', '--link-port', String(linkPort),
                               '--link-peer', `127.0.0.1:${linkPort + 1}`, ...args],
                      { cwd: work, maxBuffer: 1 << 24 }).toString();
}

// Where a bezel point lies in the page's viewport.
async function pagePoint(page, [x, y]) {
  return page.evaluate(([x, y]) => {
    const c = document.getElementById('screen');
    const r = c.getBoundingClientRect();
    return [r.left + (x + 0.5) * r.width / 480, r.top + (y + 0.5) * r.height / 625];
  }, [x, y]);
}

test('the self-test gives the desktop program\'s frame hashes', async () => {
  const want = execFileSync(join(ROOT, 'tools/frame_hashes.sh'), [NATIVE], { cwd: ROOT }).toString();
  const page = await openPage('?selftest');
  await page.waitForSelector('#selftest[data-done="1"]', { timeout: 240000 });
  const got = await page.textContent('#selftest');
  assert.equal(got.trim(), want.trim());
  // The frame cost in the page: the self-test's runs, per presented frame.
  const times = page.consoleLines.filter(l => l.startsWith('selftest ')).map(l => l.split(' '));
  const frames = [...want.matchAll(/frames (\d+)/g)].map(m => Number(m[1]));
  const ms = times.reduce((a, t) => a + Number(t[2]), 0);
  const count = frames.reduce((a, n) => a + n, 0);
  figures.push(`self-test: ${count} frames in ${ms} ms, ${(ms / count).toFixed(2)} ms a frame in the page`);
  await page.context().close();
});

// The same scripted runs in the page and in the desktop program: the start-up
// screen, and the attitude page after clicks on the knob and the wheel.
test('a scripted run in the page draws the desktop program\'s window image', async () => {
  const script = [
    '1.00 down 176 404', '1.20 up 176 404',      // the left button ends the start-up screen
    '9.00 down 232 422', '9.10 up 232 422',      // a knob push opens SET BARO
    '9.50 wheel 232 422 1', '10.00 wheel 232 422 1', '10.50 key right down', '10.60 key right up',
  ].join('\n') + '\n';
  writeFileSync(join(work, 'input.txt'), script);
  for (const seconds of ['3', '12']) {
    const shot = join(work, `native-${seconds}.png`);
    native(['--seconds', seconds, '--input', 'input.txt', '--screenshot', shot]);
    const args = ['--headless', '--fast', '--seconds', seconds, '--input', '/input.txt'];
    const page = await openPage('?' + args.map(a => 'arg=' + encodeURIComponent(a)).join('&') +
                                '&script=' + encodeURIComponent(script));
    await page.waitForSelector('#screen[data-started]', { timeout: 60000 });
    const got = await canvasBytes(page);
    assert.equal(got.w, 480);
    assert.equal(got.h, 625);
    assert.ok(got.rgba.equals(pngRgba(shot)), `the canvas after ${seconds} s differs from the window image`);
    await page.context().close();
  }
});

test('the page runs live: start-up screen, attitude page, clicks, wheel and keys', async () => {
  const started = Date.now();
  const page = await openPage('?arg=--print-events', { width: 480, height: 760 });
  await page.waitForSelector('#screen[data-started="0"]', { timeout: 60000 });
  figures.push(`page load to first frame: ${Date.now() - started} ms (navigation to the first presented frame)`);
  // What the page cannot do, said.
  assert.match(await page.textContent('#limits'), /no data link \(UDP\), gpsd, serial GPS or flight simulator/);
  assert.match(await page.textContent('#messages'), /No link in a web page/);
  // The start-up screen: the logo's white letters in the middle of the display.
  const at = async (x, y) => {
    const c = await canvasBytes(page);
    const px = Math.floor(x * c.w / 480), py = Math.floor(y * c.h / 625);
    const i = 4 * (py * c.w + px);
    return [...c.rgba.subarray(i, i + 3)];
  };
  const startup = await canvasBytes(page);
  const lit = (c, x0, y0, x1, y1) => {
    let n = 0;
    for (let y = Math.floor(y0 * c.h / 625); y < y1 * c.h / 625; ++y)
      for (let x = Math.floor(x0 * c.w / 480); x < x1 * c.w / 480; ++x) {
        const i = 4 * (y * c.w + x);
        if (c.rgba[i] > 200 && c.rgba[i + 1] > 200 && c.rgba[i + 2] > 200) ++n;
      }
    return n;
  };
  // The instrument name under the logo fades in over the first seconds.
  await page.waitForTimeout(2500);
  assert.ok(lit(await canvasBytes(page), 150, 160, 330, 260) > 50, 'the start-up screen shows the logo');
  assert.ok(startup.w > 0);
  // A click on the left button ends the start-up screen; then the sky.
  const [lx, ly] = await pagePoint(page, LEFT_BUTTON);
  await page.mouse.click(lx, ly, { delay: 150 });
  await page.waitForTimeout(1500);
  const sky = await at(229, 120);
  assert.ok(sky[2] > 120 && sky[2] > sky[0] + 40, `the attitude page's sky above the centre (got ${sky})`);
  const events = () => page.consoleLines.filter(l => /^\d+\.\d\d /.test(l)).map(l => l.replace(/^\S+ /, ''));
  assert.ok(events().includes('left push'), events().join(', '));
  // The knob pushed, the wheel turned over it, the right arrow key.
  const [kx, ky] = await pagePoint(page, KNOB);
  await page.mouse.click(kx, ky, { delay: 150 });
  await page.waitForTimeout(300);
  await page.mouse.move(kx, ky);
  await page.mouse.wheel(0, -100);
  await page.waitForTimeout(300);
  await page.mouse.wheel(0, 100);
  await page.waitForTimeout(300);
  await page.keyboard.press('ArrowRight');
  await page.waitForTimeout(300);
  const seen = events();
  for (const e of ['knob push', 'knob right', 'knob left'])
    assert.ok(seen.includes(e), `${e} not seen in: ${seen.join(', ')}`);
  assert.ok(seen.filter(e => e === 'knob right').length >= 2, 'the wheel and the key each turn it');
  // The screenshot button: the window image as a 480 by 625 PNG.
  const [download] = await Promise.all([page.waitForEvent('download'), page.click('#shot')]);
  assert.match(download.suggestedFilename(), /^zr40sim-\d{8}-\d{6}\.png$/);
  const png = join(work, 'shot.png');
  await download.saveAs(png);
  assert.equal(pngRgba(png).length, 480 * 625 * 4);
  assert.ok(!page.consoleLines.some(l => l.startsWith('pageerror')), page.consoleLines.join('\n'));
  await page.context().close();
});

// A finger is the left button: a tap ends the start-up screen, a finger
// held on the knob is a long push (the heading page follows).
test('touch: a tap and a finger held on the knob', async () => {
  const context = await browser.newContext({ viewport: { width: 480, height: 760 }, hasTouch: true });
  const page = await context.newPage();
  const lines = [];
  page.on('console', m => lines.push(m.text()));
  await page.goto(base + '?arg=--print-events');
  await page.waitForSelector('#screen[data-started="0"]', { timeout: 60000 });
  const cdp = await context.newCDPSession(page);
  const finger = async (type, [x, y]) =>
    cdp.send('Input.dispatchTouchEvent', { type, touchPoints: type === 'touchEnd' ? [] : [{ x, y, id: 1 }] });
  const left = await pagePoint(page, LEFT_BUTTON);
  await finger('touchStart', left);
  await page.waitForTimeout(150);
  await finger('touchEnd', left);
  await page.waitForTimeout(500);
  const knob = await pagePoint(page, KNOB);
  await finger('touchStart', knob);
  await page.waitForTimeout(1500);
  await finger('touchEnd', knob);
  await page.waitForTimeout(300);
  const events = lines.filter(l => /^\d+\.\d\d /.test(l)).map(l => l.replace(/^\S+ /, ''));
  for (const e of ['left push', 'knob down', 'knob hold'])
    assert.ok(events.includes(e), `${e} not seen in: ${events.join(', ')}`);
  assert.ok(!events.includes('knob push'), 'a held finger is a long push, not a push');
  await context.close();
});

test('settings survive a reload, and damaged ones are set aside', async () => {
  const context = await browser.newContext({ viewport: { width: 480, height: 760 } });
  const page = await context.newPage();
  const stored = () => page.evaluate(() => Object.keys(localStorage).filter(k => k.startsWith('zr40sim/')).sort());
  // The EFIS style set as the menus would set it: saved at the next second.
  await page.goto(base + '?arg=--param&arg=29=1');
  await page.waitForFunction(() => localStorage.getItem('zr40sim/settings/settings.bin') !== null, null,
                             { timeout: 10000 });
  const bytes = Buffer.from(await page.evaluate(() => localStorage.getItem('zr40sim/settings/settings.bin')), 'base64');
  assert.equal(bytes.length, 1944);
  assert.equal(bytes.subarray(0, 7).toString(), 'ZR40SET');
  const settingsFile = join(work, 'settings.bin');
  writeFileSync(settingsFile, bytes);
  // The desktop program loads the page's file as its own: the same format.
  const dir = mkdtempSync(join(work, 'state-'));
  writeFileSync(join(dir, 'settings.bin'), bytes);
  const shotFromFile = join(work, 'from-file.png'), shotEfis = join(work, 'efis.png');
  native(['--seconds', '12', '--state-dir', dir, '--screenshot', shotFromFile]);
  native(['--seconds', '12', '--param', '29=1', '--screenshot', shotEfis]);
  assert.ok(pngRgba(shotFromFile).equals(pngRgba(shotEfis)), 'the page\'s settings load in the desktop program');
  // A reload keeps the style: the page starts from what it stored.
  await page.goto(base + '?arg=--headless&arg=--fast&arg=--seconds&arg=12&arg=--state-dir&arg=' +
                  encodeURIComponent('/home/web_user/.config/zr40sim'));
  await page.waitForSelector('#screen[data-started]', { timeout: 60000 });
  assert.ok((await canvasBytes(page)).rgba.equals(pngRgba(shotEfis)), 'the stored style comes back after a reload');
  // One flipped byte: refused, kept aside, told; the factory settings run.
  await page.evaluate(() => {
    const b = atob(localStorage.getItem('zr40sim/settings/settings.bin')).split('');
    b[100] = String.fromCharCode(b[100].charCodeAt(0) ^ 0x20);
    localStorage.setItem('zr40sim/settings/settings.bin', btoa(b.join('')));
  });
  await page.goto(base);
  await page.waitForSelector('#screen[data-started]', { timeout: 60000 });
  await page.waitForFunction(() => /is damaged/.test(document.getElementById('messages').textContent), null,
                             { timeout: 10000 });
  await page.waitForFunction(() => Object.keys(localStorage).some(k => k.includes('settings.bin.bad-')), null,
                             { timeout: 10000 });
  const keys = await stored();
  assert.ok(keys.includes('zr40sim/settings/settings.bin'), keys.join(', '));
  await context.close();
});

test('sizes of the page, gzipped', () => {
  for (const name of ['zr40sim.wasm', 'zr40sim.js', 'index.html']) {
    const body = readFileSync(join(WEB, name));
    figures.push(`${name}: ${body.length} bytes, ${gzipSync(body, { level: 9 }).length} gzipped`);
  }
  assert.ok(statSync(join(WEB, 'zr40sim.wasm')).size > 100000);
});
