// bookmarks/BookmarkSetFile.cpp - bookmark sections and the replacing file write.
#include "bookmarks/BookmarkSetFile.h"

#include <cstdio>
#include <cstring>

#include <windows.h>

#include "base/FileRewrite.h"
#include "search/SearchQuery.h"

// Turns one ViewState into a run of tagged records and back, and hands finished set bytes to the
// disk. The encoder appends to the caller's string and leaves out most fields that are zero or
// empty; the decoder starts from a zeroed entry with a few defaults and fills in what it finds.
// The place in the text travels in a BookmarkPlace, because the caller still has to find that line
// in the loaded text. Both functions must agree on tag names and value types, so a new field needs
// a change in each.
void encodeBookmarkSection(const ViewState& e, const char* textName, int32_t lineInText,
                           std::string& out) {
  writeTagInt(out, "loc1", 1);
  if (e.rem) writeTagByte(out, "rem1", e.rem);
  if (e.findQuery.caseSensitive) writeTagByte(out, "cas1", e.findQuery.caseSensitive);
  if (e.findQuery.maskText[0]) writeTagString(out, "msk*", e.findQuery.maskText);
  uint32_t terms = e.findQuery.termCount;
  // Cut before it is written, so that nmp1 matches the number of mpr* records behind it and stays
  // within what the decoder accepts.
  if (terms > static_cast<uint32_t>(SearchQuery::kMaxTerms)) terms = SearchQuery::kMaxTerms;
  if (terms) {
    writeTagUint(out, "nmp1", terms);
    for (uint32_t i = 0; i < terms; ++i) {
      char term[SearchQuery::kTermChars + 1];
      // The local copy ends in its own zero byte, so a term that fills all kTermChars bytes is
      // still a bounded string.
      std::memcpy(term, e.findQuery.terms[i], SearchQuery::kTermChars);
      term[SearchQuery::kTermChars] = 0;
      writeTagString(out, "mpr*", term);
    }
  }
  if (e.pathMask[0]) writeTagString(out, "fms*", e.pathMask);
  if (e.matchedFileCount) writeTagByte(out, "nmf1", e.matchedFileCount);
  if (e.firstMatchedLine) writeTagInt(out, "ffm1", e.firstMatchedLine);
  if (e.selectionText[0]) writeTagString(out, "sel*", e.selectionText);
  if (e.clipText[0]) writeTagString(out, "clp*", e.clipText);
  if (e.resultLine) writeTagUint(out, "csl1", e.resultLine);
  if (e.hitCount) writeTagUint(out, "nmh1", e.hitCount);
  writeTagByte(out, "shd1", e.contextOff);
  if (!e.contextOff && e.hitCount && e.hitBarSize) writeTagInt(out, "hss1", e.hitBarSize);
  if (!e.contextOff && e.hitCount && e.hitBarSize > 0) {
    // Keeps the blob within the hitBarCells array, whatever hitBarSize says.
    int32_t cells = e.hitBarSize < ViewState::kHitBarCells ? e.hitBarSize : ViewState::kHitBarCells;
    writeTagBlob(out, "hsd*", e.hitBarCells, static_cast<uint32_t>(cells));
  }
  if (e.tabSize) writeTagInt(out, "tab1", e.tabSize);
  if (e.horizontalOffset) writeTagInt(out, "xof1", e.horizontalOffset);
  if (e.pathCursor) writeTagInt(out, "fmp1", e.pathCursor);
  if (e.resultFocus) writeTagInt(out, "tfi1", e.resultFocus);
  if (e.focusRows) writeTagInt(out, "tfx1", e.focusRows);
  if (e.searchTimeMs) writeTagInt64(out, "stm1", e.searchTimeMs);
  if (textName) writeTagString(out, "sfn*", textName);
  writeTagInt(out, "rsl1", lineInText);
  if (e.lineText[0]) writeTagString(out, "ltx*", e.lineText);
  // Written even when zero, because decodeBookmarkSection rejects a section that has no val1
  // record.
  writeTagByte(out, "val1", e.valid);
}

