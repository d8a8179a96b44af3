// SPDX-License-Identifier: MIT
// The browser page's main-thread CPU and first frame, against two floor
// pages, in headless Chromium through the DevTools protocol; run by
// tests/bench/web.sh, which serves the files and prints the bundle's parts.
//
//   node bench.mjs BASE_URL RUNS SECONDS [before]
// With "before", the page served under /before (another build) is measured
// idle too.
//
// Each page opens alone in a fresh context (a cold cache), in an order that
// turns each run. CPU is Performance.getMetrics' TaskDuration over SECONDS
// after a 2 s warm-up, as % of one core; the first frame is the time from
// the start of navigation to the first putImageData on the page's canvas.
import { createRequire } from 'node:module';
import os from 'node:os';
import path from 'node:path';

const root = path.resolve(path.dirname(new URL(import.meta.url).pathname), '../../..');
// puppeteer-core as tests/web installs it (tests/web/package-lock.json).
const puppeteer = createRequire(path.join(root, 'tests/web/package.json'))('puppeteer-core');

const [base, runsText, secondsText, withBefore] = process.argv.slice(2);
const runs = Number(runsText);
const seconds = Number(secondsText);
if (!base || !(runs >= 1) || !(seconds > 0)) {
  console.error('usage: node bench.mjs BASE_URL RUNS SECONDS');
  process.exit(2);
}

const pages = [
  { name: 'empty animation loop', url: '/floor/empty.html' },
  { name: '953 x 390 ImageData put every frame', url: '/floor/image.html' },
  { name: 'game idle (start screen)', url: '/site/index.html' },
  { name: 'game played (Enter, then Space held)', url: '/site/index.html', play: true },
];
if (withBefore === 'before') pages.push({ name: 'the build before, idle', url: '/before/index.html' });
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const load = () => os.loadavg().map((v) => v.toFixed(2)).join(' ');

const browser = await puppeteer.launch({
  executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
  args: ['--no-sandbox', '--headless=new', '--disable-gpu', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync'],
});

async function measure(p) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport({ width: 1000, height: 480 });
  const errors = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  await page.evaluateOnNewDocument(() => {
    const put = CanvasRenderingContext2D.prototype.putImageData;
    CanvasRenderingContext2D.prototype.putImageData = function (...args) {
      if (window.firstPut === undefined) window.firstPut = performance.now();
      return put.apply(this, args);
    };
  });
  await page.goto(base + p.url, { waitUntil: 'load' });
  let first = null;
  for (let i = 0; i < 200 && first === null; i++) {
    first = await page.evaluate(() => (window.firstPut === undefined ? null : window.firstPut));
    if (first === null) await sleep(50);
  }
  // Space held as a keyboard holds it: a key-down, then repeats 25 times a
  // second (the game fires again on each repeat).
  let repeat = null;
  if (p.play) {
    await page.keyboard.press('Enter');
    await sleep(100);
    await page.keyboard.down(' ');
    repeat = setInterval(() => page.keyboard.down(' ').catch(() => {}), 40);
  }
  await sleep(2000);
  const cdp = await page.createCDPSession();
  await cdp.send('Performance.enable');
  const metric = (m, name) => m.metrics.find((x) => x.name === name).value;
  const a = await cdp.send('Performance.getMetrics');
  await sleep(seconds * 1000);
  const b = await cdp.send('Performance.getMetrics');
  if (p.play) {
    // The page's test hook: field 0 is "running", 5 the balls in flight.
    const [running, balls] = await page.evaluate(() => [Module._tolvenar_test_value(0), Module._tolvenar_test_value(5)]);
    if (!running || !balls) errors.push(`the game was not being played (running ${running}, balls in flight ${balls})`);
    clearInterval(repeat);
    await page.keyboard.up(' ');
  }
  await context.close();
  if (errors.length) throw new Error(`${p.name}: ${errors.join('; ')}`);
  const span = metric(b, 'Timestamp') - metric(a, 'Timestamp');
  return {
    cpu: (100 * (metric(b, 'TaskDuration') - metric(a, 'TaskDuration'))) / span,
    script: (100 * (metric(b, 'ScriptDuration') - metric(a, 'ScriptDuration'))) / span,
    first,
  };
}

const loadBefore = load();
const results = pages.map(() => []);
for (let run = 0; run < runs; run++) {
  for (let k = 0; k < pages.length; k++) {
    const i = (k + run) % pages.length;
    results[i].push(await measure(pages[i]));
  }
}
await browser.close();

const median = (v) => {
  const s = [...v].sort((x, y) => x - y);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};
const cpuOf = (i) => median(results[i].map((r) => r.cpu));
console.log(`Main thread of the page in headless Chromium, % of one core (min / median of ${runs} runs of ${seconds} s,`);
console.log(`each page alone, order turned each run); first frame: navigation to the first putImageData, median / min;`);
console.log(`load average before ${loadBefore}, after ${load()}`);
console.log('');
console.log('| page | main thread % min / median | of it, script % | × empty loop | × ImageData page | first frame ms |');
console.log('|---|---|---|---|---|---|');
pages.forEach((p, i) => {
  const cpu = results[i].map((r) => r.cpu);
  const firsts = results[i].map((r) => r.first).filter((f) => f !== null);
  const first = firsts.length ? `${median(firsts).toFixed(0)} / ${Math.min(...firsts).toFixed(0)}` : '–';
  console.log(`| ${p.name} | ${Math.min(...cpu).toFixed(2)} / ${median(cpu).toFixed(2)} | ` +
    `${median(results[i].map((r) => r.script)).toFixed(2)} | ${(cpuOf(i) / cpuOf(0)).toFixed(2)}× | ` +
    `${(cpuOf(i) / cpuOf(1)).toFixed(2)}× | ${first} |`);
});
