// view/ViewScroll.cpp - scrolling of a view: line and page steps, the partner view, the
// scrollbar drag and the fly-over, a smooth scroll by a planned run of pixel steps.
#include "view/View.h"

#include <cmath>

#include "base/PlatformSeams.h"
#include "config/KNConfig.h"
#include "view/InputState.h"
#include "view/ViewList.h"
#include "view/ViewToggles.h"

namespace {

constexpr UINT_PTR kFlyTimer = 21;
constexpr UINT_PTR kNetlogTimer = 20;
constexpr int32_t kShiftLines = 5;
constexpr int kPlanSteps = 1000;         // used entries of the step tables
constexpr double kDefaultFlyFactor = 15.0;
constexpr int kFallbackLineHeight = 10;
constexpr int kStartRowsBack = 10;       // rows a backward step may borrow

int flyLineHeight(const View& view) {
  return view.lineHeight > 0 ? view.lineHeight : kFallbackLineHeight;
}

int32_t toTop(int64_t line) { return static_cast<int32_t>(line < 0 ? 0 : line); }

}  // namespace

// Line and page steps.

void View::lineUp() {
  bool noSelection = selection.startLine < 0;
  if (noSelection && inputState.shiftHeld && state.topline >= kShiftLines)
    state.topline -= kShiftLines;
  else if (state.topline > 0)
    --state.topline;
}

void View::lineDown(int pageRowCount) {
  int64_t end = lineCount(2) + bottomRows;
  bool noSelection = selection.startLine < 0;
  if (noSelection && inputState.shiftHeld && state.topline + pageRowCount + kShiftLines < end)
    state.topline += kShiftLines;
  else if (state.topline + pageRowCount < end)
    ++state.topline;
}

// A page of no rows steps one row, as the page of a tiny window does (pageRows).
void View::pageUp(int pageRowCount) {
  if (pageRowCount < 1) pageRowCount = 1;
  state.topline = state.topline < pageRowCount ? 0 : state.topline - pageRowCount;
}

void View::pageDown(int pageRowCount) {
  if (pageRowCount < 1) pageRowCount = 1;
  int64_t end = lineCount(2) + bottomRows;
  if (state.topline + 2 * static_cast<int64_t>(pageRowCount) < end)
    state.topline += pageRowCount;
  else if (end >= pageRowCount)
    state.topline = static_cast<int32_t>(end - pageRowCount);
}

// The partner view.

View* View::partnerView() {
  if (!lineMatch.lineMatchOn) return rviewOrFirst();
  // The two views of the line match scroll together; the others scroll alone.
  if (index == lineMatch.lineMatchLeft) return rviewOrFirst();
  if (index == lineMatch.lineMatchRight) return lview(this);
  return nullptr;
}

void View::scrollPartnerView(int64_t delta, bool refreshPartner) {
  View* partner = partnerView();
  if (!partner) return;
  // Clamped with this view's line count, as the fly steps move the partner.
  partner->state.topline = toTop(clampLine(partner->state.topline + delta));
  if (refreshPartner) partner->refresh(0);
}

// The scrollbar.

bool View::dragScroll(int32_t pointX, int32_t pointY) {
  if (!inScrollbar(POINT{pointX, pointY})) return false;
  int64_t count = lineCount(2);
  int64_t range = count + 10 - rows;
  if (range <= 0) range = 1;
  int64_t divisor = static_cast<int64_t>(scrollbarBottom) - scrollbarTop - 15;
  // A scrollbar too short for a thumb maps nothing; the press is still the scrollbar's.
  if (divisor <= 0) return true;
  int64_t position = (static_cast<int64_t>(pointY) - scrollbarTop - 10) * range / divisor;
  if (position >= count)
    state.topline = toTop(clampLine(count + 10 - rows));
  else
    state.topline = toTop(clampLine(position));
  recompose(0);
  repaint(0);
  return true;
}

// The fly-over.

void View::startFlyTimer(bool fast) {
  int factor = KNConfig::scrollFactor();
  armTimer(kFlyTimer, factor * (fast ? 3 : 10));
  flyOver.timerStamp = platformSeams.now();
}

