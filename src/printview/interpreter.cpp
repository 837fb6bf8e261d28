/*
 * Maps dots to pages and sends a stream to its family's reader. FormLayout keeps the paper as runs
 * of equal pages, each with its first page, top and length, sorted so that a binary search finds
 * the run for a page or a height; cut() adds runs at the end. The interpret() overloads wrap one
 * another down to the one that picks the reader.
 */
#include "printview/interpreter.h"

#include <algorithm>
#include <vector>

#include "printview/printer.h"

namespace printview {

const char* familyName(Family family) {
  switch (family) {
    case Family::kFx:
      return "fx";
    case Family::kProprinter:
      return "proprinter";
    case Family::kLq1500:
      return "lq1500";
  }
  return "?";
}

// The first run must start at or before `page`, or the - 1 wraps round.
std::size_t FormLayout::runOf(int page) const {
  const auto after = std::upper_bound(runs_.begin(), runs_.end(), page,
                                      [](int p, const Run& r) { return p < r.first; });
  return static_cast<std::size_t>(after - runs_.begin()) - 1;
}

int FormLayout::pageOf(std::int64_t y) const {
  const auto after = std::upper_bound(runs_.begin(), runs_.end(), y,
                                      [](std::int64_t at, const Run& r) { return at < r.top; });
  if (after == runs_.begin()) return 0;  // above the first sheet's edge: on it all the same
  const Run& run = *(after - 1);
  // With runs {0, 0, 100} and {1, 130, 100}, y = 120 divides to page 1; the min below brings it
  // back to page 0, whose paper runs on to 130.
  const int page = run.first + static_cast<int>((y - run.top) / run.length);
  // A cut page runs on to the next run's top, however far that is below its usual length.
  return after == runs_.end() ? page : std::min(page, after->first - 1);
}

std::int64_t FormLayout::pageTop(int page) const {
  const Run& run = runs_[runOf(page)];
  return run.top + (page - run.first) * run.length;
}

std::int64_t FormLayout::pageLength(int page) const {
  const std::size_t i = runOf(page);
  if (i + 1 < runs_.size() && runs_[i + 1].first == page + 1) {
    return runs_[i + 1].top - pageTop(page);
  }
  return runs_[i].length;
}

// Runs after the first that start past `page` are dropped, so a later cut replaces earlier ones
// from there on.
void FormLayout::cut(int page, std::int64_t end, std::int64_t length) {
  while (runs_.size() > 1 && runs_.back().first > page) runs_.pop_back();
  const Run& last = runs_.back();
  // The same pages again: nothing to keep.
  if (last.length == length && pageTop(page) + length == end) return;
  runs_.push_back({page + 1, end, length});
}

int pageCount(const Paper& paper) {
  int last = 0;
  for (const Dot& d : paper.dots) last = std::max(last, paper.forms.pageOf(d.y));
  return last + 1;
}

Reading interpret(ByteSource& source, Family family, DotSink& dots, const ReadOptions& options) {
  switch (family) {
    case Family::kProprinter:
      return readProprinter(source, dots, options);
    case Family::kLq1500:
      return readLq1500(source, dots, options);
    case Family::kFx:
      break;
  }
  return readFx(source, dots, options);
}

Reading interpret(Bytes bytes, Family family, DotSink& dots, const ReadOptions& options) {
  SpanSource source(bytes);
  return interpret(source, family, dots, options);
}

Paper interpret(Bytes bytes, Family family, const ReadOptions& options) {
  struct Keep : DotSink {
    std::vector<Dot>& dots;
    explicit Keep(std::vector<Dot>& d) : dots(d) {}
    void dot(std::int64_t x, std::int64_t y) override { dots.push_back({x, y}); }
  };
  Paper paper;
  Keep keep(paper.dots);
  // Only the Reading part of paper is assigned, so the dots that keep has already stored in it
  // stay.
  static_cast<Reading&>(paper) = interpret(bytes, family, keep, options);
  return paper;
}

}  // namespace printview
