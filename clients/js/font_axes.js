// The variation axes of a font file, read from its bytes in the page: loadFontFace declares a
// variable face with the ranges of its axes, and has the face's bytes but not its details.
// Reads the table directory and the OpenType 'fvar' table only, every read bounds-checked.

const SFNT_HEADER_SIZE = 12;
const TABLE_RECORD_SIZE = 16;
// fvar: majorVersion, minorVersion, axesArrayOffset, reserved, axisCount, axisSize, ...
const FVAR_HEADER_SIZE = 16;
// An axis record: tag, minValue, defaultValue, maxValue (16.16 fixed), flags, axisNameID.
const AXIS_RECORD_SIZE = 20;

// The axes of the font in `bytes` (an ArrayBuffer holding one font, not a collection) as
// [{ Tag, Min, Default, Max }], in the order of its fvar; [] for a static font or for bytes
// that hold no readable fvar.
export function fontAxes(bytes) {
  const view = new DataView(bytes);
  const fvar = findTable(view, 'fvar');
  if (!fvar || fvar.length < FVAR_HEADER_SIZE) return [];
  const axesAt = view.getUint16(fvar.offset + 4);
  const axisCount = view.getUint16(fvar.offset + 8);
  const axisSize = view.getUint16(fvar.offset + 10);
  if (axisSize < AXIS_RECORD_SIZE || axesAt + axisCount * axisSize > fvar.length) return [];
  const axes = [];
  for (let i = 0; i < axisCount; i += 1) {
    const at = fvar.offset + axesAt + i * axisSize;
    axes.push({
      Tag: tagAt(view, at),
      Min: fixedAt(view, at + 4),
      Default: fixedAt(view, at + 8),
      Max: fixedAt(view, at + 12),
    });
  }
  return axes;
}

// The table of that tag as { offset, length } within the bytes, or null.
function findTable(view, tag) {
  if (view.byteLength < SFNT_HEADER_SIZE) return null;
  const numTables = view.getUint16(4);
  if (SFNT_HEADER_SIZE + numTables * TABLE_RECORD_SIZE > view.byteLength) return null;
  for (let i = 0; i < numTables; i += 1) {
    const record = SFNT_HEADER_SIZE + i * TABLE_RECORD_SIZE;
    if (tagAt(view, record) !== tag) continue;
    const offset = view.getUint32(record + 8);
    const length = view.getUint32(record + 12);
    return offset + length <= view.byteLength ? { offset, length } : null;
  }
  return null;
}

function tagAt(view, at) {
  let tag = '';
  for (let i = 0; i < 4; i += 1) tag += String.fromCharCode(view.getUint8(at + i));
  return tag;
}

function fixedAt(view, at) {
  return view.getInt32(at) / 65536;
}
