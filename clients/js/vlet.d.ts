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

/** One variation axis of a variable face (its `fvar` record). */
export interface FontAxis {
  /** The axis tag, such as "wght", "wdth", "opsz" or a font's own like "XOPQ". */
  Tag: string;
  /** The axis's name from the face's `name` table; null when it has none. */
  Name: string | null;
  Min: number;
  Default: number;
  Max: number;
  /** The font asks that the axis not be offered to users. */
  Hidden: boolean;
}

/** A named instance of a variable face, such as "Bold" or "Condensed Light". */
export interface FontInstance {
  /** The instance's name from the face's `name` table; null when it has none. */
  Name: string | null;
  /** The instance's own PostScript name; null when it has none. */
  PostScript: string | null;
  /** Axis tag to value. */
  Coordinates: Record<string, number>;
}

/** One face described from its own tables (`/font/details`); absent names and numbers are null. */
export interface FontDetails {
  PostScript: string;
  FamilyName: string;
  Path: string;
  /** The face's place in its file, 0 for a single font. */
  FaceIndex: number;
  /** `name` ID 4. */
  FullName: string | null;
  /** `name` ID 16, else 1. */
  TypographicFamily: string | null;
  /** `name` ID 17, else 2. */
  TypographicSubfamily: string | null;
  /** `name` ID 5. */
  Version: string | null;
  /** `name` ID 8. */
  Manufacturer: string | null;
  /** `name` ID 9. */
  Designer: string | null;
  /** `name` ID 13. */
  License: string | null;
  /** `name` ID 14. */
  LicenseURL: string | null;
  /** BCP 47 language tag (such as "de-DE", "ja-JP") to the family name in that language. */
  LocalizedFamilies: Record<string, string>;
  /** `OS/2` achVendID without trailing spaces. */
  Vendor: string | null;
  Format: 'TrueType' | 'CFF' | 'CFF2' | 'Bitmap' | null;
  /** `maxp` numGlyphs. */
  Glyphs: number | null;
  UnitsPerEm: number | null;
  /** `post` isFixedPitch is not zero. */
  Monospace: boolean | null;
  /** The colour formats present. */
  Color: Array<'COLRv0' | 'COLRv1' | 'SVG' | 'sbix' | 'CBDT'>;
  /** The `OS/2` fsType licence. */
  Embedding: 'installable' | 'restricted' | 'preview-print' | 'editable' | null;
  /** Every `fvar` axis of a variable face, hidden ones too; [] for a static face. */
  Axes: FontAxis[];
  /** Every named instance; [] for a static face. */
  Instances: FontInstance[];
  /** Sorted, distinct OpenType feature tags of `GSUB` and `GPOS`. */
  Features: string[];
  /** Sorted, distinct OpenType script tags of `GSUB` and `GPOS`. */
  Scripts: string[];
  /** The code points the face maps to a glyph, as sorted [first, last] ranges. */
  Unicode: Array<[number, number]>;
}

/** Axis tag to value, such as { wght: 650, wdth: 87.5 }. */
export type FontVariations = Record<string, number>;

