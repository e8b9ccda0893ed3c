// The page's windows as a keyboard and assistive technology meet them, in each browser engine
// (engines/*.mjs): axe-core's WCAG 2.1 A and AA rules with each window open, Tab and Shift+Tab
// kept inside the window in front, and the read-only texts' caret moved by the arrow keys.
import assert from 'node:assert/strict';
import {readFileSync, rmSync} from 'node:fs';
import {join} from 'node:path';
import {after, afterEach, before, describe, test} from 'node:test';

import * as chromium from './engines/chromium.mjs';
import * as firefox from './engines/firefox.mjs';
import {EnginePage} from './engines/page.mjs';
import * as webkit from './engines/webkit.mjs';
import {fixtureFolder, makePcm, root, serve} from './harness.mjs';

const kEngines = [chromium, firefox, webkit];
const kCase = {timeout: 120000};
// Only the tests put it in the page: the site never ships it.
const kAxe = readFileSync(join(root, 'web', 'node_modules', 'axe-core', 'axe.min.js'), 'utf8');
const kTags = ['wcag2a', 'wcag2aa', 'wcag21aa'];
// Files whose batch keeps the progress window up while it is checked; Cancel ends it.
const kLongBatch = [{name: '001.PCM', size: 256 << 20}, {name: '002.PCM', size: 256 << 20}];

const kInformationWindows = [
  {id: 'frm_About', button: 'pb_Help', text: 'about.txt'},
  {id: 'frm_List', button: 'pb_List', text: 'file_list.txt'},
];

// What axe-core finds against the rules on the page as it is now, one line a rule.
async function violations(page) {
  if (!(await page.evaluate(() => 'axe' in window))) await page.addScript(kAxe);
  return page.evaluate(async (tags) => {
    const found = await window.axe.run(document, {runOnly: {type: 'tag', values: tags}});
    return found.violations.map((v) => `${v.id} (${v.impact}): ` +
        v.nodes.map((node) => `${node.target.join(' ')} ${node.failureSummary}`).join('; '));
  }, kTags);
}

// Where the focus is after each of count presses of key: the control's layout name (a message
// box's OK by its class), or what it left the window for.
async function focusPath(page, windowSelector, key, count) {
  const path = [];
  for (let i = 0; i < count; ++i) {
    await page.press(key);
    path.push(await page.evaluate((s) => {
      const at = document.activeElement;
      if (!document.querySelector(s).contains(at)) return `outside, at ${at?.tagName}#${at?.id}`;
      return at.dataset.name ?? at.className;
    }, windowSelector));
  }
  return path;
}

// From the first of stops, with the focus there: twice round forwards, then twice back.
async function checkTabsGoRound(page, windowSelector, stops) {
  const n = stops.length;
  const forwards = [...stops.slice(1), stops[0]];
  assert.deepEqual(await focusPath(page, windowSelector, 'Tab', 2 * n), [...forwards, ...forwards]);
  const backwards = [...stops].reverse();
  assert.deepEqual(await focusPath(page, windowSelector, 'Shift+Tab', 2 * n),
      [...backwards, ...backwards]);
}

// Clicks the window's client area at a point where no control is.
async function clickBesideControls(page, id) {
  const at = await page.evaluate((s) => {
    const client = document.querySelector(s);
    const r = client.getBoundingClientRect();
    for (let y = r.bottom - 2; y > r.top; y -= 4) {
      for (let x = r.left + 2; x < r.right; x += 4) {
        if (document.elementFromPoint(x, y) === client) return {x, y};
      }
    }
    return null;
  }, `#${id} > .client`);
  assert.ok(at, `${id} has room beside its controls`);
  await page.driver.clickAt(at.x, at.y);
}

// The message box in front: its selector, as its caption's id names it.
async function messageBoxSelector(page) {
  const labelledBy = await page.waitUntil(() => {
    const shown = [...document.querySelectorAll('.msgbox[role="alertdialog"]')]
        .filter((box) => box.getClientRects().length > 0);
    return shown.at(-1)?.getAttribute('aria-labelledby');
  }, null, {what: 'a message box'});
  return `.msgbox[aria-labelledby="${labelledBy}"]`;
}

