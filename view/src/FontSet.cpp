// view/FontSet.cpp - the fonts of the program, their measurement and the font dialog.
#include "view/FontSet.h"

#include <cstring>

#include <commdlg.h>

#include "base/MessageLog.h"
#include "base/Strings.h"
#include "base/EngineNotifications.h"
#include "config/KNConfig.h"
#include "view/View.h"
#include "view/ViewFilter.h"
#include "view/ViewList.h"

// Creates the program's fonts from the configuration, measures them for the views and lets the
// user pick others. createFonts fills the shared fontSet, and measureFont turns the active fonts
// into character width, line height and bookmark metrics of one view. The switches in
// serviceSettings decide between first and second fonts. After a font or switch changes, each view
// has to be measured again before it is redrawn.
FontSet fontSet;

namespace {

struct FontSlot {
  HFONT FontSet::*field;
  const char* name;  // as the messages call it
};

// The position in this table is also the font number given to KNConfig and the slot number of
// chooseFont, so the order must stay in step with both.
const FontSlot kSlots[5] = {
    {&FontSet::mainfont, "mainfont"},   {&FontSet::mainfont2, "mainfont2"},
    {&FontSet::smallfont, "smallfont"}, {&FontSet::smallfont2, "smallfont2"},
    {&FontSet::menufont, "menufont"},
};

// The slot owns its font: the old handle is deleted here, and a null font just empties the slot.
// GDI does not delete a font still selected into a device context, so it must be deselected first.
void replaceFont(HFONT* slot, HFONT font) {
  if (*slot) DeleteObject(*slot);
  *slot = font;
}

// Font height and average width of a font in a context: false when it cannot be selected.
bool fontMetrics(HDC dc, HFONT font, TEXTMETRICA* metrics) {
  if (!dc || !font) return false;
  HGDIOBJ previous = SelectObject(dc, font);
  bool ok = GetTextMetricsA(dc, metrics) != 0;
  // The earlier object goes back in, so the font is not left selected in the caller's context.
  SelectObject(dc, previous);
  return ok;
}

// Indexed by font slot, in the order of kSlots.
const int kNameIds[5] = {191, 200, 209, 218, 227};

// The face and character height the system really took for the font, as the font dialog lists
// them: a configured name may be one the system substitutes ("Fixedsys"), and a configured
// height a cell height; the dialog would preselect its first font at its smallest size then.
void describeFontInUse(HFONT font, LOGFONTA* description) {
  // Without a context or a font the description stays as the caller filled it.
  HDC dc = GetDC(nullptr);
  if (!dc || !font) {
    if (dc) ReleaseDC(nullptr, dc);
    return;
  }
  HGDIOBJ previous = SelectObject(dc, font);
  char face[LF_FACESIZE] = {};
  TEXTMETRICA metrics = {};
  if (GetTextFaceA(dc, sizeof face, face) > 0 && face[0]) {
    // A face the system substitutes is listed under the name it stands for.
    char substitute[LF_FACESIZE] = {};
    DWORD size = sizeof substitute;
    if (RegGetValueA(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Windows NT\\CurrentVersion\\FontSubstitutes",
                     face, RRF_RT_REG_SZ, nullptr, substitute, &size) == ERROR_SUCCESS &&
        substitute[0])
      copyString(face, substitute, sizeof face);
    copyString(description->lfFaceName, face, sizeof description->lfFaceName);
  }
  // A negative lfHeight asks for a character height, a positive one for a cell height. A cell of
  // 16 with an internal leading of 3 gives -13.
  if (GetTextMetricsA(dc, &metrics) && metrics.tmHeight > metrics.tmInternalLeading)
    description->lfHeight = -(metrics.tmHeight - metrics.tmInternalLeading);
  SelectObject(dc, previous);
  ReleaseDC(nullptr, dc);
}

}  // namespace

// Without a configured name the answer is false, *font is all zero and *lineSpacing is untouched.
// The name is copied in after fontParams, so it is the configured face that stands.
bool fontDescription(int fontNumber, LOGFONTA* font, int32_t* lineSpacing) {
  std::memset(font, 0, sizeof *font);
  int32_t spacing = 0;
  const char* name = KNConfig::fontName(fontNumber);
  if (!name || !name[0]) return false;
  KNConfig::fontParams(fontNumber, font, &spacing);
  char face[kFaceNameChars + 1];
  copyString(face, name, sizeof face);
  copyString(font->lfFaceName, face, sizeof font->lfFaceName);
  if (lineSpacing) *lineSpacing = spacing;
  return true;
}

