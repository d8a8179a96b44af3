// SPDX-License-Identifier: MIT
// The browser version in headless Chromium, against the files served on
// 127.0.0.1: the page, its keys, notice, sound and storage, and the
// headless driver built for the browser against the native one.
// Run by tests/web/run.sh, which builds everything first.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawn, execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import puppeteer from 'puppeteer-core';

const root = path.resolve(path.dirname(new URL(import.meta.url).pathname), '../..');
const nativeBuild = path.resolve(root, process.env.TOLVENAR_NATIVE_BUILD || 'build');
const webBuild = path.resolve(root, process.env.TOLVENAR_WEB_BUILD || 'build-web');
const headless = path.join(nativeBuild, 'platform/headless/tolvenar-headless');
const shots = path.join(webBuild, 'screenshots');
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'tolvenar-web-'));

// The game's state as the page's test hook numbers it (platform/web/main.cpp).
const FIELDS = { running: 0, cannonX: 1, score: 2, highScore: 3, life: 4, shells: 5, effects: 6, notice: 7, holdRight: 8,
  merged: 9, angle: 10, enemies: 11, paused: 12, period: 13, help: 16 };

let server;
let base;
let browser;

function startServer() {
  return new Promise((resolve, reject) => {
    server = spawn('python3', ['-u', '-m', 'http.server', '0', '--bind', '127.0.0.1', '--directory', webBuild],
      { stdio: ['ignore', 'pipe', 'ignore'] });
    server.on('error', reject);
    let text = '';
    server.stdout.on('data', (chunk) => {
      text += chunk;
      const m = /port (\d+)/.exec(text);
      if (m) resolve(`http://127.0.0.1:${m[1]}`);
    });
    setTimeout(() => reject(new Error('the web server did not start')), 10000);
  });
}

before(async () => {
  fs.mkdirSync(shots, { recursive: true });
  base = await startServer();
  browser = await puppeteer.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    userDataDir: path.join(work, 'profile'),
    args: ['--no-sandbox', '--headless=new', '--disable-gpu', '--disable-quic', '--no-first-run',
      '--disable-background-networking', '--disable-component-update', '--disable-sync'],
  });
});

after(async () => {
  if (browser) await browser.close();
  if (server) server.kill();
  fs.rmSync(work, { recursive: true, force: true });
});

// A fresh page (its own storage) on the game, with what its console said.
async function openGame({ context, noStorage } = {}) {
  context = context || await browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport({ width: 1000, height: 480 });
  const messages = { errors: [], warnings: [] };
  page.on('console', (m) => {
    if (m.type() === 'error') messages.errors.push(m.text());
    if (m.type() === 'warn' || m.type() === 'warning') messages.warnings.push(m.text());
  });
  page.on('pageerror', (e) => messages.errors.push(String(e)));
  page.on('requestfailed', (r) => messages.errors.push('request failed: ' + r.url()));
  page.on('response', (r) => { if (r.status() >= 400) messages.errors.push(`${r.status()} ${r.url()}`); });
  if (noStorage) {
    await page.evaluateOnNewDocument(() => {
      Object.defineProperty(window, 'localStorage', {
        get() { throw new DOMException('The storage is turned off', 'SecurityError'); },
      });
    });
  }
  await page.goto(`${base}/site/index.html`);
  await page.waitForFunction(() => window.tolvenarPage && window.tolvenarPage.stats.frames > 0, { timeout: 20000 });
  return { page, context, messages };
}

function value(page, field) {
  return page.evaluate((n) => Module._tolvenar_test_value(n), FIELDS[field]);
}

async function waitFor(page, field, test, timeout = 10000) {
  const start = Date.now();
  for (;;) {
    const v = await value(page, field);
    if (test(v)) return v;
    if (Date.now() - start > timeout) assert.fail(`${field} stayed ${v}`);
    await new Promise((r) => setTimeout(r, 20));
  }
}

// The native driver's frame for a script, as a data URL.
function nativeFrame(script, dataDir, args = []) {
  const png = path.join(work, `ref-${Date.now()}-${Math.random()}.png`);
  execFileSync(headless, ['--seed', '1', '--data-dir', dataDir, ...args], { input: `${script}\nframe ${png}\n` });
  return 'data:image/png;base64,' + fs.readFileSync(png).toString('base64');
}

// How many canvas pixels differ from a PNG (and the first one that does).
function compareCanvas(page, pngUrl) {
  return page.evaluate(async (url) => {
    const blob = await (await fetch(url)).blob();
    const bitmap = await createImageBitmap(blob, { colorSpaceConversion: 'none', premultiplyAlpha: 'none' });
    const ref = new OffscreenCanvas(bitmap.width, bitmap.height).getContext('2d');
    ref.drawImage(bitmap, 0, 0);
    const want = ref.getImageData(0, 0, bitmap.width, bitmap.height).data;
    const canvas = document.getElementById('screen');
    if (canvas.width !== bitmap.width || canvas.height !== bitmap.height) return { size: [canvas.width, canvas.height] };
    const got = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    let differ = 0;
    let first = -1;
    for (let i = 0; i < got.length; i += 4) {
      if (got[i] !== want[i] || got[i + 1] !== want[i + 1] || got[i + 2] !== want[i + 2]) {
        differ++;
        if (first < 0) first = i / 4;
      }
    }
    return { differ, first };
  }, pngUrl);
}

async function shot(page, name) {
  await (await page.$('#stage')).screenshot({ path: path.join(shots, name) });
}

test('the page loads without a console error and shows the desktop\'s first frame', async () => {
  const { page, context, messages } = await openGame();
  const firstFrameMs = await page.evaluate(() => window.tolvenarPage.stats.firstFrameMs);
  console.log(`# first frame ${firstFrameMs.toFixed(0)} ms after navigation start`);
  const dataDir = path.join(work, 'empty');
  assert.deepEqual(await compareCanvas(page, nativeFrame('tick 2', dataDir)), { differ: 0, first: -1 });
  // Crisp pixels at a whole-number scale.
  const style = await page.$eval('#screen', (c) => [getComputedStyle(c).imageRendering, c.style.width, c.style.height]);
  assert.deepEqual(style, ['pixelated', '953px', '390px']);
  await shot(page, 'start.png');
  // The page links its licence, which names the terms of the music it plays.
  const licence = await page.$eval('#licence', async (a) => (await fetch(a.href)).text());
  assert.match(licence, /^Files: BGM\.ogg music\.ogg\n(.+\n)*License: GPL-2$/m);
  assert.deepEqual(messages.errors, []);
  await context.close();
});