function engineSuite(engine) {
  let server;
  let browser;
  let page;
  let fixtures;

  before(async () => {
    server = await serve();
    fixtures = fixtureFolder();
    browser = await engine.start();
    page = new EnginePage(await browser.open(server.url));
    await page.takesInput();
  }, {timeout: 60000});

  afterEach(async () => {
    if (!page) return;
    await page.dismissMessageBoxes();
    for (const {id} of kInformationWindows) {
      if (await page.isShown(`#${id}`)) await page.click(`#${id}-pb_Exit`);
    }
  });

  after(async () => {
    await browser?.close();
    server?.stop();
    fixtures?.remove();
  });

  test('the main window breaks no rule of WCAG 2.1 AA', kCase, async () => {
    assert.deepEqual(await violations(page), []);
  });

  for (const w of kInformationWindows) {
    describe(w.id, () => {
      const open = async () => {
        await page.click(`#frm_Main #${w.button}`);
        await page.waitShown(`#${w.id}`);
      };

      test('breaks no rule of WCAG 2.1 AA', kCase, async () => {
        await open();
        assert.deepEqual(await violations(page), []);
      });

      test('keeps Tab and Shift+Tab inside, also from a click beside its controls', kCase,
          async () => {
            await open();
            await checkTabsGoRound(page, `#${w.id}`, ['Memo1', 'pb_Exit']);
            // A click where there is no control takes the focus off them all.
            for (const [key, to] of [['Tab', 'Memo1'], ['Shift+Tab', 'pb_Exit']]) {
              await clickBesideControls(page, w.id);
              assert.equal(await page.evaluate(() => document.activeElement?.tagName), 'BODY');
              assert.deepEqual(await focusPath(page, `#${w.id}`, key, 1), [to], key);
            }
          });

      test('its text has a caret that the arrow keys move, and select with Shift', kCase,
          async () => {
            await open();
            const memo = `#${w.id}-Memo1`;
            const text = readFileSync(join(root, 'resources', w.text), 'utf8');
            const firstLineEnd = text.indexOf('\n');
            assert.ok(firstLineEnd > 0);
            const caret = () => page.evaluate((s) => {
              const el = document.querySelector(s);
              return {focused: document.activeElement === el, start: el.selectionStart,
                end: el.selectionEnd};
            }, memo);
            assert.deepEqual(await caret(), {focused: true, start: 0, end: 0});
            await page.press('ArrowDown');
            const down = await caret();
            // The next line's start; a first line wrapped in the window has it within itself.
            assert.ok(down.start > 0 && down.start <= firstLineEnd + 1, JSON.stringify(down));
            assert.equal(down.end, down.start);
            await page.press('ArrowUp');
            assert.deepEqual(await caret(), {focused: true, start: 0, end: 0});
            await page.press('Shift+ArrowDown');
            assert.deepEqual(await caret(), {focused: true, start: 0, end: down.start});
            // Read-only still: no key that edits changes the text, the selection's or the
            // rest, and the caret stays.
            for (const key of ['x', 'Enter', 'Backspace', 'Delete', 'Control+x']) {
              await page.press(key);
              assert.equal(await page.value(memo), text.replace(/\n$/, ''), key);
              assert.deepEqual(await caret(), {focused: true, start: 0, end: down.start}, key);
            }
          });
    });
  }

  test('an error\'s message box breaks no rule and keeps the focus', kCase, async () => {
    const input = fixtures.write('gone/007.PCM', makePcm(100, 7));
    await page.chooseFile(input);
    await page.waitInputShown('007.PCM');
    rmSync(input);
    await page.click('#frm_Main #pb_Convert');
    const box = await messageBoxSelector(page);
    assert.deepEqual(await violations(page), []);
    await checkTabsGoRound(page, box, ['button default msgbox-ok']);
  });

  test('the progress window and the summary after it break no rule, and keep the focus', kCase,
      async () => {
        await page.dropMadeFiles(kLongBatch);
        await page.waitShown('#BatchProgressDialog');
        await checkTabsGoRound(page, '#BatchProgressDialog', ['pbCancel']);
        assert.deepEqual(await violations(page), []);
        // Each check above is over before the batch is.
        assert.ok(await page.isShown('#BatchProgressDialog'), 'the batch ended too soon');
        await page.click('#BatchProgressDialog-pbCancel');
        const box = await messageBoxSelector(page);
        assert.deepEqual(await violations(page), []);
        await checkTabsGoRound(page, box, ['button default msgbox-ok']);
      });
}

for (const engine of kEngines) {
  const missing = engine.missing();
  if (missing) {
    test(`${engine.name} is there to drive`, () => assert.fail(missing));
  } else {
    describe(engine.name, () => engineSuite(engine));
  }
}
