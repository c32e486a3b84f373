// Tests of what the demo page does with details: how many it asks for at once and in which
// order, which faces can write a text, and which localized family name it picks.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { canWrite, codePointsOf, DetailsLoader, localFamilyName } from '../demo/face_details.js';

// A client whose details() calls wait until the test answers them, in any order.
function heldClient() {
  const calls = [];
  const client = {
    details: (record) =>
      new Promise((resolve, reject) => {
        calls.push({ name: record.PostScript, resolve, reject });
      }),
  };
  return { client, calls };
}

const record = (name) => ({ PostScript: name, Path: `/fonts/${name}.ttf` });

// Lets every settled promise run its handlers.
const settle = () => new Promise(setImmediate);

test('the loader asks two at a time, the previews before the filter, each face once', async () => {
  const { client, calls } = heldClient();
  let answers = 0;
  const loader = new DetailsLoader(client, () => {
    answers += 1;
  });
  const filtered = ['F1', 'F2', 'F3'].map((name) => loader.get(record(name), { forFilter: true }));
  const shown = loader.get(record('S1'));
  loader.get(record('S2'));
  // F3 was asked for by the filter, then shown: it comes forward.
  loader.get(record('F3'));
  assert.equal(loader.get(record('S1')), shown, 'a face asked for twice is asked for once');
  assert.deepEqual(
    calls.map((c) => c.name),
    ['F1', 'F2'],
  );

  calls[0].resolve({ Unicode: [] });
  await settle();
  assert.deepEqual(await filtered[0], { Unicode: [] });
  assert.deepEqual(loader.known(record('F1')), { Unicode: [] });
  assert.deepEqual(
    calls.map((c) => c.name),
    ['F1', 'F2', 'S1'],
  );
  calls[1].reject(new Error('gone'));
  await settle();
  assert.equal(await filtered[1], null, 'a failure gives null, not a rejection');
  assert.deepEqual(
    calls.map((c) => c.name),
    ['F1', 'F2', 'S1', 'S2'],
  );
  assert.equal(answers, 2);

  // The filter changed: F3 stays, since a preview wants it too; a new filter request waits
  // behind it, and is dropped unsent.
  loader.get(record('F4'), { forFilter: true });
  loader.dropFiltered();
  calls[2].resolve({});
  calls[3].resolve({});
  await settle();
  assert.deepEqual(
    calls.map((c) => c.name),
    ['F1', 'F2', 'S1', 'S2', 'F3'],
  );
  assert.equal(loader.known(record('F4')), undefined);
  loader.get(record('F4'), { forFilter: true });
  assert.deepEqual(calls.at(-1).name, 'F4', 'a dropped face is asked for afresh');

  // Stopped, it sends nothing that was waiting.
  loader.get(record('S3'));
  loader.get(record('F5'), { forFilter: true });
  loader.stop();
  calls.at(-1).resolve({});
  calls.at(-2).resolve({});
  await settle();
  assert.deepEqual(
    calls.map((c) => c.name),
    ['F1', 'F2', 'S1', 'S2', 'F3', 'F4'],
  );
});

test('a face can write a text when its ranges hold every character but white space', async (t) => {
  const details = {
    Unicode: [
      [65, 67],
      [1040, 1041],
      [128512, 128512],
    ],
  };
  const cases = [
    ['A', true],
    ['C', true],
    ['D', false],
    ['@', false],
    ['ABC\u0410\u0411', true],
    ['A\u0412', false],
    ['\u{1F600}', true],
    ['\u{1F601}', false],
    ['A B\tC\n', true],
    ['   ', true],
    ['', true],
  ];
  for (const [text, expected] of cases) {
    await t.test(JSON.stringify(text), () => {
      assert.equal(canWrite(details, codePointsOf(text)), expected);
    });
  }
  await t.test('no ranges', () => {
    assert.equal(canWrite({ Unicode: [] }, codePointsOf('A')), false);
    assert.equal(canWrite(null, codePointsOf('A')), false);
  });
});

test('the family name in the first of the reader languages the face knows', async (t) => {
  const details = {
    LocalizedFamilies: { 'de-DE': 'Lokal', 'en-US': 'Local', 'fr-FR': 'Locale', nds: 'Platt' },
  };
  const cases = [
    { languages: ['de-DE', 'en'], found: { tag: 'de-DE', name: 'Lokal' } },
    { languages: ['DE-de'], found: { tag: 'de-DE', name: 'Lokal' } },
    { languages: ['de'], found: { tag: 'de-DE', name: 'Lokal' } },
    { languages: ['de-AT'], found: { tag: 'de-DE', name: 'Lokal' } },
    { languages: ['ja-JP', 'fr-CA', 'de'], found: { tag: 'fr-FR', name: 'Locale' } },
    { languages: ['nds-DE'], found: { tag: 'nds', name: 'Platt' } },
    { languages: ['ja-JP', 'zh'], found: null },
    { languages: [], found: null },
  ];
  for (const c of cases) {
    await t.test(c.languages.join(','), () => {
      assert.deepEqual(localFamilyName(details, c.languages), c.found);
    });
  }
  await t.test('no localized names', () => {
    assert.equal(localFamilyName({ LocalizedFamilies: {} }, ['de']), null);
  });
});
