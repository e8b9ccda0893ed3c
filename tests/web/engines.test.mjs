// One scenario of the page, run in each browser engine through its own driver (engines/*.mjs):
// a file converted as WAV and RAW, a chosen file that vanished, the two information windows,
// the frequency field's key filter, a folder's batch, a real drop and CD images dropped. Every
// output equals the native pcm2wav's bytes. A step an engine's driver cannot make is skipped
// there, saying why.
import assert from 'node:assert/strict';
import {readFileSync, rmSync} from 'node:fs';
import {join} from 'node:path';
import {after, afterEach, before, describe, test} from 'node:test';

import {writeCdImages} from './cd_images.mjs';
import * as chromium from './engines/chromium.mjs';
import * as firefox from './engines/firefox.mjs';
import {EnginePage} from './engines/page.mjs';
import * as webkit from './engines/webkit.mjs';
import {fixtureFolder, makePcm, nativeMessage, nativeOutputs, root, serve,
  zipEntries} from './harness.mjs';

const kEngines = [chromium, firefox, webkit];
// No case takes long; one that hangs fails rather than holding the whole run.
const kCase = {timeout: 120000};

// The one file pcm2wav writes for the same input and settings.
function expectedDownload(input, options) {
  const {files, errors} = nativeOutputs([input], options);
  assert.equal(errors, '');
  const [[name, bytes]] = Object.entries(files);
  return {name, bytes};
}

// The CD's folder: its own *.pcm files in any case, and what a folder gives nothing for.
function writeCdFolder(fixtures) {
  fixtures.write('cd/001.PCM', makePcm(1001, 1));
  fixtures.write('cd/002.pcm', Buffer.from('0080007f00ff', 'hex'));
  fixtures.write('cd/003.Pcm', Buffer.alloc(0));
  fixtures.write('cd/notes.txt', Buffer.from('not a game file\n'));
  fixtures.write('cd/deeper/004.PCM', makePcm(10, 4));
  return join(fixtures.path, 'cd');
}

