/*
 * Routes a stream to its family's reader; the overloads taking bytes wrap them in a source and end
 * in the same switch, the last one collecting the dots in a Paper.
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

// Dots may come in any page order, so this seeks the highest page, counted from 0: 2 gives 3, and
// no dots still give 1.
int pageCount(const Paper& paper) {
  int last = 0;
  for (const Dot& d : paper.dots) last = std::max(last, pageOf(d.y));
  return last + 1;
}

Reading interpret(ByteSource& source, Family family, DotSink& dots, const ReadOptions& options) {
  switch (family) {
    case Family::kProprinter:
      return readProprinter(source, dots, options);
    case Family::kLq1500:
      return readLq1500(source, dots, options);
    // The return below the switch also serves a value outside the enum.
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
  // Assigns the base part alone, so the dots already collected in paper stay.
  static_cast<Reading&>(paper) = interpret(bytes, family, keep, options);
  return paper;
}

}  // namespace printview
