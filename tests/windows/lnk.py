"""Reads what a Windows shortcut (.lnk, the Shell Link Binary File Format [MS-SHLLINK]) says:
the local path of its target and its working folder ("Start in")."""

import struct

# LinkFlags bits
HAS_LINK_TARGET_ID_LIST = 0x1
HAS_LINK_INFO = 0x2
HAS_NAME = 0x4
HAS_RELATIVE_PATH = 0x8
HAS_WORKING_DIR = 0x10
IS_UNICODE = 0x80
HEADER_SIZE = 0x4C
# LinkInfoFlags bit: the target is on a local volume, LocalBasePath is present.
VOLUME_ID_AND_LOCAL_BASE_PATH = 0x1


def _c_string(data, offset, wide):
    if wide:
        end = offset
        while data[end:end + 2] != b"\0\0":
            end += 2
        return data[offset:end].decode("utf-16-le")
    return data[offset:data.index(b"\0", offset)].decode("cp1252")


def read_shortcut(path):
    """{"target": local path or None, "working_dir": text or None}."""
    with open(path, "rb") as f:
        data = f.read()
    if struct.unpack_from("<I", data, 0)[0] != HEADER_SIZE:
        raise ValueError(f"{path}: not a shell link")
    flags = struct.unpack_from("<I", data, 0x14)[0]
    offset = HEADER_SIZE
    if flags & HAS_LINK_TARGET_ID_LIST:
        offset += 2 + struct.unpack_from("<H", data, offset)[0]
    target = None
    if flags & HAS_LINK_INFO:
        size, header_size, info_flags = struct.unpack_from("<III", data, offset)
        if info_flags & VOLUME_ID_AND_LOCAL_BASE_PATH:
            if header_size >= 0x24:
                unicode_offset = struct.unpack_from("<I", data, offset + 0x1C)[0]
                target = _c_string(data, offset + unicode_offset, True)
            else:
                base_offset = struct.unpack_from("<I", data, offset + 0x10)[0]
                target = _c_string(data, offset + base_offset, False)
        offset += size
    wide = bool(flags & IS_UNICODE)
    strings = {}
    for bit, name in ((HAS_NAME, "name"), (HAS_RELATIVE_PATH, "relative_path"),
                      (HAS_WORKING_DIR, "working_dir")):
        if flags & bit:
            count = struct.unpack_from("<H", data, offset)[0]
            offset += 2
            length = count * 2 if wide else count
            raw = data[offset:offset + length]
            # Wine counts the final NUL in; Windows does not.
            strings[name] = raw.decode("utf-16-le" if wide else "cp1252").rstrip("\0")
            offset += length
    return {"target": target, "working_dir": strings.get("working_dir")}
