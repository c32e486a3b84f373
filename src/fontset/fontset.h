/* The font library's C interface: eleven functions over two opaque handles, an opened font
 * file (a set of faces) and one face in it. The service binds it at load time.
 *
 * Ownership: the caller's bytes need live only during openFontSet, which reads from them all
 * that the other functions report. A set keeps a copy of the bytes only when a face other
 * than the first cannot be opened; the faces from that one on are then read on demand.
 * Every non-null set, face and string returned belongs to the caller, who releases it with
 * the matching free function (strings before their face, faces before their set). No function
 * accepts a null handle or string.
 *
 * Threads: each call that reads the font (openFontSet, and getTypeface for a face read on
 * demand) reads it with a font engine instance no other thread uses: on POSIX hosts the calling
 * thread's own FreeType library, kept until the thread ends; on Windows an isolated DirectWrite
 * factory started for the call. Sets and faces hold plain data only. So distinct sets, with the faces and strings
 * obtained from them, may be used from different threads at the same time; a set and its
 * faces stay with one thread at a time.
 *
 * Only sfnt fonts count (TrueType, OpenType with TrueType or CFF outlines, collections);
 * names and classes are read from their 'name', OS/2 and head tables. */
#ifndef VLET_FONTSET_H
#define VLET_FONTSET_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct FontSet* FontSetHandle;
typedef struct Typeface* TypefaceHandle;

/* An opened font file or collection; null when the bytes hold no readable font, that is when
 * size is 0 or the first face cannot be opened. */
FontSetHandle openFontSet(const void* bytes, uint64_t size);
/* The number of faces; 0 is failure. */
int32_t getTypefaceCount(FontSetHandle set);
/* The face at index (from 0); null when index is not below the count or the face is
 * damaged. */
TypefaceHandle getTypeface(FontSetHandle set, uint64_t index);
/* New NUL-terminated UTF-8 strings released with freeString; null when the name is missing.
 * The PostScript name is name ID 6, else a CFF font's own FontName; the family name is name
 * ID 16, else name ID 1. A record of length zero gives "". */
char* getFontPostscriptName(TypefaceHandle face);
char* getFontFamilyName(TypefaceHandle face);
/* 100 to 1000, 400 normal, 700 bold: OS/2 usWeightClass (1 to 9 read as 100 to 900; values
 * outside the range pass through), or from head.macStyle when that is 0 or there is no OS/2. */
int32_t getFontWeight(TypefaceHandle face);
/* Width class 1 to 9, 5 normal. */
int32_t getFontWidth(TypefaceHandle face);
/* 0 upright, 1 italic, 2 oblique. */
int32_t getFontItalic(TypefaceHandle face);
void freeString(char* text);
void freeTypeface(TypefaceHandle face);
void freeFontSet(FontSetHandle set);

#ifdef __cplusplus
}
#endif

#endif