void View::planFly(int mode, double factor) {
  stopTimer(kFlyTimer);
  if (factor == 0.0) factor = kDefaultFlyFactor;
  flyOver.towardsEnd = flyOver.speed > 0 ? 1 : 0;
  flyOver.planMode = mode;
  int h = flyLineHeight(*this);
  double lines = std::fabs(flyOver.speed) * factor;
  // A distance beyond what the step tables can hold is not covered anyway.
  if (lines > 1e6) lines = 1e6;
  int64_t distance = static_cast<int64_t>(lines) * h;
  int offset = flyOver.pixelOffset;
  if (offset > 0) distance += flyOver.towardsEnd ? h - offset % h : offset % h;

  double speed = KNConfig::scrollFactor() * 0.08;
  double acceleration = KNConfig::scrollAcceleration();
  int64_t covered = 0;
  int count = 0;
  while (count < kPlanSteps) {
    double raw = h * speed;
    int64_t pixels = raw > 32767 ? 32767 : static_cast<int64_t>(raw);
    if (pixels < 1) pixels = 1;
    bool last = false;
    if (covered + pixels >= distance) {
      pixels = distance - covered;
      last = true;
    }
    double hundredths = speed * 100;
    flyOver.stepPixels[count] = static_cast<int16_t>(pixels);
    flyOver.stepSpeeds[count] = static_cast<int16_t>(hundredths > 32767 ? 32767 : hundredths);
    if (mode == 0 && covered > distance * 9 / 10)
      speed *= 0.8;
    else
      speed *= acceleration;
    covered += pixels;
    ++count;
    if (last) break;
  }
  flyOver.stepsLeft = count;
  startFlyTimer(false);
}

bool View::flyPending() const { return flyOver.stepsLeft > 0; }

bool View::flyStep(int* code) {
  int h = flyLineHeight(*this);
  int64_t pageRowCount =
      lineHeight > 0 ? (static_cast<int64_t>(clientHeight) - textTop) / lineHeight - bottomRows - 1
                     : 600;
  // A view shorter than its kept rows flies with a page of no rows rather than a wrapped
  // count that would end every forward step at once.
  if (pageRowCount < 0) pageRowCount = 0;
  View* partner = inputState.shiftHeld ? partnerView() : nullptr;
  if (flyOver.stepsLeft <= 0) {
    flyOver.stepsLeft = 0;
    if (flyOver.pixelOffset != 0) {
      flyOver.pixelOffset = 0;
      repaint(0);
    }
    if (partner && partner->flyOver.pixelOffset != 0) {
      partner->flyOver.pixelOffset = 0;
      partner->repaint(0);
    }
    flyOver.speed = 0;
    return false;
  }
  int step = --flyOver.stepsLeft;
  int pixels = flyOver.stepPixels[step];
  double stepSpeed = flyOver.stepSpeeds[step] / 100.0;
  int64_t lines = pixels / h;
  int rest = pixels % h;
  int64_t end = lineCount(2) + bottomRows;
  int result = 0;
  bool more = true;
  auto stopAtEdge = [&]() {
    flyOver.pixelOffset = 0;
    if (partner) partner->flyOver.pixelOffset = 0;
    flyOver.stepsLeft = 0;
    flyOver.speed = 0;
    result = redraw::kRecompose;
    more = false;
  };
  if (flyOver.towardsEnd) {
    flyOver.speed = stepSpeed;
    flyOver.pixelOffset += rest;
    if (flyOver.pixelOffset >= h) {
      lines += flyOver.pixelOffset / h;
      flyOver.pixelOffset %= h;
    }
    if (state.topline + pageRowCount + lines < end) {
      state.topline = toTop(clampLine(state.topline + lines));
      if (partner && partner->state.topline + pageRowCount + lines < end)
        partner->state.topline = toTop(clampLine(partner->state.topline + lines));
      result = lines > 0 ? redraw::kRecompose : redraw::kRepaint;
    } else {
      state.topline = toTop(clampLine(end - pageRowCount));
      stopAtEdge();
    }
  } else {
    flyOver.speed = -stepSpeed;
    for (int borrowed = 0; rest > flyOver.pixelOffset && borrowed < kStartRowsBack; ++borrowed) {
      ++lines;
      flyOver.pixelOffset += h;
    }
    flyOver.pixelOffset = rest > flyOver.pixelOffset ? 0 : flyOver.pixelOffset - rest;
    int32_t before = state.topline;
    state.topline = toTop(clampLine(state.topline - lines));
    if (state.topline != before && partner)
      partner->state.topline = toTop(clampLine(partner->state.topline - lines));
    result = lines > 0 ? redraw::kRecompose : redraw::kRepaint;
    if (state.topline == 0) stopAtEdge();
  }
  if (result == redraw::kRecompose) {
    refresh(0);
    if (partner) {
      partner->flyOver.pixelOffset = flyOver.pixelOffset;
      partner->refresh(0);
    }
  } else if (result == redraw::kRepaint) {
    repaint(0);
    if (partner) {
      partner->flyOver.pixelOffset = flyOver.pixelOffset;
      partner->repaint(0);
    }
  }
  if (code) *code = result;
  return more;
}

void View::handOverTimers() {
  if (index != 0) return;
  stopTimer(kFlyTimer);
  stopTimer(kNetlogTimer);
  if (View* right = rview(this)) right->armNetlogTimer();
}
