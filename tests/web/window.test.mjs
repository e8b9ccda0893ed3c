// The main window and its two information windows in Chromium: where every control is, how
// they start, the keys, the frequency filter, the type's row, and the texts.
import assert from 'node:assert/strict';
import {readFileSync} from 'node:fs';
import {join} from 'node:path';
import {describe, test} from 'node:test';

import {checkLayout, clickBox, controlState, download, launch, messageBoxesShown, nativeOutputs,
  openPage, pageSuite, pickFiles, root} from './harness.mjs';

let server;
let context;
let page;
let fixtures;

pageSuite((opened) => ({server, context, page, fixtures} = opened));

describe('the main window', () => {
  test('every control is at its layout place, scaled to 96 pixels per inch', async () => {
    await checkLayout(page, 'frm_main.ui', 'frm_Main');
  });

  test('starts as the desktop window does', async () => {
    assert.equal(await page.title(), 'Pembrix PCM to WAV Converter');
    assert.equal(await page.locator('#frm_Main .caption').innerText(),
        'Pembrix PCM to WAV Converter - 32 bit');
    const expected = {
      dfInput: {value: '', disabled: false, visible: true},
      dfOutput: {value: '', disabled: true, visible: true},
      pb_Convert: {disabled: true, visible: true},
      rb_WAV: {checked: true, visible: true},
      rb_RAW: {checked: false, visible: true},
      df_frequency: {value: '16', disabled: false, visible: true},
      lbl_frequency: {visible: true},
      lbl_khz: {visible: true},
    };
    for (const [id, want] of Object.entries(expected)) {
      const state = await controlState(page, `#frm_Main #${id}`);
      for (const [key, value] of Object.entries(want)) {
        assert.equal(state[key], value, `${id}.${key}`);
      }
    }
    assert.equal(await page.locator('#frm_Main #df_frequency').getAttribute('maxlength'), '2');
    // The file picker offers the filter's files.
    assert.equal(await page.locator('#pickInput').getAttribute('accept'), '.pcm');
  });

  test('Enter with Convert disabled does nothing; with an input it converts', async () => {
    const downloads = [];
    const seen = (d) => downloads.push(d.suggestedFilename());
    page.on('download', seen);
    await page.evaluate(() => {
      window.stillTheSamePage = true;
    });
    await page.locator('#frm_Main #df_frequency').focus();
    await page.keyboard.press('Enter');
    // Long enough for a conversion of ten bytes to show its download or its error.
    await page.waitForTimeout(1000);
    page.off('download', seen);
    assert.deepEqual(downloads, []);
    assert.equal(await page.locator('.msgbox[role="alertdialog"]:visible').count(), 0);
    assert.equal(await page.evaluate(() => window.stillTheSamePage), true, 'page reloaded');
    assert.equal(await page.locator('#frm_Main').isVisible(), true);

    const input = fixtures.write('in/001.PCM', Buffer.from('00800000007f008100ff', 'hex'));
    await pickFiles(page, input);
    await page.waitForFunction(
        () => document.querySelector('#frm_Main #dfInput').value === '001.PCM');
    assert.equal((await controlState(page, '#frm_Main #pb_Convert')).disabled, false);
    await page.locator('#frm_Main #df_frequency').focus();
    const converted = await download(page, () => page.keyboard.press('Enter'));
    const native = nativeOutputs([input]);
    assert.deepEqual(converted, {name: '001.wav', bytes: native.files['001.wav']});
    assert.deepEqual(await messageBoxesShown(page), []);
  });

  // Each key typed into the frequency field from a start text, as the rule of the key filter
  // lets it through or not; editing keys that type nothing pass.
  const keyCases = [
    {why: 'a digit', start: '', keys: ['7'], after: '7'},
    {why: 'a second digit', start: '1', keys: ['0'], after: '10'},
    {why: 'a third digit, past the limit', start: '16', keys: ['5'], after: '16'},
    {why: 'Backspace', start: '16', keys: ['Backspace'], after: '1'},
    {why: 'a letter', start: '1', keys: ['a'], after: '1'},
    {why: 'a capital', start: '1', keys: ['Shift+K'], after: '1'},
    {why: 'a space', start: '1', keys: ['Space'], after: '1'},
    {why: 'a minus', start: '1', keys: ['Minus'], after: '1'},
    {why: 'a dollar', start: '', keys: ['Shift+Digit4'], after: ''},
    {why: 'a non-ASCII digit', start: '', text: '\u0663', after: ''},
    {why: 'Delete in the middle', start: '16', caret: 1, keys: ['Delete'], after: '1'},
    // Only typed characters are checked; the length limit holds for a paste too.
    {why: 'pasted text, not checked', start: '', paste: 'a5', after: 'a5'},
    {why: 'pasted text, cut at the limit', start: '', paste: 'x-9', after: 'x-'},
  ];
  for (const c of keyCases) {
    test(`the frequency field: ${c.why}`, async () => {
      const field = page.locator('#frm_Main #df_frequency');
      await field.fill(c.start);
      await field.focus();
      if (c.caret !== undefined) {
        await field.evaluate((el, at) => el.setSelectionRange(at, at), c.caret);
      }
      for (const key of c.keys ?? []) await page.keyboard.press(key);
      if (c.text) await page.keyboard.type(c.text);
      if (c.paste) {
        // A paste as the user makes one: the text on the clipboard, then Ctrl+V.
        await context.grantPermissions(['clipboard-read', 'clipboard-write']);
        await page.evaluate((text) => navigator.clipboard.writeText(text), c.paste);
        await page.keyboard.press('Control+V');
      }
      assert.equal(await field.inputValue(), c.after);
    });
  }

  test('RAW hides the frequency row and WAV shows it again with its value', async () => {
    const row = ['lbl_frequency', 'df_frequency', 'lbl_khz'];
    await page.locator('#frm_Main #df_frequency').fill('22');
    await clickBox(page, '#frm_Main #rb_RAW');
    for (const id of row) {
      assert.equal((await controlState(page, `#frm_Main #${id}`)).visible, false, id);
    }
    await clickBox(page, '#frm_Main #rb_WAV');
    for (const id of row) {
      assert.equal((await controlState(page, `#frm_Main #${id}`)).visible, true, id);
    }
    assert.equal(await page.locator('#frm_Main #df_frequency').inputValue(), '22');
    // By keyboard too: the arrow moves the check between the two.
    await page.locator('#frm_Main #rb_WAV').focus();
    await page.keyboard.press('ArrowUp');
    assert.equal((await controlState(page, '#frm_Main #rb_RAW')).checked, true);
    assert.equal((await controlState(page, '#frm_Main #df_frequency')).visible, false);
    await page.keyboard.press('ArrowDown');
    assert.equal((await controlState(page, '#frm_Main #rb_WAV')).checked, true);
    assert.equal((await controlState(page, '#frm_Main #df_frequency')).visible, true);
  });
});