// Each slot is handled on its own: one that has no description or cannot be created is logged and
// keeps its previous font, since the old handle is replaced only once the new one exists.
void createFonts() {
  for (int n = 0; n < 5; ++n) {
    LOGFONTA description;
    if (!fontDescription(n, &description, nullptr)) {
      logError(2, "no %s defined", kSlots[n].name);
      continue;
    }
    HFONT font = CreateFontIndirectA(&description);
    if (!font) {
      logError(2, "cannot create %s", kSlots[n].name);
      continue;
    }
    replaceFont(&(fontSet.*kSlots[n].field), font);
  }
  LOGFONTA button = {};
  button.lfHeight = 14;
  button.lfWeight = 400;
  copyString(button.lfFaceName, "Arial", sizeof button.lfFaceName);
  HFONT font = CreateFontIndirectA(&button);
  if (!font)
    logError(2, "cannot create buttonfont");
  else
    replaceFont(&fontSet.buttonfont, font);
}

// The fields become null as well as the handles being deleted, so a later createFonts can fill
// them again.
void freeFonts() {
  for (const FontSlot& slot : kSlots) replaceFont(&(fontSet.*slot.field), nullptr);
  replaceFont(&fontSet.buttonfont, nullptr);
}

// The second font counts only if it is both selected and present; otherwise the first one is used.
HFONT activeMainFont() {
  if (serviceSettings.fontSwitches.mainFont2Selected && fontSet.mainfont2) return fontSet.mainfont2;
  return fontSet.mainfont;
}

bool largeBookmarkFont() { return (serviceSettings.fontSwitches.bookFontSize & 2) != 0; }

HFONT activeBookFont() {
  return largeBookmarkFont() && fontSet.smallfont2 ? fontSet.smallfont2 : fontSet.smallfont;
}

// A height of 16 with spacing 3 gives 19. Spacing -16 would give 0, so the plain 16 is kept.
int32_t spacedHeight(int32_t fontHeight, int32_t spacing) {
  return spacing != 0 && fontHeight + spacing != 0 ? fontHeight + spacing : fontHeight;
}

// Takes the caller's context or, if dc is null, gets one for the duration of the call. A font that
// cannot be measured leaves the view's earlier values in place.
void View::measureFont(HDC dc, const char* traceTag) {
  (void)traceTag;
  HDC own = nullptr;
  if (!dc) {
    own = hwnd ? GetDC(hwnd) : GetDC(nullptr);
    if (!own) {
      logError(2, "cannot get font size");
      return;
    }
    dc = own;
  }
  HFONT font = fontSet.mainfont;
  int32_t spacing = KNConfig::getInt(ConfId::kMainFontSpacing);
  // Font and spacing are switched together, as each main font has its own configured spacing.
  if (serviceSettings.fontSwitches.mainFont2Selected && fontSet.mainfont2) {
    font = fontSet.mainfont2;
    spacing = KNConfig::getInt(ConfId::kMainFont2Spacing);
  }
  TEXTMETRICA metrics = {};
  if (font && fontMetrics(dc, font, &metrics)) {
    charWidth = metrics.tmAveCharWidth;
    int32_t height = metrics.tmHeight;
    if (height == 0) {
      logError(2, "no font height found, using 18");
      height = 18;
    }
    lineHeight = spacedHeight(height, spacing);
    // Runs after charWidth and lineHeight are both set, so the geometry is worked out from the new
    // values.
    recalcGeometry();
    fontSet.lastCharWidth = charWidth;
  }
  HFONT book = largeBookmarkFont() && fontSet.smallfont2 ? fontSet.smallfont2 : fontSet.smallfont;
  int32_t bookSpacing = largeBookmarkFont() && fontSet.smallfont2
                            ? KNConfig::getInt(ConfId::kBookFont2Spacing)
                            : KNConfig::getInt(ConfId::kBookFontSpacing);
  // Entry 0 describes the bookmark font in use, entry 1 always smallfont. With the large font off,
  // both come from smallfont.
  if (fontMetrics(dc, book, &metrics)) {
    bookFontMetrics[0].width = 10;
    bookFontMetrics[0].height = spacedHeight(metrics.tmHeight, bookSpacing);
  }
  if (fontMetrics(dc, fontSet.smallfont, &metrics)) {
    bookFontMetrics[1].width = 10;
    bookFontMetrics[1].height =
        spacedHeight(metrics.tmHeight, KNConfig::getInt(ConfId::kBookFontSpacing));
  }
  // Only a context obtained here is released. hwnd is null exactly when the screen's context was
  // taken, so it matches both cases.
  if (own) ReleaseDC(hwnd, own);
}

