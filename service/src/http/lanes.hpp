#pragma once

#include "http/handler_pool.hpp"
#include "http/router.hpp"

namespace brimhale::http {

// How many handler threads each lane has; 0 picks from the number of cores.
struct LaneThreads {
  unsigned quick = 0;
  unsigned desk = 0;
  unsigned report = 0;
  // Uploads: a fixed small number, never picked from the cores.
  unsigned upload = 2;
};

// The handler threads, a pool per lane, so that a request waits only behind
// work of its own kind: the reports, which may read for tens of
// milliseconds, never hold up the desk's lists, and neither holds up sign-in,
// single reads and writes. The desk's and the reports' threads are fewer than
// the storage's read connections together, so the quick lane always finds one
// free, and run at a lower CPU priority (the reports' lowest), so that they
// leave the cores to the quick lane first when both want them.
class Lanes {
 public:
  explicit Lanes(LaneThreads threads);
  Lanes(const Lanes&) = delete;
  Lanes& operator=(const Lanes&) = delete;

  HandlerPool& pool(Lane lane);

 private:
  HandlerPool quick_;
  HandlerPool desk_;
  HandlerPool report_;
  HandlerPool upload_;
};

}  // namespace brimhale::http