test('the canvas takes the largest whole-number scale that fits, else the largest fraction; full screen', async () => {
  const { page, context } = await openGame();
  // The page's header takes about 30 pixels of the height.
  // Whole-number scales crisp; fractions (height- or width-bound) smooth, the
  // whole canvas inside the page either way.
  for (const [w, h, scale] of [[1000, 480, 1], [2000, 900, 2], [3000, 1300, 3], [900, 400, 900 / 953], [700, 300, 0]]) {
    await page.setViewport({ width: w, height: h });
    await page.waitForFunction((sw) => window.innerWidth === sw, {}, w);
    await new Promise((r) => setTimeout(r, 50));
    const got = await page.evaluate(() => {
      const c = document.getElementById('screen').getBoundingClientRect();
      const s = document.getElementById('stage').getBoundingClientRect();
      return { scale: window.tolvenarPage.layout.scale, rendering: getComputedStyle(document.getElementById('screen')).imageRendering,
        inside: c.left >= s.left - 0.01 && c.top >= s.top - 0.01 && c.right <= s.right + 0.01 && c.bottom <= s.bottom + 0.01,
        fills: Math.max(c.width / s.width, c.height / s.height) };
    });
    assert.ok(got.inside, `${w}x${h}: ${JSON.stringify(got)}`);
    if (scale >= 1) assert.deepEqual([got.scale, got.rendering], [scale, 'pixelated'], `${w}x${h}`);
    if (scale < 1) assert.deepEqual([got.rendering, got.fills > 0.999], ['auto', true], `${w}x${h}: ${JSON.stringify(got)}`);
    if (scale > 0 && scale < 1) assert.ok(Math.abs(got.scale - scale) < 1e-9, `${w}x${h}: ${got.scale}`);
  }
  // The button goes full screen and back, and leaves the keys to the game.
  await page.click('#fullscreen');
  await page.waitForFunction(() => document.fullscreenElement === document.documentElement);
  assert.equal(await page.evaluate(() => document.activeElement.id), '');
  await page.click('#fullscreen');
  await page.waitForFunction(() => document.fullscreenElement === null);
  await context.close();
});

test('Enter starts, Right moves the cannon, Space fires with its sound, arrows do not scroll', async () => {
  const { page, context, messages } = await openGame();
  await page.evaluate(() => {
    window.prevented = {};
    window.addEventListener('keydown', (e) => { window.prevented[e.key] = e.defaultPrevented; });
  });
  assert.equal(await value(page, 'running'), 0);
  await page.keyboard.press('Enter');
  await waitFor(page, 'running', (v) => v === 1);
  // The first key press started the audio: both effects decode.
  await page.waitForFunction(() => window.tolvenarPage.audio.decoded === 2, { timeout: 10000 });

  const x0 = await value(page, 'cannonX');
  await page.keyboard.down('ArrowRight');
  await waitFor(page, 'cannonX', (x) => x >= x0 + 30);
  await page.keyboard.up('ArrowRight');
  await waitFor(page, 'holdRight', (v) => v === 0);
  const x1 = await value(page, 'cannonX');
  await new Promise((r) => setTimeout(r, 200));
  assert.equal(await value(page, 'cannonX'), x1, 'the cannon stops when Right is released');

  // Raised to about 75 degrees, the ball comes down in sight.
  await page.keyboard.down('ArrowUp');
  await waitFor(page, 'angle', (a) => a >= 75);
  await page.keyboard.up('ArrowUp');
  const effects = await page.evaluate(() => window.tolvenarPage.audio.effects);
  await page.keyboard.press('Space');
  await waitFor(page, 'shells', (n) => n >= 1);
  assert.ok(await page.evaluate(() => window.tolvenarPage.audio.effects) > effects, 'the shot is heard');
  await waitFor(page, 'effects', (n) => n >= 1, 15000);
  await shot(page, 'explosion.png');
  await waitFor(page, 'enemies', (n) => n >= 1, 15000);
  await new Promise((r) => setTimeout(r, 1000));
  await shot(page, 'play.png');

  await page.keyboard.press('ArrowDown');
  assert.deepEqual(await page.evaluate(() => window.prevented),
    { Enter: false, ArrowRight: true, ArrowUp: true, ' ': true, ArrowDown: true });
  assert.deepEqual(messages.errors, []);
  await context.close();
});

test('losing focus releases held keys and pauses; P resumes and pauses', async () => {
  const { page, context } = await openGame();
  await page.keyboard.press('Enter');
  await waitFor(page, 'running', (v) => v === 1);
  await page.keyboard.down('ArrowRight');
  await waitFor(page, 'holdRight', (v) => v === 1);
  await page.evaluate(() => window.dispatchEvent(new FocusEvent('blur')));
  await waitFor(page, 'holdRight', (v) => v === 0);
  assert.equal(await value(page, 'paused'), 1);
  const x = await value(page, 'cannonX');
  await new Promise((r) => setTimeout(r, 200));
  assert.equal(await value(page, 'cannonX'), x);
  await page.keyboard.up('ArrowRight');
  await shot(page, 'paused.png');
  // P carries on; held Right then moves the cannon, and P stops it again.
  await page.keyboard.press('p');
  await waitFor(page, 'paused', (v) => v === 0);
  await page.keyboard.down('ArrowRight');
  await waitFor(page, 'cannonX', (v) => v >= x + 30);
  await page.keyboard.press('p');
  await waitFor(page, 'paused', (v) => v === 1);
  const stopped = await value(page, 'cannonX');
  await new Promise((r) => setTimeout(r, 200));
  assert.equal(await value(page, 'cannonX'), stopped);
  await page.keyboard.up('ArrowRight');
  // A hidden page (another tab, the phone's home screen) pauses too.
  await page.keyboard.press('p');
  await waitFor(page, 'paused', (v) => v === 0);
  await page.evaluate(() => {
    Object.defineProperty(document, 'hidden', { value: true, configurable: true });
    Object.defineProperty(document, 'visibilityState', { value: 'hidden', configurable: true });
    document.dispatchEvent(new Event('visibilitychange'));
  });
  await waitFor(page, 'paused', (v) => v === 1);
  await context.close();
});