// Returns 0 when the font is taken, 5 when the dialog yields none, 6 for a bad slot or a
// description without pitch and family, and 7 for a main font that is not fixed pitch.
int View::chooseFont(int slot) {
  if (slot < 0 || slot > 4) return 6;
  LOGFONTA description;
  int32_t spacing = 0;
  // The dialog does not edit the spacing, so it is read here and written back unchanged with the
  // new font.
  fontDescription(slot, &description, &spacing);
  describeFontInUse(fontSet.*kSlots[slot].field, &description);
  CHOOSEFONTA choice = {};
  choice.lStructSize = sizeof choice;
  choice.hwndOwner = hwnd;
  choice.lpLogFont = &description;
  choice.Flags = CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT | (slot <= 1 ? CF_FIXEDPITCHONLY : 0);
  if (!ChooseFontA(&choice)) return 5;
  if (description.lfPitchAndFamily == 0) {
    logMessage("![blue] no font selected.");
    return 6;
  }
  // The low two bits hold the pitch: 0x31 gives 1, FIXED_PITCH, and passes; 0x22 gives 2 and is
  // refused. Slots 0 and 1 are the main fonts.
  if (slot <= 1 && (description.lfPitchAndFamily & 3) != FIXED_PITCH) {
    logMessage("pitch %x", static_cast<unsigned>(description.lfPitchAndFamily));
    engineNotifications.messageBox(
        "Please select a fixed pitch font only,\ni.e. a font where all characters have\nthe "
        "same width, like Courier, Terminal etc.\n",
        "Wrong font type selected", MB_OK);
    logError(2, "please select a fixed pitch font only.");
    return 7;
  }
  // Name and parameters must be stored before createFonts, which reads them back from the
  // configuration.
  KNConfig::setFontName(slot, description.lfFaceName);
  KNConfig::setFontParams(slot, &description, spacing);
  KNConfig::touchIfStored(kNameIds[slot]);
  createFonts();
  for (int i = 0; i < viewCount; ++i) {
    View* v = viewList[i];
    if (!v) continue;
    v->measureFont(nullptr, "font.choose");
    v->refresh(0);
  }
  return 0;
}

void View::keepTopOnFontChange() {
  int64_t keep = state.topline + focusOffset();
  if (keep >= lineCount(0)) keep = state.topline;
  measureFont(nullptr, "font.keep");
  int64_t top = keep - focusOffset();
  if (filterMode(false) != 0 && filterLeadRows != 0) {
    // The filtered rows are laid out for the row count: build them again, and move the kept
    // line by the change of the lead rows.
    int32_t leadBefore = filterLeadRows;
    fvupdate(this, true, true, 0);
    top += filterLeadRows - leadBefore;
  }
  state.topline = static_cast<int32_t>(clampLine(top < 0 ? 0 : top));
  recompose(0);
  repaint(0);
}

void toggleMainFont(View* view) {
  // Switched before the views are handled, because measureFont reads this switch to choose the
  // font. No font is created here.
  serviceSettings.fontSwitches.mainFont2Selected = !serviceSettings.fontSwitches.mainFont2Selected;
  if (view)
    view->msg(serviceSettings.fontSwitches.mainFont2Selected ? "mainfont2 selected."
                                                             : "mainfont selected.",
              true, false);
  // The two settings are stored as opposites, so both must be written on each toggle.
  KNConfig::setInt(ConfId::kMainFont1Chosen,
                   serviceSettings.fontSwitches.mainFont2Selected ? 0 : 1);
  KNConfig::setInt(ConfId::kUseMainFont2, serviceSettings.fontSwitches.mainFont2Selected ? 1 : 0);
  for (int i = 0; i < viewCount; ++i)
    if (viewList[i]) viewList[i]->keepTopOnFontChange();
}

void toggleBookFont(View* view) {
  // Flips only the bit that largeBookmarkFont tests; the other bits of bookFontSize stay.
  serviceSettings.fontSwitches.bookFontSize ^= 2;
  bool large = largeBookmarkFont();
  if (view) view->msg(large ? "bookfont2 selected." : "bookfont selected.", true, false);
  KNConfig::setInt(ConfId::kBookFont1Chosen, large ? 0 : 1);
  KNConfig::setInt(ConfId::kUseBookFont2, large ? 1 : 0);
  for (int i = 0; i < viewCount; ++i) {
    View* v = viewList[i];
    if (!v) continue;
    v->measureFont(nullptr, "font.book");
    v->repaint(0);
  }
}