export interface LoadFontFaceOptions {
  /**
   * Axis values the face draws at: they become the FontFace's `variationSettings` descriptor
   * (see variationSettings()), which Chromium applies wherever the face is used. An element's
   * own CSS `font-variation-settings` overrides it axis by axis, which moves an axis without
   * loading the face again; a browser that ignores the descriptor needs that property on the
   * element, set to `face.variationSettings`.
   */
  variations?: FontVariations;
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

/**
 * Descriptors for a FontFace of one record: weight, style and stretch (as a percentage). Given
 * the axes of a variable face (details().Axes, or any objects with Tag, Min and Max), they
 * become the ranges the face draws: `wght` 100–900 gives weight `"100 900"`, `wdth` 75–125
 * stretch `"75% 125%"`, `slnt` -12–0 style `"oblique 0deg 12deg"` (an italic record stays
 * `italic`); limits outside what CSS takes are clamped to it.
 */
export function faceDescriptors(
  record: FontRecord,
  axes?: ReadonlyArray<Pick<FontAxis, 'Tag' | 'Min' | 'Max'>>,
): Required<Pick<FontFaceDescriptors, 'weight' | 'style' | 'stretch'>>;

/**
 * The CSS `font-variation-settings` text for axis values: `{ wght: 650, XOPQ: 0.25 }` gives
 * `"wght" 650, "XOPQ" 0.25`, no axes give `normal`. For an element's style or a FontFace's
 * `variationSettings`. Throws a TypeError for a tag that is not four characters from space to
 * tilde, or a value that is not a finite number.
 */
export function variationSettings(variations: FontVariations): string;

/**
 * Finds the service on the first of the ports where it proves it holds this key: each port is
 * asked for an HMAC of its number and a fresh random nonce (`/font/hello`) before anything
 * else is sent there. Rejects with a TypeError for a malformed key, with a VletError of kind
 * `not-running`, `blocked`, `other-program` or `refused` otherwise.
 */
export function connect(options: ConnectOptions): Promise<VletClient>;

/** One batch of changes to the font files, as the service's `fonts` event tells it. */
export interface FontChange {
  /** The batch's number; each batch adds one. */
  Generation: number;
  /** Paths of the font files (or folders) that appeared, changed or went; [] on overflow. */
  Changed: string[];
  /** Only "something changed" is known: ask for the list again. */
  Overflow: boolean;
}

export interface WatchOptions {
  /**
   * Called each time a stream has opened and the service watches the font directories: a
   * change made after it is reported.
   */
  onReady?: () => void;
  /** Stands in for the global EventSource. */
  EventSource?: new (url: string) => Pick<EventSource, 'addEventListener' | 'close'>;
  /** The wait before the stream opens again after its first drop; 500 ms. */
  firstDelay?: number;
  /** The longest wait, which the doubling stops at; 30000 ms. */
  lastDelay?: number;
}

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
   * The bytes of one face as a font file of its own, by a record of the list or a PostScript
   * name; a face inside a collection comes cut out of it. With a record its Path goes along
   * (`fn`), so the service reads that one file; with a name it finds the face by the list's
   * rules. `not-found` when no face has that name (in that file).
   */
  face(recordOrPostScriptName: FontRecord | string): Promise<ArrayBuffer>;
  /**
   * The face described from its own tables: full and localized names, axes and named
   * instances, features, scripts and the characters it covers. Found as face() finds it, its
   * errors are face()'s.
   */
  details(recordOrPostScriptName: FontRecord | string): Promise<FontDetails>;
  /**
   * Downloads the record's face (see face()) and resolves to a loaded FontFace, already added
   * to document.fonts, under a family name of its own (face.family) that no other font shares,
   * with the record's weight, style and stretch and the given variations. A variable face is
   * declared with the ranges of its axes, read from its own `fvar` (see faceDescriptors()), so
   * that CSS `font-weight: 700` on an element draws it at `wght` 700. A face of a
   * collection draws as itself, not as the collection's first face. Rejects with a TypeError
   * for variations variationSettings() refuses, before any request.
   */
  loadFontFace(record: FontRecord, options?: LoadFontFaceOptions): Promise<FontFace>;
  /**
   * Watches the font files for changes (`/font/events`): callback gets each batch, after which
   * list() tells what is installed now. The stream is opened with a freshly signed URL and, after
   * any drop or refusal, again with a new signature and the id of the last event seen (so a
   * change made in between arrives as an `Overflow` batch), first after `firstDelay`, then after
   * twice as long each time up to `lastDelay`; a stream that gets as far as the service's
   * `ready` starts the delays over. Events whose data is not such a batch are ignored. Returns
   * a function that stops watching: it closes the stream, or cancels the one waiting to open.
   */
  watch(callback: (change: FontChange) => void, options?: WatchOptions): () => void;
}