function engineSuite(engine) {
  let server;
  let browser;
  let page;
  let fixtures;
  let cd;
  let images;

  before(async () => {
    server = await serve();
    fixtures = fixtureFolder();
    cd = writeCdFolder(fixtures);
    images = writeCdImages(fixtures);
    browser = await engine.start();
    page = new EnginePage(await browser.open(server.url));
    await page.takesInput();
  }, {timeout: 60000});

  // The next case starts at rest: no message box, no information window.
  afterEach(async () => {
    if (!page) return;
    await page.dismissMessageBoxes();
    for (const id of ['frm_About', 'frm_List']) {
      if (await page.isShown(`#${id}`)) await page.click(`#${id}-pb_Exit`);
    }
  });

  after(async () => {
    await browser?.close();
    server?.stop();
    fixtures?.remove();
  });

  // A case for a step the driver may not make: skipped there, with the reason.
  const caseNeeding = (step, name, body) => test(name, {...kCase, skip: engine.cannot[step]}, body);

  test('the page starts with its engine up and no message box', kCase, async () => {
    assert.equal(await page.evaluate(() => document.title), 'Pembrix PCM to WAV Converter');
    assert.deepEqual(await page.messageBoxes(), []);
    // Served with the isolation headers, an engine with shared memory takes that path; one
    // without it the direct path: either way the page says which it took.
    const path = await page.evaluate(() => document.documentElement.dataset.conversionPath);
    assert.ok(['shared', 'direct'].includes(path), `the path taken: ${path}`);
  });

  describe('a file converted equals pcm2wav\'s', () => {
    const settings = [
      {what: 'WAV at 16 kHz', name: '011.PCM', raw: false, rate: '16'},
      {what: 'WAV at 22 kHz', name: '012.pcm', raw: false, rate: '22'},
      {what: 'RAW', name: '013.PCM', raw: true},
    ];
    for (const [i, options] of settings.entries()) {
      // An odd length: the last byte is a filler without its sample.
      test(`as ${options.what}`, kCase, async () => {
        const input = fixtures.write(`single/${options.name}`, makePcm(1001, 11 + i));
        await page.chooseFile(input);
        // A radio button is not turned until the page takes input again.
        await page.waitInputShown(options.name);
        await page.click('#frm_Main #rb_WAV');
        if (options.rate) await page.fill('#frm_Main #df_frequency', options.rate);
        if (options.raw) await page.click('#frm_Main #rb_RAW');
        const converted = await page.download(() => page.click('#frm_Main #pb_Convert'));
        assert.deepEqual(await page.messageBoxes(), []);
        assert.deepEqual(converted, expectedDownload(input, options));
      });
    }
  });

  test('a chosen file that vanished before Convert gets pcm2wav\'s message', kCase, async () => {
    const input = fixtures.write('gone/007.PCM', makePcm(100, 7));
    await page.chooseFile(input);
    await page.waitInputShown('007.PCM');
    rmSync(input);
    const before = await page.downloadNames();
    await page.click('#frm_Main #pb_Convert');
    const report = await page.answerMessageBox();
    assert.match(report.text, /File not found\./);
    assert.deepEqual(report, {text: nativeMessage(input), stop: true});
    assert.deepEqual(await page.downloadNames(), before);
    assert.equal(await page.value('#frm_Main #dfInput'), '007.PCM');
  });

  describe('the information windows open, close, and reopen at the top', () => {
    const windows = [
      {button: 'pb_Help', id: 'frm_About', text: 'about.txt',
        caption: 'About Pembrix PCM to WAV Converter'},
      {button: 'pb_List', id: 'frm_List', text: 'file_list.txt',
        caption: 'Pembrix: Quorrin PCM File List'},
    ];
    for (const w of windows) {
      test(w.id, kCase, async () => {
        // The file's last line end ends its last line; it is no empty line of its own.
        const expected = readFileSync(join(root, 'resources', w.text), 'utf8').replace(/\n$/, '');
        const memo = `#${w.id}-Memo1`;
        const scrollTop = () => page.evaluate((s) => document.querySelector(s).scrollTop, memo);
        // Closed once by its Exit and once by its caption's close box, each time scrolled down.
        let closedBy = null;
        for (const close of [`#${w.id}-pb_Exit`, `#${w.id} .caption-close`, null]) {
          await page.click(`#frm_Main #${w.button}`);
          await page.waitShown(`#${w.id}`);
          assert.equal(await page.evaluate((s) => document.querySelector(s).innerText,
              `#${w.id} .caption-text`), w.caption);
          assert.equal(await page.value(memo), expected);
          assert.equal(await scrollTop(), 0, closedBy ?
              `reopens at the top after it was scrolled down and closed by ${closedBy}` :
              'opens at the top');
          if (close === null) break;
          await page.evaluate((s) => {
            const el = document.querySelector(s);
            el.scrollTop = el.scrollHeight;
          }, memo);
          assert.ok(await scrollTop() > 0, 'scrolls down');
          await page.click(close);
          await page.waitShown(`#${w.id}`, false);
          closedBy = close;
        }
      });
    }
  });

  describe('the frequency field\'s key filter', () => {
    const keyCases = [
      {why: 'a digit passes', start: '', key: '7', after: '7'},
      {why: 'a second digit passes', start: '1', key: '0', after: '10'},
      {why: 'a third digit stops at the limit', start: '16', key: '5', after: '16'},
      {why: 'Backspace passes', start: '16', key: 'Backspace', after: '1'},
      {why: 'a letter does not pass', start: '1', key: 'a', after: '1'},
      {why: 'a capital does not pass', start: '1', key: 'K', after: '1'},
      {why: 'a space does not pass', start: '1', key: ' ', after: '1'},
      {why: 'a minus does not pass', start: '1', key: '-', after: '1'},
    ];
    for (const c of keyCases) {
      test(c.why, kCase, async () => {
        // The field is shown with WAV only.
        await page.click('#frm_Main #rb_WAV');
        await page.setField('#frm_Main #df_frequency', c.start);
        await page.press(c.key);
        assert.equal(await page.value('#frm_Main #df_frequency'), c.after);
      });
    }
  });

  caseNeeding('chooseFolder', 'a folder chosen through its input gives one zip of pcm2wav\'s ' +
      'outputs', async () => {
    await page.click('#frm_Main #rb_WAV');
    await page.fill('#frm_Main #df_frequency', '22');
    const zip = await page.download(() => page.chooseFolder(cd));
    assert.deepEqual(await page.answerMessageBox(), {text: '3 converted, 0 failed', stop: false});
    assert.equal(zip.name, 'converted.zip');
    const native = nativeOutputs([cd], {rate: '22'});
    const {names, files} = zipEntries(zip.bytes);
    assert.deepEqual(names, Object.keys(native.files).sort());
    assert.deepEqual(files, native.files);
  });

  caseNeeding('drop', 'real files and a folder dropped from disk give pcm2wav\'s outputs',
      async () => {
        await page.click('#frm_Main #rb_WAV');
        await page.fill('#frm_Main #df_frequency', '16');
        const one = fixtures.write('drop/021.PCM', makePcm(3001, 21));
        const two = fixtures.write('drop/022.pcm', makePcm(2, 22));
        // One file is the input, as the field shows; Convert gives its output alone.
        await page.drop([one]);
        await page.waitInputShown('021.PCM');
        const single = await page.download(() => page.click('#frm_Main #pb_Convert'));
        assert.deepEqual(await page.messageBoxes(), []);
        assert.deepEqual(single, expectedDownload(one, {}));
        // Files and a folder, whose own *.pcm files it gives: one zip of them all.
        const zip = await page.download(() => page.drop([one, two, cd]));
        const native = nativeOutputs([one, two, cd]);
        assert.equal(native.errors, '');
        const count = Object.keys(native.files).length;
        assert.deepEqual(await page.answerMessageBox(),
            {text: `${count} converted, 0 failed`, stop: false});
        assert.equal(zip.name, 'converted.zip');
        const {names, files} = zipEntries(zip.bytes);
        // In the order dropped, a folder's files by name.
        const fromCd = Object.keys(nativeOutputs([cd]).files).sort();
        assert.deepEqual(names, ['021.wav', '022.wav', ...fromCd]);
        assert.deepEqual(files, native.files);
      });

  // A page sees only what is dropped: a .cue finds its .bin only when the two come together.
  describe('a CD image dropped gives pcm2wav\'s outputs of its *.pcm files in every folder',
      () => {
        const drops = [
          {what: 'an .iso', files: ({iso}) => [iso]},
          {what: 'a .cue with its .bin', files: ({cue, bin}) => [cue, bin]},
          {what: 'a .bin with its .cue after it', files: ({cue, bin}) => [bin, cue]},
          {what: 'a .bin alone', files: ({bin}) => [bin]},
        ];
        for (const d of drops) {
          test(d.what, kCase, async () => {
            await page.click('#frm_Main #rb_WAV');
            await page.fill('#frm_Main #df_frequency', '22');
            const dropped = d.files(images);
            const zip = await page.download(() => page.dropFiles(dropped));
            assert.deepEqual(await page.answerMessageBox(), {text: '3 converted, 0 failed',
              stop: false});
            const native = nativeOutputs(dropped, {rate: '22'});
            assert.equal(native.errors, '');
            assert.equal(zip.name, 'converted.zip');
            const {names, files} = zipEntries(zip.bytes);
            // In the order of their paths in the image.
            assert.deepEqual(names, ['001.wav', '002.wav', 'TOP.wav']);
            assert.deepEqual(files, native.files);
          });
        }

        test('a .cue alone fails naming the .bin it misses, and nothing downloads', kCase,
            async () => {
              const before = await page.downloadNames();
              await page.dropFiles([images.cue]);
              const message = nativeMessage(images.lonelyCue);
              assert.match(message, /game\.bin/);
              assert.deepEqual(await page.answerMessageBox(),
                  {text: `0 converted, 1 failed\n\ngame.cue: ${message}`, stop: true});
              assert.deepEqual(await page.downloadNames(), before);
            });
      });
}

for (const engine of kEngines) {
  const missing = engine.missing();
  if (missing) {
    // One line that says what to install, in place of every case failing on its own.
    test(`${engine.name} is there to drive`, () => assert.fail(missing));
  } else {
    describe(engine.name, () => engineSuite(engine));
  }
}
