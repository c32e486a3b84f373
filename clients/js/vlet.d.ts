// Types of the vlet client for web pages (vlet.js).

/** The ports the service may listen on, in the order it takes them. */
export const DEFAULT_PORTS: readonly number[];

/** One installed face, as the service lists it. */
export interface FontRecord {
  PostScript: string;
  FileName: string;
  FontName: string;
  FamilyName: string;
  /** Width class: 1 (ultra-condensed) to 9 (ultra-expanded), 5 normal. */
  Stretch: number;
  /** 100 to 1000, 400 normal. */
  Weight: number;
  /** 0 upright, 1 italic, 2 oblique. */
  Slant: 0 | 1 | 2;
  /** English words for the style, such as "Bold Italic"; "Regular" when all are normal. */
  Style: string;
  /** Full path of the font file on the user's computer. */
  Path: string;
}

export type VletErrorKind =
  | 'not-running'
  | 'blocked'
  | 'other-program'
  | 'refused'
  | 'expired'
  | 'not-found'
  | 'bad-font';

/**
 * What went wrong, as far as a page can tell:
 * - `not-running`: nothing answers on any of the service's ports;
 * - `blocked`: nothing answers, and the browser says it denies this page the loopback
 *   network (a public page the user did not allow to reach this computer);
 * - `other-program`: programs hold the ports, but none proves it is vlet with this key
 *   ("another program answers on 31248"), or one never answers in time;
 * - `refused`: the service answered but turned the request down: wrong key or clock (or a
 *   program that hides its answers holds the port);
 * - `expired`: the request reached the service only after its signature had expired, twice
 *   (the second time signed afresh): the service or the computer is very busy;
 * - `not-found`: the service has no font file or face by that name (the key was checked
 *   again to tell this from `refused`);
 * - `bad-font`: the browser could not use the file the service sent.
 */
export class VletError extends Error {
  constructor(kind: VletErrorKind, message: string, options?: ErrorOptions);
  readonly name: 'VletError';
  readonly kind: VletErrorKind;
}

export interface ConnectOptions {
  /** The service's key: 32 hexadecimal digits. */
  key: string;
  /** Ports to try, in order; defaults to DEFAULT_PORTS. */
  ports?: readonly number[];
  /** Stands in for the global fetch. */
  fetch?: (input: string, init?: RequestInit) => Promise<Response>;
  /** Stands in for the global crypto (needs getRandomValues and subtle). */
  crypto?: Pick<Crypto, 'getRandomValues' | 'subtle'>;
  /** Stands in for navigator.permissions; asked only when nothing answers on any port. */
  permissions?: Pick<Permissions, 'query'>;
  /** How long one port may take to answer while the service is looked for; 2000 ms. */
  portTimeout?: number;
  /** How long the whole search may take; 10000 ms. */
  searchTimeout?: number;
}

/** Descriptors for a FontFace of one record: weight, style and stretch (as a percentage). */
export function faceDescriptors(record: FontRecord): Required<
  Pick<FontFaceDescriptors, 'weight' | 'style' | 'stretch'>
>;

/**
 * Finds the service on the first of the ports where it proves it holds this key: each port is
 * asked for an HMAC of its number and a fresh random nonce (`/font/hello`) before anything
 * else is sent there. Rejects with a TypeError for a malformed key, with a VletError of kind
 * `not-running`, `blocked`, `other-program` or `refused` otherwise.
 */
export function connect(options: ConnectOptions): Promise<VletClient>;

/**
 * A connection to the service. Every request is signed right before it is sent, and at most
 * four are in flight at a time (the others wait their turn in the client), so that none waits
 * in the browser until its signature expires. A request refused when its signature may have
 * expired is sent once more, signed afresh; when that fails too, the error is `expired`.
 */
export class VletClient {
  private constructor();
  /** The port the service answered on. */
  readonly port: number;
  /** The service's version, such as "v1.0.2". */
  readonly version: string;
  /** The installed faces, read afresh on every call. */
  list(): Promise<FontRecord[]>;
  /**
   * The bytes of one font file, by its FileName or Path; `not-found` when there is none,
   * `refused` when the key or the clock no longer passes.
   */
  file(name: string): Promise<ArrayBuffer>;
  /**
   * The bytes of one face as a font file of its own, by its PostScript name from the list; a
   * face inside a collection comes cut out of it. `not-found` when no face has that name.
   */
  face(postScriptName: string): Promise<ArrayBuffer>;
  /**
   * Downloads the record's face (see face()) and resolves to a loaded FontFace, already added
   * to document.fonts, under a family name of its own (face.family) that no other font shares.
   * A face of a collection draws as itself, not as the collection's first face.
   */
  loadFontFace(record: FontRecord): Promise<FontFace>;
}