describe('About and File List', () => {
  const windows = [
    {button: 'pb_Help', id: 'frm_About', ui: 'frm_about.ui', text: 'about.txt',
      caption: 'About Pembrix PCM to WAV Converter'},
    {button: 'pb_List', id: 'frm_List', ui: 'frm_list.ui', text: 'file_list.txt',
      caption: 'Pembrix: Quorrin PCM File List'},
  ];
  for (const w of windows) {
    test(`${w.id} shows ${w.text} from the top each time it opens, over the main window`,
        async () => {
          // The file's last line end ends its last line; it is no empty line of its own.
          const expected = readFileSync(join(root, 'resources', w.text), 'utf8')
              .replace(/\n$/, '');
          const memo = page.locator(`#${w.id}-Memo1`);
          for (const closeBy of ['pb_Exit', 'caption']) {
            await page.locator(`#frm_Main #${w.button}`).click();
            await page.locator(`#${w.id}`).waitFor({state: 'visible'});
            assert.equal(await page.locator(`#${w.id} .caption`).innerText(), w.caption);
            assert.equal(await memo.inputValue(), expected);
            await checkLayout(page, w.ui, w.id);
            assert.equal(await memo.evaluate((el) => el.scrollTop), 0, 'opens at the top');
            assert.ok(await memo.evaluate((el) => el.scrollHeight > el.clientHeight));
            await memo.evaluate((el) => {
              el.scrollTop = el.scrollHeight;
            });
            assert.ok(await memo.evaluate((el) => el.scrollTop > 0));
            // Modal: a click on the main window's Exit reaches nothing.
            const exit = await page.locator('#frm_Main #pb_Exit').boundingBox();
            await page.mouse.click(exit.x + exit.width / 2, exit.y + exit.height / 2);
            assert.equal(await page.locator('#frm_Main').isVisible(), true);
            assert.equal(await page.locator(`#${w.id}`).isVisible(), true);
            if (closeBy === 'pb_Exit') {
              await page.locator(`#${w.id}-pb_Exit`).click();
            } else {
              await page.locator(`#${w.id} .caption button`).click();
            }
            await page.locator(`#${w.id}`).waitFor({state: 'hidden'});
          }
        });
  }
});