test('the music loops at exactly its rendered length', async () => {
  const { page, context } = await openGame();
  await page.mouse.click(10, 10);
  await page.waitForFunction(() => window.tolvenarPage.audio.musicFrames > 0, { timeout: 20000 });
  const info = JSON.parse(fs.readFileSync(path.join(webBuild, 'site/music.json'), 'utf8'));
  const audio = await page.evaluate(() => window.tolvenarPage.audio);
  assert.equal(audio.musicFrames, info.frames);
  assert.equal(audio.musicLoopEnd, info.frames / info.rate);
  await context.close();
});

test('game over shows the notice, Enter closes it, and the high score survives a reload', async () => {
  const { page, context, messages } = await openGame();
  await page.keyboard.press('Enter');
  await waitFor(page, 'running', (v) => v === 1);
  await page.evaluate(() => Module._tolvenar_test_end_game(4321));
  await page.waitForSelector('#notice:not([hidden])', { timeout: 10000 });
  assert.deepEqual(await page.$eval('#notice', (n) => [n.querySelector('#notice-caption').textContent,
    n.querySelector('#notice-text').textContent, n.querySelector('button').textContent]), ['알림', '패배했습니다.', 'OK']);
  assert.equal(await value(page, 'notice'), 1);
  await shot(page, 'notice.png');
  // Behind it, the game-over frame: the last life gone and the restart prompt.
  const script = 'tick\ntap enter\ntick 3\nset score 4321\nset highScore 4321\nset life 1\n' +
    'enemy 0 x=929 y=269 type=0 speed=2 fromLeft=1 active=1\ntick';
  assert.deepEqual(await compareCanvas(page, nativeFrame(script, path.join(work, 'over'))), { differ: 0, first: -1 });
  // Keys under the notice do not reach the game; Enter's release closes it.
  await page.keyboard.press('Enter');
  await page.waitForSelector('#notice', { hidden: true });
  assert.equal(await value(page, 'notice'), 0);
  assert.equal(await value(page, 'running'), 0);
  assert.equal(await page.evaluate(() => localStorage.getItem('tolvenar/HighScore.ini')), '[HighScore]\nScore=4321\n');

  // A lower score never lowers it.
  await page.keyboard.press('Enter');
  await waitFor(page, 'running', (v) => v === 1);
  await page.evaluate(() => Module._tolvenar_test_end_game(100));
  await page.waitForSelector('#notice:not([hidden])');
  await page.click('#notice-ok');
  await page.waitForSelector('#notice', { hidden: true });
  assert.equal(await page.evaluate(() => localStorage.getItem('tolvenar/HighScore.ini')), '[HighScore]\nScore=4321\n');

  await page.reload();
  await page.waitForFunction(() => window.tolvenarPage && window.tolvenarPage.stats.frames > 0);
  assert.equal(await value(page, 'highScore'), 4321);
  const dataDir = path.join(work, 'kept');
  fs.mkdirSync(dataDir, { recursive: true });
  fs.writeFileSync(path.join(dataDir, 'HighScore.ini'), '[HighScore]\nScore=4321\n');
  assert.deepEqual(await compareCanvas(page, nativeFrame('tick 2', dataDir)), { differ: 0, first: -1 });
  assert.deepEqual(messages.errors, []);
  await context.close();
});

// A stored text the page did not write: a NUL or a lone surrogate in it
// must neither hide the score after it nor be lost by the next save.
test('odd characters in the stored score are read past and kept', async () => {
  const cases = [
    '[Other]\na=1\u0000b\n[HighScore]\nScore=7\n[Z]\nq=\u0000\n',
    '; \uD800\n[HighScore]\nScore=7\n[Z]\n\uDC00x=\uDBFF\n',
  ];
  for (const stored of cases) {
    const { page, context, messages } = await openGame();
    await page.evaluate((t) => localStorage.setItem('tolvenar/HighScore.ini', t), stored);
    await page.reload();
    await page.waitForFunction(() => window.tolvenarPage && window.tolvenarPage.stats.frames > 0);
    assert.equal(await value(page, 'highScore'), 7, JSON.stringify(stored));
    // A game over below the best saves the text as it was.
    await page.keyboard.press('Enter');
    await waitFor(page, 'running', (v) => v === 1);
    await page.evaluate(() => Module._tolvenar_test_end_game(3));
    await page.waitForSelector('#notice:not([hidden])');
    await page.click('#notice-ok');
    await page.waitForSelector('#notice', { hidden: true });
    assert.equal(await page.evaluate(() => localStorage.getItem('tolvenar/HighScore.ini')), stored);
    // One above it changes the score and nothing else.
    await page.keyboard.press('Enter');
    await waitFor(page, 'running', (v) => v === 1);
    await page.evaluate(() => Module._tolvenar_test_end_game(90));
    await page.waitForSelector('#notice:not([hidden])');
    await page.click('#notice-ok');
    await page.waitForSelector('#notice', { hidden: true });
    assert.equal(await page.evaluate(() => localStorage.getItem('tolvenar/HighScore.ini')),
      stored.replace('Score=7', 'Score=90'));
    assert.deepEqual(messages.errors, []);
    await context.close();
  }
});

test('a page that cannot store plays on and says so once', async () => {
  const { page, context, messages } = await openGame({ noStorage: true });
  await page.keyboard.press('Enter');
  await waitFor(page, 'running', (v) => v === 1);
  await page.evaluate(() => Module._tolvenar_test_end_game(50));
  await page.waitForSelector('#notice:not([hidden])');
  await page.keyboard.press('Escape');
  await page.waitForSelector('#notice', { hidden: true });
  await page.keyboard.press('Enter');
  await waitFor(page, 'running', (v) => v === 1);
  assert.deepEqual(messages.errors, []);
  assert.equal(messages.warnings.filter((w) => w.includes('cannot keep the high score')).length, 1, messages.warnings.join('\n'));
  await context.close();
});

