// Tests of watch() against a fake EventSource and fake timers: which URL each stream opens
// with, when it opens again after a drop, and what reaches the callback.
import assert from 'node:assert/strict';
import { createHmac, webcrypto } from 'node:crypto';
import { test } from 'node:test';

import { connect, DEFAULT_PORTS } from '../vlet.js';

const KEY = '00112233445566778899aabbccddeeff';
const PORT = DEFAULT_PORTS[0];

function hmac(text) {
  return createHmac('sha256', Buffer.from(KEY, 'hex')).update(text).digest('hex');
}

// Just enough of the service for connect(): the proof and the version.
async function fakeFetch(href) {
  const url = new URL(href);
  if (url.pathname === '/font/hello') {
    const proof = hmac(`vlet hello ${url.port} ${url.searchParams.get('n')}`);
    return new Response(JSON.stringify(proof));
  }
  if (url.pathname === '/font/version') return new Response('"v1.0.2"');
  throw new TypeError('Failed to fetch');
}

// EventSource as watch() uses it: every stream made is kept in `sources`; a test makes a stream
// deliver events (emit) or fail (fail), and waits for the next one to be made (opened).
function fakeEventSource() {
  const sources = [];
  let waiting = [];
  class FakeEventSource {
    constructor(url) {
      this.url = new URL(url);
      this.closed = false;
      this.listeners = {};
      sources.push(this);
      const ready = waiting;
      waiting = [];
      ready.forEach((resolve) => resolve());
    }
    addEventListener(type, listener) {
      (this.listeners[type] ??= []).push(listener);
    }
    close() {
      this.closed = true;
    }
    emit(type, data, lastEventId = '') {
      assert.ok(!this.closed, 'an event on a closed stream');
      for (const listener of this.listeners[type] ?? []) listener({ type, data, lastEventId });
    }
    fail() {
      for (const listener of this.listeners.error ?? []) listener({ type: 'error' });
    }
  }
  const opened = async (count) => {
    while (sources.length < count) await new Promise((resolve) => waiting.push(resolve));
    return sources[count - 1];
  };
  return { FakeEventSource, sources, opened };
}

async function watching(t, options = {}) {
  const client = await connect({ key: KEY, ports: [PORT], fetch: fakeFetch, crypto: webcrypto });
  t.mock.timers.enable({ apis: ['setTimeout'] });
  const fake = fakeEventSource();
  const changes = [];
  const readies = [];
  const stop = client.watch((change) => changes.push(change), {
    EventSource: fake.FakeEventSource,
    onReady: () => readies.push(fake.sources.length),
    ...options,
  });
  t.after(stop);
  return { ...fake, changes, readies, stop };
}

// The stream's URL is signed as every request is: HMAC of path, seconds and random text.
function assertSigned(url) {
  assert.equal(url.href.startsWith(`http://127.0.0.1:${PORT}/font/events?`), true, url.href);
  const query = url.searchParams;
  assert.ok(Math.abs(Number(query.get('t')) - Date.now() / 1000) <= 2);
  assert.equal(query.get('s'), hmac(url.pathname + query.get('t') + query.get('r')));
}

const HANG_GUARD = { timeout: 20000 };

test('each stream is signed afresh and carries the last id seen', HANG_GUARD, async (t) => {
  const { opened, changes, readies } = await watching(t);
  const first = await opened(1);
  assertSigned(first.url);
  assert.deepEqual(readies, []);
  assert.equal(first.url.searchParams.has('lastEventId'), false);

  first.emit('ready', '{"Generation":100}', '100');
  assert.deepEqual(readies, [1]);
  first.emit('fonts', '{"Generation":101,"Changed":["/fonts/a.ttf","/fonts/b.otf"]}', '101');
  first.emit('fonts', '{"Generation":102,"Changed":[],"Overflow":true}', '102');
  assert.deepEqual(changes, [
    { Generation: 101, Changed: ['/fonts/a.ttf', '/fonts/b.otf'], Overflow: false },
    { Generation: 102, Changed: [], Overflow: true },
  ]);

  first.fail();
  assert.equal(first.closed, true, 'EventSource must not reconnect with the stale signature');
  t.mock.timers.tick(500);
  const second = await opened(2);
  assertSigned(second.url);
  assert.notEqual(second.url.searchParams.get('r'), first.url.searchParams.get('r'));
  assert.equal(second.url.searchParams.get('lastEventId'), '102');

  // A stream that drops before any event still carries the id from the one before.
  second.fail();
  t.mock.timers.tick(1000);
  const third = await opened(3);
  assert.equal(third.url.searchParams.get('lastEventId'), '102');
  third.emit('ready', '{"Generation":103}', '103');
  assert.deepEqual(readies, [1, 3]);
});