test('every id names one element, and what refers to one finds it in its own window',
    async () => {
      const {duplicates, dangling, misnamed} = await page.evaluate(() => {
        const counts = new Map();
        for (const el of document.querySelectorAll('[id]')) {
          counts.set(el.id, (counts.get(el.id) ?? 0) + 1);
        }
        const dangling = [];
        for (const attribute of ['for', 'aria-labelledby', 'aria-describedby']) {
          for (const el of document.querySelectorAll(`[${attribute}]`)) {
            for (const id of el.getAttribute(attribute).split(/\s+/).filter(Boolean)) {
              const target = document.getElementById(id);
              if (target?.closest('.window') !== el.closest('.window')) {
                dangling.push(`${el.id} ${attribute}=${id}`);
              }
            }
          }
        }
        // The main window's controls are their layout names; another window's, prefixed with it.
        const misnamed = [];
        for (const el of document.querySelectorAll('.window [data-name]')) {
          const form = el.closest('.window').id;
          const want = form === 'frm_Main' ? el.dataset.name : `${form}-${el.dataset.name}`;
          if (el.id !== want) misnamed.push(`${form} ${el.dataset.name}: ${el.id}`);
        }
        return {duplicates: [...counts].filter(([, n]) => n > 1).map(([id]) => id), dangling,
          misnamed};
      });
      assert.deepEqual(duplicates, []);
      assert.deepEqual(dangling, []);
      assert.deepEqual(misnamed, []);
      assert.ok(await page.locator('[data-name]').count() > 20, 'the controls have their names');
    });

test('where the browser has no folder picker, the output "..." is disabled', async () => {
  const other = await launch();
  try {
    // As Firefox and Safari are: no showDirectoryPicker at all.
    await other.addInitScript(() => {
      delete window.showDirectoryPicker;
    });
    const bare = await openPage(other, server.url);
    assert.equal(await bare.evaluate(() => 'showDirectoryPicker' in window), false);
    assert.equal((await controlState(bare, '#frm_Main #btnOutput')).disabled, true);
    assert.equal((await controlState(page, '#frm_Main #btnOutput')).disabled, false);
  } finally {
    await other.close();
  }
});

describe('Exit', () => {
  test('closes the main window, and the link opens it again', async () => {
    await page.locator('#frm_Main #pb_Exit').click();
    await page.locator('#frm_Main').waitFor({state: 'hidden'});
    await page.locator('#closed').waitFor({state: 'visible'});
    await page.locator('#reopen').click();
    await page.locator('#frm_Main').waitFor({state: 'visible'});
    assert.equal(await page.locator('#closed').isVisible(), false);
  });
});