// Returns 9 when val1 is absent. By then the entry is partly filled, so the caller has to clear
// it, as View::readBookmark does. A count out of range does not fail the section: it is flagged in
// place and the other fields are still read.
int decodeBookmarkSection(const TaggedSection& s, const ViewState& defaults, ViewState* e,
                          BookmarkPlace* place) {
  std::memset(static_cast<void*>(e), 0, sizeof *e);
  *place = BookmarkPlace();
  // These defaults come before the lookups so that tab1, tfi1 and tfx1 records can replace them.
  e->tabSize = 3;
  e->resultFocus = defaults.resultFocus;
  e->focusRows = defaults.focusRows;
  (void)findTagByte(s, "rem1", &e->rem);
  (void)findTagByte(s, "cas1", &e->findQuery.caseSensitive);
  (void)findTagString(s, "msk*", e->findQuery.maskText, sizeof e->findQuery.maskText);
  uint32_t terms = 0;
  if (findTagInt32(s, "nmp1", &terms)) {
    if (terms > static_cast<uint32_t>(SearchQuery::kMaxTerms)) {
      // The count is refused whole instead of cut: termCount stays 0 and no term is read.
      place->termsRefused = true;
    } else {
      e->findQuery.termCount = terms;
      for (uint32_t i = 0; i < terms; ++i) {
        (void)findTagStringAt(s, "mpr*", static_cast<int>(i), e->findQuery.terms[i],
                              SearchQuery::kTermChars + 1);
      }
    }
  }
  (void)findTagString(s, "fms*", e->pathMask, sizeof e->pathMask);
  (void)findTagByte(s, "nmf1", &e->matchedFileCount);
  (void)findTagInt(s, "ffm1", &e->firstMatchedLine);
  (void)findTagString(s, "sel*", e->selectionText, sizeof e->selectionText);
  (void)findTagString(s, "clp*", e->clipText, sizeof e->clipText);
  (void)findTagInt32(s, "csl1", &e->resultLine);
  (void)findTagInt32(s, "nmh1", &e->hitCount);
  (void)findTagByte(s, "shd1", &e->contextOff);
  int32_t cells = 0;
  if (findTagInt(s, "hss1", &cells)) {
    if (cells < 0 || cells > ViewState::kHitBarCells) {
      place->cellsRefused = true;
    } else {
      e->hitBarSize = cells;
      int got = 0;
      (void)findTagBlob(s, "hsd*", e->hitBarCells, ViewState::kHitBarCells, &got);
    }
  }
  (void)findTagInt(s, "tab1", &e->tabSize);
  (void)findTagInt(s, "xof1", &e->horizontalOffset);
  (void)findTagInt(s, "fmp1", &e->pathCursor);
  (void)findTagInt(s, "tfi1", &e->resultFocus);
  (void)findTagInt(s, "tfx1", &e->focusRows);
  (void)findTagInt64(s, "stm1", &e->searchTimeMs);
  (void)findTagString(s, "sfn*", place->textName, sizeof place->textName);
  (void)findTagInt(s, "rsl1", &place->lineInText);
  (void)findTagString(s, "ltx*", e->lineText, sizeof e->lineText);
  if (!findTagByte(s, "val1", &e->valid)) return 9;
  int32_t top = 0;
  // encodeBookmarkSection writes no tpl1, so its sections skip this branch. With tpl1 present, the
  // stored lines count as final and readBookmark does not relocate the entry.
  if (findTagInt(s, "tpl1", &top)) {
    place->absolute = true;
    e->topline = top;
    (void)findTagInt(s, "spl1", &e->spotline);
  }
  return 0;
}

int writeFileReplacing(const char* target, const std::string& bytes) {
  // A set file that is a link, or has more names, stays the file it is; a full disk leaves the
  // old set whole.
  return rewriteFileWith(target, bytes.data(), bytes.size()) == filerewrite::kDone ? 0 : 9;
}
