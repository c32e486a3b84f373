// The vlet client for web pages: finds the font service on this computer, signs every request
// with the user's key, and turns the few ways a request can fail into errors a page can explain.
// No dependencies; it needs fetch and WebCrypto, so the page must be a secure context.

// The service takes the first of these that is free, so they are tried in this order.
export const DEFAULT_PORTS = Object.freeze([31248, 32496, 34992, 39984, 49968]);

const HOST = '127.0.0.1';
const KEY_PATTERN = /^[0-9a-fA-F]{32}$/;

// CSS font-stretch percentages for the OpenType width classes 1 (ultra-condensed) to 9
// (ultra-expanded), as the OpenType OS/2 table defines them.
const STRETCH_PERCENT = [50, 62.5, 75, 87.5, 100, 112.5, 125, 150, 200];
const SLANT_STYLE = ['normal', 'italic', 'oblique'];

// kind is one of:
//   'not-running'  nothing answers on any of the service's ports;
//   'refused'      something answered but turned the request down: the key or the clock is
//                  wrong (or another program holds the port);
//   'not-found'    the service has no font file or face by that name;
//   'bad-font'     the browser could not use the file the service sent.
export class VletError extends Error {
  constructor(kind, message, options) {
    super(message, options);
    this.name = 'VletError';
    this.kind = kind;
  }
}

// The descriptors of a FontFace for one record of the list: weight, style and stretch.
export function faceDescriptors(record) {
  return {
    weight: String(record.Weight),
    style: SLANT_STYLE[record.Slant] ?? 'normal',
    stretch: `${STRETCH_PERCENT[record.Stretch - 1] ?? 100}%`,
  };
}

// Finds the service and checks the key against it. Resolves to a VletClient; rejects with a
// TypeError for a key that is not 32 hexadecimal digits, else with a VletError.
export async function connect({
  key,
  ports = DEFAULT_PORTS,
  fetch = globalThis.fetch,
  crypto = globalThis.crypto,
} = {}) {
  const sign = await makeSigner(key, crypto);
  // A browser's fetch must not be called as a method of another object, so it stays a plain
  // function in a closure.
  const send = (url, init) => fetch(url, init);
  let refused = false;
  // Try every port, even after a refusal: another program may hold an earlier port while the
  // service listens on a later one.
  for (const port of ports) {
    const base = `http://${HOST}:${port}`;
    const response = await tryFetch(send, await sign(base, '/font/version', {}));
    if (response && response.ok) {
      const version = await readVersion(response);
      if (version !== undefined) return new VletClient({ base, port, version, sign, send, crypto });
    }
    if (response || (await answersAtAll(send, await sign(base, '/font/version', {})))) {
      refused = true;
    }
  }
  if (refused) throw new VletError('refused', 'vlet refused the request: wrong key or clock');
  throw new VletError('not-running', 'vlet is not running');
}

export class VletClient {
  #base;
  #sign;
  #send;
  #familyPrefix;
  #faceCount = 0;

  // Made by connect, not by the page.
  constructor({ base, port, version, sign, send, crypto }) {
    this.#base = base;
    this.#sign = sign;
    this.#send = send;
    this.port = port;
    this.version = version;
    // Family names of our faces carry a random part, so they never meet a family the page
    // declares itself, nor one that another connection to the service made.
    this.#familyPrefix = `vlet-${randomHex(crypto, 4)}-`;
  }