// A 60 Hz display calls back slower than the game's 64 Hz: the page steps
// the periods in between rather than merging them. A stall (a busy machine)
// merges periods, as it should; either way the game's clock keeps 64 periods
// a second, stepped or merged, which is what is checked here (the rate of
// steps alone depends on how busy the machine is, so it is only printed).
test('the clock steps 64 times a second', async () => {
  const { page, context } = await openGame();
  await page.keyboard.press('Enter');
  const windows = [];
  for (let i = 0; i < 3; i++) {
    windows.push(await page.evaluate(async () => {
      // Both ends read in an animation frame, just after the game's own
      // callback has stepped to that moment: a frame late under load then
      // shifts both ends alike instead of counting its catch-up in the window.
      const frame = () => new Promise((r) => requestAnimationFrame(() => r(performance.now())));
      // The game's own clock, not the page's count, which moves only when a
      // picture changes (a field with nothing moving yet shows none).
      const t0 = await frame();
      const p0 = Module._tolvenar_test_value(13);
      const merged0 = Module._tolvenar_test_value(9);
      await new Promise((r) => setTimeout(r, 2000));
      const seconds = ((await frame()) - t0) / 1000;
      const merged = Module._tolvenar_test_value(9) - merged0;
      const steps = Module._tolvenar_test_value(13) - p0 - merged;
      return { steps: steps / seconds, periods: (steps + merged) / seconds, merged };
    }));
  }
  console.log(`# steps per second: ${windows.map((w) => `${w.steps.toFixed(2)}${w.merged ? ' (merged ' + w.merged + ')' : ''}`).join(', ')}`);
  for (const w of windows) assert.ok(w.periods > 62 && w.periods < 66, `${w.periods} periods per second`);

  // A second without animation frames (a hidden tab, a stall) is one step on
  // return, not a burst of 64.
  const stall = await page.evaluate(async () => {
    const frame = () => new Promise((r) => requestAnimationFrame(r));
    await frame();
    const before = { period: Module._tolvenar_test_value(13), merged: Module._tolvenar_test_value(9) };
    const until = performance.now() + 1000;
    while (performance.now() < until) { /* the page is stuck */ }
    await frame();
    await frame();
    const merged = Module._tolvenar_test_value(9) - before.merged;
    return { ticks: Module._tolvenar_test_value(13) - before.period - merged, merged };
  });
  assert.ok(stall.ticks <= 3, `${stall.ticks} steps after the stall`);
  assert.ok(stall.merged >= 55, `${stall.merged} periods merged`);
  await context.close();
});

// ---- the headless driver, native and in the browser ----

const scenarios = fs.readdirSync(path.join(root, 'tests/web/scenarios')).filter((f) => f.endsWith('.txt')).sort();
scenarios.push('(a bad line)');