test('reopening backs off until a stream gets as far as ready', HANG_GUARD, async (t) => {
  const { opened, sources } = await watching(t);
  let source = await opened(1);
  const delays = [500, 1000, 2000, 4000, 8000, 16000, 30000, 30000];
  for (const [index, delay] of delays.entries()) {
    source.fail();
    t.mock.timers.tick(delay - 1);
    assert.equal(sources.length, index + 1, `opened again before ${delay} ms`);
    t.mock.timers.tick(1);
    source = await opened(index + 2);
  }
  // A good stream starts the delays over, however long it lasted.
  source.emit('ready', '{"Generation":7}', '7');
  source.fail();
  t.mock.timers.tick(499);
  assert.equal(sources.length, delays.length + 1);
  t.mock.timers.tick(1);
  await opened(delays.length + 2);
});

test('the delays can be chosen', HANG_GUARD, async (t) => {
  const { opened, sources } = await watching(t, { firstDelay: 100, lastDelay: 250 });
  let source = await opened(1);
  for (const [index, delay] of [100, 200, 250, 250].entries()) {
    source.fail();
    t.mock.timers.tick(delay - 1);
    assert.equal(sources.length, index + 1, `opened again before ${delay} ms`);
    t.mock.timers.tick(1);
    source = await opened(index + 2);
  }
});

// Had watch() opened a stream again, it would be made by now: signing takes no timer.
async function settled() {
  for (let i = 0; i < 50; i += 1) await new Promise((resolve) => setImmediate(resolve));
}

test('stop closes the stream', HANG_GUARD, async (t) => {
  const { opened, sources, stop } = await watching(t);
  const source = await opened(1);
  stop();
  assert.equal(source.closed, true);
  source.fail();
  t.mock.timers.tick(60000);
  await settled();
  assert.equal(sources.length, 1);
});

test('stop cancels the stream waiting to open', HANG_GUARD, async (t) => {
  const { opened, sources, stop } = await watching(t);
  const dropped = await opened(1);
  dropped.fail();
  t.mock.timers.tick(499);
  stop();
  t.mock.timers.tick(60000);
  await settled();
  assert.equal(sources.length, 1);
});

test('an error from a stream already replaced changes nothing', HANG_GUARD, async (t) => {
  const { opened, sources } = await watching(t);
  const first = await opened(1);
  first.fail();
  t.mock.timers.tick(500);
  const second = await opened(2);
  first.fail();
  t.mock.timers.tick(60000);
  await settled();
  assert.equal(sources.length, 2);
  assert.equal(second.closed, false);
});

test('events whose data is not a batch of changes are ignored', HANG_GUARD, async (t) => {
  const { opened, changes } = await watching(t);
  const first = await opened(1);
  first.emit('ready', '{"Generation":10}', '10');
  const cases = [
    { name: 'not JSON', data: 'Generation: 11' },
    { name: 'null', data: 'null' },
    { name: 'an array', data: '[11]' },
    { name: 'no Changed', data: '{"Generation":11}' },
    { name: 'Changed not an array', data: '{"Generation":11,"Changed":"/fonts/a.ttf"}' },
    { name: 'a path not a string', data: '{"Generation":11,"Changed":[3]}' },
    { name: 'Generation a string', data: '{"Generation":"11","Changed":[]}' },
    { name: 'Generation not whole', data: '{"Generation":11.5,"Changed":[]}' },
  ];
  for (const { name, data } of cases) {
    first.emit('fonts', data, '11');
    assert.deepEqual(changes, [], name);
  }
  first.emit('fonts', '{"Generation":12,"Changed":["/fonts/c.ttc"],"Overflow":"yes"}', '12');
  assert.deepEqual(changes, [{ Generation: 12, Changed: ['/fonts/c.ttc'], Overflow: false }]);

  // Ignored events' ids are not taken as seen.
  first.emit('fonts', 'garbage', '13');
  first.fail();
  t.mock.timers.tick(500);
  const second = await opened(2);
  assert.equal(second.url.searchParams.get('lastEventId'), '12');
});