  // The installed faces, read afresh by the service on every call.
  async list() {
    const response = await this.#request('/font/list', {}, () => {
      return new VletError('refused', 'vlet refused to list the fonts');
    });
    return response.json();
  }

  // The bytes of one font file; name is a FileName or a Path from the list.
  async file(name) {
    const response = await this.#request('/font/file', { fn: name }, () => {
      // connect checked this key a moment ago, and the page and the service read the same
      // clock, so a signature the service turns down now is unlikely. What is left for a
      // refusal is the one failure of this endpoint alone: no such file.
      return new VletError('not-found', `vlet cannot find the font file '${name}'`);
    });
    return response.arrayBuffer();
  }

  // The bytes of one face as a font file of its own, by its PostScript name from the list: a
  // face inside a collection comes cut out of it, since a browser draws only a collection's
  // first face.
  async face(postScriptName) {
    const response = await this.#request('/font/face', { ps: postScriptName }, () => {
      // As for file(): what is left for a refusal is that no face has this name.
      return new VletError('not-found', `vlet cannot find the face '${postScriptName}'`);
    });
    return response.arrayBuffer();
  }

  // Downloads the record's face, makes a FontFace of it under a family name of its own, adds
  // it to document.fonts and resolves once it is loaded. The name for CSS is face.family.
  async loadFontFace(record) {
    const bytes = await this.face(record.PostScript);
    this.#faceCount += 1;
    const face = new FontFace(this.#familyPrefix + this.#faceCount, bytes, faceDescriptors(record));
    try {
      await face.load();
    } catch (cause) {
      throw new VletError('bad-font', `the browser cannot use the face '${record.PostScript}'`, {
        cause,
      });
    }
    document.fonts.add(face);
    return face;
  }

  // Sends one signed request. refusal() makes the error for a request the service turned
  // down, which this endpoint's caller can name best.
  async #request(path, query, refusal) {
    const response = await tryFetch(this.#send, await this.#sign(this.#base, path, query));
    if (response && response.ok) return response;
    if (response || (await answersAtAll(this.#send, await this.#sign(this.#base, path, query)))) {
      throw refusal();
    }
    throw new VletError('not-running', 'vlet is not running');
  }
}

// Resolves to a function (base, path, query) => signed URL, after checking and importing the
// key once.
async function makeSigner(key, crypto) {
  const text = typeof key === 'string' ? key.trim() : '';
  if (!KEY_PATTERN.test(text)) throw new TypeError('the key must be 32 hexadecimal digits');
  const bytes = new Uint8Array(16);
  for (let i = 0; i < 16; i += 1) bytes[i] = parseInt(text.slice(2 * i, 2 * i + 2), 16);
  const hmacKey = await crypto.subtle.importKey(
    'raw',
    bytes,
    { name: 'HMAC', hash: 'SHA-256' },
    false,
    ['sign'],
  );
  const encoder = new TextEncoder();
  return async (base, path, query) => {
    // The service counts time in seconds, not the milliseconds of Date.now().
    const t = String(Math.floor(Date.now() / 1000));
    const r = randomHex(crypto, 8);
    const mac = await crypto.subtle.sign('HMAC', hmacKey, encoder.encode(path + t + r));
    const url = new URL(path, base);
    // Every value is percent-encoded by encodeURIComponent itself: URLSearchParams would write
    // a space as '+', which a reader that takes '+' literally would misread.
    const pairs = Object.entries({ ...query, t, r, s: toHex(new Uint8Array(mac)) });
    url.search = pairs.map(([name, value]) => `${name}=${encodeURIComponent(value)}`).join('&');
    return url.href;
  };
}

// The service's answers to a refused request carry no cross-origin headers, so the browser
// hides them: fetch rejects exactly as when nothing listens. Returns the response, or
// undefined for such a failure.
async function tryFetch(send, url) {
  try {
    return await send(url, { cache: 'no-store' });
  } catch {
    return undefined;
  }
}

// A request in 'no-cors' mode needs no cross-origin headers: it resolves with an opaque
// response whenever anything answers, and rejects only when nothing does. HEAD keeps a body
// from coming back should the service answer this time.
async function answersAtAll(send, url) {
  try {
    await send(url, { method: 'HEAD', mode: 'no-cors', cache: 'no-store' });
    return true;
  } catch {
    return false;
  }
}

// The service's version text, or undefined when the answer is not a JSON string (some other
// program answering with cross-origin headers).
async function readVersion(response) {
  try {
    const version = await response.json();
    return typeof version === 'string' ? version : undefined;
  } catch {
    return undefined;
  }
}

function randomHex(crypto, byteCount) {
  return toHex(crypto.getRandomValues(new Uint8Array(byteCount)));
}

function toHex(bytes) {
  return Array.from(bytes, (byte) => byte.toString(16).padStart(2, '0')).join('');
}