test('the driver in the browser prints what the native driver prints, byte for byte', async () => {
  const page = await browser.newPage();
  await page.goto(`${base}/driver/driver.html`);
  await page.waitForFunction(() => window.driverReady, { timeout: 20000 });
  for (const [i, name] of scenarios.entries()) {
    const text = name.startsWith('(') ? 'press enter\ntick 3\nstate\ntock 2\nstate\n'
      : fs.readFileSync(path.join(root, 'tests/web/scenarios', name), 'utf8');
    const dir = path.join(work, `native-${i}`);
    fs.mkdirSync(dir);
    const script = path.join(dir, 'script');
    fs.writeFileSync(script, text.replaceAll('@DIR@', dir));
    let native;
    try {
      native = { status: 0, out: execFileSync(headless, ['--seed', '1', '--data-dir', path.join(dir, 'data'), script], { encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe'] }), err: '' };
    } catch (e) {
      native = { status: e.status, out: e.stdout, err: e.stderr };
    }
    const web = await page.evaluate((t, d) => window.runScript(t, 1, d), text.replaceAll('@DIR@', `/run${i}`), `/run${i}`);
    assert.equal(web.status, native.status, name);
    assert.equal(web.err, native.err, name);
    assert.equal(web.out, native.out, name);
    assert.ok(native.out.length > 0, name);
    // The frames and the saved score, byte for byte too.
    for (const file of fs.readdirSync(dir).filter((f) => f.endsWith('.png'))) {
      const webPng = await page.evaluate((p) => window.readFile(p), `/run${i}/${file}`);
      assert.equal(webPng, fs.readFileSync(path.join(dir, file)).toString('base64'), `${name}: ${file}`);
    }
    if (fs.existsSync(path.join(dir, 'data/HighScore.ini'))) {
      const webIni = await page.evaluate((p) => atob(window.readFile(p)), `/run${i}/data/HighScore.ini`);
      assert.equal(webIni, fs.readFileSync(path.join(dir, 'data/HighScore.ini'), 'utf8'), name);
    }
  }
  await page.close();
});

test('every script in the browser driver starts from a black frame, as the native driver does', async () => {
  const page = await browser.newPage();
  await page.goto(`${base}/driver/driver.html`);
  await page.waitForFunction(() => window.driverReady, { timeout: 20000 });
  // A game left on the frame, then a script framed before its first tick and after it.
  const first = await page.evaluate(() => window.runScript('press enter\ntick 400\nframe /first/end.png\n', 1, '/first'));
  assert.equal(first.status, 0, first.err);
  const dir = path.join(work, 'fresh-frame');
  fs.mkdirSync(dir);
  const script = 'frame @DIR@/before.png\npress enter\ntick 330\nframe @DIR@/after.png\n';
  execFileSync(headless, ['--seed', '1', '--data-dir', path.join(dir, 'data')], { input: script.replaceAll('@DIR@', dir) });
  const web = await page.evaluate((t) => window.runScript(t, 1, '/fresh'), script.replaceAll('@DIR@', '/fresh'));
  assert.equal(web.status, 0, web.err);
  for (const file of ['before.png', 'after.png']) {
    const webPng = await page.evaluate((p) => window.readFile(p), `/fresh/${file}`);
    assert.equal(webPng, fs.readFileSync(path.join(dir, file)).toString('base64'), file);
  }
  await page.close();
});

// ---- the page's comforts, recordings and phones ----

// The digest the native driver finds at the end of a recording.
function nativeReplay(file) {
  const out = execFileSync(headless, ['--replay', file], { encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe'] });
  return /the replay matches: (.*)$/m.exec(out)[1];
}

test('M, N, - and = mute and set the volume, kept as settings.ini across a reload; F11 and Alt+Enter full screen', async () => {
  const { page, context, messages } = await openGame();
  assert.deepEqual(await page.evaluate(() => window.tolvenarPage.sound), { music: true, effects: true, volume: 10 });
  for (const key of ['m', 'n', '-', '-', '-', '=', '=', '=', '=', '-']) await page.keyboard.press(key);
  assert.deepEqual(await page.evaluate(() => window.tolvenarPage.sound), { music: false, effects: false, volume: 9 });
  // The first key started the audio: the gains follow.
  assert.deepEqual(await page.evaluate(() => window.tolvenarPage.audio.gains.map((g) => Math.round(g * 1000) / 1000)), [0.9, 0, 0]);
  const stored = await page.evaluate(() => localStorage.getItem('tolvenar/settings.ini'));
  assert.match(stored, /\[Sound\]\nMusic=off\nEffects=off\nVolume=9\n/);
  // A line the page does not know stays; a bad one is said and passed over.
  await page.evaluate(() => localStorage.setItem('tolvenar/settings.ini',
    '; mine\n[Sound]\nMusic=off\nEffects=on\nVolume=eleven\n[Later]\nx=1\n'));
  await page.reload();
  await page.waitForFunction(() => window.tolvenarPage && window.tolvenarPage.stats.frames > 0);
  assert.deepEqual(await page.evaluate(() => window.tolvenarPage.sound), { music: false, effects: true, volume: 10 });
  assert.ok(messages.warnings.some((w) => /Volume/.test(w)), messages.warnings.join('\n'));
  await page.keyboard.press('m');
  await page.keyboard.press('-');
  assert.match(await page.evaluate(() => localStorage.getItem('tolvenar/settings.ini')),
    /^; mine\n\[Sound\]\nMusic=on\nEffects=on\nVolume=9\n\[Later\]\nx=1\n/);

  // The keys do not reach the game: pressed during play, nothing moves but the comforts.
  await page.keyboard.press('F11');
  await page.waitForFunction(() => document.fullscreenElement === document.documentElement);
  await page.keyboard.down('Alt');
  await page.keyboard.press('Enter');
  await page.keyboard.up('Alt');
  await page.waitForFunction(() => document.fullscreenElement === null);
  assert.equal(await value(page, 'running'), 0, 'Alt+Enter does not start a game');
  assert.deepEqual(messages.errors, []);
  await context.close();
});

test('a game\'s recording is downloaded, watched in the page at 4x and by the native driver to the same digest', async () => {
  const { page, context, messages } = await openGame();
  // After a game over the next game is a fresh one with a recording of its own.
  await page.keyboard.press('Enter');
  await waitFor(page, 'running', (v) => v === 1);
  await page.evaluate(() => Module._tolvenar_test_end_game(10));
  await page.waitForSelector('#notice:not([hidden])');
  await page.keyboard.press('Escape');
  await page.waitForSelector('#notice', { hidden: true });
  await page.keyboard.press('Enter');
  await waitFor(page, 'running', (v) => v === 1);
  await page.keyboard.down('ArrowRight');
  await waitFor(page, 'cannonX', (x) => x >= 450);
  await page.keyboard.up('ArrowRight');
  await page.keyboard.press('Space');
  await waitFor(page, 'shells', (n) => n >= 1);
  // Five seconds more of play, so that watching it at 1x lasts well past
  // the click on 4x even on a busy machine.
  const played = await value(page, 'period');
  await waitFor(page, 'period', (p) => p >= played + 320, 20000);
  await page.evaluate(() => Module._tolvenar_test_offer_recording());
  await page.waitForSelector('#recording:not([hidden])');
  // Downloaded through the link, as a player would.
  const downloads = path.join(work, 'downloads');
  fs.mkdirSync(downloads, { recursive: true });
  await context.setDownloadBehavior({ policy: 'allow', downloadPath: downloads });
  await page.click('#recording');
  const name = await page.evaluate(() => window.tolvenarPage.recording.name);
  const file = path.join(downloads, name);
  for (let i = 0; !fs.existsSync(file) && i < 200; i++) await new Promise((r) => setTimeout(r, 25));
  const text = fs.readFileSync(file, 'utf8');
  assert.equal(text, await page.evaluate(() => window.tolvenarPage.recording.text));
  assert.match(text, /^tolvenar-replay 1\nprogram .*\nseed \d+\nhighscore 10\n0 down enter\n/);
  assert.equal(text.match(/ down enter\n/g).length, 1);
  assert.match(text, /\n\d+ end [0-9a-f]{16}\n$/);
  const native = nativeReplay(file);

  // Watched from the file input at 4x: the same end, and the player's keys do nothing.
  await (await page.$('#open')).uploadFile(file);
  await page.waitForFunction(() => window.tolvenarPage.watch.watching);
  await page.waitForSelector('#watch-speed', { visible: true });
  await page.click('#watch-speed');
  assert.equal(await page.evaluate(() => window.tolvenarPage.watch.speed), 4);
  await page.keyboard.press('ArrowLeft');
  await page.waitForFunction(() => window.tolvenarPage.watch.ended, { timeout: 20000 });
  assert.equal(await page.evaluate(() => window.tolvenarPage.watch.message), `the replay matches: ${native}`);
  await shot(page, 'watched.png');
  // Back to playing.
  await page.click('#watch-play');
  await page.waitForFunction(() => !window.tolvenarPage.watch.watching);
  await page.keyboard.press('Enter');
  await waitFor(page, 'running', (v) => v === 1);

  // A bad file is said, and the game goes on.
  const bad = path.join(work, 'bad.tlvr');
  fs.writeFileSync(bad, 'tolvenar-replay 1\nprogram x\nseed nine\n');
  await (await page.$('#open')).uploadFile(bad);
  await page.waitForFunction(() => /line 3/.test(window.tolvenarPage.watch.message));
  assert.equal(await page.evaluate(() => window.tolvenarPage.watch.watching), false);
  assert.equal(await value(page, 'running'), 1);
  assert.deepEqual(messages.errors, []);
  await context.close();

  // ?replay=URL, as the board links it, paused with P and resumed with Space.
  fs.copyFileSync(file, path.join(webBuild, 'site', 'test-replay.tlvr'));
  const context2 = await browser.createBrowserContext();
  const page2 = await context2.newPage();
  await page2.goto(`${base}/site/index.html?replay=test-replay.tlvr`);
  await page2.waitForFunction(() => window.tolvenarPage && window.tolvenarPage.watch.watching, { timeout: 20000 });
  await page2.keyboard.press('p');
  assert.equal(await page2.evaluate(() => window.tolvenarPage.watch.paused), true);
  const held = await value(page2, 'period');
  await new Promise((r) => setTimeout(r, 200));
  assert.equal(await value(page2, 'period'), held, 'a paused recording stays where it is');
  await page2.keyboard.press('Space');
  await page2.keyboard.press('f');
  await page2.waitForFunction(() => window.tolvenarPage.watch.ended, { timeout: 20000 });
  assert.equal(await page2.evaluate(() => window.tolvenarPage.watch.message), `the replay matches: ${native}`);
  fs.rmSync(path.join(webBuild, 'site', 'test-replay.tlvr'));
  await context2.close();
});

// A recording opened with the page (?replay=, as the board links it) shows
// its game as it plays, not only its verdict: the last picture is the
// native driver's at the recording's end.
test('a watched recording is drawn as it plays, to the native driver\'s last frame', async () => {
  const recording = path.join(root, 'tests/replays/short.replay');
  fs.copyFileSync(recording, path.join(webBuild, 'site', 'test-short.tlvr'));
  const context = await browser.createBrowserContext();
  try {
    const page = await context.newPage();
    await page.setViewport({ width: 1000, height: 480 });
    await page.goto(`${base}/site/index.html?replay=test-short.tlvr`);
    await page.waitForFunction(() => window.tolvenarPage && window.tolvenarPage.watch.watching, { timeout: 20000 });
    await page.click('#watch-speed');
    const frames = await page.evaluate(() => window.tolvenarPage.stats.frames);
    await waitFor(page, 'period', (p) => p >= 320, 20000);
    assert.ok(await page.evaluate(() => window.tolvenarPage.stats.frames) > frames + 10, 'pictures shown while watching');
    await page.waitForFunction(() => window.tolvenarPage.watch.ended, { timeout: 20000 });
    assert.equal(await page.evaluate(() => window.tolvenarPage.watch.matched), true);
    const script = execFileSync(headless, ['--replay-script', recording], { encoding: 'utf8' });
    assert.deepEqual(await compareCanvas(page, nativeFrame(script, path.join(work, 'empty'))), { differ: 0, first: -1 });
    await shot(page, 'watched-end.png');
  } finally {
    await context.close();
    fs.rmSync(path.join(webBuild, 'site', 'test-short.tlvr'), { force: true });
  }
});

// A phone: the page opened with touch at a phone's size.
async function openPhone(width, height) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport({ width, height, isMobile: true, hasTouch: true });
  const messages = { errors: [] };
  page.on('pageerror', (e) => messages.errors.push(String(e)));
  page.on('console', (m) => { if (m.type() === 'error') messages.errors.push(m.text()); });
  await page.goto(`${base}/site/index.html`);
  await page.waitForFunction(() => window.tolvenarPage && window.tolvenarPage.stats.frames > 0, { timeout: 20000 });
  return { page, context, messages };
}

// The centre of a button, in CSS pixels.
async function centre(page, label) {
  return page.$eval(`#controls button[aria-label="${label}"]`, (b) => {
    const r = b.getBoundingClientRect();
    return { x: r.left + r.width / 2, y: r.top + r.height / 2 };
  });
}

// Fingers down on the buttons named, then lifted: through the DevTools
// protocol, several at once as a hand would.
async function touch(cdp, type, points) {
  await cdp.send('Input.dispatchTouchEvent', { type, touchPoints: points.map((p, i) => ({ x: p.x, y: p.y, id: p.id ?? i })) });
}

for (const [width, height] of [[390, 844], [844, 390]]) {
  test(`a phone at ${width}x${height}: the whole playfield shows, the buttons are reachable, and touches play`, async () => {
    const { page, context, messages } = await openPhone(width, height);
    const geometry = await page.evaluate(() => {
      const rect = (el) => { const r = el.getBoundingClientRect(); return { l: r.left, t: r.top, r: r.right, b: r.bottom }; };
      return { canvas: rect(document.getElementById('screen')), kind: window.tolvenarPage.layout.kind,
        view: { w: window.innerWidth, h: window.innerHeight, scrollW: document.documentElement.scrollWidth,
          scrollH: document.documentElement.scrollHeight },
        buttons: [...document.querySelectorAll('#controls button')].map((b) => ({ label: b.getAttribute('aria-label'), ...rect(b) })),
        hint: !document.getElementById('hint').hidden };
    });
    const { canvas, view } = geometry;
    const inside = (r) => r.l >= -0.01 && r.t >= -0.01 && r.r <= view.w + 0.01 && r.b <= view.h + 0.01;
    assert.ok(inside(canvas), JSON.stringify(geometry));
    assert.deepEqual([view.scrollW, view.scrollH], [view.w, view.h], 'nothing to scroll');
    assert.deepEqual(geometry.buttons.map((b) => b.label).sort(), ['down', 'fire', 'left', 'pause', 'right', 'start', 'up']);
    for (const b of geometry.buttons) {
      assert.ok(inside(b), `${b.label} inside the viewport`);
      assert.ok(b.r - b.l >= 44 && b.b - b.t >= 44, `${b.label} at least 44 px: ${JSON.stringify(b)}`);
      const overlaps = b.l < canvas.r && b.r > canvas.l && b.t < canvas.b && b.b > canvas.t;
      assert.ok(!overlaps, `${b.label} off the playfield (${geometry.kind})`);
    }
    assert.equal(geometry.hint, height > width, 'the hint to turn the phone in portrait only');
    await page.screenshot({ path: path.join(shots, `phone-${width}x${height}.png`) });

    const cdp = await page.createCDPSession();
    const start = await centre(page, 'start');
    await touch(cdp, 'touchStart', [start]);
    await touch(cdp, 'touchEnd', []);
    await waitFor(page, 'running', (v) => v === 1);
    // The first touch started the sound.
    await page.waitForFunction(() => window.tolvenarPage.audio.decoded === 2, { timeout: 10000 });
    // Right held with one finger, fire with another: the cannon moves and the shots go.
    const right = await centre(page, 'right');
    const fire = await centre(page, 'fire');
    const x0 = await value(page, 'cannonX');
    await touch(cdp, 'touchStart', [{ ...right, id: 1 }]);
    await touch(cdp, 'touchStart', [{ ...right, id: 1 }, { ...fire, id: 2 }]);
    await waitFor(page, 'shells', (n) => n >= 1);
    await waitFor(page, 'cannonX', (x) => x >= x0 + 20);
    // Fire held keeps firing, as a held key does.
    await waitFor(page, 'shells', (n) => n >= 2, 5000);
    await touch(cdp, 'touchEnd', []);
    await waitFor(page, 'holdRight', (v) => v === 0);
    await shot(page, `phone-play-${width}x${height}.png`);
    // The pause button pauses; start closes the notice of a game over.
    const pause = await centre(page, 'pause');
    await touch(cdp, 'touchStart', [pause]);
    await touch(cdp, 'touchEnd', []);
    await waitFor(page, 'paused', (v) => v === 1);
    await touch(cdp, 'touchStart', [pause]);
    await touch(cdp, 'touchEnd', []);
    await waitFor(page, 'paused', (v) => v === 0);
    await page.evaluate(() => Module._tolvenar_test_end_game(5));
    await page.waitForSelector('#notice:not([hidden])');
    await page.screenshot({ path: path.join(shots, `phone-notice-${width}x${height}.png`) });
    await touch(cdp, 'touchStart', [start]);
    await touch(cdp, 'touchEnd', []);
    await page.waitForSelector('#notice', { hidden: true });
    assert.equal(await value(page, 'running'), 0);
    assert.deepEqual(messages.errors, []);
    await context.close();
  });
}

// The build's own step that versions the service worker (offline.cmake),
// run again on a copy of the page whose files changed: a second build.
function rebuildWorker(site) {
  const built = fs.readFileSync(path.join(site, 'sw.js'), 'utf8');
  const files = /const FILES = \[(.*)\];/.exec(built)[1].split(', ').map((f) => f.replace(/'/g, ''));
  execFileSync('cmake', [`-DSITE=${site}`, `-DSW=${path.join(root, 'platform/web/sw.js')}`, `-DFILES=${files.join(',')}`,
    '-P', path.join(root, 'platform/web/offline.cmake')]);
  return /const VERSION = '([0-9a-f]+)'/.exec(fs.readFileSync(path.join(site, 'sw.js'), 'utf8'))[1];
}

test('after the first visit the game loads offline, and a new build replaces the cached one', async () => {
  // A copy of the page, so that a new build can be made of it here.
  const copy = path.join(webBuild, 'site-offline-test');
  fs.rmSync(copy, { recursive: true, force: true });
  fs.cpSync(path.join(webBuild, 'site'), copy, { recursive: true });
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  const activeVersion = () => page.evaluate(async () => {
    const r = await navigator.serviceWorker.getRegistration();
    return r && r.active && r.active.state === 'activated' ? (await caches.keys()).join(',') : null;
  });
  const loaded = async () => {
    await page.waitForFunction(() => window.tolvenarPage && window.tolvenarPage.stats.frames > 0, { timeout: 20000 });
    return page.evaluate(async () => ({
      page: [...document.childNodes, ...document.documentElement.childNodes, ...document.body.childNodes]
        .some((n) => n.nodeType === Node.COMMENT_NODE && n.data === ' the next build '),
      script: /\/\/ the next build\n$/.test(await (await fetch('page.js')).text()),
      controlled: navigator.serviceWorker.controller !== null,
    }));
  };
  try {
    // Run on the files as built, the step gives the build's own version.
    const version = /const VERSION = '([0-9a-f]+)'/.exec(fs.readFileSync(path.join(copy, 'sw.js'), 'utf8'))[1];
    assert.equal(rebuildWorker(copy), version);
    await page.goto(`${base}/site-offline-test/index.html`);
    for (let i = 0; !(await activeVersion()) && i < 400; i++) await new Promise((r) => setTimeout(r, 50));
    assert.equal(await activeVersion(), `tolvenar-${version}`);
    await page.setOfflineMode(true);
    await page.reload();
    assert.deepEqual(await loaded(), { page: false, script: false, controlled: true });
    await page.keyboard.press('Enter');
    await waitFor(page, 'running', (v) => v === 1);
    // The manifest names the game, its icons and landscape.
    const manifest = await page.evaluate(async () => (await fetch('manifest.webmanifest')).json());
    assert.equal(manifest.orientation, 'landscape');
    for (const icon of manifest.icons) assert.ok(await page.evaluate(async (src) => (await fetch(src)).ok, icon.src), icon.src);

    // The next build: the page and its script changed, and the worker's
    // version with them.
    await page.setOfflineMode(false);
    fs.appendFileSync(path.join(copy, 'index.html'), '<!-- the next build -->\n');
    fs.appendFileSync(path.join(copy, 'page.js'), '// the next build\n');
    const next = rebuildWorker(copy);
    assert.match(next, /^[0-9a-f]{16}$/);
    assert.notEqual(next, version);
    // The visit after it is still served from the cache while the browser
    // finds the new worker; once that has taken over (the old cache gone),
    // a reload is the new build, and so is a reload offline.
    await page.reload();
    for (let i = 0; (await activeVersion()) !== `tolvenar-${next}` && i < 400; i++) {
      await new Promise((r) => setTimeout(r, 50));
    }
    assert.equal(await activeVersion(), `tolvenar-${next}`, 'the old cache goes');
    await page.reload();
    assert.deepEqual(await loaded(), { page: true, script: true, controlled: true });
    await page.setOfflineMode(true);
    await page.reload();
    assert.deepEqual(await loaded(), { page: true, script: true, controlled: true });
    await page.keyboard.press('Enter');
    await waitFor(page, 'running', (v) => v === 1);
  } finally {
    await context.close();
    fs.rmSync(copy, { recursive: true, force: true });
  }
});

test('the language switch draws the English texts and is kept; ? shows the help band', async () => {
  const { page, context, messages } = await openGame();
  const korean = await page.evaluate(() => document.getElementById('screen').toDataURL());
  await page.click('#lang');
  await page.waitForFunction(() => document.documentElement.lang === 'en');
  assert.match(await page.evaluate(() => localStorage.getItem('tolvenar/settings.ini')), /\[Player\]\nLanguage=en\n/);
  await page.waitForFunction((k) => document.getElementById('screen').toDataURL() !== k, {}, korean);
  // The native driver's English start screen, pixel for pixel.
  assert.deepEqual(await compareCanvas(page, nativeFrame('tick 2', path.join(work, 'english'), ['--lang', 'en'])),
    { differ: 0, first: -1 });
  await shot(page, 'english.png');
  await page.reload();
  await page.waitForFunction(() => window.tolvenarPage && window.tolvenarPage.stats.frames > 0);
  assert.equal(await page.evaluate(() => document.documentElement.lang), 'en');
  await page.click('#help');
  await waitFor(page, 'help', (v) => v === 1);
  await shot(page, 'help.png');
  await page.keyboard.press('F1');
  await waitFor(page, 'help', (v) => v === 0);
  assert.deepEqual(messages.errors, []);
  await context.close();
});

test('a gamepad plays as on the desktop: Start, the stick, and a held south button that keeps firing', async () => {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.evaluateOnNewDocument(() => {
    const button = () => ({ pressed: false, value: 0 });
    window.fakePad = { index: 0, connected: true, mapping: 'standard', axes: [0, 0, 0, 0],
      buttons: Array.from({ length: 17 }, button) };
    navigator.getGamepads = () => [window.fakePad];
  });
  await page.setViewport({ width: 1000, height: 480 });
  await page.goto(`${base}/site/index.html`);
  await page.waitForFunction(() => window.tolvenarPage && window.tolvenarPage.stats.frames > 0, { timeout: 20000 });
  const pad = (f) => page.evaluate(f);
  await pad(() => { window.dispatchEvent(new Event('gamepadconnected')); window.fakePad.buttons[9].pressed = true; });
  await waitFor(page, 'running', (v) => v === 1);
  await pad(() => { window.fakePad.buttons[9].pressed = false; });
  const x0 = await value(page, 'cannonX');
  // Past the release point but short of the press point the stick still holds.
  await pad(() => { window.fakePad.axes[0] = 0.9; });
  await waitFor(page, 'cannonX', (x) => x >= x0 + 10);
  await pad(() => { window.fakePad.axes[0] = 0.4; });
  await waitFor(page, 'cannonX', (x) => x >= x0 + 30);
  await pad(() => { window.fakePad.axes[0] = 0.1; });
  await waitFor(page, 'holdRight', (v) => v === 0);
  await pad(() => { window.fakePad.buttons[0].pressed = true; });
  await waitFor(page, 'shells', (n) => n >= 2, 5000);
  await pad(() => { window.fakePad.buttons[0].pressed = false; });
  await context.close();
});

// The page served by a board (tolvenar-board --site): a challenge game played
// to its game over at real speed (the vehicles let through, about 1:50),
// sent under a name the page keeps, found in the hall of fame, and its
// recording watched from the page's "watch" link.
const boardProgram = path.join(nativeBuild, 'board/tolvenar-board');
// A board serving the page, on a database of its own; its address.
function startBoard(name, args) {
  const board = spawn(boardProgram, ['--listen', '127.0.0.1:0', '--database', `sqlite:${path.join(work, `${name}.sqlite3`)}`,
    '--site', path.join(webBuild, 'site'), ...args], { stdio: ['ignore', 'pipe', 'ignore'] });
  const url = new Promise((resolve, reject) => {
    let text = '';
    board.stdout.on('data', (chunk) => {
      text += chunk;
      const m = /serving (http:\/\/127\.0\.0\.1:\d+\/)/.exec(text);
      if (m) resolve(m[1]);
    });
    setTimeout(() => reject(new Error('the board did not start')), 20000);
  });
  return { board, url };
}
test('served by a board: a challenge game is sent, shown in the hall of fame and watched', {
  skip: !fs.existsSync(boardProgram) && 'tolvenar-board is not built', timeout: 300000,
}, async () => {
  const started = startBoard('board', []);
  const board = started.board;
  try {
    const url = await started.url;
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    await page.setViewport({ width: 1000, height: 480 });
    const errors = [];
    page.on('pageerror', (e) => errors.push(String(e)));
    await page.goto(`${url}play/`);
    await page.waitForFunction(() => window.tolvenarBoard && window.tolvenarBoard.tickets > 0, { timeout: 20000 });
    // In the middle of a session: the cannon moved; the challenge starts it over.
    await page.keyboard.down('ArrowLeft');
    await waitFor(page, 'cannonX', (v) => v < 400);
    await page.keyboard.up('ArrowLeft');
    await page.keyboard.press('Enter');
    await waitFor(page, 'running', (v) => v === 1);
    assert.equal(await value(page, 'cannonX'), 420);
    await page.waitForFunction(() => window.tolvenarBoard.tickets > 1, { timeout: 20000 });  // the next game's
    await page.waitForSelector('#board-submit:not([hidden])', { timeout: 200000 });
    await page.type('#board-name', '브라우저 Kim');
    await page.click('#board-send');
    await page.waitForFunction(() => /^#\d+/.test(document.getElementById('board-result').textContent), { timeout: 30000 });
    await shot(page, 'board-sent.png');
    assert.equal(await page.evaluate(() => localStorage.getItem('tolvenar/board-name')), '브라우저 Kim');
    const answer = await page.evaluate(() => window.tolvenarBoard.answer.body);

    // The hall of fame lists it, with a link that plays its recording.
    await page.goto(url);
    const html = await page.content();
    assert.match(html, /<td>브라우저 Kim<\/td>/);
    const watch = await page.$eval(`a[href$="/api/games/${answer.id}/replay"]`, (a) => a.href);
    await page.goto(watch);
    await page.waitForFunction(() => window.tolvenarPage && window.tolvenarPage.watch.watching, { timeout: 20000 });
    await page.click('#watch-speed');
    await page.waitForFunction(() => window.tolvenarPage.watch.ended, { timeout: 120000 });
    assert.equal(await page.evaluate(() => window.tolvenarPage.watch.matched), true);
    assert.ok(await value(page, 'period') > 6000, 'the whole game was watched');
    assert.deepEqual(errors, []);
    await context.close();
  } finally {
    board.kill();
  }
});

// Tickets that last 8 s: a game may start on one for 6 s, so the page asks
// for a fresh one before then, with no key pressed (as a page left open for
// a day does before the next Enter).
test('served by a board: a ticket about to expire is replaced before a game takes it', {
  skip: !fs.existsSync(boardProgram) && 'tolvenar-board is not built', timeout: 60000,
}, async () => {
  const { board, url } = startBoard('short', ['--ticket-seconds', '8', '--tickets-per-hour', '100000']);
  try {
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    await page.goto(`${await url}play/`);
    await page.waitForFunction(() => window.tolvenarBoard && window.tolvenarBoard.tickets > 0, { timeout: 20000 });
    await page.waitForFunction(() => window.tolvenarBoard.tickets > 1, { timeout: 20000 });
    await context.close();
  } finally {
    board.kill();
  }
});
